/*
 * Decodes the single bytecode instruction at a given position and reports malformed input as a
 * DecodeError. The opcode's table entry gives an operand shape, which decides the inline fields to
 * read and how many operands follow. All reads share one cursor, so their order here is the
 * encoding order. Length is set only on success; after an error the output is partly filled.
 */
#include "ostrel/vm/Instruction.h"

#include "ByteCursor.h"

namespace ostrel::vm {
namespace {

DecodeError decodeOperand(ByteCursor& cur, std::span<const TypeShape> types, DecodedOperand& op) {
  uint8_t kind;
  if (!cur.u8(kind)) return DecodeError::Truncated;
  // Checked before the cast, which relies on okElemVar being the highest kind.
  if (kind > okElemVar) return DecodeError::BadOperandKind;
  op.Kind = static_cast<OperandKind>(kind);
  if (!cur.u32(op.Ref)) return DecodeError::Truncated;
  switch (op.Kind) {
    case okVar:
      return DecodeError::None;
    case okElemConst:
    case okElemVar:
      return cur.u32(op.Index) ? DecodeError::None : DecodeError::Truncated;
    case okConst: {
      // For a constant, Ref is a type index, and that type determines how many bytes the value
      // takes.
      if (op.Ref >= types.size()) return DecodeError::ConstTypeOutOfRange;
      const TypeShape shape = types[op.Ref];
      const int64_t length = encodedValueLength(typeCodeInfo(shape.Code).constant, shape.SetBytes,
                                                cur.here(), cur.left());
      // Both special results must be ruled out before length serves as a byte count.
      if (length == kNoEncoding) return DecodeError::ConstWithoutEncoding;
      if (length == kEncodingTruncated) return DecodeError::Truncated;
      cur.take(size_t(length), op.Const);
      return DecodeError::None;
    }
  }
  return DecodeError::BadOperandKind;
}

}  // namespace

DecodeError decodeInstruction(std::span<const uint8_t> code, uint32_t pos,
                              std::span<const TypeShape> types, DecodedInstruction& out) {
  // Clears what an earlier decode left in a reused object.
  out = DecodedInstruction{};
  out.Position = pos;
  ByteCursor cur(code, pos);
  if (!cur.u8(out.Op)) return DecodeError::Truncated;
  const OpcodeInfo& info = opcodeInfo(out.Op);
  if (info.mnemonic == nullptr) return DecodeError::UnknownOpcode;

  int operands = 0;
  bool trailingFlag = false;
  switch (info.shape) {
    case OperandShape::None: break;
    case OperandShape::One: operands = 1; break;
    case OperandShape::Two: operands = 2; break;
    case OperandShape::Calc:
      if (!cur.u8(out.Sub)) return DecodeError::Truncated;
      operands = 2;
      break;
    case OperandShape::Compare:
      if (!cur.u8(out.Sub)) return DecodeError::Truncated;
      operands = 3;
      break;
    case OperandShape::Proc:
    case OperandShape::Type:
      if (!cur.u32(out.Index)) return DecodeError::Truncated;
      break;
    case OperandShape::Jump:
      if (!cur.s32(out.Offset)) return DecodeError::Truncated;
      break;
    case OperandShape::CondJump:
      if (!cur.s32(out.Offset)) return DecodeError::Truncated;
      operands = 1;
      break;
    case OperandShape::SetFlag:
      operands = 1;
      // Here the flag byte follows the operand, so reading it waits until after the operand loop.
      trailingFlag = true;
      break;
    case OperandShape::PushTry:
      for (uint32_t& t : out.Try)
        if (!cur.u32(t)) return DecodeError::Truncated;
      break;
    case OperandShape::PopTry:
      if (!cur.u8(out.Sub)) return DecodeError::Truncated;
      break;
  }
  for (int i = 0; i < operands; ++i) {
    const DecodeError e = decodeOperand(cur, types, out.Operands[i]);
    if (e != DecodeError::None) return e;
    // Counted after success, so on an error it tells how many operands are complete.
    ++out.OperandCount;
  }
  if (trailingFlag && !cur.u8(out.Sub)) return DecodeError::Truncated;
  // A jump at position 10 has one opcode byte and a four-byte offset, so the cursor ends at 15 and
  // Length is 5.
  out.Length = static_cast<uint32_t>(cur.pos() - pos);
  return DecodeError::None;
}

}  // namespace ostrel::vm
