// Declaration sections of a script: variables, constants, types, labels, routines and attributes,
// and the type definitions that declaration strings of the host share with scripts.
//
// Rules that keep it correct:
// 1. Every function starts at its first token and, on success, leaves the tokenizer on the first
//    token after what it read. On failure it has recorded an error (or, while reading a declaration
//    string, marked the reading failed) and gives false or null.
// 2. New names pass CheckNewName before anything is added under them.
// 3. Types that a declaration marks used get their final numbers at once, so numbers follow the
//    order in which the script first uses types.

#include <algorithm>
#include <limits>

#include "CompilerInternal.h"
#include "FormatText.h"
#include "NestingLevel.h"
#include "TextScan.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/GuidText.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;

namespace {

// Constructor is left out on purpose, so ReadRoutineHeader has to test for that token separately.
bool IsRoutineToken(Tok t) { return t == Tok::ptProcedure || t == Tok::ptFunction; }

// A literal or sign that can only start a subrange where a type is expected.
bool StartsSubrange(Tok t) {
  // An identifier that names a constant can start a subrange as well, but that takes a lookup,
  // which ReadTypeKind makes before it gets here.
  return t == Tok::ptInteger || t == Tok::ptHexInt || t == Tok::ptChar || t == Tok::ptString || t == Tok::ptMinus ||
         t == Tok::ptPlus;
}

}  // namespace

// Drops the first and last character without checking that they are quotes, then folds each
// doubled quote into one: the raw token 'it''s' gives it's. Text of fewer than two characters
// gives an empty string.
std::string UnquoteString(std::string_view raw) {
  std::string out;
  if (raw.size() < 2) return out;
  const std::string_view body = raw.substr(1, raw.size() - 2);
  for (std::size_t i = 0; i < body.size(); ++i) {
    out.push_back(body[i]);
    // The first quote of a pair is already copied, so only its partner is skipped. A quote without
    // a partner is kept as it is.
    if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') ++i;
  }
  return out;
}

// ---- Helpers ------------------------------------------------------------------------------------------

TPSName TPSPascalCompiler::AnonymousName() {
  // "!" cannot start an identifier, so no script can name an anonymous type.
  return TPSName("!T" + std::to_string(anonymousCount_++));
}

// On a mismatch the tokenizer stays on the unexpected token. It moves on only when the token was
// the wanted one.
bool TPSPascalCompiler::Expect(TPSPasToken token, TPSPascalCompilerErrorType error) {
  if (parser_->TokenId() != token) return Error(error);
  parser_->Next();
  return true;
}

// A declared name always gets an array type of its own, and so does an element that is not in use
// yet. Only an unnamed array of a used element is looked up among the existing types.
TPSType* TPSPascalCompiler::DynamicArrayOf(const TPSName* declName, TPSType* element) {
  // An anonymous array of an element type already in use shares the anonymous array type made
  // for it before.
  if (declName == nullptr && element->Used) {
    for (const auto& t : types_) {
      if (t->BaseType() == vm::tcArray && !t->Name.Name.empty() && t->Name.Name[0] == '!' &&
          ResolveType(static_cast<TPSArrayType&>(*t).ElementType) == element) {
        return t.get();
      }
    }
  }
  auto* type = NewType<TPSArrayType>(declName);
  type->ElementType = element;
  return type;
}

// Call this once the type is filled in, because the size depends on the fields of a record or on
// the element and count of a static array.
bool TPSPascalCompiler::CheckTypeSize(const TPSType& type) {
  // The loader refuses types larger than this; refusing them here gives the author a position.
  if (RuntimeSize(&type) > vm::kMaxTypeSize) return Error(ecTypeMismatch);
  return true;
}

// ---- Sections -----------------------------------------------------------------------------------------

bool TPSPascalCompiler::ProcessVarSection(TPSInternalProcedure* proc, std::uint32_t procNo) {
  // A null proc means the variables are global. The section goes on as long as an identifier
  // follows the semicolon of the last declaration.
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  do {
    std::vector<TPSName> names;
    std::vector<TPSSourcePos> positions;
    for (;;) {
      if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
      TPSName name(parser_->RawToken());
      // The names read so far are passed along because none of them has been added yet: without
      // them `a, a: Integer` would not be seen as a clash.
      const DupScope scope{&names, nullptr, nullptr, proc};
      if (!CheckNewName(proc != nullptr ? DeclKind::LocalVar : DeclKind::GlobalVar, name, scope)) return false;
      names.push_back(std::move(name));
      positions.push_back(CurrentPos());
      parser_->Next();
      if (parser_->TokenId() != Tok::ptComma) break;
      parser_->Next();
    }
    if (!Expect(Tok::ptColon, ecColonExpected)) return false;
    TPSType* type = ReadType(nullptr, CurrentPos());
    if (type == nullptr) return false;
    // One call serves the whole list, since its names share one type. The type counts as used even
    // if the variables never are.
    MarkTypeUsed(type);
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
    // Variables are added only after the closing semicolon has been read, so a declaration that
    // fails halfway adds none of its names.
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::uint32_t index = 0;
      if (proc != nullptr) {
        TPSProcVar& local = proc->ProcVars.emplace_back();
        local.Name = names[i];
        local.Type = type;
        local.DeclPos = positions[i];
        index = static_cast<std::uint32_t>(proc->ProcVars.size() - 1);
      } else {
        auto var = std::make_unique<TPSVar>();
        var->Name = names[i];
        var->Type = type;
        var->DeclPos = positions[i];
        vars_.push_back(std::move(var));
        index = static_cast<std::uint32_t>(vars_.size() - 1);
      }
      if (OnUseVariable) {
        const TPSVariableKind kind = proc != nullptr ? TPSVariableKind::Local : TPSVariableKind::Global;
        // The function gives true whatever the handler did, so only a failure that Guarded itself
        // detects ends the section.
        if (!Guarded([&] {
              OnUseVariable(*this, kind, index, procNo, positions[i].Pos, {});
              return true;
            })) {
          return false;
        }
      }
    }
  } while (parser_->TokenId() == Tok::ptIdentifier);
  return true;
}

