// Identifiers in expressions: resolution in its fixed order (WITH bindings, Result, parameters,
// locals, globals, types, routines, constants), the selectors after a value, and the intrinsic
// factors (Chr, Ord, Succ, Pred, Assigned).

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;
using Kind = TPSValueKind;

namespace {

// Compares with upper-case text, so the caller must pass the name already in upper case.
TPSIntrinsic IntrinsicOf(std::string_view upper) {
  if (upper == "SUCC") return kIntrinsicSucc;
  if (upper == "PRED") return kIntrinsicPred;
  if (upper == "ASSIGNED") return kIntrinsicAssigned;
  return kNoIntrinsic;
}

// The predefined Low and High (one untyped parameter), not a host routine of that name.
bool IsBoundsRoutine(const TPSRegProc& reg) {
  return (reg.Name.Name == "LOW" || reg.Name.Name == "HIGH") && reg.Decl.Params.size() == 1 &&
         reg.Decl.Params[0].Type == nullptr;
}

// Guards the casts to TPSValueVar in the selector code: a value must pass this test before its
// RecItems or DeclaredType are touched.
bool IsVarNode(const TPSValue& v) {
  return v.Kind() == Kind::GlobalVar || v.Kind() == Kind::LocalVar || v.Kind() == Kind::ParamVar ||
         v.Kind() == Kind::AllocatedStackVar;
}

}  // namespace

TPSPascalCompiler::ValuePtr TPSPascalCompiler::MakeVarValue(TPSVariableKind kind, std::uint32_t index, TPSType* type,
                                                           bool byRef) {
  ValuePtr v;
  switch (kind) {
    case TPSVariableKind::Global: v = std::make_unique<TPSValueGlobalVar>(index); break;
    case TPSVariableKind::Param: v = std::make_unique<TPSValueParamVar>(index); break;
    case TPSVariableKind::Local: v = std::make_unique<TPSValueLocalVar>(index); break;
  }
  // VarType is the type behind any links, used to decide what may be done with the value.
  // DeclaredType keeps the entry as written, because a subrange loses its bounds once it is
  // resolved and ReadBounds needs them. The position is that of the current token, so callers
  // build the node before they move the parser on.
  auto& var = static_cast<TPSValueVar&>(*v);
  var.VarType = ResolveType(type);
  var.DeclaredType = type;
  var.ByRef = byRef;
  var.Pos = CurrentPos();
  return v;
}

