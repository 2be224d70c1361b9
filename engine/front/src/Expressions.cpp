// Reading expressions into typed value trees: precedence levels, factors, the operator type rules,
// folding while reading, and the warnings for Boolean AND/OR with a constant operand.
//
// What must hold: every node is typed as it is built, and a node whose operands are all constants
// is folded at once, so that the code generator never sees a constant operation. The type a node
// gets is the type the executor computes the operation in, so folded and run-time results agree.

#include <algorithm>

#include "CompilerInternal.h"
#include "NestingLevel.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;
using Op = TPSBinOperator;
using Kind = TPSValueKind;

namespace {

// Levels 0 to 2 hold the binary operators from loosest to tightest; at this level there is no
// operator left to look for and a factor is read.
constexpr int kFactorLevel = 3;

// Tells whether the token is an operator of this level, and writes op only when it is. A token of
// another level gives false, which ends the loop in ReadExprLevel and hands the token back to the
// caller's level.
bool LevelOperator(int level, Tok t, Op& op) {
  switch (level) {
    case 0:
      switch (t) {
        case Tok::ptEqual: op = Op::otEqual; return true;
        case Tok::ptNotEqual: op = Op::otNotEqual; return true;
        case Tok::ptGreater: op = Op::otGreater; return true;
        case Tok::ptGreaterEqual: op = Op::otGreaterEqual; return true;
        case Tok::ptLess: op = Op::otLess; return true;
        case Tok::ptLessEqual: op = Op::otLessEqual; return true;
        case Tok::ptIn: op = Op::otIn; return true;
        case Tok::ptIs: op = Op::otIs; return true;
        default: return false;
      }
    case 1:
      switch (t) {
        case Tok::ptPlus: op = Op::otAdd; return true;
        case Tok::ptMinus: op = Op::otSub; return true;
        case Tok::ptOr: op = Op::otOr; return true;
        case Tok::ptXor: op = Op::otXor; return true;
        default: return false;
      }
    default:
      switch (t) {
        case Tok::ptMultiply: op = Op::otMul; return true;
        case Tok::ptDivide: op = Op::otDivide; return true;
        case Tok::ptDiv: op = Op::otIntDiv; return true;
        case Tok::ptMod: op = Op::otMod; return true;
        case Tok::ptAnd: op = Op::otAnd; return true;
        case Tok::ptShl: op = Op::otShl; return true;
        case Tok::ptShr: op = Op::otShr; return true;
        case Tok::ptAs: op = Op::otAs; return true;
        default: return false;
      }
  }
}

bool IsNumberCode(std::uint8_t c) { return IsIntegerCode(c) || IsFloatCode(c) || c == vm::tcCurrency; }
// Currency counts as real here, so an integer beside a Currency takes the Currency type.
bool IsRealCode(std::uint8_t c) { return IsFloatCode(c) || c == vm::tcCurrency; }
// The split into narrow and wide text decides which string type a concatenation yields; single
// characters and PChar count as text too.
bool IsNarrow(std::uint8_t c) { return c == vm::tcAnsiString || c == vm::tcPChar || c == vm::tcChar; }
bool IsWide(std::uint8_t c) { return c == vm::tcWideString || c == vm::tcUnicodeString || c == vm::tcWideChar; }
bool IsTextCode(std::uint8_t c) { return IsNarrow(c) || IsWide(c); }

}  // namespace

// ---- Types ----------------------------------------------------------------------------------------

