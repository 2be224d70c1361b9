// Writing value trees as instructions: operands, temporaries, assignments, calculations and unary
// operations (calls are in CallCode.cpp).
//
// What must hold:
// - Temporaries are locals pushed with opPushType and popped in strict reverse order of allocation;
//   every helper that allocates records the depth first and releases back to it (ReleaseTo).
// - A value is computed straight into its destination only when nothing the computation still reads
//   can be the destination (MayAlias); otherwise it goes through a temporary of its own type.

#include <algorithm>
#include <cmath>
#include <optional>

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Kind = TPSValueKind;

namespace {

std::uint32_t VarRef(const TPSValueVar& var) {
  switch (var.Kind()) {
    case Kind::GlobalVar: return static_cast<const TPSValueGlobalVar&>(var).GlobalVarNo;
    case Kind::ParamVar: return vm::paramRef(static_cast<const TPSValueParamVar&>(var).ParamNo);
    default: return vm::localRef(static_cast<const TPSValueLocalVar&>(var).LocalVarNo);
  }
}

bool IsVarKind(Kind k) {
  return k == Kind::GlobalVar || k == Kind::LocalVar || k == Kind::ParamVar || k == Kind::AllocatedStackVar;
}

// A variable whose value a call of a script routine may change or read behind our back: globals
// and by-reference parameters (which may designate anything).
bool IsShared(const TPSValueVar& var) { return var.Kind() == Kind::GlobalVar || var.ByRef; }

bool SameBase(const TPSValueVar& a, const TPSValueVar& b) {
  return a.Kind() == b.Kind() && VarRef(a) == VarRef(b);
}

// Whether two selections of the same variable may touch the same bytes: they differ for sure only
// where both pick different constant fields or elements at the same level.
bool Overlaps(const TPSValueVar& a, const TPSValueVar& b) {
  if (!SameBase(a, b)) return false;
  const std::size_t n = std::min(a.RecItems.size(), b.RecItems.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto* x = dynamic_cast<const TPSSubNumber*>(a.RecItems[i].get());
    const auto* y = dynamic_cast<const TPSSubNumber*>(b.RecItems[i].get());
    if (x == nullptr || y == nullptr) return true;
    if (x->SubNo != y->SubNo) return false;
  }
  return true;
}

bool SameVariable(const TPSValueVar& a, const TPSValueVar& b) {
  if (!SameBase(a, b) || a.RecItems.size() != b.RecItems.size()) return false;
  for (std::size_t i = 0; i < a.RecItems.size(); ++i) {
    const auto* x = dynamic_cast<const TPSSubNumber*>(a.RecItems[i].get());
    const auto* y = dynamic_cast<const TPSSubNumber*>(b.RecItems[i].get());
    if (x == nullptr || y == nullptr || x->SubNo != y->SubNo) return false;
  }
  return true;
}

}  // namespace

// ---- Emission ---------------------------------------------------------------------------------------

std::string& TPSPascalCompiler::Code() { return block_->Proc->Data; }

void TPSPascalCompiler::EmitOp(vm::Opcode op) { Code().push_back(static_cast<char>(op)); }

void TPSPascalCompiler::EmitOperand(const Operand& o) {
  // The kind and its one or two words in one append: nearly every instruction has operands.
  const bool twoWords = o.Kind != vm::okConst && o.Kind != vm::okVar;
  char bytes[9] = {static_cast<char>(o.Kind)};
  StoreU32(bytes + 1, o.A);
  if (twoWords) StoreU32(bytes + 5, o.B);
  std::string& code = Code();
  code.append(bytes, twoWords ? 9 : 5);
  if (o.Kind == vm::okConst) code += o.Encoded;
}

TPSPascalCompiler::JumpSite TPSPascalCompiler::EmitJump(vm::Opcode op) {
  EmitOp(op);
  JumpSite site;
  site.Field = static_cast<std::uint32_t>(Code().size());
  vm::appendU32(Code(), 0x12345678);
  site.End = static_cast<std::uint32_t>(Code().size());
  return site;
}