// Marks a variable as used and tells the host about it. Values that are not variables are ignored,
// so callers may pass whatever they have. It reads the node, so it has to run before the node is
// moved into a call.
void TPSPascalCompiler::UseVariable(const TPSValue& value, const std::string& fieldPath) {
  if (!IsVarNode(value)) return;
  TPSVariableKind kind = TPSVariableKind::Local;
  std::uint32_t index = 0;
  switch (value.Kind()) {
    case Kind::GlobalVar:
      kind = TPSVariableKind::Global;
      index = static_cast<const TPSValueGlobalVar&>(value).GlobalVarNo;
      if (index < vars_.size()) vars_[index]->Used = true;
      break;
    case Kind::ParamVar:
      kind = TPSVariableKind::Param;
      index = static_cast<const TPSValueParamVar&>(value).ParamNo;
      break;
    default:
      index = static_cast<const TPSValueLocalVar&>(value).LocalVarNo;
      if (index < block_->Proc->ProcVars.size()) block_->Proc->ProcVars[index].Used = true;
      // Slots from DeclaredLocals upward were added by the compiler. They are marked used above
      // like the rest, but the host is not told about them.
      if (index >= block_->Proc->DeclaredLocals) return;  // a WITH pointer: no variable of the script
      break;
  }
  if (!OnUseVariable) return;
  const std::uint32_t position = value.Pos.Pos;
  Guarded([&] {
    OnUseVariable(*this, kind, index, block_->ProcNo, position, fieldPath);
    return true;
  });
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadIdentifier() {
  // Both spellings are copied because the parser moves on before they are last needed: name for
  // the lookups, raw for error messages and for the member path shown to the host.
  const std::string name(parser_->Token());
  const std::string raw(parser_->RawToken());
  TPSInternalProcedure& proc = *block_->Proc;
  // Procedure 0 has no Result, parameters or locals to search, so steps 2 to 4 are skipped there
  // and its names are looked up from the globals onward.
  const bool inRoutine = block_->ProcNo != 0;

  // 1. WITH bindings and named temporaries (an exception handler's variable), innermost first.
  for (TPSBlockInfo* b = block_; b != nullptr && b->Proc == &proc; b = b->Parent) {
    for (const TPSNamedTemp& named : b->Names) {
      if (named.Name != name) continue;
      ValuePtr v = MakeVarValue(TPSVariableKind::Local, named.LocalNo, named.Type, false);
      parser_->Next();
      return ReadSelectors(std::move(v));
    }
    // Goes backwards so that the last binding wins: in "with a, b do x := 1" the field x is looked
    // for in b and then in a. A binding without the name is passed over, and the search goes on
    // outward.
    for (std::size_t i = b->WithList.size(); i-- > 0;) {
      TPSWithBinding& binding = b->WithList[i];
      TPSType* bound = ResolveType(binding.Type);
      const std::uint32_t pointer = static_cast<TPSValueLocalVar&>(*binding.Pointer).LocalVarNo;
      if (bound->BaseType() == vm::tcRecord) {
        const int field = static_cast<TPSRecordType*>(bound)->FindField(name);
        if (field < 0) continue;
        // The binding's pointer slot becomes the base variable, typed as the record, and the name
        // is then applied as if the script had written it after a dot.
        ValuePtr base = MakeVarValue(TPSVariableKind::Local, pointer, bound, false);
        parser_->Next();
        ValuePtr value = SelectField(std::move(base), *static_cast<TPSRecordType*>(bound), field);
        return value ? ReadSelectors(std::move(value)) : nullptr;
      }
      if (bound->BaseType() == vm::tcClass) {
        TPSCompileTimeClass* cls = static_cast<TPSClassType*>(bound)->Class;
        if (cls == nullptr || cls->FindItem(name) == nullptr) continue;
        ValuePtr base = MakeVarValue(TPSVariableKind::Local, pointer, bound, false);
        parser_->Next();
        // The parser already stands after the name here, as SelectMember expects; it looks next
        // for an index list or an assignment.
        ValuePtr value = SelectMember(std::move(base), cls, name, false, raw);
        return value ? ReadSelectors(std::move(value)) : nullptr;
      }
    }
  }

  const TPSIntrinsic intrinsic = IntrinsicOf(name);
  // 2. Result.
  if (name == "RESULT" && inRoutine) {
    // Inside a procedure the name is an error at once; the search does not go on to a global
    // called Result.
    if (proc.Decl.Result == nullptr) {
      Error(ecUnknownIdentifier, raw);
      return nullptr;
    }
    proc.ResultUsed = true;
    // The result takes parameter slot 0, which is why the declared parameters of a function are
    // numbered from 1.
    ValuePtr v = MakeVarValue(TPSVariableKind::Param, 0, proc.Decl.Result, false);
    UseVariable(*v, {});
    parser_->Next();
    return ReadSelectors(std::move(v));
  }
  // 3. Parameters, 4. locals, 5. globals.
  if (inRoutine) {
    const int param = proc.Decl.FindParam(name);
    if (param >= 0) {
      const TPSParameterDecl& decl = proc.Decl.Params[static_cast<std::size_t>(param)];
      // Example: in function F(A, B) the parameter B is found at 1 and gets number 2, since the
      // result holds 0. In a procedure with the same parameters it keeps number 1.
      const std::uint32_t no = static_cast<std::uint32_t>(param) + (proc.Decl.Result != nullptr ? 1 : 0);
      ValuePtr v = MakeVarValue(TPSVariableKind::Param, no, decl.Type, decl.ByReference());
      UseVariable(*v, {});
      parser_->Next();
      return ReadSelectors(std::move(v));
    }
    const int local = proc.FindLocal(name);
    // Compiler-made slots lie past DeclaredLocals and must not be reachable by a name in the
    // script.
    if (local >= 0 && static_cast<std::uint32_t>(local) < proc.DeclaredLocals) {
      ValuePtr v = MakeVarValue(TPSVariableKind::Local, static_cast<std::uint32_t>(local),
                                proc.ProcVars[static_cast<std::size_t>(local)].Type, false);
      UseVariable(*v, {});
      parser_->Next();
      return ReadSelectors(std::move(v));
    }
  }
  // Placed after parameters and locals and before globals: a local called Succ hides the
  // intrinsic, while a global of that name does not.
  if (intrinsic != kNoIntrinsic) return ReadIntrinsic(intrinsic);
  const int global = FindVar(name);
  if (global >= 0) {
    ValuePtr v = MakeVarValue(TPSVariableKind::Global, static_cast<std::uint32_t>(global),
                              vars_[static_cast<std::size_t>(global)]->Type, false);
    UseVariable(*v, {});
    parser_->Next();
    return ReadSelectors(std::move(v));
  }
  // 6. Types (the entry as declared: a subrange keeps its bounds for Low and High).
  if (TPSType* type = FindTypeEntry(name)) return ReadTypeUse(type);
  // 7. Routines.
  std::uint32_t procNo = kNoProcNo;
  const TPSSourcePos at = CurrentPos();
  const TPSParametersDecl* decl = nullptr;
  // A routine of the script is preferred to a host routine of the same name. FindInternalProc
  // fills in procNo; for a host routine the number comes from UseRegProc.
  if (TPSInternalProcedure* routine = FindInternalProc(name, &procNo)) {
    decl = &routine->Decl;
  } else if (TPSRegProc* reg = FindRegProc(name)) {
    // Tested before UseRegProc, so Low and High take a place in the procedure table only when
    // ReadBounds finds that a run-time call is needed.
    if (IsBoundsRoutine(*reg)) return ReadBounds(*reg, name == "HIGH");
    procNo = UseRegProc(*reg);
    decl = &reg->Decl;
  }
  if (decl != nullptr) {
    parser_->Next();
    // The token after the name decides. In "F := F(n - 1)" inside F, the first F is followed by :=
    // and means the result, while the second one is a recursive call. The assignment token is left
    // for the caller.
    if (inRoutine && procNo == block_->ProcNo && decl->Result != nullptr && parser_->TokenId() == Tok::ptAssignment) {
      // A function's own name assigned to is its result.
      proc.ResultUsed = true;
      ValuePtr v = MakeVarValue(TPSVariableKind::Param, 0, decl->Result, false);
      v->Pos = at;
      UseVariable(*v, {});
      return v;
    }
    ValuePtr call = MakeCall(procNo, *decl, nullptr, true);
    if (!call) return nullptr;
    call->Pos = at;
    return ReadSelectors(std::move(call));
  }
  // 8. Constants.
  if (const TPSConstant* constant = FindConstant(name)) {
    // The constant's value is copied into a data node, so from here on it is treated like a
    // literal and can be folded.
    auto v = std::make_unique<TPSValueData>(constant->Value);
    v->Pos = CurrentPos();
    parser_->Next();
    return v;
  }
  Error(ecUnknownIdentifier, raw);
  return nullptr;
}

// A type name has three uses, told apart by the next token: "(" converts a value, "." calls a
// member of a class type, and anything else makes the type itself the value, as in the argument of
// High.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadTypeUse(TPSType* type) {
  const TPSSourcePos at = CurrentPos();
  parser_->Next();
  TPSType* t = ResolveType(type);
  if (parser_->TokenId() == Tok::ptOpenRound) {
    parser_->Next();
    ValuePtr value = ReadExpression();
    if (!value) return nullptr;
    if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return nullptr;
    ValuePtr converted = MakeConversion(std::move(value), t, at);
    return converted ? ReadSelectors(std::move(converted)) : nullptr;
  }
  if (parser_->TokenId() == Tok::ptPeriod) {
    if (t->BaseType() != vm::tcClass || static_cast<TPSClassType*>(t)->Class == nullptr) {
      Error(ecClassTypeExpected);
      return nullptr;
    }
    parser_->Next();
    if (parser_->TokenId() != Tok::ptIdentifier) {
      Error(ecIdentifierExpected);
      return nullptr;
    }
    TPSCompileTimeClass* cls = static_cast<TPSClassType*>(t)->Class;
    TPSDelphiClassItem* item = cls->FindItem(parser_->Token());
    // Methods and constructors can be called through the class name; a property cannot, and is
    // reported like an unknown name.
    if (item == nullptr || item->Kind() == TPSClassItemKind::Property) {
      Error(ecUnknownIdentifier, std::string(parser_->RawToken()));
      return nullptr;
    }
    // A warning does not stop the compile: the constructor call is still built.
    if (item->Kind() == TPSClassItemKind::Constructor && cls->IsAbstract) {
      MakeWarning({}, TPSPascalCompilerWarningType::ewAbstractClass);
    }
    parser_->Next();
    // Named through the class type, the extra first argument is the class type's number.
    TPSConstData number;
    number.Type = predefined_.LongWord;
    number.Int = TypeNo(t);
    ValuePtr call = MakeCall(UseClassItem(*item), item->Decl, std::make_unique<TPSValueData>(number), true);
    if (!call) return nullptr;
    // A constructor builds the class named before the dot, also when an ancestor declares it.
    if (item->Kind() == TPSClassItemKind::Constructor) static_cast<TPSValueProc&>(*call).ResultType = t;
    return ReadSelectors(std::move(call));
  }
  TPSConstData value;
  value.Type = FindBaseType(btTypeValue);
  // Stores the entry as declared and not the resolved t, so that Low and High of a subrange name
  // can still find its bounds.
  value.TypeValue = type;
  auto v = std::make_unique<TPSValueData>(std::move(value));
  v->Pos = at;
  return v;
}