bool TPSPascalCompiler::ProcessConstSection() {
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  do {
    const TPSName name(parser_->RawToken());
    const TPSSourcePos pos = CurrentPos();
    // The name is checked while the tokenizer is still on it, before the value is read.
    if (!CheckNewName(DeclKind::Constant, name, {})) return false;
    parser_->Next();
    if (!Expect(Tok::ptEqual, ecIsExpected)) return false;
    TPSConstData value;
    if (!ReadConstantExpression(value)) return false;
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
    // The constant is created after its value has been read, so `A = A + 1` cannot refer to
    // itself. The type is taken from the value here, before the next line moves the value away.
    TPSConstant* constant = NewConstant(name.OriginalName, value.Type, pos);
    constant->Value = std::move(value);
  } while (parser_->TokenId() == Tok::ptIdentifier);
  return true;
}

bool TPSPascalCompiler::ProcessTypeSection(bool forwardOnly) {
  // Reads type declarations until a token comes that is neither a name nor the start of an
  // attribute. An attribute may turn out to belong to a routine, so routines with attributes are
  // handled inside the loop, and more types may follow them.
  parser_->Next();
  bool any = false;
  for (;;) {
    if (parser_->TokenId() == AttributeOpenToken) {
      // The attribute goes into pendingAttributes_ because its owner is not known yet:
      // ProcessRoutine takes it over from there, and a type declaration picks it up further down.
      if (!ReadAttribute(pendingAttributes_)) return false;
      if (IsRoutineToken(parser_->TokenId())) {
        if (!ProcessRoutine(forwardOnly)) return false;
        any = true;
        continue;
      }
      if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
    } else if (parser_->TokenId() != Tok::ptIdentifier) {
      // The section needs at least one declaration. After that, a foreign token simply ends it and
      // is left for the caller.
      if (!any) return Error(ecIdentifierExpected);
      return true;
    }
    any = true;
    const TPSName name(parser_->RawToken());
    const TPSSourcePos pos = CurrentPos();
    if (!CheckNewName(DeclKind::Type, name, {})) return false;
    parser_->Next();
    if (!Expect(Tok::ptEqual, ecIsExpected)) return false;
    TPSType* type = ReadType(&name, pos);
    if (type == nullptr) return false;
    // Set here for every kind of type, since ReadTypeKind stores the position only for a link to
    // another type.
    type->DeclPos = pos;
    if (!pendingAttributes_.empty()) {
      // The attributes move to the type first because ApplyTypeAttributes walks the type's own
      // list. The pending list is emptied before the handlers run, so nothing is left over for the
      // next declaration.
      for (TPSAttribute& a : pendingAttributes_) type->Attributes.push_back(std::move(a));
      pendingAttributes_.clear();
      if (!ApplyTypeAttributes(*type)) return false;
    }
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
  }
}

bool TPSPascalCompiler::ProcessLabelSection(TPSInternalProcedure& proc) {
  // Labels are only declared here. Their places in the code become known while the body is
  // compiled, and ResolveLabels checks them afterwards.
  parser_->Next();
  for (;;) {
    if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
    const TPSName name(parser_->RawToken());
    const DupScope scope{nullptr, nullptr, nullptr, &proc};
    if (!CheckNewName(DeclKind::Label, name, scope)) return false;
    // Position -1 means that the label has not been placed yet. ResolveLabels reports a label that
    // still has a negative position after the body.
    proc.Labels.push_back({name, -1, CurrentPos()});
    parser_->Next();
    if (parser_->TokenId() == Tok::ptComma) {
      parser_->Next();
      continue;
    }
    // Either a comma or a semicolon may follow a label name, and when neither does, the missing
    // comma is what gets reported.
    if (!Expect(Tok::ptSemicolon, ecCommaExpected)) return false;
    return true;
  }
}

// ---- Type definitions ---------------------------------------------------------------------------------

TPSType* TPSPascalCompiler::ReadTypeName() {
  // Accepts only the name of an existing type, never a definition written in place. The tokenizer
  // moves past the name only on success.
  if (parser_->TokenId() != Tok::ptIdentifier) {
    Error(ecIdentifierExpected);
    return nullptr;
  }
  TPSType* type = FindType(parser_->Token());
  if (type == nullptr) {
    Error(ecUnknownType, std::string(parser_->RawToken()));
    return nullptr;
  }
  parser_->Next();
  return type;
}

TPSType* TPSPascalCompiler::ReadType(const TPSName* declName, const TPSSourcePos& declPos) {
  // Type definitions nest through recursion, as in `array of array of Byte`, so the depth is
  // counted for the length of this call. When the level is refused, null is returned without
  // reading a token.
  const NestingLevel level(*this);
  return level ? ReadTypeKind(declName, declPos) : nullptr;
}

TPSType* TPSPascalCompiler::ReadTypeKind(const TPSName* declName, const TPSSourcePos& declPos) {
  // The first token decides the kind. Each reader called from here starts on that same token and
  // steps over it itself.
  switch (parser_->TokenId()) {
    case Tok::ptIdentifier: {
      // The entry itself is needed here, not the type it leads to, so that the bounds of a
      // subrange are not lost.
      TPSType* found = FindTypeEntry(parser_->Token());
      // A constant's name starts a subrange (`Low..High`, `Red..Blue`).
      if (found == nullptr && FindConstant(parser_->Token()) != nullptr) return ReadSubrangeType(declName);
      // A record is named before its fields are read, but it is not complete until its END: a
      // field of its own type, even inside an array, would make it endless.
      if (found == nullptr || std::find(recordsBeingRead_.begin(), recordsBeingRead_.end(), ResolveType(found)) !=
                                  recordsBeingRead_.end()) {
        // An unknown name and a record that is still being read give the same error, as neither
        // can be used as a type at this point.
        Error(ecUnknownType, std::string(parser_->RawToken()));
        return nullptr;
      }
      parser_->Next();
      // A subrange stays named where it is used, so that Low and High see its bounds.
      if (declName == nullptr) return RangeOf(found) != nullptr ? found : ResolveType(found);
      // `A = B` makes a link with a name of its own instead of a copy. It points at the entry
      // found, not at the resolved type, so an alias of a subrange still leads to its bounds.
      auto* link = NewType<TPSTypeLink>(declName);
      link->LinkTypeNo = found;
      link->DeclPos = declPos;
      return link;
    }
    case Tok::ptProcedure:
    case Tok::ptFunction:
      return ReadProceduralType(declName);
    case Tok::ptOpenRound:
      return ReadEnumType(declName);
    case Tok::ptSet:
      return ReadSetType(declName);
    case Tok::ptArray:
      return ReadArrayType(declName);
    case Tok::ptRecord:
      return ReadRecordType(declName);
    case Tok::ptInterface:
      return ReadInterfaceType(declName);
    default:
      if (StartsSubrange(parser_->TokenId())) return ReadSubrangeType(declName);
      // Classes cannot be declared in a script: they come only from the host.
      Error(ecIdentifierExpected);
      return nullptr;
  }
}