TPSPascalCompiler::JumpSite TPSPascalCompiler::EmitCondJump(vm::Opcode op, const Operand& cond) {
  EmitOp(op);
  JumpSite site;
  site.Field = static_cast<std::uint32_t>(Code().size());
  vm::appendU32(Code(), 0x12345678);
  EmitOperand(cond);
  site.End = static_cast<std::uint32_t>(Code().size());
  return site;
}

void TPSPascalCompiler::PatchJump(const JumpSite& site, std::uint32_t target) {
  std::string field;
  vm::appendU32(field, static_cast<std::uint32_t>(static_cast<std::int64_t>(target) - site.End));
  Code().replace(site.Field, 4, field);
}

void TPSPascalCompiler::EmitJumpBack(vm::Opcode op, std::uint32_t target) { PatchJump(EmitJump(op), target); }

void TPSPascalCompiler::EmitCondJumpBack(vm::Opcode op, std::uint32_t target, const Operand& cond) {
  PatchJump(EmitCondJump(op, cond), target);
}

// ---- Temporaries ------------------------------------------------------------------------------------

std::uint32_t TPSPascalCompiler::TempDepth() const {
  return static_cast<std::uint32_t>(block_->Proc->ProcVars.size() - block_->Proc->DeclaredLocals);
}

std::uint32_t TPSPascalCompiler::TypeNo(TPSType* type) {
  MarkTypeUsed(type);
  return ResolveType(type)->FinalTypeNo;
}

std::uint32_t TPSPascalCompiler::AllocTemp(TPSType* type) {
  EmitOp(vm::opPushType);
  vm::appendU32(Code(), TypeNo(type));
  TPSProcVar& v = block_->Proc->ProcVars.emplace_back();
  v.Type = ResolveType(type);
  v.Used = true;
  return static_cast<std::uint32_t>(block_->Proc->ProcVars.size() - 1);
}

void TPSPascalCompiler::ReleaseTo(std::uint32_t mark) {
  while (TempDepth() > mark) {
    EmitOp(vm::opPop);
    block_->Proc->ProcVars.pop_back();
  }
}

// ---- Operands -----------------------------------------------------------------------------------------

bool TPSPascalCompiler::ConstantOperand(const TPSConstData& data, Operand& out) {
  TPSType* type = ResolveType(data.Type);
  if (type == nullptr) return false;
  std::string encoded;
  if (type->BaseType() == btTypeValue) {
    // A type value is the type's number in the container.
    out.Kind = vm::okConst;
    out.A = TypeNo(predefined_.LongWord);
    out.Encoded.clear();
    vm::appendU32(out.Encoded, data.TypeValue != nullptr ? TypeNo(data.TypeValue) : 0);
    return true;
  }
  if (!EncodeConstData(data, false, encoded)) return false;
  out.Kind = vm::okConst;
  out.A = TypeNo(type);
  out.Encoded = std::move(encoded);
  return true;
}