TPSType* TPSPascalCompiler::ResultTypeOf(const TPSValue& value) {
  // Gives the static type of a node without changing it. A null result means the node has no type
  // of its own yet, so callers must be ready for it.
  switch (value.Kind()) {
    case Kind::GlobalVar:
    case Kind::LocalVar:
    case Kind::ParamVar:
    case Kind::AllocatedStackVar: {
      const auto& v = static_cast<const TPSValueVar&>(value);
      // With selectors applied, the type is that of the last one, not of the variable they start
      // from.
      return ResolveType(v.RecItems.empty() ? v.VarType : v.RecItems.back()->Type);
    }
    case Kind::Data: return ResolveType(static_cast<const TPSValueData&>(value).Data.Type);
    case Kind::ProcPtr: return predefined_.AnyMethod;
    case Kind::ProcNo:
    case Kind::ProcVal: return ResolveType(static_cast<const TPSValueProc&>(value).ResultType);
    case Kind::UnaryOp: return ResolveType(static_cast<const TPSUnValueOp&>(value).Type);
    case Kind::BinaryOp: return ResolveType(static_cast<const TPSBinValueOp&>(value).Type);
    case Kind::Replace: return ResultTypeOf(*static_cast<const TPSValueReplace&>(value).NewValue);
    // This is null until MakeSetConstructor has given the constructor a set type; MakeBinary
    // relies on that to find the ones still open.
    case Kind::Array: return static_cast<const TPSValueArray&>(value).SetType;
    default: return nullptr;  // nil and [ ... ] take the type of where they go
  }
}

// Holds the operator rules for operands that already have types. Null means the pair is not
// allowed; no error is raised here, that is left to the caller.
TPSType* TPSPascalCompiler::BinaryResultType(TPSType* leftType, TPSType* rightType, Op op) {
  TPSType* l = ResolveType(leftType);
  TPSType* r = ResolveType(rightType);
  if (l == nullptr || r == nullptr) return nullptr;
  const std::uint8_t lc = l->BaseType();
  const std::uint8_t rc = r->BaseType();
  const bool lv = lc == vm::tcVariant;
  const bool rv = rc == vm::tcVariant;
  // Two integers give the left type and a real on the left wins over any number on the right. Only
  // an integer before a real takes the right type: Integer + Double is Double.
  const auto numbers = [&]() -> TPSType* {
    if (IsIntegerCode(lc) && IsIntegerCode(rc)) return l;
    if (IsRealCode(lc) && IsNumberCode(rc)) return l;
    if (IsIntegerCode(lc) && IsRealCode(rc)) return r;
    return nullptr;
  };
  // Resolved types are compared by identity, so two set types with the same element type still
  // count as different.
  const bool sameSet = lc == vm::tcSet && l == r;
  switch (op) {
    case Op::otAdd:
      // Variant is tried first and in both orders. A Variant beside a set or a class matches
      // neither this rule nor the ones below and ends as null.
      if ((lv && (rv || IsTextCode(rc) || IsNumberCode(rc))) || (rv && (IsTextCode(lc) || IsNumberCode(lc)))) {
        return predefined_.Variant;
      }
      if (sameSet) return l;
      if (TPSType* t = numbers()) return t;
      if (IsTextCode(lc) && IsTextCode(rc)) {
        // One wide side makes the whole result wide. Two characters also give a string type, never
        // a character.
        return IsWide(lc) || IsWide(rc) ? predefined_.UnicodeString : predefined_.String;
      }
      return nullptr;
    case Op::otSub:
    case Op::otMul:
      if (sameSet) return l;
      if ((lv && (rv || IsNumberCode(rc))) || (rv && IsNumberCode(lc))) return predefined_.Variant;
      return numbers();
    case Op::otDivide:
    // Both divisions share one rule, so `/` on two integers has the left integer type as well.
    case Op::otIntDiv:
      if ((lv && (rv || IsNumberCode(rc))) || (rv && IsNumberCode(lc))) return predefined_.Variant;
      return numbers();
    case Op::otMod:
    case Op::otShl:
    case Op::otShr:
      // One Variant is enough here, whatever the other side is; its value is known only at run
      // time.
      if (lv || rv) return predefined_.Variant;
      return IsIntegerCode(lc) && IsIntegerCode(rc) ? l : nullptr;
    case Op::otAnd:
    case Op::otOr:
    case Op::otXor:
      if (lv || rv) return predefined_.Variant;
      if (IsIntegerCode(lc) && IsIntegerCode(rc)) return l;
      if (lc == btEnum && l == r && l == ResolveType(predefined_.Boolean)) return l;
      if (lc == btEnum && l == r) return l;
      return nullptr;
    case Op::otEqual:
    case Op::otNotEqual: {
      // Compatibility is asked in both directions, so it does not matter which operand is the one
      // that fits the other.
      const bool ok = IsCompatibleType(l, r, false) || IsCompatibleType(r, l, false) ||
                      (IsTextCode(lc) && IsTextCode(rc)) || sameSet || (lc == vm::tcClass && rc == vm::tcClass);
      // The conditional takes the whole && chain as its test: records and arrays yield null even
      // when the two types are compatible.
      return ok && lc != vm::tcRecord && lc != vm::tcArray && lc != vm::tcStaticArray ? predefined_.Boolean : nullptr;
    }
    case Op::otGreaterEqual:
    case Op::otLessEqual:
    case Op::otGreater:
    case Op::otLess: {
      // Sets have only the two inclusion tests. `<` and `>` on sets fall through to the test
      // below, which no set passes.
      if (sameSet && (op == Op::otGreaterEqual || op == Op::otLessEqual)) return predefined_.Boolean;
      const bool ok = (IsNumberCode(lc) && IsNumberCode(rc)) || (IsTextCode(lc) && IsTextCode(rc)) ||
                      (lc == btEnum && rc == btEnum && l == r) || lv || rv;
      return ok ? predefined_.Boolean : nullptr;
    }
    case Op::otIn: {
      if (rc != vm::tcSet) return nullptr;
      TPSType* element = ResolveType(static_cast<TPSSetType*>(r)->SetType);
      // Any integer type may be looked up in a set of Byte, so a LongInt variable needs no
      // conversion before `in`.
      const bool smallNumber = BaseCodeOf(element) == vm::tcU8 && IsIntegerCode(lc);
      return element == l || smallNumber ? predefined_.Boolean : nullptr;
    }
    default:
      // MakeBinary types `is` and `as` itself and does not ask here for them.
      return nullptr;
  }
}