TPSType* TPSPascalCompiler::ReadSubrangeType(const TPSName* declName) {
  // low..high of integers, characters or one enumeration's values: that ordinal type under a name
  // of its own, with the bounds kept for Low and High.
  TPSConstData low;
  // Both bounds are full constant expressions. The base type is chosen only after both are known,
  // because a single bound does not settle it.
  if (!ReadConstantExpression(low)) return nullptr;
  if (!Expect(Tok::ptTwoDots, ecPeriodExpected)) return nullptr;
  // Kept because reading the upper bound moves the tokenizer past it, while a bad range is
  // reported at that bound.
  const TPSSourcePos highPos = CurrentPos();
  TPSConstData high;
  if (!ReadConstantExpression(high)) return nullptr;
  const std::uint8_t lc = low.Code();
  const std::uint8_t hc = high.Code();
  TPSType* base = nullptr;
  if (IsIntegerCode(lc) && IsIntegerCode(hc)) {
    // Testing low against the minimum and high against the maximum is enough, since low > high is
    // refused below. For 0..3000000000 the high bound is above 2147483647, so the base is Int64,
    // while 1..10 stays LongInt.
    const bool wide = low.Int < INT32_MIN || high.Int > INT32_MAX;
    base = wide ? predefined_.Int64 : predefined_.LongInt;
  } else if ((lc == vm::tcChar && hc == vm::tcChar) || (IsCharCode(lc) && IsCharCode(hc))) {
    // Char needs both bounds to be plain characters. One wide character is enough to make the
    // whole range WideChar.
    base = lc == vm::tcChar && hc == vm::tcChar ? predefined_.Char : predefined_.WideChar;
  } else if (lc == btEnum && ResolveType(low.Type) == ResolveType(high.Type)) {
    base = ResolveType(low.Type);
  }
  // A null base means that the bounds are of different or unsuitable kinds. Characters and
  // enumeration values are compared by their number in Int as well, and equal bounds such as 5..5
  // are allowed.
  if (base == nullptr || low.Int > high.Int) {
    ErrorAt(ecTypeMismatch, {}, highPos);
    return nullptr;
  }
  auto* range = NewType<TPSTypeLink>(declName);
  range->LinkTypeNo = base;
  // IsRange sets this link apart from a plain alias, which also has a LinkTypeNo but no bounds.
  range->IsRange = true;
  range->RangeLow = low.Int;
  range->RangeHigh = high.Int;
  return range;
}

TPSType* TPSPascalCompiler::ReadProceduralType(const TPSName* declName) {
  // Has to be read before the next line steps over the keyword that tells the two apart.
  const bool isFunction = parser_->TokenId() == Tok::ptFunction;
  parser_->Next();
  auto* type = NewType<TPSProceduralType>(declName);
  // Parentheses may be missing when there are no parameters. No routine name is passed, since a
  // procedural type has none that a parameter could clash with.
  if (parser_->TokenId() == Tok::ptOpenRound && !ReadParameters(ParamStyle::Script, type->Decl, nullptr)) {
    return nullptr;
  }
  if (isFunction) {
    if (!Expect(Tok::ptColon, ecColonExpected)) return nullptr;
    type->Decl.Result = ReadTypeName();
    if (type->Decl.Result == nullptr) return nullptr;
  }
  return type;
}

TPSType* TPSPascalCompiler::ReadEnumType(const TPSName* declName) {
  parser_->Next();
  // The type has to exist before its values are read, because each value becomes a constant of
  // this type.
  auto* type = NewType<TPSEnumType>(declName);
  std::uint32_t count = 0;
  for (;;) {
    if (parser_->TokenId() != Tok::ptIdentifier) {
      Error(ecIdentifierExpected);
      return nullptr;
    }
    const TPSName value(parser_->RawToken());
    // Each value is added as a constant before the next one is read, so no list of earlier names
    // has to be passed to the check.
    if (!CheckNewName(DeclKind::EnumValue, value, {})) return nullptr;
    // While a host declaration is being read quietly there is no place in the script to point to,
    // so the value gets no position.
    TPSConstant* constant = NewConstant(value.OriginalName, type, quiet_ > 0 ? kNoSourcePos : CurrentPos());
    constant->Value.Int = count;
    // Tested before the increment, so that count cannot wrap to 0 and give a wrong HighValue.
    if (count == std::numeric_limits<std::uint32_t>::max()) {
      Error(ecTypeMismatch);  // more names than an enumeration can number
      return nullptr;
    }
    ++count;
    parser_->Next();
    if (parser_->TokenId() == Tok::ptComma) {
      parser_->Next();
      continue;
    }
    if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return nullptr;
    break;
  }
  // The loop cannot end without at least one name, so count - 1 does not go below zero. (Red,
  // Green, Blue) numbers its values 0, 1 and 2 and gives HighValue 2.
  type->HighValue = count - 1;
  return type;
}