bool TPSPascalCompiler::PrepareOperand(TPSValue& value, TPSType* expected, bool allowConstant, Operand& out) {
  switch (value.Kind()) {
    case Kind::Data: {
      auto& data = static_cast<TPSValueData&>(value).Data;
      if (allowConstant && ConstantOperand(data, out)) return true;
      // No encoding in code (Currency) or a place that takes no constant: through a temporary.
      TPSType* type = ResolveType(data.Type);
      const std::uint32_t temp = AllocTemp(type);
      out = Operand{vm::okVar, vm::localRef(temp), 0, {}};
      Operand source;
      if (type->BaseType() == vm::tcCurrency) {
        TPSConstData real;
        real.Type = predefined_.Extended;
        real.Real = static_cast<double>(data.Int) / 10000.0;
        if (!ConstantOperand(real, source)) return Error(ecInternalError, "currency");
        EmitOp(vm::opAssign);
        EmitOperand(out);
        EmitOperand(source);
        // The division above is exact only to double precision: the remainder goes in as a second
        // step so that every Currency value arrives unchanged.
        const double back = real.Real * 10000.0;
        const std::int64_t rest = data.Int - static_cast<std::int64_t>(std::llround(back));
        if (rest != 0) {
          TPSConstData small;
          small.Type = predefined_.Extended;
          small.Real = static_cast<double>(rest) / 10000.0;
          Operand add;
          ConstantOperand(small, add);
          EmitOp(vm::opCalc);
          Code().push_back(static_cast<char>(vm::calcAdd));
          EmitOperand(out);
          EmitOperand(add);
        }
        return true;
      }
      if (!ConstantOperand(data, source)) return Error(ecTypeMismatch);
      EmitOp(vm::opAssign);
      EmitOperand(out);
      EmitOperand(source);
      return true;
    }
    case Kind::Nil: {
      TPSType* type = ResolveType(expected);
      if (type == nullptr) return Error(ecTypeMismatch);
      out = Operand{vm::okVar, vm::localRef(AllocTemp(type)), 0, {}};
      return true;
    }
    case Kind::ProcPtr: {
      TPSType* type = ResolveType(expected);
      if (type == nullptr || type->BaseType() != vm::tcProcPtr) return Error(ecTypeMismatch);
      out.Kind = vm::okConst;
      out.A = TypeNo(type);
      out.Encoded.clear();
      vm::appendU32(out.Encoded, static_cast<TPSValueProcPtr&>(value).ProcNo);
      if (allowConstant) return true;
      const std::uint32_t temp = AllocTemp(type);
      EmitOp(vm::opAssign);
      EmitOperand(Operand{vm::okVar, vm::localRef(temp), 0, {}});
      EmitOperand(out);
      out = Operand{vm::okVar, vm::localRef(temp), 0, {}};
      return true;
    }
    case Kind::Array: {
      auto& array = static_cast<TPSValueArray&>(value);
      TPSType* type = ResolveType(expected);
      if (type != nullptr && type->BaseType() == vm::tcSet) {
        const bool computed = std::any_of(array.Items.begin(), array.Items.end(),
                                          [](const ValuePtr& item) { return item->Kind() != Kind::Data; });
        if (computed) return WriteSetConstructor(array, type, out);
        ValuePtr constant = MakeArrayConstant(array, type);
        if (!constant) return false;
        return PrepareOperand(*constant, type, allowConstant, out);
      }
      if (type == nullptr || (type->BaseType() != vm::tcArray)) type = FindType("!OPENARRAYOFVARIANT");
      if (type == nullptr) type = predefined_.VariantArray;
      TPSType* element = static_cast<TPSArrayType*>(ResolveType(type))->ElementType;
      const std::uint32_t temp = AllocTemp(type);
      out = Operand{vm::okVar, vm::localRef(temp), 0, {}};
      {
        // SetArrayLength(a, count): by-reference array, then the count.
        const std::uint32_t count = AllocTemp(predefined_.LongInt);
        TPSConstData n;
        n.Type = predefined_.LongInt;
        n.Int = static_cast<std::int64_t>(array.Items.size());
        Operand nOp;
        ConstantOperand(n, nOp);
        EmitOp(vm::opAssign);
        EmitOperand(Operand{vm::okVar, vm::localRef(count), 0, {}});
        EmitOperand(nOp);
        EmitOp(vm::opPushVar);
        EmitOperand(out);
        EmitOp(vm::opCall);
        vm::appendU32(Code(), FindProc("SETARRAYLENGTH"));
        EmitOp(vm::opPop);
        ReleaseTo(TempDepth() - 1);
      }
      for (std::size_t i = 0; i < array.Items.size(); ++i) {
        TPSValue& item = *array.Items[i];
        if (!IsCompatibleType(element, ResultTypeOf(item), false) && item.Kind() != Kind::Nil) {
          return Error(ecTypeMismatch);
        }
        const std::uint32_t mark = TempDepth();
        Operand source;
        if (!PrepareOperand(item, element, true, source)) return false;
        EmitOp(BaseCodeOf(element) == vm::tcPointer ? vm::opSetPointerToCopy : vm::opAssign);
        EmitOperand(Operand{vm::okElemConst, vm::localRef(temp), static_cast<std::uint32_t>(i), {}});
        EmitOperand(source);
        ReleaseTo(mark);
      }
      return true;
    }
    case Kind::UnaryOp:
    case Kind::BinaryOp:
    case Kind::ProcNo:
    case Kind::ProcVal: {
      TPSType* type = ResultTypeOf(value);
      if (type == nullptr) return Error(ecNoResult);
      Dest dest;
      dest.Type = type;
      dest.Op = Operand{vm::okVar, vm::localRef(AllocTemp(type)), 0, {}};
      if (!WriteAssignment(dest, value)) return false;
      out = dest.Op;
      return true;
    }
    case Kind::Replace:
      return PrepareOperand(*static_cast<TPSValueReplace&>(value).NewValue, expected, allowConstant, out);
    default:
      break;
  }
  auto& var = static_cast<TPSValueVar&>(value);
  const std::uint32_t ref = VarRef(var);
  if (var.RecItems.empty()) {
    out = Operand{vm::okVar, ref, 0, {}};
    return true;
  }
  // The index of a computed element: a plain variable of up to 32 bits is read in place, anything
  // else first goes into a LongWord temporary (kept until the operand is released).
  const auto indexRef = [&](TPSSubValue& sub, std::uint32_t& indexOut) {
    TPSValue& index = *sub.SubNo;
    if (IsVarKind(index.Kind()) && static_cast<TPSValueVar&>(index).RecItems.empty()) {
      const std::uint8_t code = BaseCodeOf(ResultTypeOf(index));
      if (IsIntTypeCode(code)) {
        indexOut = VarRef(static_cast<TPSValueVar&>(index));
        return true;
      }
    }
    Dest d;
    d.Type = predefined_.LongWord;
    d.Op = Operand{vm::okVar, vm::localRef(AllocTemp(predefined_.LongWord)), 0, {}};
    if (!WriteAssignment(d, index)) return false;
    indexOut = d.Op.A;
    return true;
  };
  const auto element = [&](std::uint32_t base, TPSSubItem& item, Operand& o) {
    if (auto* number = dynamic_cast<TPSSubNumber*>(&item)) {
      o = Operand{vm::okElemConst, base, number->SubNo, {}};
      return true;
    }
    std::uint32_t index = 0;
    if (!indexRef(static_cast<TPSSubValue&>(item), index)) return false;
    o = Operand{vm::okElemVar, base, index, {}};
    return true;
  };
  if (var.RecItems.size() == 1) return element(ref, *var.RecItems[0], out);
  // Deeper selections walk a pointer temporary down to the last level, which stays the operand.
  const std::uint32_t p = vm::localRef(AllocTemp(predefined_.Pointer));
  EmitOp(vm::opSetPointer);
  EmitOperand(Operand{vm::okVar, p, 0, {}});
  EmitOperand(Operand{vm::okVar, ref, 0, {}});
  for (std::size_t i = 0; i + 1 < var.RecItems.size(); ++i) {
    const std::uint32_t mark = TempDepth();
    Operand step;
    if (!element(p, *var.RecItems[i], step)) return false;
    EmitOp(vm::opSetPointer);
    EmitOperand(Operand{vm::okVar, p, 0, {}});
    EmitOperand(step);
    ReleaseTo(mark);
  }
  return element(p, *var.RecItems.back(), out);
}

