/*
 * Builds VM instructions as raw bytes, with jumps to labels filled in afterwards. Emitting appends
 * to code_, and a label target leaves four zero bytes there plus an entry in fixups_. Finish
 * copies the code and overwrites those bytes with the distance from the end of the jumping
 * instruction to the label. A label may therefore be bound before or after the jumps that use it,
 * but it must be bound by the time Finish runs.
 */
#include "ostrel/vm/CodeEmitter.h"

#include <stdexcept>

#include "ostrel/vm/ContainerWriter.h"

namespace ostrel::vm {

CodeEmitter::Label CodeEmitter::NewLabel() {
  // A label is its index in labels_. The value -1 means not placed yet; Bind and Finish test the
  // sign, because 0 is a valid position.
  labels_.push_back(-1);
  return static_cast<Label>(labels_.size() - 1);
}

void CodeEmitter::Bind(Label label) {
  if (label >= labels_.size() || labels_[label] >= 0)
    throw std::invalid_argument("label bound twice or unknown");
  labels_[label] = Position();
}

void CodeEmitter::requireShape(Opcode op, OperandShape shape) const {
  const OpcodeInfo& info = opcodeInfo(op);
  if (info.mnemonic == nullptr || info.shape != shape)
    throw std::invalid_argument("opcode emitted with the wrong operands");
}

void CodeEmitter::operand(const Operand& o) {
  appendU8(code_, o.Kind);
  appendU32(code_, o.A);
  if (o.Kind == okConst) {
    code_.append(o.Encoded);
  } else if (o.Kind == okElemConst || o.Kind == okElemVar) {
    appendU32(code_, o.B);
  }
}

void CodeEmitter::target(const Target& t, std::vector<Fixup>& pending) {
  if (t.IsLabel) pending.push_back({Position(), 0, t.Id});
  appendU32(code_, t.IsLabel ? 0 : t.Raw);
}

// Must run after the instruction's last byte, since offsets count from there. A plain jump at 10
// has its target field at 11 and its base at 15, so a label bound at 10 yields -5.
void CodeEmitter::commit(std::vector<Fixup>& pending) {
  for (Fixup& f : pending) {
    f.base = Position();
    fixups_.push_back(f);
  }
}

void CodeEmitter::Emit(Opcode op) {
  requireShape(op, OperandShape::None);
  appendU8(code_, op);
}

void CodeEmitter::Emit(Opcode op, const Operand& a) {
  requireShape(op, OperandShape::One);
  appendU8(code_, op);
  operand(a);
}

void CodeEmitter::Emit(Opcode op, const Operand& a, const Operand& b) {
  requireShape(op, OperandShape::Two);
  appendU8(code_, op);
  operand(a);
  operand(b);
}

void CodeEmitter::EmitCalc(uint8_t calcOp, const Operand& dest, const Operand& src) {
  appendU8(code_, opCalc);
  appendU8(code_, calcOp);
  operand(dest);
  operand(src);
}

void CodeEmitter::EmitCompare(uint8_t cmpOp, const Operand& dest, const Operand& left,
                              const Operand& right) {
  appendU8(code_, opCompare);
  appendU8(code_, cmpOp);
  operand(dest);
  operand(left);
  operand(right);
}

void CodeEmitter::EmitCall(uint32_t proc) {
  appendU8(code_, opCall);
  appendU32(code_, proc);
}

void CodeEmitter::EmitPushType(uint32_t type) {
  appendU8(code_, opPushType);
  appendU32(code_, type);
}

void CodeEmitter::EmitJump(Opcode op, Target t) {
  requireShape(op, OperandShape::Jump);
  std::vector<Fixup> pending;
  appendU8(code_, op);
  target(t, pending);
  commit(pending);
}

void CodeEmitter::EmitCondJump(Opcode op, Target t, const Operand& cond) {
  requireShape(op, OperandShape::CondJump);
  std::vector<Fixup> pending;
  appendU8(code_, op);
  target(t, pending);
  // The condition sits between the target field and the end of the instruction, so the base is
  // known only once this operand is written.
  operand(cond);
  commit(pending);
}

void CodeEmitter::EmitSetFlag(const Operand& a, uint8_t invert) {
  appendU8(code_, opSetFlag);
  operand(a);
  appendU8(code_, invert);
}

void CodeEmitter::EmitPushTry(Target finallyPart, Target exceptPart, Target secondFinally,
                              Target end) {
  std::vector<Fixup> pending;
  appendU8(code_, opPushTry);
  // The four targets share one base, 17 bytes after the start of the instruction: one opcode byte
  // and four 4-byte fields.
  for (const Target& t : {finallyPart, exceptPart, secondFinally, end}) target(t, pending);
  commit(pending);
}

void CodeEmitter::EmitPopTry(uint8_t kind) {
  appendU8(code_, opPopTry);
  appendU8(code_, kind);
}

void CodeEmitter::EmitBytes(std::string_view bytes) { code_.append(bytes); }

std::string CodeEmitter::Finish() const {
  std::string out = code_;
  for (const Fixup& f : fixups_) {
    if (f.label >= labels_.size() || labels_[f.label] < 0)
      throw std::invalid_argument("jump to a label that is never placed");
    std::string offset;
    appendU32(offset, static_cast<uint32_t>(labels_[f.label] - int64_t(f.base)));
    out.replace(f.at, 4, offset);
  }
  return out;
}

}  // namespace ostrel::vm