// Reads one argument in parentheses and builds the result for the intrinsic given by which. An
// argument of the wrong type leaves the switch with break and meets the shared type error at the
// end; other failures have reported their own error and return null directly.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadIntrinsic(int which) {
  const TPSSourcePos at = CurrentPos();
  const std::string raw(parser_->RawToken());
  parser_->Next();
  if (parser_->TokenId() != Tok::ptOpenRound) {
    Error(ecOpenRoundExpected);
    return nullptr;
  }
  parser_->Next();
  ValuePtr value = ReadExpression();
  if (!value) return nullptr;
  if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return nullptr;
  TPSType* type = ResultTypeOf(*value);
  const std::uint8_t code = BaseCodeOf(type);
  switch (which) {
    case kIntrinsicChr:
      if (!IsIntegerCode(code)) break;
      // A constant argument is converted at compile time inside its own node: Chr(65) becomes the
      // character with code 65, with no cast left to run. A failed fold has been handed to
      // ReportFold, so null is enough here.
      if (value->Kind() == Kind::Data) {
        if (!ReportFold(FoldConvert(static_cast<TPSValueData&>(*value).Data, predefined_.Char))) return nullptr;
        return value;
      }
      return MakeUnary(TPSUnOperator::otCast, std::move(value), predefined_.Char, at);
    case kIntrinsicOrd:
      if (!IsIntegerCode(code) && !IsCharCode(code) && code != btEnum) break;
      // Works like Chr in the other direction: the constant 'A' becomes 65 with type LongWord, and
      // other values get a cast node.
      if (value->Kind() == Kind::Data) {
        if (!ReportFold(FoldConvert(static_cast<TPSValueData&>(*value).Data, predefined_.LongWord))) return nullptr;
        return value;
      }
      return MakeUnary(TPSUnOperator::otCast, std::move(value), predefined_.LongWord, at);
    case kIntrinsicSucc:
    case kIntrinsicPred: {
      if (!IsIntegerCode(code) && !IsCharCode(code) && code != btEnum) break;
      const auto op = which == kIntrinsicSucc ? TPSBinOperator::otAdd : TPSBinOperator::otSub;
      TPSConstData one;
      one.Type = predefined_.LongInt;
      one.Int = 1;
      if (value->Kind() == Kind::Data) {
        TPSConstData& data = static_cast<TPSValueData&>(*value).Data;
        // Characters are stepped on their code and passed through NormalizeOrdinal, which keeps
        // the node's character type: Succ('A') goes from 65 to 66, which is 'B'. Integers and
        // enumerations go through FoldBinary.
        if (IsCharCode(code)) {
          data.Int = NormalizeOrdinal(code, data.Int + (which == kIntrinsicSucc ? 1 : -1));
          return value;
        }
        if (!ReportFold(FoldBinary(data, one, op, FoldingTypes()))) return nullptr;
        return value;
      }
      // The node carries the argument's own type, although the 1 is a LongInt, so Succ of an
      // enumeration value is still a value of that enumeration.
      auto node = std::make_unique<TPSBinValueOp>(op, std::move(value), std::make_unique<TPSValueData>(one), type);
      node->Pos = at;
      return node;
    }
    case kIntrinsicAssigned: {
      // Tested against nil in the argument's own type: a cleared value of that type.
      if (!IsVariable(*value) && value->Kind() != Kind::ProcNo && value->Kind() != Kind::ProcVal) {
        Error(ecVariableExpected);
        return nullptr;
      }
      auto node = std::make_unique<TPSBinValueOp>(TPSBinOperator::otNotEqual, std::move(value),
                                                  std::make_unique<TPSValueNil>(), predefined_.Boolean);
      node->Pos = at;
      return node;
    }
    default:
      break;
  }
  Error(ecTypeMismatch);
  return nullptr;
}