bool TPSPascalCompiler::WriteSetConstructor(TPSValueArray& array, TPSType* setType, Operand& out) {
  // The constant elements go in as one set constant, each computed one by a call of Include.
  TPSValueArray constants;
  for (ValuePtr& item : array.Items) {
    if (!IsSetElement(setType, *item)) return ErrorAt(ecTypeMismatch, {}, item->Pos);
    if (item->Kind() == Kind::Data) constants.Items.push_back(std::make_unique<TPSValueData>(static_cast<TPSValueData&>(*item).Data));
  }
  const std::uint32_t temp = AllocTemp(setType);
  out = Operand{vm::okVar, vm::localRef(temp), 0, {}};
  if (!constants.Items.empty()) {
    ValuePtr constant = MakeArrayConstant(constants, setType);
    Operand source;
    if (!constant || !ConstantOperand(static_cast<TPSValueData&>(*constant).Data, source)) return false;
    EmitOp(vm::opAssign);
    EmitOperand(out);
    EmitOperand(source);
  }
  TPSRegProc& include = *FindRegProc("INCLUDE");
  for (ValuePtr& item : array.Items) {
    if (item->Kind() == Kind::Data) continue;
    TPSValueProcNo call(UseRegProc(include));
    call.Pos = item->Pos;
    TPSParameter& set = call.Parameters.emplace_back();
    set.ParamMode = TPSParameterMode::pmInOut;
    auto target = std::make_unique<TPSValueAllocatedStackVar>(*block_->Proc, temp);
    target->VarType = ResolveType(setType);
    set.Val = std::move(target);
    TPSParameter& element = call.Parameters.emplace_back();
    element.Val = std::move(item);
    const bool ok = WriteCall(call, nullptr);
    item = std::move(element.Val);  // the tree stays whole for whoever looks at it later
    if (!ok) return false;
  }
  return true;
}

