// Lookup tables generated from the rows of Bytecode.h.
#include "ostrel/vm/Bytecode.h"

#include <array>
#include <cstring>

#include "NameTable.h"

namespace ostrel::vm {
namespace {

// Expands the row macros into tables at compile time and answers lookups of type codes, opcodes
// and operator names from them. It also measures how many bytes an encoded value takes at the
// front of a buffer, without decoding the value. The type and opcode tables have 256 entries, so a
// byte read from a program can index them unchecked.
constexpr std::array<TypeCodeInfo, 256> makeTypeTable() {
  std::array<TypeCodeInfo, 256> t{};
  // Codes without a row keep this default: a null mnemonic and a rejected payload.
  for (auto& e : t) e = {nullptr, 0, PayloadKind::Rejected, ValueEncoding::None, ValueEncoding::None};
#define ROW(name, value, mnemonic, size, payload, constant, attribute)                      \
  t[value] = {mnemonic, size, PayloadKind::payload, ValueEncoding::constant,              \
              ValueEncoding::attribute};
  OSTREL_TYPE_CODES(ROW)
#undef ROW
  return t;
}

constexpr std::array<OpcodeInfo, 256> makeOpcodeTable() {
  std::array<OpcodeInfo, 256> t{};
  // Opcodes without a row likewise keep a null mnemonic, so callers of opcodeName must expect
  // null.
  for (auto& e : t) e = {nullptr, OperandShape::None, kFactNone};
#define ROW(name, value, mnemonic, shape, facts) t[value] = {mnemonic, OperandShape::shape, facts};
  OSTREL_OPCODES(ROW)
#undef ROW
  return t;
}

constexpr auto kTypeTable = makeTypeTable();
constexpr auto kOpcodeTable = makeOpcodeTable();

constexpr auto kCalcNames = OSTREL_NAME_TABLE(OSTREL_CALC_OPS, kCalcOpCount);
constexpr auto kCompareNames = OSTREL_NAME_TABLE(OSTREL_COMPARE_OPS, kCompareOpCount);
constexpr auto kOperandKindNames = OSTREL_NAME_TABLE(OSTREL_OPERAND_KINDS, kOperandKindCount);

}  // namespace

const TypeCodeInfo& typeCodeInfo(uint8_t code) { return kTypeTable[code]; }
const OpcodeInfo& opcodeInfo(uint8_t op) { return kOpcodeTable[op]; }

const char* typeCodeName(uint8_t code) { return kTypeTable[code].mnemonic; }
const char* opcodeName(uint8_t op) { return kOpcodeTable[op].mnemonic; }
const char* calcOpName(uint8_t op) { return nameAt(kCalcNames, op); }
const char* compareOpName(uint8_t op) { return nameAt(kCompareNames, op); }
const char* operandKindName(uint8_t kind) { return nameAt(kOperandKindNames, kind); }

int64_t encodedValueLength(ValueEncoding e, uint32_t setBytes, const uint8_t* bytes, size_t size) {
  switch (e) {
    case ValueEncoding::None:
      return kNoEncoding;
    case ValueEncoding::Fixed1:
    case ValueEncoding::Fixed2:
    case ValueEncoding::Fixed4:
    case ValueEncoding::Fixed8: {
      const uint32_t n = fixedEncodingSize(e);
      return size >= n ? n : kEncodingTruncated;
    }
    case ValueEncoding::Counted8:
    case ValueEncoding::Counted16: {
      if (size < 4) return kEncodingTruncated;
      uint32_t count;
      std::memcpy(&count, bytes, 4);
      // Widened before doubling: a count of 0x80000000 would wrap to 0 in 32 bits and pass as an
      // empty text.
      const uint64_t body = e == ValueEncoding::Counted16 ? uint64_t(count) * 2 : count;
      // The subtraction cannot wrap, since size is at least 4 here. A Counted16 count of 3 has a
      // 6-byte body and gives 10, if that many bytes are there.
      return body <= size - 4 ? int64_t(4 + body) : kEncodingTruncated;
    }
    case ValueEncoding::SetBytes:
      // A set carries no count of its own; its width comes from the caller.
      return size >= setBytes ? int64_t(setBytes) : kEncodingTruncated;
  }
  return kNoEncoding;
}

}  // namespace ostrel::vm