TPSType* TPSPascalCompiler::ReadSetType(const TPSName* declName) {
  parser_->Next();
  if (!Expect(Tok::ptOf, ecOfExpected)) return nullptr;
  // Kept for the errors below, which are about the element type but are found only after it has
  // been read.
  const TPSSourcePos elementPos = CurrentPos();
  // The element type: a type's name or a subrange written in place (`set of 'a'..'z'`).
  const bool named = parser_->TokenId() == Tok::ptIdentifier && FindConstant(parser_->Token()) == nullptr;
  TPSType* entry = nullptr;
  if (named) {
    // Looks up the entry, not the resolved type, because the range check below needs the bounds of
    // a named subrange.
    entry = FindTypeEntry(parser_->Token());
    if (entry == nullptr) {
      Error(ecUnknownType, std::string(parser_->RawToken()));
      return nullptr;
    }
    parser_->Next();
  } else if (StartsSubrange(parser_->TokenId())) {
    entry = ReadSubrangeType(nullptr);
    if (entry == nullptr) return nullptr;
  } else {
    Error(ecIdentifierExpected);
    return nullptr;
  }
  TPSType* element = ResolveType(entry);
  // Only integer subranges are checked by their bounds. Others fall through to their full base
  // type, so `set of 'a'..'z'` becomes a set of Char.
  if (const TPSTypeLink* range = RangeOf(entry); range != nullptr && IsIntegerCode(element->BaseType())) {
    // A set of small numbers is a set of Byte.
    if (range->RangeLow < 0 || range->RangeHigh > 255) {
      ErrorAt(ecTypeMismatch, {}, elementPos);
      return nullptr;
    }
    // `set of 1..10` therefore holds Byte elements, not LongInt, which the check below would
    // refuse.
    element = predefined_.Byte;
  }
  // HighValue is the number of the last name, not a count, so an enumeration of 256 names has
  // HighValue 255. Integer elements pass only as unsigned 8-bit values.
  const std::uint8_t code = element->BaseType();
  // A set holds at most 256 elements: the loader refuses larger ones, so they are refused here.
  const bool fits = code == btEnum ? static_cast<TPSEnumType*>(element)->HighValue < vm::kMaxSetBits
                                   : code == vm::tcChar || code == vm::tcU8;
  if (!fits) {
    ErrorAt(ecTypeMismatch, {}, elementPos);
    return nullptr;
  }
  auto* type = NewType<TPSSetType>(declName);
  type->SetType = element;
  return type;
}

TPSType* TPSPascalCompiler::ReadArrayType(const TPSName* declName) {
  parser_->Next();
  // An opening bracket means fixed bounds and a static array. Without one the array is dynamic.
  if (parser_->TokenId() == Tok::ptOpenBlock) {
    parser_->Next();
    TPSConstData low;
    TPSConstData high;
    if (!ReadConstantExpression(low)) return nullptr;
    // Only integer bounds are accepted here, unlike in a subrange, which also takes characters and
    // enumeration values.
    if (!IsIntegerCode(low.Code())) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    if (!Expect(Tok::ptTwoDots, ecPeriodExpected)) return nullptr;
    if (!ReadConstantExpression(high)) return nullptr;
    if (!IsIntegerCode(high.Code())) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    if (!Expect(Tok::ptCloseBlock, ecCloseBlockExpected)) return nullptr;
    if (!Expect(Tok::ptOf, ecOfExpected)) return nullptr;
    TPSType* element = ReadType(nullptr, CurrentPos());
    if (element == nullptr) return nullptr;
    // The count is worked out wide: high - low + 1 of two 64-bit bounds does not fit 64 bits. The
    // low bound is stored in 32 bits, so it must fit them.
    const __int128 count = static_cast<__int128>(high.Int) - low.Int + 1;
    // `array[-2..2]` gives count 5, StartOffset -2 and Length 5. 1..0 gives count 0 and is
    // allowed, while 5..3 gives -1 and is refused. These tests come before the casts below, which
    // narrow both numbers to 32 bits.
    if (count < 0 || count > vm::kMaxStaticArrayCount || low.Int < std::numeric_limits<std::int32_t>::min() ||
        low.Int > std::numeric_limits<std::int32_t>::max()) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    auto* type = NewType<TPSStaticArrayType>(declName);
    type->ElementType = element;
    type->StartOffset = static_cast<std::int32_t>(low.Int);
    type->Length = static_cast<std::uint32_t>(count);
    // The size is checked last because it depends on both the element and the length.
    return CheckTypeSize(*type) ? type : nullptr;
  }
  if (!Expect(Tok::ptOf, ecOfExpected)) return nullptr;
  TPSType* element = ReadType(nullptr, CurrentPos());
  // An unnamed array may come back as an existing type, so the result is not necessarily new.
  return element == nullptr ? nullptr : DynamicArrayOf(declName, element);
}

TPSType* TPSPascalCompiler::ReadRecordType(const TPSName* declName) {
  parser_->Next();
  auto* type = NewType<TPSRecordType>(declName);
  // From here until the function returns, ReadTypeKind refuses this record as a field type.
  recordsBeingRead_.push_back(type);
  // Takes the record off the list on every way out, the error returns included. A nested record is
  // pushed later and popped earlier, so the last entry is this record again when the destructor
  // runs.
  struct BeingRead {
    std::vector<TPSType*>& records;
    ~BeingRead() { records.pop_back(); }
  } beingRead{recordsBeingRead_};
  // A record needs a field: the loader refuses empty ones.
  if (parser_->TokenId() == Tok::ptEnd) {
    Error(ecIdentifierExpected);
    return nullptr;
  }
  while (parser_->TokenId() != Tok::ptEnd) {
    std::vector<TPSName> names;
    for (;;) {
      if (parser_->TokenId() != Tok::ptIdentifier) {
        Error(ecIdentifierExpected);
        return nullptr;
      }
      TPSName name(parser_->RawToken());
      // Two places have to be searched: the fields already in the record, and the names of the
      // current list, which join the record only once their type is known.
      bool clash = type->FindField(name.Name) >= 0;
      for (const TPSName& n : names) clash = clash || n.Is(name.Name, name.Hash);
      if (clash) {
        Error(ecDuplicateIdentifier, name.OriginalName);
        return nullptr;
      }
      names.push_back(std::move(name));
      parser_->Next();
      if (parser_->TokenId() != Tok::ptComma) break;
      parser_->Next();
    }
    if (!Expect(Tok::ptColon, ecColonExpected)) return nullptr;
    TPSType* fieldType = ReadType(nullptr, CurrentPos());
    if (fieldType == nullptr) return nullptr;
    // The semicolon is required after the last field too, directly before END.
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return nullptr;
    // All names of one list share a single type object.
    for (TPSName& n : names) type->Fields.push_back({std::move(n), fieldType});
  }
  parser_->Next();
  return CheckTypeSize(*type) ? type : nullptr;
}