bool TPSPascalCompiler::PrepareDest(TPSValue& value, Dest& out) {
  if (!IsVariable(value)) return Error(ecVariableExpected);
  out.Type = ResultTypeOf(value);
  out.Var = &value;
  return PrepareOperand(value, out.Type, false, out.Op);
}

bool TPSPascalCompiler::MayAlias(const Dest& dest, const TPSValue& value) const {
  if (dest.Var == nullptr) return false;  // our own temporary: nothing else names it
  const auto& d = static_cast<const TPSValueVar&>(*dest.Var);
  switch (value.Kind()) {
    case Kind::GlobalVar:
    case Kind::LocalVar:
    case Kind::ParamVar:
    case Kind::AllocatedStackVar: {
      const auto& v = static_cast<const TPSValueVar&>(value);
      if (Overlaps(d, v)) return true;
      // A by-reference parameter may designate a global or what another one designates.
      if ((d.ByRef || v.ByRef) && IsShared(d) && IsShared(v) && !SameBase(d, v)) return true;
      for (const auto& item : v.RecItems) {
        if (const auto* sub = dynamic_cast<const TPSSubValue*>(item.get()); sub && MayAlias(dest, *sub->SubNo)) {
          return true;
        }
      }
      return false;
    }
    case Kind::UnaryOp: return MayAlias(dest, *static_cast<const TPSUnValueOp&>(value).Val);
    case Kind::BinaryOp: {
      const auto& b = static_cast<const TPSBinValueOp&>(value);
      return MayAlias(dest, *b.Val1) || MayAlias(dest, *b.Val2);
    }
    case Kind::Array:
      for (const auto& item : static_cast<const TPSValueArray&>(value).Items) {
        if (MayAlias(dest, *item)) return true;
      }
      return false;
    case Kind::ProcNo:
    case Kind::ProcVal: {
      const auto& call = static_cast<const TPSValueProc&>(value);
      // A script routine may read or change any global and whatever a by-reference parameter
      // designates; host routines see only their arguments.
      bool script = value.Kind() == Kind::ProcVal;
      if (!script) {
        const std::uint32_t no = static_cast<const TPSValueProcNo&>(value).ProcNo;
        script = no < procs_.size() && procs_[no]->IsInternal();
      }
      if (script && IsShared(d)) return true;
      for (const TPSParameter& p : call.Parameters) {
        if (p.Val && MayAlias(dest, *p.Val)) return true;
      }
      if (value.Kind() == Kind::ProcVal && MayAlias(dest, *static_cast<const TPSValueProcVal&>(value).ProcValue)) {
        return true;
      }
      return false;
    }
    case Kind::Replace: return MayAlias(dest, *static_cast<const TPSValueReplace&>(value).NewValue);
    default: return false;
  }
}

// ---- Assignment, calculation, unary --------------------------------------------------------------------