// ---- Nodes -----------------------------------------------------------------------------------------

TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeBinary(Op op, ValuePtr left, ValuePtr right,
                                                         const TPSSourcePos& at) {
  // MakeBinary owns both operands from here on and gives back a node, a folded constant or null
  // after an error. The two types are taken first, and each step below that turns an operand into
  // a set must also update its type, since BinaryResultType sees only lt and rt.
  TPSType* lt = ResultTypeOf(*left);
  TPSType* rt = ResultTypeOf(*right);
  if (op == Op::otIs || op == Op::otAs) {
    // The right side names a class type: a type value.
    if (right->Kind() != Kind::Data || BaseCodeOf(rt) != btTypeValue) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    TPSType* cls = ResolveType(static_cast<TPSValueData&>(*right).Data.TypeValue);
    if (BaseCodeOf(lt) != vm::tcClass || BaseCodeOf(cls) != vm::tcClass) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    // `is` yields Boolean, while `as` yields the class named on the right, so selectors after it
    // are looked up in that class.
    auto node = std::make_unique<TPSBinValueOp>(op, std::move(left), std::move(right),
                                                op == Op::otIs ? predefined_.Boolean : cls);
    node->Pos = at;
    return node;
  }
  // nil compared with a class, interface, procedural value or pointer.
  if ((op == Op::otEqual || op == Op::otNotEqual) && (left->Kind() == Kind::Nil || right->Kind() == Kind::Nil)) {
    auto node = std::make_unique<TPSBinValueOp>(op, std::move(left), std::move(right), predefined_.Boolean);
    node->Pos = at;
    return node;
  }
  if (right->Kind() == Kind::Array && op == Op::otIn) {
    // `x in [a, b]`: the set of the left operand's type.
    TPSType* set = SetTypeFor(lt);
    if (set == nullptr) return nullptr;
    // If all items are constants, right becomes a constant here, so `2 in [1, 2]` can still be
    // folded below.
    right = MakeSetConstructor(std::move(right), set);
    if (!right) return nullptr;
    rt = set;
  }
  if (left->Kind() == Kind::Array && right->Kind() == Kind::Array && op != Op::otIn) {
    // [a] + [b]: both take the set of the first element's type.
    const auto& leftItems = static_cast<TPSValueArray&>(*left).Items;
    // An empty left side borrows the element type from the right: `[] + [1]` works, but `[] + []`
    // has no item to take a type from and is an error.
    const auto& items = leftItems.empty() ? static_cast<TPSValueArray&>(*right).Items : leftItems;
    if (items.empty()) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    TPSType* set = SetTypeFor(ResultTypeOf(*items.front()));
    if (set == nullptr) return nullptr;
    // Only the left side is converted here. The right one is still untyped and gets the same set
    // type from the step below, so that both sides share one type object.
    left = MakeSetConstructor(std::move(left), set);
    if (!left) return nullptr;
    lt = set;
  }
  // A set constructor beside a set takes that set's type: s + ['z'], s = [], ['a'] <= s.
  const auto untyped = [](const ValuePtr& v) {
    return v->Kind() == Kind::Array && static_cast<TPSValueArray&>(*v).SetType == nullptr;
  };
  if (untyped(left) && !untyped(right) && BaseCodeOf(rt) == vm::tcSet) {
    left = MakeSetConstructor(std::move(left), rt);
    if (!left) return nullptr;
    lt = rt;
  } else if (untyped(right) && !untyped(left) && BaseCodeOf(lt) == vm::tcSet) {
    right = MakeSetConstructor(std::move(right), lt);
    if (!right) return nullptr;
    rt = lt;
  }
  TPSType* type = BinaryResultType(lt, rt, op);
  if (type == nullptr) {
    Error(ecTypeMismatch);
    return nullptr;
  }
  const bool lc = left->Kind() == Kind::Data;
  const bool rc = right->Kind() == Kind::Data;
  // The result is computed into the left operand's own data and that node is returned; the right
  // one is dropped.
  if (lc && rc) {
    TPSConstData& l = static_cast<TPSValueData&>(*left).Data;
    const TPSConstData& r = static_cast<TPSValueData&>(*right).Data;
    if (!ReportFold(FoldBinary(l, r, op, FoldingTypes()))) return nullptr;
    // The folded value takes the node's type, as the run-time result would.
    if (ResolveType(l.Type) != ResolveType(type) && BaseCodeOf(type) != vm::tcVariant) {
      if (!ConvertConstant(l, type)) return nullptr;
    }
    return left;
  }
  const bool boolean = ResolveType(type) == ResolveType(predefined_.Boolean);
  // Two constants have returned above, so exactly one side is constant here and lc tells which.
  if (boolean && (op == Op::otAnd || op == Op::otOr) && (lc || rc)) {
    const bool value = static_cast<TPSValueData&>(lc ? *left : *right).Data.Int != 0;
    using W = TPSPascalCompilerWarningType;
    const bool isAnd = op == Op::otAnd;
    // AND with True and OR with False change nothing; AND with False and OR with True decide alone.
    TPSPascalCompilerWarning* w = nullptr;
    // One comparison covers both operators. For `x or True`, isAnd is false and value is true;
    // they differ, so the warning says the result is always True. For `x and True` they agree, and
    // the operand is reported as not needed.
    if (value == isAnd) {
      const char* text = isAnd ? (lc ? "\"True and\"" : "\"and True\"") : (lc ? "\"False or\"" : "\"or False\"");
      w = MakeWarning({}, W::ewIsNotNeeded, text);
    } else {
      w = MakeWarning({}, W::ewCalculationAlwaysEvaluatesTo, value ? "True" : "False");
    }
    // At the constant operand: that is the part of the expression that is not needed or decides.
    const TPSSourcePos& where = (lc ? *left : *right).Pos;
    if (w != nullptr) w->SetCustomPos(where.Pos, where.Row, where.Col);
  }
  // The warning does not shorten the tree: the node is built with both operands, constant
  // included.
  auto node = std::make_unique<TPSBinValueOp>(op, std::move(left), std::move(right), type);
  node->Pos = at;
  return node;
}

