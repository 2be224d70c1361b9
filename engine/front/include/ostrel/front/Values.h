#pragma once

// Value trees: what the expression reader builds and the statement compiler writes as code.
//
// What must hold:
// - A tree owns its nodes (unique_ptr); types and procedures are the compiler's and only pointed
//   to.
// - Every node is typed once it is built; a node whose operands are all constants is folded into a
//   TPSValueData before anyone writes it.
// - Variables carry at most the selectors the script wrote; sub-items are 0-based (record field
//   number, or array element number with a static array's low bound already subtracted).

#include <cstdint>
#include <memory>
#include <vector>

#include "ostrel/front/CompileTypes.h"
#include "ostrel/front/ConstData.h"
#include "ostrel/front/ConstantFolding.h"

namespace ostrel::front {

class TPSInternalProcedure;

enum class TPSValueKind : std::uint8_t {
  GlobalVar,
  LocalVar,
  ParamVar,
  AllocatedStackVar,
  Data,
  Nil,
  ProcPtr,
  ProcNo,
  ProcVal,
  UnaryOp,
  BinaryOp,
  Array,
  Replace,
};

class TPSValue {
 public:
  virtual ~TPSValue() = default;
  TPSValue(const TPSValue&) = delete;
  TPSValue& operator=(const TPSValue&) = delete;
  TPSValueKind Kind() const { return kind_; }

  TPSSourcePos Pos;

 protected:
  explicit TPSValue(TPSValueKind kind) : kind_(kind) {}

 private:
  TPSValueKind kind_;
};

// A selector after a variable: a record field or array element.
class TPSSubItem {
 public:
  virtual ~TPSSubItem() = default;
  TPSType* Type = nullptr;  // the selected item's type
};

// Selected by a constant number.
class TPSSubNumber final : public TPSSubItem {
 public:
  std::uint32_t SubNo = 0;
};

// Selected by a value worked out at run time.
class TPSSubValue final : public TPSSubItem {
 public:
  std::unique_ptr<TPSValue> SubNo;
};

class TPSValueVar : public TPSValue {
 public:
  std::vector<std::unique_ptr<TPSSubItem>> RecItems;
  TPSType* VarType = nullptr;  // the variable's own type, before the selectors
  // The type as declared for the selected item (a subrange keeps its bounds here); null: VarType
  // or the last selector's type.
  TPSType* DeclaredType = nullptr;
  bool ByRef = false;          // a by-reference parameter: it may designate any other variable

 protected:
  using TPSValue::TPSValue;
};

class TPSValueGlobalVar final : public TPSValueVar {
 public:
  explicit TPSValueGlobalVar(std::uint32_t no) : TPSValueVar(TPSValueKind::GlobalVar), GlobalVarNo(no) {}
  std::uint32_t GlobalVarNo;
};

class TPSValueLocalVar : public TPSValueVar {
 public:
  explicit TPSValueLocalVar(std::uint32_t no) : TPSValueVar(TPSValueKind::LocalVar), LocalVarNo(no) {}
  std::uint32_t LocalVarNo;

 protected:
  TPSValueLocalVar(TPSValueKind kind, std::uint32_t no) : TPSValueVar(kind), LocalVarNo(no) {}
};

// Parameter 0 is a function's result; the declared parameters follow.
class TPSValueParamVar final : public TPSValueVar {
 public:
  explicit TPSValueParamVar(std::uint32_t no) : TPSValueVar(TPSValueKind::ParamVar), ParamNo(no) {}
  std::uint32_t ParamNo;
};

// A temporary: a local pushed with opPushType, released (opPop) in reverse order of allocation.
class TPSValueAllocatedStackVar final : public TPSValueLocalVar {
 public:
  TPSValueAllocatedStackVar(TPSInternalProcedure& proc, std::uint32_t no)
      : TPSValueLocalVar(TPSValueKind::AllocatedStackVar, no), Proc(&proc) {}
  TPSInternalProcedure* Proc;
};

class TPSValueData final : public TPSValue {
 public:
  explicit TPSValueData(TPSConstData data) : TPSValue(TPSValueKind::Data), Data(std::move(data)) {}
  TPSConstData Data;
};

class TPSValueNil final : public TPSValue {
 public:
  TPSValueNil() : TPSValue(TPSValueKind::Nil) {}
};

// `@routine`.
class TPSValueProcPtr final : public TPSValue {
 public:
  explicit TPSValueProcPtr(std::uint32_t procNo) : TPSValue(TPSValueKind::ProcPtr), ProcNo(procNo) {}
  std::uint32_t ProcNo;
};

struct TPSParameter {
  TPSType* ExpectedType = nullptr;  // null: any type
  TPSParameterMode ParamMode = TPSParameterMode::pmIn;
  std::unique_ptr<TPSValue> Val;
  std::unique_ptr<TPSValue> TempVar;  // the argument's temporary while the call is written
};

class TPSValueProc : public TPSValue {
 public:
  TPSType* ResultType = nullptr;
  std::vector<TPSParameter> Parameters;

 protected:
  using TPSValue::TPSValue;
};

// A call of a routine by procedure number.
class TPSValueProcNo final : public TPSValueProc {
 public:
  explicit TPSValueProcNo(std::uint32_t procNo) : TPSValueProc(TPSValueKind::ProcNo), ProcNo(procNo) {}
  std::uint32_t ProcNo;
};

// A call through a procedural value.
class TPSValueProcVal final : public TPSValueProc {
 public:
  explicit TPSValueProcVal(std::unique_ptr<TPSValue> procValue)
      : TPSValueProc(TPSValueKind::ProcVal), ProcValue(std::move(procValue)) {}
  std::unique_ptr<TPSValue> ProcValue;
};

class TPSUnValueOp final : public TPSValue {
 public:
  TPSUnValueOp(TPSUnOperator op, std::unique_ptr<TPSValue> val, TPSType* type)
      : TPSValue(TPSValueKind::UnaryOp), Operator(op), Val(std::move(val)), Type(type) {}
  TPSUnOperator Operator;
  std::unique_ptr<TPSValue> Val;
  TPSType* Type;
};

class TPSBinValueOp final : public TPSValue {
 public:
  TPSBinValueOp(TPSBinOperator op, std::unique_ptr<TPSValue> left, std::unique_ptr<TPSValue> right, TPSType* type)
      : TPSValue(TPSValueKind::BinaryOp), Operator(op), Val1(std::move(left)), Val2(std::move(right)), Type(type) {}
  TPSBinOperator Operator;
  std::unique_ptr<TPSValue> Val1;
  std::unique_ptr<TPSValue> Val2;
  TPSType* Type;
};

// `[ ... ]`: an array or set constructor.
class TPSValueArray final : public TPSValue {
 public:
  TPSValueArray() : TPSValue(TPSValueKind::Array) {}
  std::vector<std::unique_ptr<TPSValue>> Items;
  // A set constructor whose elements are not all constants, once it knows its set type (from the
  // other operand or the destination): built at run time. Null otherwise.
  TPSType* SetType = nullptr;
};

// An operand already prepared for writing (a temporary standing for a computed value).
class TPSValueReplace final : public TPSValue {
 public:
  TPSValueReplace() : TPSValue(TPSValueKind::Replace) {}
  std::unique_ptr<TPSValue> OldValue;
  std::unique_ptr<TPSValue> NewValue;
  bool ReleaseAfterUse = true;
  std::uint32_t ReplaceTimes = 0;  // how many operands use it
};

}  // namespace ostrel::front