bool TPSPascalCompiler::WriteAssignment(const Dest& dest, TPSValue& value) {
  TPSType* destType = ResolveType(dest.Type);
  const Kind kind = value.Kind();
  if (!CheckAssignable(destType, value)) return false;
  if (dest.Var != nullptr && IsVarKind(kind) &&
      SameVariable(static_cast<const TPSValueVar&>(*dest.Var), static_cast<const TPSValueVar&>(value))) {
    return true;
  }
  if (kind == Kind::ProcNo || kind == Kind::ProcVal) return WriteCall(static_cast<TPSValueProc&>(value), &dest);
  // dest := left; dest := dest op right: only the right operand can still read the destination
  // once it has been written (the left one is written into it by the same rule, recursively). A
  // comparison and a unary operation read their operands before they write.
  if (kind == Kind::UnaryOp) return WriteUnary(dest, static_cast<TPSUnValueOp&>(value));
  if (kind == Kind::BinaryOp) {
    auto& node = static_cast<TPSBinValueOp&>(value);
    const bool compare = node.Operator >= TPSBinOperator::otGreaterEqual && node.Operator != TPSBinOperator::otAs;
    if (compare || !MayAlias(dest, *node.Val2)) return WriteCalculation(dest, node);
  }
  const std::uint32_t mark = TempDepth();
  Operand source;
  if (!PrepareOperand(value, destType, true, source)) return false;
  EmitOp(vm::opAssign);
  EmitOperand(dest.Op);
  EmitOperand(source);
  ReleaseTo(mark);
  return true;
}

bool TPSPascalCompiler::WriteThroughTemp(const Dest& dest, TPSType* type,
                                         const std::function<bool(const Dest&)>& write) {
  const std::uint32_t mark = TempDepth();
  Dest temp;
  temp.Type = type;
  temp.Op = Operand{vm::okVar, vm::localRef(AllocTemp(type)), 0, {}};
  if (!write(temp)) return false;
  EmitOp(vm::opAssign);
  EmitOperand(dest.Op);
  EmitOperand(temp.Op);
  ReleaseTo(mark);
  return true;
}