// Finds the lowest or highest value of a type at compile time. It returns false for a type without
// such bounds, with out already cleared, so callers must not use out in that case.
bool TPSPascalCompiler::OrdinalBound(TPSType* declared, bool high, TPSConstData& out) {
  TPSType* type = ResolveType(declared);
  const std::uint8_t code = BaseCodeOf(type);
  out = TPSConstData{};
  // Must come first: a subrange resolves to its base type, and the tests below would then give the
  // bounds of the base. For 1..10 the answer is 1 or 10, typed as the base type.
  if (const TPSTypeLink* range = RangeOf(declared)) {
    out.Type = type;
    out.Int = high ? range->RangeHigh : range->RangeLow;
    return true;
  }
  if (code == btEnum) {
    out.Type = type;
    out.Int = high ? static_cast<TPSEnumType*>(type)->HighValue : 0;
    return true;
  }
  if (code == vm::tcStaticArray) {
    const auto* array = static_cast<TPSStaticArrayType*>(type);
    out.Type = predefined_.LongInt;
    // The bound of an array is an index, hence LongInt. An array[5..9] has StartOffset 5 and
    // Length 5, so High is 5 + 5 - 1 = 9. The sum is made in 64 bits so that it cannot overflow on
    // the way.
    out.Int = high ? std::int64_t{array->StartOffset} + array->Length - 1 : array->StartOffset;
    return true;
  }
  const std::uint32_t bits = OrdinalBits(code);
  if (bits == 0) return false;
  out.Type = type;
  if (IsUnsignedCode(code) || IsCharCode(code)) {
    // With 8 bits the high bound is (1 << 8) - 1 = 255; the low one is 0.
    out.Int = high ? static_cast<std::int64_t>((std::uint64_t{1} << bits) - 1) : 0;
  } else if (bits == 64) {
    // Handled apart because the formula below would overflow with 64 bits.
    out.Int = high ? INT64_MAX : INT64_MIN;
  } else {
    // With 16 bits max is 32767 and the low bound is -32767 - 1 = -32768.
    const std::int64_t max = (std::int64_t{1} << (bits - 1)) - 1;
    out.Int = high ? max : -max - 1;
  }
  return true;
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadBounds(TPSRegProc& reg, bool high) {
  // Ordinal types, their values and static arrays have bounds known here, in the type's own
  // terms (High(TLevel) is a TLevel); arrays and texts ask the executor for their length.
  const TPSSourcePos at = CurrentPos();
  parser_->Next();
  if (parser_->TokenId() != Tok::ptOpenRound) {
    ErrorAt(ecInvalidnParameters, {}, CurrentPos());
    return nullptr;
  }
  parser_->Next();
  ValuePtr value = ReadExpression();
  if (!value) return nullptr;
  // Taken before Expect moves past the closing parenthesis, so it marks where the argument ended.
  argumentsEnd_ = CurrentPos();
  if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return nullptr;
  TPSType* declared = ResultTypeOf(*value);
  // The argument may be a type name, a variable or another value. For the first two the declared
  // type replaces the resolved one, so a variable of a subrange type gives the limits of the
  // subrange.
  const bool typeName = value->Kind() == Kind::Data && BaseCodeOf(declared) == btTypeValue;
  if (typeName) {
    declared = static_cast<TPSValueData&>(*value).Data.TypeValue;
  } else if (IsVarNode(*value) && static_cast<TPSValueVar&>(*value).DeclaredType != nullptr) {
    declared = static_cast<TPSValueVar&>(*value).DeclaredType;
  }
  TPSConstData bound;
  // When the bound is known, the argument is dropped and a constant takes its place, so nothing of
  // it runs: High(a) on a static array costs no call.
  if (OrdinalBound(declared, high, bound)) {
    auto constant = std::make_unique<TPSValueData>(std::move(bound));
    constant->Pos = at;
    return ReadSelectors(std::move(constant));
  }
  if (typeName) {
    // A type without bounds (High(string)): there is no value to ask at run time either.
    ErrorAt(ecTypeMismatch, {}, value->Pos);
    return nullptr;
  }
  // Reached by values whose bounds are not fixed by their type. Low or High is then compiled as an
  // ordinary call of the registered routine with the value as its argument.
  auto call = std::make_unique<TPSValueProcNo>(UseRegProc(reg));
  call->Pos = at;
  std::vector<ValuePtr> args;
  args.push_back(std::move(value));
  if (!BindArguments(*call, reg.Decl, std::move(args))) return nullptr;
  return ReadSelectors(std::move(call));
}

// ---- Selectors ---------------------------------------------------------------------------------------

TPSPascalCompiler::ValuePtr TPSPascalCompiler::ReadSelectors(ValuePtr base) {
  // Each round reads one selector and makes its result the base of the next, so a.b[1].c takes up
  // to three rounds with the type worked out afresh in each. The loop ends at a token that does
  // not continue the value, which is left unread, or with null once an error was reported.
  for (;;) {
    TPSType* type = ResultTypeOf(*base);
    const std::uint8_t code = BaseCodeOf(type);
    const Tok token = parser_->TokenId();
    if (token == Tok::ptPeriod) {
      if (code == vm::tcVariant) {
        base = SelectLateBound(std::move(base));
      } else if (code != vm::tcRecord && code != vm::tcClass && code != vm::tcInterface) {
        // A dot after a type without members is not an error here; it stays in the parser for the
        // caller to judge.
        return base;
      } else {
        parser_->Next();
        if (parser_->TokenId() != Tok::ptIdentifier) {
          Error(ecIdentifierExpected);
          return nullptr;
        }
        const std::string name(parser_->Token());
        const std::string raw(parser_->RawToken());
        if (code == vm::tcRecord) {
          const int field = static_cast<TPSRecordType*>(type)->FindField(name);
          if (field < 0) {
            Error(ecUnknownIdentifier, raw);
            return nullptr;
          }
          parser_->Next();
          base = SelectField(std::move(base), *static_cast<TPSRecordType*>(type), field);
        } else if (code == vm::tcClass) {
          parser_->Next();
          base = SelectMember(std::move(base), static_cast<TPSClassType*>(type)->Class, name, false, raw);
        } else {
          // Unlike the two branches above, the name is still the current token:
          // SelectInterfaceMethod reads it and moves on itself.
          base = SelectInterfaceMethod(std::move(base), static_cast<TPSInterfaceType*>(type)->Interface);
        }
      }
    } else if (token == Tok::ptOpenBlock) {
      if (code == vm::tcArray || code == vm::tcStaticArray) {
        // The bracket is still the current token in these branches, and the selector method called
        // reads it along with what follows.
        base = SelectElement(std::move(base), *static_cast<TPSArrayType*>(type));
      } else if (code == vm::tcAnsiString || code == vm::tcWideString || code == vm::tcUnicodeString ||
                 code == vm::tcVariant) {
        base = SelectStringOrVariant(std::move(base), code);
      } else if (code == vm::tcClass) {
        // Brackets after an object mean its default property. The empty name is not looked up,
        // because the flag true makes SelectMember ask the class for that property.
        base = SelectMember(std::move(base), static_cast<TPSClassType*>(type)->Class, {}, true, "[Default]");
      } else {
        Error(ecSemicolonExpected);
        return nullptr;
      }
    } else if (token == Tok::ptOpenRound && code == vm::tcProcPtr && IsVarNode(*base)) {
      // Parentheses after a procedural variable call the routine it holds; without them the
      // variable stays a plain value that can be assigned or compared. The type was fetched before
      // base is moved and is still used for the result and the parameters.
      auto call = std::make_unique<TPSValueProcVal>(std::move(base));
      call->Pos = CurrentPos();
      call->ResultType = static_cast<TPSProceduralType*>(type)->Decl.Result;
      std::vector<ValuePtr> args;
      if (!ReadArgumentList(args, Tok::ptCloseRound)) return nullptr;
      if (!BindArguments(*call, static_cast<TPSProceduralType*>(type)->Decl, std::move(args))) return nullptr;
      base = std::move(call);
    } else {
      return base;
    }
    if (!base) return nullptr;
  }
}

// Extends the path of the same variable node instead of building a new one. Each step adds an item
// to RecItems, and DeclaredType follows to the field, so High(r.Level) sees the type the field was
// declared with. VarType stays that of the whole variable.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::SelectField(ValuePtr base, TPSRecordType& record, int field) {
  if (!IsVarNode(*base)) {
    Error(ecSemicolonExpected);
    return nullptr;
  }
  auto sub = std::make_unique<TPSSubNumber>();
  sub->SubNo = static_cast<std::uint32_t>(field);
  TPSType* declared = record.Fields[static_cast<std::size_t>(field)].Type;
  sub->Type = ResolveType(declared);
  auto& var = static_cast<TPSValueVar&>(*base);
  var.RecItems.push_back(std::move(sub));
  var.DeclaredType = declared;
  return base;
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::SelectElement(ValuePtr base, TPSArrayType& array) {
  if (!IsVarNode(*base)) {
    Error(ecSemicolonExpected);
    return nullptr;
  }
  parser_->Next();
  // Follows the nesting while a list of indexes is read; it starts at the outer array and moves to
  // the element type at each comma.
  TPSArrayType* current = &array;
  for (;;) {
    const TPSSourcePos at = CurrentPos();
    ValuePtr index = ReadExpression();
    if (!index) return nullptr;
    if (!IsIntegerCode(BaseCodeOf(ResultTypeOf(*index)))) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    // Elements are numbered from 0 inside the node. Static arrays subtract their low bound; for
    // other arrays it stays 0 and the index is used as it is.
    std::int64_t low = 0;
    if (current->BaseType() == vm::tcStaticArray) low = static_cast<TPSStaticArrayType*>(current)->StartOffset;
    std::unique_ptr<TPSSubItem> sub;
    if (index->Kind() == Kind::Data) {
      auto number = std::make_unique<TPSSubNumber>();
      // A constant index is shifted at compile time: on array[5..9], a[7] selects element 2.
      number->SubNo = static_cast<std::uint32_t>(static_cast<TPSValueData&>(*index).Data.Int - low);
      sub = std::move(number);
    } else {
      auto value = std::make_unique<TPSSubValue>();
      // i + c or i - c against the low bound: the constants meet at compile time, so a[j + 1] on
      // array[1..n] reads element j without computing anything.
      if (low != 0 && index->Kind() == Kind::BinaryOp) {
        auto& sum = static_cast<TPSBinValueOp&>(*index);
        const bool add = sum.Operator == TPSBinOperator::otAdd;
        if ((add || sum.Operator == TPSBinOperator::otSub) && sum.Val2->Kind() == Kind::Data &&
            IsIntegerCode(BaseCodeOf(ResultTypeOf(*sum.Val1))) &&
            IsIntegerCode(static_cast<TPSValueData&>(*sum.Val2).Data.Code())) {
          const std::int64_t c = static_cast<TPSValueData&>(*sum.Val2).Data.Int;
          // For a[j + 1] on array[1..9], c is 1 and rest is 1 - 1 = 0, so j alone is the element
          // number. For a[j + 2] rest is 1, the shortcut does not apply, and the subtraction below
          // is built around the whole sum.
          const std::int64_t rest = (add ? c : -c) - low;
          if (rest == 0) {
            // The operand is taken out first because assigning to index destroys the sum that
            // owned it; the reference sum must not be used after this. Setting low to 0 then keeps
            // the subtraction below from being added.
            ValuePtr plain = std::move(sum.Val1);
            index = std::move(plain);
            low = 0;
          }
        }
      }
      // The shift has to happen at run time: on array[5..9], a[i] becomes element i - 5.
      if (low != 0) {
        TPSConstData lowData;
        lowData.Type = predefined_.LongInt;
        lowData.Int = low;
        auto minus = std::make_unique<TPSBinValueOp>(TPSBinOperator::otSub, std::move(index),
                                                     std::make_unique<TPSValueData>(lowData), predefined_.LongInt);
        minus->Pos = at;
        index = std::move(minus);
      }
      value->SubNo = std::move(index);
      sub = std::move(value);
    }
    sub->Type = ResolveType(current->ElementType);
    static_cast<TPSValueVar&>(*base).RecItems.push_back(std::move(sub));
    // Keeps the element type as declared, for the same reason as in SelectField.
    static_cast<TPSValueVar&>(*base).DeclaredType = current->ElementType;
    if (parser_->TokenId() == Tok::ptComma) {
      // a[i, j] is a[i][j].
      TPSType* element = ResolveType(current->ElementType);
      // A further index needs an element that is itself an array. An array without an element type
      // ends here too.
      if (element == nullptr || (element->BaseType() != vm::tcArray && element->BaseType() != vm::tcStaticArray)) {
        Error(ecCloseBlockExpected);
        return nullptr;
      }
      // The next round adds its own item to the same node, so the bracket is opened and closed
      // once for the whole list.
      current = static_cast<TPSArrayType*>(element);
      parser_->Next();
      continue;
    }
    if (!Expect(Tok::ptCloseBlock, ecCloseBlockExpected)) return nullptr;
    return base;
  }
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::SelectStringOrVariant(ValuePtr base, std::uint8_t code) {
  const TPSSourcePos at = CurrentPos();
  parser_->Next();
  ValuePtr index = ReadExpression();
  if (!index) return nullptr;
  if (!IsIntegerCode(BaseCodeOf(ResultTypeOf(*index)))) {
    Error(ecTypeMismatch);
    return nullptr;
  }
  if (!Expect(Tok::ptCloseBlock, ecCloseBlockExpected)) return nullptr;
  const bool isVar = IsVarNode(*base);
  const bool wide = code == vm::tcWideString || code == vm::tcUnicodeString;
  const bool variant = code == vm::tcVariant;
  // The assignment is read here, not by the caller, because a character of a string has no
  // variable node of its own that could be assigned to. The finished call stands for the whole
  // statement.
  if (parser_->TokenId() == Tok::ptAssignment) {
    // s[i] := c is a call of the element setter with the value, the index and the container.
    if (!isVar) {
      Error(ecVariableExpected);
      return nullptr;
    }
    parser_->Next();
    ValuePtr value = ReadExpression();
    if (!value) return nullptr;
    // Strings take a character; for a variant array the value's type is left unchecked at this
    // point.
    if (!variant && !IsCharCode(BaseCodeOf(ResultTypeOf(*value)))) {
      Error(ecTypeMismatch);
      return nullptr;
    }
    TPSRegProc* setter = FindRegProc(variant ? "VARARRAYSET" : wide ? "WSTRSET" : "STRSET");
    std::vector<ValuePtr> args;
    args.push_back(std::move(value));
    args.push_back(std::move(index));
    args.push_back(std::move(base));
    auto call = std::make_unique<TPSValueProcNo>(UseRegProc(*setter));
    call->Pos = at;
    if (!BindArguments(*call, setter->Decl, std::move(args))) return nullptr;
    return call;
  }
  // A string that is not a variable, such as the result of a call, is read through STRGET2. Wide
  // strings and variants have no such second form, so they must be variables.
  const char* getterName = variant ? "VARARRAYGET" : wide ? "WSTRGET" : isVar ? "STRGET" : "STRGET2";
  if (!isVar && (variant || wide)) {
    Error(ecVariableExpected);
    return nullptr;
  }
  TPSRegProc* getter = FindRegProc(getterName);
  std::vector<ValuePtr> args;
  args.push_back(std::move(base));
  args.push_back(std::move(index));
  auto call = std::make_unique<TPSValueProcNo>(UseRegProc(*getter));
  call->Pos = at;
  call->ResultType = getter->Decl.Result;
  if (!BindArguments(*call, getter->Decl, std::move(args))) return nullptr;
  call->ResultType = getter->Decl.Result;
  return call;
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::SelectMember(ValuePtr base, TPSCompileTimeClass* cls,
                                                           std::string_view upperName, bool defaultProperty,
                                                           const std::string& path) {
  // A class type can exist without a class behind it, and then there are no members to search.
  if (cls == nullptr) {
    Error(ecClassTypeExpected);
    return nullptr;
  }
  TPSDelphiClassItem* item = nullptr;
  if (defaultProperty) {
    item = cls->DefaultProperty();
    if (item == nullptr) {
      Error(ecPeriodExpected);
      return nullptr;
    }
  } else {
    item = cls->FindItem(upperName);
    if (item == nullptr) {
      Error(ecUnknownIdentifier, path);
      return nullptr;
    }
  }
  // Methods are finished by MakeCall, with the object as the extra first argument. The rest of
  // this method deals with properties, which become calls of their reader or writer.
  if (item->Kind() != TPSClassItemKind::Property) {
    return MakeCall(UseClassItem(*item), item->Decl, std::move(base), true);
  }
  // Has to come before base is moved into the argument list.
  UseVariable(*base, path);
  auto& property = static_cast<TPSDelphiClassItemProperty&>(*item);
  std::vector<ValuePtr> args;
  args.push_back(std::move(base));
  if (!property.Decl.Params.empty()) {
    // A property with parameters needs its index list. For a default property the current token is
    // already the opening bracket that led here.
    if (parser_->TokenId() != Tok::ptOpenBlock) {
      Error(ecOpenBlockExpected);
      return nullptr;
    }
    if (!ReadArgumentList(args, Tok::ptCloseBlock)) return nullptr;
  }
  // Builds a declaration for the accessor call: the object, then the index parameters, then the
  // new value when writing. For Obj.Items[2] := x the arguments Obj, 2 and x are bound in that
  // order.
  TPSParametersDecl decl;
  TPSParameterDecl& self = decl.Params.emplace_back();
  self.Type = ResultTypeOf(*args.front());
  for (const TPSParameterDecl& p : property.Decl.Params) decl.Params.push_back(p);
  const TPSSourcePos at = CurrentPos();
  // The next token decides between writer and reader. As with strings, the assignment is consumed
  // here and the call returned is the whole statement.
  if (parser_->TokenId() == Tok::ptAssignment) {
    if (property.Access == TPSPropertyAccess::ReadOnly) {
      Error(ecReadOnlyProperty);
      return nullptr;
    }
    parser_->Next();
    ValuePtr value = ReadExpression();
    if (!value) return nullptr;
    args.push_back(std::move(value));
    TPSParameterDecl& v = decl.Params.emplace_back();
    v.Type = property.Decl.Result;
    // The flag passed to UseClassItem picks the accessor: true for the one that writes, false
    // further down for the one that reads.
    auto call = std::make_unique<TPSValueProcNo>(UseClassItem(property, true));
    call->Pos = at;
    if (!BindArguments(*call, decl, std::move(args))) return nullptr;
    return call;
  }
  if (property.Access == TPSPropertyAccess::WriteOnly) {
    Error(ecWriteOnlyProperty);
    return nullptr;
  }
  // Set only on the reading path, so a write is a call without a result and cannot go on as a
  // value.
  decl.Result = property.Decl.Result;
  auto call = std::make_unique<TPSValueProcNo>(UseClassItem(property, false));
  call->Pos = at;
  call->ResultType = decl.Result;
  if (!BindArguments(*call, decl, std::move(args))) return nullptr;
  return call;
}

TPSPascalCompiler::ValuePtr TPSPascalCompiler::SelectInterfaceMethod(ValuePtr base, TPSInterface* intf) {
  // The name is the current token. It is looked up first and skipped afterwards, so an error still
  // points at it. A missing interface is reported like an unknown method.
  TPSInterfaceMethod* method = intf != nullptr ? intf->FindMethod(parser_->Token()) : nullptr;
  if (method == nullptr) {
    Error(ecUnknownIdentifier, std::string(parser_->RawToken()));
    return nullptr;
  }
  parser_->Next();
  return MakeCall(UseInterfaceMethod(*method), method->Decl, std::move(base), true);
}

// Compiles a member access on a variant into a call of the registered IDISPATCHINVOKE routine. The
// member is not checked here, since its name is just passed along as text, so a misspelt one does
// not stop the compile.
TPSPascalCompiler::ValuePtr TPSPascalCompiler::SelectLateBound(ValuePtr base) {
  const TPSSourcePos at = CurrentPos();
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) {
    Error(ecIdentifierExpected);
    return nullptr;
  }
  TPSConstData name;
  name.Type = predefined_.String;
  // Keeps the spelling of the script, unlike the other selectors, which look members up by the
  // parser's normalised name.
  name.Str = std::string(parser_->RawToken());
  parser_->Next();
  auto list = std::make_unique<TPSValueArray>();
  list->Pos = at;
  if (parser_->TokenId() == Tok::ptOpenRound || parser_->TokenId() == Tok::ptOpenBlock) {
    // Arguments may stand in either kind of bracket, and the list must close with the kind it was
    // opened with. Without a bracket the list stays empty.
    const Tok close = parser_->TokenId() == Tok::ptOpenRound ? Tok::ptCloseRound : Tok::ptCloseBlock;
    if (!ReadArgumentList(list->Items, close)) return nullptr;
  }
  TPSConstData set;
  set.Type = predefined_.Boolean;
  if (parser_->TokenId() == Tok::ptAssignment) {
    parser_->Next();
    ValuePtr value = ReadExpression();
    if (!value) return nullptr;
    // The new value goes to the end of the argument list, and the flag tells the routine that it
    // is there: v.Cells[1, 2] := 5 passes the items 1, 2, 5 with set at 1.
    list->Items.push_back(std::move(value));
    set.Int = 1;
  }
  TPSRegProc* invoke = FindRegProc("IDISPATCHINVOKE");
  if (invoke == nullptr) {
    Error(ecUnknownIdentifier, "IdispatchInvoke");
    return nullptr;
  }
  // The order is fixed by the routine's parameters: the variant, the set flag, the member name,
  // then the array of arguments.
  std::vector<ValuePtr> args;
  args.push_back(std::move(base));
  args.push_back(std::make_unique<TPSValueData>(set));
  args.push_back(std::make_unique<TPSValueData>(name));
  args.push_back(std::move(list));
  auto call = std::make_unique<TPSValueProcNo>(UseRegProc(*invoke));
  call->Pos = at;
  if (!BindArguments(*call, invoke->Decl, std::move(args))) return nullptr;
  return call;
}

}  // namespace ostrel::front
