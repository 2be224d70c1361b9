// Emitting one procedure's instruction stream (encoding in Bytecode.h), with labels for jumps and
// try blocks resolved when the code is finished.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/vm/Bytecode.h"

namespace ostrel::vm {

struct Operand {
  OperandKind Kind = okVar;
  uint32_t A = 0;      // variable reference; okConst: type index
  uint32_t B = 0;      // okElemConst: element number; okElemVar: index variable reference
  std::string Encoded; // okConst: the encoded constant (ContainerWriter.h encode functions)

  static Operand Var(uint32_t ref) { return {okVar, ref, 0, {}}; }
  static Operand Const(uint32_t type, std::string encoded) {
    return {okConst, type, 0, std::move(encoded)};
  }
  static Operand ElemConst(uint32_t ref, uint32_t element) { return {okElemConst, ref, element, {}}; }
  static Operand ElemVar(uint32_t ref, uint32_t indexRef) { return {okElemVar, ref, indexRef, {}}; }
};

class CodeEmitter {
public:
  using Label = uint32_t;

  // A jump or try target: a label, or a raw offset written as is.
  struct Target {
    bool IsLabel = false;
    Label Id = 0;
    uint32_t Raw = 0;
    static Target To(Label l) { return {true, l, 0}; }
    static Target Offset(uint32_t raw) { return {false, 0, raw}; }
    static Target Absent() { return {false, 0, kTryAbsent}; }
  };

  Label NewLabel();
  // Places the label at the current position (each label once).
  void Bind(Label label);
  uint32_t Position() const { return static_cast<uint32_t>(code_.size()); }

  // Instructions by shape; an opcode of another shape throws std::invalid_argument.
  void Emit(Opcode op);                                                  // None
  void Emit(Opcode op, const Operand& a);                                // One
  void Emit(Opcode op, const Operand& a, const Operand& b);              // Two
  void EmitCalc(uint8_t calcOp, const Operand& dest, const Operand& src);
  void EmitCompare(uint8_t cmpOp, const Operand& dest, const Operand& left, const Operand& right);
  void EmitCall(uint32_t proc);
  void EmitPushType(uint32_t type);
  void EmitJump(Opcode op, Target target);                               // Jump
  void EmitCondJump(Opcode op, Target target, const Operand& cond);      // CondJump
  void EmitSetFlag(const Operand& a, uint8_t invert);
  void EmitPushTry(Target finallyPart, Target exceptPart, Target secondFinally, Target end);
  void EmitPopTry(uint8_t kind);
  // Raw bytes, for code that no instruction describes.
  void EmitBytes(std::string_view bytes);

  // The code with every label offset filled in; std::invalid_argument for an unbound label.
  std::string Finish() const;

private:
  struct Fixup {
    uint32_t at;     // where the 4-byte offset goes
    uint32_t base;   // the position the offset is relative to (after the instruction)
    Label label;
  };

  void requireShape(Opcode op, OperandShape shape) const;
  void operand(const Operand& o);
  // Writes a 4-byte target now; `fixups` gets an entry to patch when it is a label.
  void target(const Target& t, std::vector<Fixup>& pending);
  void commit(std::vector<Fixup>& pending);

  std::string code_;
  std::vector<int64_t> labels_;  // position, -1 while unbound
  std::vector<Fixup> fixups_;
};

}  // namespace ostrel::vm