// The type argument matters only for a cast. Minus and `not` work out their own result type from
// the operand, which is why ReadFactor can pass null.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeUnary(TPSUnOperator op, ValuePtr value, TPSType* type,
                                                        const TPSSourcePos& at) {
  TPSType* operandType = ResultTypeOf(*value);
  const std::uint8_t code = BaseCodeOf(operandType);
  if (op == TPSUnOperator::otMinus) {
    if (!IsNumberCode(code) && code != vm::tcVariant) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    // An unsigned value has no negative in its width: the negation is an Int64, as when folded.
    type = IsUnsignedCode(code) ? predefined_.Int64 : operandType;
  } else if (op == TPSUnOperator::otNot) {
    // Of the enumerations only Boolean can be negated; integers and Variants are accepted as well.
    if (!IsIntegerCode(code) && code != vm::tcVariant && ResolveType(operandType) != ResolveType(predefined_.Boolean)) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    type = operandType;
  }
  // A constant is changed in place and its node returned, so it keeps its own position; the given
  // one is used only for a new node.
  if (value->Kind() == Kind::Data) {
    TPSConstData& data = static_cast<TPSValueData&>(*value).Data;
    FoldResult r = FoldResult::Ok;
    if (op == TPSUnOperator::otMinus) r = FoldNegate(data, FoldingTypes());
    if (op == TPSUnOperator::otNot) r = FoldNot(data, true, FoldingTypes());
    if (op == TPSUnOperator::otCast) {
      if (!ConvertConstant(data, type)) return nullptr;
    } else if (!ReportFold(r)) {
      return nullptr;
    }
    return value;
  }
  auto node = std::make_unique<TPSUnValueOp>(op, std::move(value), type);
  node->Pos = at;
  return node;
}