bool TPSPascalCompiler::WriteCalculation(const Dest& dest, TPSBinValueOp& node) {
  TPSType* nodeType = ResolveType(node.Type);
  if (nodeType != ResolveType(dest.Type))
    return WriteThroughTemp(dest, nodeType, [&](const Dest& temp) { return WriteCalculation(temp, node); });
  const auto op = static_cast<std::uint8_t>(node.Operator);
  if (IsIntTypeCode(BaseCodeOf(nodeType)) && IsIntegerCode(BaseCodeOf(ResultTypeOf(*node.Val2)))) {
    // Integer results are the exact value cut to the node's width, as folding computes them.
    // The executor reads the right operand at the left's width, which gives the same bits for
    // + - * and or xor but not for a division by an operand of another type (Byte 200 div -100)
    // nor for shifts, which work on the value widened to 32 bits with the count taken modulo 32.
    const TPSBinOperator o = node.Operator;
    const bool division = o == TPSBinOperator::otIntDiv || o == TPSBinOperator::otDivide || o == TPSBinOperator::otMod;
    const bool shift = o == TPSBinOperator::otShl || o == TPSBinOperator::otShr;
    if (division && ResultTypeOf(*node.Val2) != nodeType) return WriteWidened(dest, node, predefined_.Int64, 0);
    if (shift) {
      const bool constCount = node.Val2->Kind() == Kind::Data;
      const std::int64_t count = constCount ? static_cast<TPSValueData&>(*node.Val2).Data.Int : -1;
      const std::uint8_t code = BaseCodeOf(nodeType);
      const bool direct = constCount && count >= 0 && count < 32 &&
                          (code == vm::tcU32 || (code == vm::tcS32 && o == TPSBinOperator::otShl));
      if (!direct) return WriteWidened(dest, node, predefined_.LongWord, 31);
    }
  } else if (BaseCodeOf(nodeType) == vm::tcS64 &&
             (node.Operator == TPSBinOperator::otShl || node.Operator == TPSBinOperator::otShr)) {
    const bool constCount = node.Val2->Kind() == Kind::Data;
    const std::int64_t count = constCount ? static_cast<TPSValueData&>(*node.Val2).Data.Int : -1;
    if (!(constCount && count >= 0 && count < 64 && node.Operator == TPSBinOperator::otShl)) {
      return WriteWidened(dest, node, predefined_.Int64, 63);
    }
  }
  if (op <= static_cast<std::uint8_t>(TPSBinOperator::otIntDiv)) {
    if (node.Operator == TPSBinOperator::otAs) {
      // The object goes in unchecked (an ancestor's value into the target class); Calc As checks it.
      const std::uint32_t mark = TempDepth();
      Operand object;
      if (!PrepareOperand(*node.Val1, ResultTypeOf(*node.Val1), true, object)) return false;
      EmitOp(vm::opAssign);
      EmitOperand(dest.Op);
      EmitOperand(object);
      ReleaseTo(mark);
    } else if (!WriteAssignment(dest, *node.Val1)) {
      return false;
    }
    const bool boolean = BaseCodeOf(nodeType) == btEnum;
    std::optional<JumpSite> skip;
    if (boolean && (CompilerOptions & icBooleanShortCircuit) &&
        (node.Operator == TPSBinOperator::otAnd || node.Operator == TPSBinOperator::otOr)) {
      skip = EmitCondJump(node.Operator == TPSBinOperator::otAnd ? vm::opCondNotGoto : vm::opCondGoto, dest.Op);
    }
    const std::uint32_t mark = TempDepth();
    Operand right;
    std::uint8_t calc = op;
    if (node.Operator == TPSBinOperator::otIntDiv || node.Operator == TPSBinOperator::otDivide) calc = vm::calcDiv;
    if (node.Operator == TPSBinOperator::otAs) {
      // The checked conversion: the object must be of the named class.
      const auto& data = static_cast<TPSValueData&>(*node.Val2).Data;
      right.Kind = vm::okConst;
      right.A = TypeNo(predefined_.LongWord);
      vm::appendU32(right.Encoded, TypeNo(data.TypeValue));
      calc = vm::calcAs;
    } else if (!PrepareOperand(*node.Val2, nodeType, true, right)) {
      return false;
    }
    EmitOp(vm::opCalc);
    Code().push_back(static_cast<char>(calc));
    EmitOperand(dest.Op);
    EmitOperand(right);
    ReleaseTo(mark);
    if (skip) PatchJump(*skip, static_cast<std::uint32_t>(Code().size()));
    return true;
  }
  static constexpr std::uint8_t kCompare[] = {vm::cmpGE, vm::cmpLE, vm::cmpGT, vm::cmpLT,
                                               vm::cmpEQ, vm::cmpNE, vm::cmpIs, vm::cmpIn};
  const std::uint8_t cmp = kCompare[op - static_cast<std::uint8_t>(TPSBinOperator::otGreaterEqual)];
  const std::uint32_t mark = TempDepth();
  TPSType* leftType = node.Val1->Kind() == Kind::Nil ? ResultTypeOf(*node.Val2) : ResultTypeOf(*node.Val1);
  TPSType* rightType = node.Val2->Kind() == Kind::Nil ? ResultTypeOf(*node.Val1) : ResultTypeOf(*node.Val2);
  if (rightType == nullptr) rightType = leftType;
  if (leftType == nullptr) leftType = rightType;
  Operand left;
  Operand right;
  if (!PrepareOperand(*node.Val1, leftType, true, left)) return false;
  if (!PrepareOperand(*node.Val2, rightType, true, right)) return false;
  EmitOp(vm::opCompare);
  Code().push_back(static_cast<char>(cmp));
  EmitOperand(dest.Op);
  EmitOperand(left);
  EmitOperand(right);
  ReleaseTo(mark);
  return true;
}

