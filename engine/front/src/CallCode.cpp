// Writing calls: result slot, arguments pushed from the last to the first, the call, and the
// release of the argument temporaries.
//
// Stack shape at the call (what the callee's parameter references rely on): the arguments'
// temporaries lie directly below the result reference, the first argument on top. Anything else
// the call needs (its result temporary, the conversion copies of by-reference open arrays, the
// temporaries of a computed procedural value) is allocated before the first argument, so that it
// stays alive until the call returns without coming between the arguments.

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Kind = TPSValueKind;

namespace {

bool IsOpenArrayType(const TPSType* type) {
  const TPSType* t = ResolveType(type);
  return t != nullptr && t->Name.Name.rfind("!OPENARRAY", 0) == 0;
}

bool IsPlainVar(const TPSValue& v) {
  return (v.Kind() == Kind::GlobalVar || v.Kind() == Kind::LocalVar || v.Kind() == Kind::ParamVar ||
          v.Kind() == Kind::AllocatedStackVar);
}

}  // namespace

bool TPSPascalCompiler::WriteCall(TPSValueProc& call, const Dest* dest) {
  const std::uint32_t outerMark = TempDepth();
  TPSType* resultType = ResolveType(call.ResultType);
  if (dest != nullptr && resultType == nullptr) return Error(ecNoResult);

  Operand procValue;
  if (call.Kind() == Kind::ProcVal) {
    if (!PrepareOperand(*static_cast<TPSValueProcVal&>(call).ProcValue, nullptr, false, procValue)) return false;
  }

  // The result slot: the destination itself when it has the result's type and the call cannot
  // see it under another name; otherwise a temporary assigned afterwards.
  Operand resultSlot;
  bool viaTemp = false;
  if (resultType != nullptr) {
    if (dest != nullptr && ResolveType(dest->Type) == resultType && !MayAlias(*dest, call)) {
      resultSlot = dest->Op;
    } else {
      resultSlot = Operand{vm::okVar, vm::localRef(AllocTemp(resultType)), 0, {}};
      viaTemp = dest != nullptr;
    }
  }

  // Conversion copies of by-reference open-array arguments, alive until the call returns.
  std::vector<std::int64_t> copies(call.Parameters.size(), -1);
  for (std::size_t i = call.Parameters.size(); i-- > 0;) {
    TPSParameter& p = call.Parameters[i];
    if (p.ParamMode == TPSParameterMode::pmIn || !IsOpenArrayType(p.ExpectedType)) continue;
    if (ResolveType(ResultTypeOf(*p.Val)) == ResolveType(p.ExpectedType) && IsVariable(*p.Val)) continue;
    const std::uint32_t q = AllocTemp(p.ExpectedType);
    copies[i] = q;
    Dest d;
    d.Type = p.ExpectedType;
    d.Op = Operand{vm::okVar, vm::localRef(q), 0, {}};
    if (!WriteAssignment(d, *p.Val)) return false;
  }

  const std::uint32_t argMark = TempDepth();
  for (std::size_t i = call.Parameters.size(); i-- > 0;) {
    TPSParameter& p = call.Parameters[i];
    TPSValue& arg = *p.Val;
    if (p.ParamMode == TPSParameterMode::pmIn) {
      TPSType* type = ResolveType(p.ExpectedType);
      if (type == nullptr || type == ResolveType(predefined_.AnyString)) type = ResultTypeOf(arg);
      if (type != nullptr && type->BaseType() == vm::tcPChar) type = predefined_.String;
      if (type == nullptr) {
        // nil or a constructor given to an untyped parameter has no type of its own.
        if (arg.Kind() == Kind::Array) {
          type = FindType("!OPENARRAYOFVARIANT");
          if (type == nullptr) type = predefined_.VariantArray;
        } else {
          return Error(ecTypeMismatch);
        }
      }
      Dest d;
      d.Type = type;
      d.Op = Operand{vm::okVar, vm::localRef(AllocTemp(type)), 0, {}};
      if (!WriteAssignment(d, arg)) return false;
      continue;
    }
    const Operand pointer{vm::okVar, vm::localRef(AllocTemp(predefined_.Pointer)), 0, {}};
    const std::uint32_t mark = TempDepth();
    Operand target;
    if (copies[i] >= 0) {
      target = Operand{vm::okVar, vm::localRef(static_cast<std::uint32_t>(copies[i])), 0, {}};
    } else if (!PrepareOperand(arg, p.ExpectedType, false, target)) {
      return false;
    }
    EmitOp(vm::opSetPointer);
    EmitOperand(pointer);
    EmitOperand(target);
    ReleaseTo(mark);
  }

  if (resultType != nullptr) {
    EmitOp(vm::opPushVar);
    EmitOperand(resultSlot);
  }
  if (call.Kind() == Kind::ProcVal) {
    EmitOp(vm::opCallVar);
    EmitOperand(procValue);
  } else {
    EmitOp(vm::opCall);
    vm::appendU32(Code(), static_cast<TPSValueProcNo&>(call).ProcNo);
  }
  if (resultType != nullptr) EmitOp(vm::opPop);
  ReleaseTo(argMark);
  if (viaTemp) {
    EmitOp(vm::opAssign);
    EmitOperand(dest->Op);
    EmitOperand(resultSlot);
  }
  ReleaseTo(outerMark);
  return true;
}

bool TPSPascalCompiler::IsVariable(const TPSValue& value) const {
  if (!IsPlainVar(value)) return false;
  return true;
}

}  // namespace ostrel::front