// Tries the cheapest way first: no change for equal types, then the class and interface call, the
// number kept as an object, folding, and last a cast node for compatible types. The order matters,
// because the class cases must be taken before the general compatibility test.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeConversion(ValuePtr value, TPSType* target, const TPSSourcePos& at) {
  TPSType* to = ResolveType(target);
  TPSType* from = ResultTypeOf(*value);
  if (to == from) return value;
  const std::uint8_t tc = BaseCodeOf(to);
  const std::uint8_t fc = BaseCodeOf(from);
  if ((tc == vm::tcClass && fc == vm::tcClass) || (tc == vm::tcInterface && (fc == vm::tcInterface || fc == vm::tcClass))) {
    // Between classes or interfaces the class importer converts (and checks) at run time.
    TPSParametersDecl decl;
    decl.Result = to;
    TPSParameterDecl& p = decl.Params.emplace_back();
    p.Type = from;
    TPSParameterDecl& n = decl.Params.emplace_back();
    n.Type = predefined_.LongWord;
    // The conversion becomes a call with two arguments, the value and the number of the target
    // type, so the check at run time knows which type is wanted. The call node is typed as the
    // target.
    auto call = std::make_unique<TPSValueProcNo>(UseClassCastProc());
    call->ResultType = to;
    call->Pos = at;
    TPSParameter& a = call->Parameters.emplace_back();
    a.ExpectedType = from;
    a.Val = std::move(value);
    TPSParameter& b = call->Parameters.emplace_back();
    b.ExpectedType = predefined_.LongWord;
    TPSConstData number;
    number.Type = predefined_.LongWord;
    number.Int = TypeNo(to);
    b.Val = std::make_unique<TPSValueData>(number);
    return call;
  }
  if (tc == vm::tcClass && IsIntegerCode(fc)) {
    // TObject(n) keeps the number where an object goes; the executor makes it a value that no
    // member call accepts. Not folded: a class has no constant form.
    auto node = std::make_unique<TPSUnValueOp>(TPSUnOperator::otCast, std::move(value), to);
    node->Pos = at;
    return node;
  }
  // Failing to fold is not yet an error. The constant goes on to the compatibility test and, if
  // that passes, to ConvertConstant by way of MakeUnary.
  if (value->Kind() == Kind::Data && FoldConvert(static_cast<TPSValueData&>(*value).Data, to) == FoldResult::Ok) {
    return value;
  }
  if (!IsCompatibleType(to, from, true)) {
    Error(ecTypeMismatch);
    return nullptr;
  }
  return MakeUnary(TPSUnOperator::otCast, std::move(value), to, at);
}