bool TPSPascalCompiler::WriteWidened(const Dest& dest, TPSBinValueOp& node, TPSType* wide, std::uint32_t countMask) {
  const std::uint32_t mark = TempDepth();
  Dest temp;
  temp.Type = wide;
  temp.Op = Operand{vm::okVar, vm::localRef(AllocTemp(wide)), 0, {}};
  if (!WriteAssignment(temp, *node.Val1)) return false;
  Operand right;
  if (countMask != 0) {
    // A shift count is taken modulo the width; an unsigned 64-bit shift of the widened value is
    // logical for shr as the fold's is.
    if (node.Val2->Kind() == Kind::Data) {
      TPSConstData count = static_cast<TPSValueData&>(*node.Val2).Data;
      count.Type = predefined_.LongInt;
      count.Int &= countMask;
      ConstantOperand(count, right);
    } else {
      Dest c;
      c.Type = predefined_.LongInt;
      c.Op = Operand{vm::okVar, vm::localRef(AllocTemp(predefined_.LongInt)), 0, {}};
      if (!WriteAssignment(c, *node.Val2)) return false;
      TPSConstData mask;
      mask.Type = predefined_.LongInt;
      mask.Int = countMask;
      Operand m;
      ConstantOperand(mask, m);
      EmitOp(vm::opCalc);
      Code().push_back(static_cast<char>(vm::calcAnd));
      EmitOperand(c.Op);
      EmitOperand(m);
      right = c.Op;
    }
  } else if (!PrepareOperand(*node.Val2, wide, true, right)) {
    return false;
  }
  const auto op = static_cast<std::uint8_t>(node.Operator);
  const std::uint8_t calc = node.Operator == TPSBinOperator::otIntDiv || node.Operator == TPSBinOperator::otDivide
                                ? static_cast<std::uint8_t>(vm::calcDiv)
                                : op;
  EmitOp(vm::opCalc);
  Code().push_back(static_cast<char>(calc));
  EmitOperand(temp.Op);
  EmitOperand(right);
  EmitOp(vm::opAssign);
  EmitOperand(dest.Op);
  EmitOperand(temp.Op);
  ReleaseTo(mark);
  return true;
}

bool TPSPascalCompiler::WriteUnary(const Dest& dest, TPSUnValueOp& node) {
  TPSType* nodeType = ResolveType(node.Type);
  if (node.Operator == TPSUnOperator::otCast) {
    if (nodeType == ResolveType(dest.Type)) {
      const std::uint32_t mark = TempDepth();
      Operand source;
      if (!PrepareOperand(*node.Val, nodeType, true, source)) return false;
      EmitOp(vm::opAssign);
      EmitOperand(dest.Op);
      EmitOperand(source);
      ReleaseTo(mark);
      return true;
    }
  }
  if (nodeType != ResolveType(dest.Type))
    return WriteThroughTemp(dest, nodeType, [&](const Dest& temp) { return WriteUnary(temp, node); });
  if (!WriteAssignment(dest, *node.Val)) return false;
  if (node.Operator == TPSUnOperator::otNot) {
    EmitOp(BaseCodeOf(nodeType) == btEnum ? vm::opBoolNot : vm::opIntNot);
  } else {
    EmitOp(vm::opNegate);
  }
  EmitOperand(dest.Op);
  return true;
}

bool IsConditionType(const TPSType* type) {
  // A Variant converts to Boolean when the condition runs; a value that is no truth value is the
  // run-time type error then.
  const std::uint8_t code = BaseCodeOf(type);
  return code == btEnum || code == vm::tcVariant;
}

bool TPSPascalCompiler::WriteConditionTemp(TPSValue& cond, std::uint32_t& temp) {
  TPSType* type = ResultTypeOf(cond);
  if (!IsConditionType(type)) return Error(ecTypeMismatch);
  Dest dest;
  dest.Type = predefined_.Boolean;
  temp = AllocTemp(predefined_.Boolean);
  dest.Op = Operand{vm::okVar, vm::localRef(temp), 0, {}};
  if (ResolveType(type) != ResolveType(predefined_.Boolean) && !IsCompatibleType(dest.Type, type, false)) {
    return Error(ecTypeMismatch);
  }
  return WriteAssignment(dest, cond);
}

}  // namespace ostrel::front