// Creates the type and the interface that belongs to it and ties them together: the interface is
// built on the type, and the type keeps a plain pointer back. interfaces_ owns the interface.
TPSInterface* TPSPascalCompiler::NewInterface(const TPSName& name, TPSInterface* parent, const vm::Guid& guid) {
  auto* type = NewType<TPSInterfaceType>(&name);
  auto iface = std::make_unique<TPSInterface>(*this, *type, name.OriginalName);
  iface->Guid = guid;
  iface->Parent = parent;
  type->Interface = iface.get();
  // Moving the owner into the list does not move the object, so the pointer stored in the type
  // stays valid.
  interfaces_.push_back(std::move(iface));
  return type->Interface;
}

TPSType* TPSPascalCompiler::ReadInterfaceType(const TPSName* declName) {
  // The form read is `interface(Parent)['{guid}']`, then method headers, then END. The parent and
  // the GUID are both required.
  parser_->Next();
  if (!Expect(Tok::ptOpenRound, ecOpenRoundExpected)) return nullptr;
  const TPSSourcePos parentPos = CurrentPos();
  TPSType* parentType = ReadTypeName();
  if (parentType == nullptr) return nullptr;
  if (parentType->BaseType() != vm::tcInterface) {
    ErrorAt(ecTypeMismatch, {}, parentPos);
    return nullptr;
  }
  if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return nullptr;
  if (!Expect(Tok::ptOpenBlock, ecOpenBlockExpected)) return nullptr;
  if (parser_->TokenId() != Tok::ptString) {
    Error(ecStringExpected);
    return nullptr;
  }
  vm::Guid guid;
  // The raw token still has its quotes, so they are removed before the GUID is parsed.
  if (!vm::ParseGuidText(UnquoteString(parser_->RawToken()), guid)) {
    Error(ecCustomError, kInvalidGuidText);
    return nullptr;
  }
  parser_->Next();
  if (!Expect(Tok::ptCloseBlock, ecCloseBlockExpected)) return nullptr;
  // NewInterface needs a name, so an interface written in place gets an anonymous one.
  const TPSName name = declName != nullptr ? *declName : AnonymousName();
  // Created before the methods are read, so that their parameters can already name this interface.
  TPSInterface* iface = NewInterface(name, static_cast<TPSInterfaceType*>(parentType)->Interface, guid);
  while (IsRoutineToken(parser_->TokenId())) {
    ParsedHeader header;
    bool read = false;
    {
      // Within this scope a failure only marks the reading as failed. The scope closes before the
      // error below is raised, so one general message is recorded for a bad method header instead
      // of a detailed one.
      DeclarationScope quiet(*this);
      read = ReadRoutineHeader(ParamStyle::Registered, nullptr, header) && !quiet.Failed();
    }
    if (!read) {
      Error(ecCustomError, kInvalidMethodText);
      return nullptr;
    }
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return nullptr;
    // The calling convention is not read from the script: each method declared here is added as
    // stdcall.
    iface->AddMethod(header.Name.OriginalName, std::move(header.Decl), cdStdCall);
  }
  if (!Expect(Tok::ptEnd, ecEndExpected)) return nullptr;
  return &iface->Type();
}

// ---- Parameters and routine headers -------------------------------------------------------------------

TPSType* TPSPascalCompiler::OpenArrayType(TPSType* element, bool ofConst) {
  // A row turns the base code of an element into the name of the shared open array type and the
  // declaration that creates it. Type names start with "!", so a script cannot write them.
  struct Row {
    std::uint8_t code;
    const char* name;
    const char* decl;
  };
  static constexpr Row kRows[] = {
      {vm::tcU8, "!OPENARRAYOFU8", "array of Byte"},
      {vm::tcS8, "!OPENARRAYOFS8", "array of ShortInt"},
      {vm::tcU16, "!OPENARRAYOFU16", "array of Word"},
      {vm::tcS16, "!OPENARRAYOFS16", "array of SmallInt"},
      {vm::tcU32, "!OPENARRAYOFU32", "array of Cardinal"},
      {vm::tcS32, "!OPENARRAYOFS32", "array of LongInt"},
      {vm::tcSingle, "!OPENARRAYOFSINGLE", "array of Single"},
      {vm::tcDouble, "!OPENARRAYOFDOUBLE", "array of Double"},
      {vm::tcExtended, "!OPENARRAYOFEXTENDED", "array of Extended"},
      {vm::tcAnsiString, "!OPENARRAYOFSTRING", "array of string"},
      {vm::tcPChar, "!OPENARRAYOFPCHAR", "array of PChar"},
      {vm::tcVariant, "!OPENARRAYOFVARIANT", "array of Variant"},
      {vm::tcNotificationVariant, "!OPENARRAYOFVARIANT", "array of Variant"},
      {vm::tcS64, "!OPENARRAYOFS64", "array of Int64"},
      {vm::tcChar, "!OPENARRAYOFCHAR", "array of Char"},
      {vm::tcWideString, "!OPENARRAYOFWIDESTRING", "array of WideString"},
      {vm::tcWideChar, "!OPENARRAYOFWIDECHAR", "array of WideChar"},
      {vm::tcClass, "!OPENARRAYOFTOBJECT", "array of TObject"},
      {vm::tcUnicodeString, "!OPENARRAYOFUNICODESTRING", "array of UnicodeString"},
  };
  std::string name;
  std::string decl;
  // For `array of const` the element is null and must not be looked at.
  if (ofConst) {
    name = "!OPENARRAYOFCONST";
    decl = "array of ___Pointer";
  } else {
    const TPSType* real = ResolveType(element);
    const std::uint8_t code = BaseCodeOf(real);
    // The base code is the same for all records and all enumerations, so the element's own name
    // becomes part of the type name. Without it, arrays of two different records would share one
    // type.
    if (code == vm::tcRecord || code == btEnum) {
      name = (code == vm::tcRecord ? "!OPENARRAYOFRECORD_" : "!OPENARRAYOFENUM_") + real->Name.Name;
      decl = "array of " + real->Name.OriginalName;
    } else {
      // Variant and NotificationVariant have rows with the same name and therefore share one array
      // type.
      for (const Row& row : kRows) {
        if (row.code == code) {
          name = row.name;
          decl = row.decl;
        }
      }
      if (name.empty()) return nullptr;
    }
  }
  // The first use registers the type and later ones find it by name, so equal open arrays are one
  // type.
  if (TPSType* existing = FindType(name)) return existing;
  return RegisterTypeS(name, decl, true);
}

