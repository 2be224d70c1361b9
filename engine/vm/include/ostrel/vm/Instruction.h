// Decoding one instruction of a procedure's code into its parts, with every bound checked.
// The disassembler walks code with it; an executor may pre-decode procedures with it.
#pragma once

#include <cstdint>
#include <span>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/ContainerReader.h"

namespace ostrel::vm {

struct DecodedOperand {
  OperandKind Kind = okVar;
  uint32_t Ref = 0;    // okVar, okElemConst, okElemVar: the variable reference; okConst: type index
  uint32_t Index = 0;  // okElemConst: element number; okElemVar: reference of the index variable
  std::span<const uint8_t> Const;  // okConst: the constant in its type's code encoding
};

struct DecodedInstruction {
  uint32_t Position = 0;   // of the opcode byte
  uint32_t Length = 0;     // of the whole instruction
  uint8_t Op = 0;
  uint8_t Sub = 0;         // calc or compare operation, opPopTry kind, opSetFlag invert byte
  int32_t Offset = 0;      // jump offset (relative to Position + Length)
  uint32_t Index = 0;      // opCall procedure, opPushType type
  uint32_t Try[4] = {0, 0, 0, 0};  // opPushTry offsets, kTryAbsent for absent parts
  uint8_t OperandCount = 0;
  DecodedOperand Operands[3];
};

enum class DecodeError : uint8_t {
  None,
  Truncated,             // the instruction runs past the end of the code
  UnknownOpcode,         // a byte that is no opcode
  BadOperandKind,        // an operand kind byte above 3
  ConstTypeOutOfRange,   // an okConst type index not below the type count
  ConstWithoutEncoding,  // an okConst of a type that has no constant encoding
};

// Decodes the instruction at `pos`. `types` gives code and set size of each type for okConst.
DecodeError decodeInstruction(std::span<const uint8_t> code, uint32_t pos,
                              std::span<const TypeShape> types, DecodedInstruction& out);

}  // namespace ostrel::vm