// Finds a set type over this element, or makes one. An existing type is preferred because set
// types are compared by identity: `[a]` can then be combined with a variable of a declared set
// type.
TPSType* TPSPascalCompiler::SetTypeFor(TPSType* elementType) {
  TPSType* element = ResolveType(elementType);
  for (const auto& t : types_) {
    if (t->BaseType() == vm::tcSet && ResolveType(static_cast<TPSSetType*>(t.get())->SetType) == element) return t.get();
  }
  const std::uint8_t code = BaseCodeOf(element);
  // Only enumerations, Char and integers can be set elements; a string or real item ends here.
  if (code != btEnum && code != vm::tcChar && !IsIntegerCode(code)) {
    Error(ecTypeMismatch);
    return nullptr;
  }
  auto* set = NewType<TPSSetType>(nullptr);
  // An integer of whatever width gives a set of Byte, which agrees with the limit of 255 that
  // MakeArrayConstant puts on ordinals.
  set->SetType = code == btEnum || code == vm::tcChar ? element : predefined_.Byte;
  return set;
}

// Checks the type alone, as the value of a run-time item is not known. An item without a type,
// such as nil, is refused.
bool TPSPascalCompiler::IsSetElement(TPSType* setType, const TPSValue& item) {
  TPSType* element = ResolveType(static_cast<TPSSetType*>(ResolveType(setType))->SetType);
  TPSType* type = ResultTypeOf(item);
  return type != nullptr && (ResolveType(type) == element || (BaseCodeOf(element) == vm::tcU8 && IsIntegerCode(BaseCodeOf(type))));
}

// Expects an array node. The result is either a constant set or the same node, now carrying its
// set type.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeSetConstructor(ValuePtr value, TPSType* setType) {
  auto& array = static_cast<TPSValueArray&>(*value);
  // An empty list counts as constant, so `[]` becomes the empty set of the given type. A single
  // run-time item, as in `[1, x]`, keeps the whole list as a run-time constructor.
  const bool constant = std::all_of(array.Items.begin(), array.Items.end(),
                                    [](const ValuePtr& item) { return item->Kind() == Kind::Data; });
  if (constant) return MakeArrayConstant(array, setType);
  for (const ValuePtr& item : array.Items) {
    if (!IsSetElement(setType, *item)) {
      // The error is put at the item that does not fit, not at the token the parser has reached.
      ErrorAt(ecTypeMismatch, {}, item->Pos);
      return nullptr;
    }
  }
  // From here on ResultTypeOf reports the set type for this node.
  array.SetType = ResolveType(setType);
  return value;
}