TPSType* TPSPascalCompiler::ReadParamType(ParamStyle style) {
  // The style decides what `array` means. Simple allows type names only, so the word is refused
  // there as a missing identifier. Registered gives one of the shared open array types, and Script
  // gives an ordinary dynamic array.
  if (parser_->TokenId() != Tok::ptArray || style == ParamStyle::Simple) return ReadTypeName();
  parser_->Next();
  if (!Expect(Tok::ptOf, ecOfExpected)) return nullptr;
  if (style == ParamStyle::Registered) {
    TPSType* type = nullptr;
    // `array of const` exists only in this style. In a script, CONST would reach ReadTypeName and
    // be refused.
    if (parser_->TokenId() == Tok::ptConst) {
      parser_->Next();
      type = OpenArrayType(nullptr, true);
    } else {
      TPSType* element = ReadTypeName();
      if (element == nullptr) return nullptr;
      type = OpenArrayType(element, false);
    }
    // OpenArrayType gives null without recording an error when it has no array for the element, so
    // the error is recorded here.
    if (type == nullptr) Error(ecTypeMismatch);
    return type;
  }
  TPSType* element = ReadTypeName();
  return element == nullptr ? nullptr : DynamicArrayOf(nullptr, element);
}

bool TPSPascalCompiler::ReadParameters(ParamStyle style, TPSParametersDecl& decl, const TPSName* routineName) {
  // Parameters are added to decl as soon as their name is read and get their type afterwards. That
  // lets the name check see earlier names, including those of the same list.
  parser_->Next();  // (
  if (parser_->TokenId() == Tok::ptCloseRound) {
    parser_->Next();
    return true;
  }
  for (;;) {
    // The mode starts afresh with each group, so VAR in one group does not carry over to the next.
    // CONST gives the same mode as no keyword.
    TPSParameterMode mode = TPSParameterMode::pmIn;
    if (parser_->TokenId() == Tok::ptConst) {
      parser_->Next();
    } else if (parser_->TokenId() == Tok::ptVar) {
      mode = TPSParameterMode::pmInOut;
      parser_->Next();
    } else if (parser_->TokenId() == Tok::ptOut) {
      mode = TPSParameterMode::pmOut;
      parser_->Next();
    }
    // Marks where this group starts. In `a, b: Byte; c: Char` it is 0 for the first group and 2
    // for the second, so Char goes to c alone.
    const std::size_t first = decl.Params.size();
    for (;;) {
      if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
      TPSParameterDecl p;
      p.Name.Set(parser_->RawToken());
      p.Mode = mode;
      p.DeclPos = CurrentPos();
      // Names in host declarations are only labels; the script's own must be unique.
      if (style == ParamStyle::Script) {
        const DupScope scope{nullptr, &decl, routineName, nullptr};
        if (!CheckNewName(DeclKind::Parameter, p.Name, scope)) return false;
      }
      decl.Params.push_back(std::move(p));
      parser_->Next();
      if (parser_->TokenId() != Tok::ptComma) break;
      parser_->Next();
    }
    if (!Expect(Tok::ptColon, ecColonExpected)) return false;
    TPSType* type = ReadParamType(style);
    if (type == nullptr) return false;
    for (std::size_t i = first; i < decl.Params.size(); ++i) decl.Params[i].Type = type;
    // A semicolon promises another group, so `(a: Byte;)` fails at the closing parenthesis.
    if (parser_->TokenId() == Tok::ptSemicolon) {
      parser_->Next();
      continue;
    }
    if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return false;
    return true;
  }
}

bool TPSPascalCompiler::ReadRoutineHeader(ParamStyle style, TPSCompileTimeClass* classContext, ParsedHeader& out) {
  // Reads the keyword, name, parameters and result, and stops on the token after them. The closing
  // semicolon is left to the caller.
  const Tok kind = parser_->TokenId();
  // CONSTRUCTOR is accepted only when the caller names a class, because the class gives the
  // constructor its result type.
  const bool isConstructor = kind == Tok::ptConstructor && classContext != nullptr;
  if (!IsRoutineToken(kind) && !isConstructor) return Error(ecIdentifierExpected);
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  out.Name.Set(parser_->RawToken());
  out.IsConstructor = isConstructor;
  parser_->Next();
  // The routine's name goes along so that a parameter in Script style can be checked against it.
  // Other styles skip that check.
  if (parser_->TokenId() == Tok::ptOpenRound && !ReadParameters(style, out.Decl, &out.Name)) return false;
  if (kind == Tok::ptFunction) {
    if (!Expect(Tok::ptColon, ecColonExpected)) return false;
    out.Decl.Result = ReadTypeName();
    if (out.Decl.Result == nullptr) return false;
  }
  if (isConstructor) out.Decl.Result = &classContext->Type();
  return true;
}

bool TPSPascalCompiler::ParseDeclaration(std::string_view text, ParamStyle style, TPSCompileTimeClass* classContext,
                                         ParsedHeader& out) {
  // The scope must live until Failed has been asked, and && makes sure that happens only after the
  // header has been read.
  DeclarationScope scope(*this, text);
  // Reading stops after the header: the rest ("; virtual;" and the like) is not looked at.
  return ReadRoutineHeader(style, classContext, out) && !scope.Failed();
}

// ---- Routines -----------------------------------------------------------------------------------------

bool TPSPascalCompiler::ProcessRoutine(bool forwardOnly) {
  // Takes over an attribute that the type section has read before it knew that a routine would
  // follow. A moved-from list has no promised content, hence the clear.
  TPSAttributes attributes = std::move(pendingAttributes_);
  pendingAttributes_.clear();
  if (parser_->TokenId() == AttributeOpenToken && !ReadAttribute(attributes)) return false;
  if (!IsRoutineToken(parser_->TokenId())) return Error(ecBeginExpected);
  const bool isFunction = parser_->TokenId() == Tok::ptFunction;
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  ParsedHeader header;
  header.Name.Set(parser_->RawToken());
  const TPSSourcePos namePos = CurrentPos();
  std::uint32_t procNo = kNoProcNo;
  // Looked up before the name check: a routine declared forward already holds this name, and its
  // body must not be refused as a duplicate.
  TPSInternalProcedure* existing = FindInternalProc(header.Name.Name, &procNo);
  const bool completing = existing != nullptr && existing->Forward;
  if (!completing && !CheckNewName(DeclKind::Routine, header.Name, {})) return false;
  // The host hears of the routine before its parameters are read, so the call is made for forward
  // and external declarations as well.
  if (OnFunctionStart && !Guarded([&] {
        OnFunctionStart(*this, header.Name.OriginalName, namePos.Pos, namePos.Row, namePos.Col);
        return true;
      })) {
    return false;
  }
  parser_->Next();
  if (parser_->TokenId() == Tok::ptOpenRound && !ReadParameters(ParamStyle::Script, header.Decl, &header.Name)) {
    return false;
  }
  if (isFunction) {
    if (!Expect(Tok::ptColon, ecColonExpected)) return false;
    header.Decl.Result = ReadTypeName();
    if (header.Decl.Result == nullptr) return false;
  }
  if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;

  // An external routine leaves here, before the types of its header are marked used. It cannot
  // serve as the body of a forward declaration.
  if (parser_->TokenId() == Tok::ptExternal) {
    if (completing) return Error(ecBeginExpected);
    return ProcessExternal(header.Name, header.Decl);
  }
  // The result comes before the parameters, and this order settles the type numbers when the types
  // are used here for the first time.
  MarkTypeUsed(header.Decl.Result);
  for (const TPSParameterDecl& p : header.Decl.Params) MarkTypeUsed(p.Type);

  // With forwardOnly a bare header counts as a forward declaration, even without the word.
  const bool isForward = forwardOnly || parser_->TokenId() == Tok::ptForward;
  if (completing && (isForward || !existing->Decl.Same(header.Decl))) {
    // A second forward declaration leaves the body still missing.
    return Error(isForward ? ecBeginExpected : ecForwardParameterMismatch);
  }
  // When a forward declaration is completed, procNo already holds the number that FindInternalProc
  // gave. A new routine gets the next free one.
  TPSInternalProcedure* proc = existing;
  if (!completing) {
    auto created = std::make_unique<TPSInternalProcedure>();
    created->Name = header.Name;
    created->DeclPos = namePos;
    proc = created.get();
    // Has to be taken before AddInternalProc, while the size of procs_ is still the index the new
    // entry will get.
    procNo = static_cast<std::uint32_t>(procs_.size());
    AddInternalProc(std::move(created));
  }
  // The header that comes with the body replaces the one of the forward declaration, so the body
  // sees the parameter names written here.
  proc->Decl = std::move(header.Decl);
  if (!attributes.empty()) {
    for (TPSAttribute& a : attributes) proc->Attributes.push_back(std::move(a));
    if (!ApplyProcAttributes(*proc)) return false;
  }
  if (isForward) {
    proc->Forward = true;
    if (parser_->TokenId() == Tok::ptForward) {
      parser_->Next();
      if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
    }
    return true;
  }
  // From now on another routine of this name no longer counts as completing it and has to pass
  // CheckNewName.
  proc->Forward = false;
  if (parser_->TokenId() == Tok::ptExport) {
    parser_->Next();
    if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
    proc->Exported = true;
  }
  // VAR and LABEL sections may come in any order and number. Another section or a nested routine
  // is refused as a missing BEGIN.
  for (;;) {
    const Tok token = parser_->TokenId();
    if (token == Tok::ptBegin) break;
    if (token == Tok::ptVar) {
      if (!ProcessVarSection(proc, procNo)) return false;
    } else if (token == Tok::ptLabel) {
      if (!ProcessLabelSection(*proc)) return false;
    } else {
      return Error(ecBeginExpected);
    }
  }
  if (!CompileRoutineBody(*proc, procNo)) return false;
  if (OnFunctionEnd) {
    // The compiled body has moved the tokenizer on, so this is the position after it.
    const TPSSourcePos end = CurrentPos();
    return Guarded([&] {
      OnFunctionEnd(*this, proc->Name.OriginalName, end.Pos, end.Row, end.Col);
      return true;
    });
  }
  return true;
}

bool TPSPascalCompiler::ProcessExternal(const TPSName& name, const TPSParametersDecl& decl) {
  // Without a host handler EXTERNAL is not supported, and the word is refused while the tokenizer
  // is still on it.
  if (!OnExternalProc) return Error(ecSemicolonExpected);
  parser_->Next();
  if (parser_->TokenId() != Tok::ptString) return Error(ecStringExpected);
  // The text is handed over without its quotes and is not looked at here: its meaning is up to the
  // handler.
  const std::string clause = UnquoteString(parser_->RawToken());
  std::unique_ptr<TPSRegProc> proc;
  if (!Guarded([&] {
        proc = OnExternalProc(*this, decl, name.OriginalName, clause);
        return true;
      })) {
    return false;
  }
  if (proc == nullptr) return Error(ecCustomError);  // the handler normally recorded why already
  // A handler can record an error and still return a routine. It is dropped then, as proc still
  // owns it.
  if (hasError_) return false;
  parser_->Next();
  if (!Expect(Tok::ptSemicolon, ecSemicolonExpected)) return false;
  // Taken before ownership moves to regProcs_. The object itself stays where it is, so the
  // reference remains valid for UseRegProc.
  TPSRegProc& reg = *proc;
  regProcs_.push_back(std::move(proc));
  UseRegProc(reg);
  return true;
}

bool TPSPascalCompiler::CompileRoutineBody(TPSInternalProcedure& proc, std::uint32_t procNo) {
  WriteDebugNames(proc, procNo);
  // The code starts by making room for the declared locals: one opcode byte and a 32-bit type
  // number for each. The numbers are final already because ProcessVarSection marked the types
  // used.
  for (const TPSProcVar& v : proc.ProcVars) {
    proc.Data.push_back(static_cast<char>(vm::opPushType));
    vm::appendU32(proc.Data, ResolveType(v.Type)->FinalTypeNo);
  }
  // Compiling the body can add temporaries to ProcVars, so the number of declared variables is
  // kept now.
  proc.DeclaredLocals = static_cast<std::uint32_t>(proc.ProcVars.size());
  TPSBlockInfo block(proc, procNo, globalBlock_.get(), TPSBlockType::bkRoutineBody);
  // block_ points at an object on this function's stack, so it is cleared right after compiling,
  // before the result is tested.
  block_ = &block;
  const bool ok = CompileBlock(block);
  block_ = nullptr;
  if (!ok) return false;
  // Only now are all label positions known, since a goto may jump to a label further down.
  if (!ResolveLabels(proc)) return false;
  HintUnusedLocals(proc);
  // The routine is complete: what its code and its temporaries grew into is room no one will use,
  // thousands of times over in a long script.
  proc.Data.shrink_to_fit();
  proc.ProcVars.shrink_to_fit();
  return true;
}