// Builds the set as a bitmap, starting from the zero value of the type and setting one bit for
// each item. The array itself is only read.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeArrayConstant(TPSValueArray& array, TPSType* setType) {
  auto* set = static_cast<TPSSetType*>(ResolveType(setType));
  TPSConstData data = ZeroConst(set);
  TPSType* element = ResolveType(set->SetType);
  for (const auto& item : array.Items) {
    if (item->Kind() != Kind::Data) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    const TPSConstData& v = static_cast<TPSValueData&>(*item).Data;
    std::int64_t ordinal = 0;
    const bool sameKind = ResolveType(v.Type) == element ||
                          (BaseCodeOf(element) == vm::tcU8 && IsIntegerCode(v.Code()));
    // The bounds must be checked before the write below, because the ordinal becomes an index into
    // the bitmap.
    if (!sameKind || !ConstAsOrdinal(v, ordinal) || ordinal < 0 || ordinal >= static_cast<std::int64_t>(set->BitSize()) ||
        ordinal > 255) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    // Ordinal 10 goes to byte 1, bit 2, which is the mask 4. Since the bit is or-ed in, an item
    // given twice changes nothing.
    data.Str[static_cast<std::size_t>(ordinal / 8)] |= static_cast<char>(1 << (ordinal % 8));
  }
  return std::make_unique<TPSValueData>(std::move(data));
}

// ---- Reading ------------------------------------------------------------------------------------------

TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadExpression() {
  // Parentheses, set items and both ends of a range are read through here, so each of them counts
  // as nesting while the guard is alive.
  const NestingLevel level(*this);
  if (!level) return nullptr;
  return ReadExprLevel(0);
}