bool TPSPascalCompiler::ResolveLabels(TPSInternalProcedure& proc) {
  for (const TPSLabel& label : proc.Labels) {
    // Every declared label has to be placed in the body, whether or not a goto uses it.
    if (label.Position < 0) return ErrorAt(ecUnSetLabel, label.Name.OriginalName, label.DeclPos);
  }
  if (!CheckJumps(proc)) return false;
  for (const TPSGotoFixup& fixup : proc.Gotos) {
    // Checks that the label number exists and that the four bytes to patch lie within the code.
    // The position is widened first, so adding 4 cannot wrap in 32 bits.
    if (fixup.Label >= proc.Labels.size() || std::size_t{fixup.FieldPos} + 4 > proc.Data.size()) {
      return ErrorAt(ecInternalError, "goto", fixup.Pos);
    }
    // The offset counts from the end of the four-byte field. With the field at 100, a label at 40
    // gives 40 - 104 = -64, and one at 150 gives 46.
    const std::int64_t offset = proc.Labels[fixup.Label].Position - (std::int64_t{fixup.FieldPos} + 4);
    std::string field;
    vm::appendU32(field, static_cast<std::uint32_t>(offset));
    // Exactly four bytes replace four bytes, so the code keeps its length and the other positions
    // stay right. A negative offset is stored as its 32-bit two's complement.
    proc.Data.replace(fixup.FieldPos, 4, field);
  }
  proc.Gotos.clear();
  return true;
}

void TPSPascalCompiler::HintUnusedLocals(TPSInternalProcedure& proc) {
  // Runs after the body, when Used and ResultUsed have their final values. These are hints and do
  // not stop the compilation.
  for (const TPSProcVar& v : proc.ProcVars) {
    if (!v.Used) HintAt(TPSPascalCompilerHintType::ehVariableNotUsed, v.Name.Name, v.DeclPos);
  }
  if (proc.Decl.Result != nullptr && !proc.ResultUsed) {
    // The result has no declaration of its own, so the hint points at the routine. For a routine
    // declared forward that is the forward declaration, as DeclPos is not changed later.
    HintAt(TPSPascalCompilerHintType::ehVariableNotUsed, "Result", proc.DeclPos);
  }
}

// ---- Attributes ---------------------------------------------------------------------------------------

bool TPSPascalCompiler::ReadAttribute(TPSAttributes& into) {
  // The form is `[Name(value, ...)]`. The parentheses are required even when there are no values.
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  TPSAttributeType* type = FindAttributeType(parser_->Token());
  if (type == nullptr) return Error(ecUnknownIdentifier, std::string(parser_->RawToken()));
  TPSAttribute attribute;
  attribute.Type = type;
  attribute.Pos = CurrentPos();
  parser_->Next();
  if (!Expect(Tok::ptOpenRound, ecOpenRoundExpected)) return false;
  if (parser_->TokenId() != Tok::ptCloseRound) {
    for (;;) {
      TPSConstData value;
      if (!ReadConstantExpression(value)) return false;
      const std::size_t i = attribute.Values.size();
      // A value beyond the last field is refused before its field would be looked up.
      if (i >= type->Fields.size()) return Error(ecInvalidnParameters);
      // The type is checked first and the value converted afterwards, so each stored value has the
      // type of its field.
      if (!IsCompatibleType(type->Fields[i].Type, value.Type, true)) return Error(ecTypeMismatch);
      if (!ConvertConstant(value, type->Fields[i].Type)) return false;
      attribute.Values.push_back(std::move(value));
      if (parser_->TokenId() != Tok::ptComma) break;
      parser_->Next();
    }
  }
  if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return false;
  // Fields without a written value take their default: with three fields and two values, only the
  // third is filled in. After this loop there is exactly one value for each field.
  for (std::size_t i = attribute.Values.size(); i < type->Fields.size(); ++i) {
    if (!type->Fields[i].Default) return Error(ecInvalidnParameters);
    attribute.Values.push_back(*type->Fields[i].Default);
  }
  for (TPSConstData& v : attribute.Values) MarkTypeUsed(v.Type);
  if (parser_->TokenId() != AttributeCloseToken) return Error(ecAttributesNotClosed);
  parser_->Next();
  // Added only after the closing bracket has been seen, so a broken attribute never reaches the
  // list.
  into.push_back(std::move(attribute));
  return true;
}

bool TPSPascalCompiler::AttributeAccepted(const TPSAttribute& attribute, const std::function<bool()>& check) {
  // A failed check may already have recorded its own error, which is then kept. Only a plain
  // refusal gets the general message, at the attribute's position. A check that gives true but has
  // recorded an error still counts as failed.
  const bool accepted = Guarded(check);
  if (hasError_) return false;
  if (accepted) return true;
  return ErrorAt(ecCustomError, FormatText(kAttributeRefusedText, {attribute.Type->Name.OriginalName}), attribute.Pos);
}

bool TPSPascalCompiler::ApplyTypeAttributes(TPSType& type) {
  // Handlers run in the order of the list and the first refusal stops the walk. An attribute
  // without a handler is accepted. A handler must not add to or remove from the type's attributes,
  // as this loop is walking them.
  for (const TPSAttribute& a : type.Attributes) {
    if (a.Type->OnApplyToType && !AttributeAccepted(a, [&] { return a.Type->OnApplyToType(*this, a, type); })) {
      return false;
    }
  }
  return true;
}

bool TPSPascalCompiler::ApplyProcAttributes(TPSInternalProcedure& proc) {
  // Follows the same rules as for types. It runs before the body is compiled, so a handler finds
  // the header filled in but no code yet.
  for (const TPSAttribute& a : proc.Attributes) {
    if (a.Type->OnApplyToProc && !AttributeAccepted(a, [&] { return a.Type->OnApplyToProc(*this, a, proc); })) {
      return false;
    }
  }
  return true;
}

}  // namespace ostrel::front