// Reads one precedence level. Operands come from the next tighter level and the loop joins them
// from the left, so `a - b - c` is `(a - b) - c`. In `1 + 2 * 3` the right side of `+` is read at
// level 2, which returns the folded 6, and the sum then folds to 7.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadExprLevel(int level) {
  if (level == kFactorLevel) return ReadFactor();
  ValuePtr left = ReadExprLevel(level + 1);
  if (!left) return nullptr;
  // Each operator of the chain puts the operands before it one level deeper in the value tree. The
  // chain's operators count until it ends, so chains read inside its operands add to them.
  struct ChainEnd {
    int& depth;
    const int before;
    // Being a destructor, this restores the count on the error returns as well.
    ~ChainEnd() { depth = before; }
  } chainEnd{operatorDepth_, operatorDepth_};
  Op op{};
  while (LevelOperator(level, parser_->TokenId(), op)) {
    // Taken before the parser moves on, so that the node and the error for a too deep chain point
    // at the operator.
    const TPSSourcePos at = CurrentPos();
    parser_->Next();
    ValuePtr right = ReadExprLevel(level + 1);
    if (!right) return nullptr;
    left = MakeBinary(op, std::move(left), std::move(right), at);
    if (!left) return nullptr;
    // A folded result adds no depth to the tree, so a long chain of constants such as `1 + 1 + 1`
    // is not counted.
    if (left->Kind() != Kind::Data && ++operatorDepth_ > kMaxOperatorDepth) {
      ErrorAt(ecCustomError, kExpressionTooComplexText, at);
      return nullptr;
    }
  }
  return left;
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadFactor() {
  // Cases that end with `break` get this position at the bottom; those that return directly leave
  // the position to the method they call. A parenthesised value thereby takes the position of its
  // opening bracket.
  const TPSSourcePos at = CurrentPos();
  ValuePtr result;
  switch (parser_->TokenId()) {
    case Tok::ptInteger:
    case Tok::ptHexInt:
    case Tok::ptReal:
    case Tok::ptString:
    case Tok::ptChar: {
      TPSConstData data;
      if (!ReadLiteral(data)) return nullptr;
      result = std::make_unique<TPSValueData>(std::move(data));
      break;
    }
    case Tok::ptOpenRound:
      parser_->Next();
      result = ReadExpression();
      if (!result) return nullptr;
      if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return nullptr;
      // A parenthesised object or variant still takes selectors: (x as TFoo).Bar.
      if (parser_->TokenId() == Tok::ptPeriod) return ReadSelectors(std::move(result));
      break;
    case Tok::ptOpenBlock: {
      parser_->Next();
      // The list has no set type yet. What stands beside it, or the place it goes to, supplies one
      // later.
      auto array = std::make_unique<TPSValueArray>();
      array->Pos = at;
      while (parser_->TokenId() != Tok::ptCloseBlock) {
        ValuePtr item = ReadExpression();
        if (!item) return nullptr;
        if (parser_->TokenId() == Tok::ptTwoDots) {
          // A range of constants in a set constructor.
          parser_->Next();
          ValuePtr high = ReadExpression();
          if (!high) return nullptr;
          if (item->Kind() != Kind::Data || high->Kind() != Kind::Data) {
            Error(ecTypeMismatch);
            return nullptr;
          }
          const TPSConstData& lo = static_cast<TPSValueData&>(*item).Data;
          const TPSConstData& hi = static_cast<TPSValueData&>(*high).Data;
          std::int64_t a = 0;
          std::int64_t b = 0;
          // The limit allows 256 items: `0..255` passes and `0..256` is refused before the loop
          // starts filling the list.
          if (!ConstAsOrdinal(lo, a) || !ConstAsOrdinal(hi, b) || b - a > 255) {
            Error(ecTypeMismatch);
            return nullptr;
          }
          // The range is written out as single constants, `2..4` as 2, 3 and 4, each a copy of the
          // low bound with a new number. A range whose high end is below its low end adds no
          // items.
          for (std::int64_t v = a; v <= b; ++v) {
            TPSConstData d = lo;
            d.Int = v;
            array->Items.push_back(std::make_unique<TPSValueData>(std::move(d)));
          }
        } else {
          array->Items.push_back(std::move(item));
        }
        if (parser_->TokenId() == Tok::ptComma) {
          parser_->Next();
          continue;
        }
        if (parser_->TokenId() != Tok::ptCloseBlock) {
          Error(ecCloseBlockExpected);
          return nullptr;
        }
      }
      parser_->Next();
      result = std::move(array);
      break;
    }
    case Tok::ptPlus:
    case Tok::ptMinus:
    case Tok::ptNot: {
      // A unary operator nests its operand one level deeper: "- - - ... 1" counts like parentheses.
      const NestingLevel nested(*this);
      if (!nested) return nullptr;
      const Tok sign = parser_->TokenId();
      parser_->Next();
      // The operand is a factor and not a full expression, so a unary operator binds tighter than
      // any binary one: `not a = b` is read as `(not a) = b`.
      ValuePtr operand = ReadFactor();
      if (!operand || sign == Tok::ptPlus) return operand;
      return MakeUnary(sign == Tok::ptMinus ? TPSUnOperator::otMinus : TPSUnOperator::otNot, std::move(operand),
                       nullptr, at);
    }
    case Tok::ptAddressOf: {
      parser_->Next();
      if (parser_->TokenId() != Tok::ptIdentifier) {
        Error(ecIdentifierExpected);
        return nullptr;
      }
      std::uint32_t procNo = kNoProcNo;
      if (FindInternalProc(parser_->Token(), &procNo) == nullptr) {
        Error(ecUnknownIdentifier, std::string(parser_->RawToken()));
        return nullptr;
      }
      // The parser may move on only now, since the lookup and its error text both read the name
      // from the current token.
      parser_->Next();
      result = std::make_unique<TPSValueProcPtr>(procNo);
      break;
    }
    case Tok::ptNil:
      parser_->Next();
      result = std::make_unique<TPSValueNil>();
      break;
    case Tok::ptIdentifier:
      return ReadIdentifier();
    case Tok::ptChr:
      return ReadIntrinsic(kIntrinsicChr);
    case Tok::ptOrd:
      return ReadIntrinsic(kIntrinsicOrd);
    default:
      Error(ecSyntaxError);
      return nullptr;
  }
  result->Pos = at;
  return result;
}

}  // namespace ostrel::front
