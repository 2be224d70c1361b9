// The bytecode container: type codes, instruction set, operand encoding, limits and the name hash.
//
// This header is the one place where the byte format is defined. The compiler writes it
// (ContainerWriter.h), the loader reads it (Exec.h), the executor runs it and the disassembler
// prints it; all of them take their enums, names and per-opcode facts from the tables below, so
// nothing is kept in sync by hand.
//
// Container layout (all integers little-endian; nothing between the parts):
//   header      28 bytes: "IFPS", u32 Version, u32 TypeCount, u32 ProcCount, u32 VarCount,
//               u32 MainProc (kNoMainProc for none), u32 reserved (written 0, ignored)
//   type table  TypeCount entries:  u8 type byte (code in bits 0-6, bit 7: export name follows),
//               payload (PayloadKind of the code), [counted export name], [attribute block when
//               Version >= kFirstVersionWithTypeAttributes]
//   proc table  ProcCount entries:  u8 flags (kProcExternal, kProcHasDeclaration, kProcHasAttributes)
//               external: short name, [counted declaration], [attribute block]
//               internal: u32 code offset (from the first container byte), u32 code length (> 0),
//                         [counted export name, counted export declaration], [attribute block]
//   var table   VarCount entries:   u32 type index, u8 flags (bit 0: counted export name follows)
//   code        the internal procedures' instruction streams, found only through their entries.
// A counted string is a u32 byte count then the bytes; a short string a u8 count then the bytes.
// UTF-16 constants (tcWideString, tcUnicodeString) count 16-bit units, two bytes each.
// Attribute block: u32 count; per attribute a counted type name, u32 value count, and per value
// a u32 type index followed by the value in the type's attribute encoding.
//
// Instructions: one opcode byte, then the operands of its OperandShape. Jump offsets are s32 and
// relative to the first byte after the whole instruction. An operand is a kind byte then:
//   okVar        u32 variable reference
//   okConst      u32 type index, then the constant in the type's code encoding
//   okElemConst  u32 variable reference, u32 element number (record field, or array element from 0)
//   okElemVar    u32 variable reference, u32 reference of the variable holding the element number
// A variable reference below kFirstStackRef is a global index; from kFirstStackRef up it addresses
// the call stack relative to the frame's return-address slot: slot = base + (ref - kFrameBaseRef),
// computed in 32 bits. Locals are kFrameBaseRef + n + 1, parameters (the result counting as one)
// kFrameBaseRef - n - 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel::vm {

// ---------------------------------------------------------------------------------------------
// Tables. Each row: X(enumerator, value, mnemonic, ...facts).
// ---------------------------------------------------------------------------------------------

// How a type's entry in the type table continues after the type byte.
enum class PayloadKind : uint8_t {
  None,         // nothing
  Rejected,     // the code may not appear in a container ("Invalid Type")
  Record,       // u32 field count (>= 1), u32 field type index per field
  Element,      // u32 element type index (dynamic array)
  StaticArray,  // u32 element type index, u32 element count, u32 low bound
  Set,          // u32 number of bits
  ParamModes,   // counted string of at most kMaxShortText bytes: the parameter-mode string
  ClassName,    // counted string of at most kMaxShortText bytes
  Guid,         // 16 bytes
};

// How a value of a type is encoded as a constant in code or as an attribute value.
enum class ValueEncoding : uint8_t {
  None,       // no encoding: "Invalid Type" where one is needed
  Fixed1,     // 1 byte
  Fixed2,     // 2 bytes
  Fixed4,     // 4 bytes (for tcProcPtr: the u32 procedure index)
  Fixed8,     // 8 bytes
  Counted8,   // u32 byte count, then the bytes
  Counted16,  // u32 unit count, then 2 bytes per UTF-16 unit
  SetBytes,   // the set's ceil(bits / 8) bytes, no count
};

// Base type codes: X(name, code, mnemonic, run-time size, payload, constant in code, attribute).
// Sizes of tcRecord, tcStaticArray and tcSet are computed from their payload (0 here). Enumerations,
// Boolean and sub-ranges have no code of their own: they are written as tcU8, tcU16 or tcU32.
#define OSTREL_TYPE_CODES(X)                                                         \
  X(tcReturnAddress, 0, "ReturnAddress", 16, Rejected, None, None)                   \
  X(tcU8, 1, "U8", 1, None, Fixed1, Fixed1)                                          \
  X(tcS8, 2, "S8", 1, None, Fixed1, Fixed1)                                          \
  X(tcU16, 3, "U16", 2, None, Fixed2, Fixed2)                                        \
  X(tcS16, 4, "S16", 2, None, Fixed2, Fixed2)                                        \
  X(tcU32, 5, "U32", 4, None, Fixed4, Fixed4)                                        \
  X(tcS32, 6, "S32", 4, None, Fixed4, Fixed4)                                        \
  X(tcSingle, 7, "Single", 4, None, Fixed4, Fixed4)                                  \
  X(tcDouble, 8, "Double", 8, None, Fixed8, Fixed8)                                  \
  X(tcExtended, 9, "Extended", 8, None, Fixed8, Fixed8)                              \
  X(tcAnsiString, 10, "AnsiString", 8, None, Counted8, Counted8)                     \
  X(tcRecord, 11, "Record", 0, Record, None, None)                                   \
  X(tcArray, 12, "Array", 8, Element, None, None)                                    \
  X(tcPointer, 13, "Pointer", 24, None, None, None)                                  \
  X(tcPChar, 14, "PChar", 8, None, Counted8, Counted8)                               \
  X(tcReserved15, 15, "Reserved15", 0, Rejected, None, None)                         \
  X(tcVariant, 16, "Variant", 24, None, None, None)                                  \
  X(tcS64, 17, "S64", 8, None, Fixed8, Fixed8)                                       \
  X(tcChar, 18, "Char", 1, None, Fixed1, Fixed1)                                     \
  X(tcWideString, 19, "WideString", 8, None, Counted16, Counted16)                   \
  X(tcWideChar, 20, "WideChar", 2, None, Fixed2, Fixed2)                             \
  X(tcProcPtr, 21, "ProcPtr", 24, ParamModes, Fixed4, Fixed4)                        \
  X(tcStaticArray, 22, "StaticArray", 0, StaticArray, None, None)                    \
  X(tcSet, 23, "Set", 0, Set, SetBytes, SetBytes)                                    \
  X(tcCurrency, 24, "Currency", 8, None, None, Fixed8)                               \
  X(tcClass, 25, "Class", 8, ClassName, None, None)                                  \
  X(tcInterface, 26, "Interface", 8, Guid, None, None)                               \
  X(tcNotificationVariant, 27, "NotificationVariant", 0, Rejected, None, None)       \
  X(tcUnicodeString, 28, "UnicodeString", 8, None, Counted16, Counted16)

// Operand layout after the opcode byte.
enum class OperandShape : uint8_t {
  None,       // nothing
  One,        // operand
  Two,        // operand, operand
  Calc,       // u8 CalcOp, destination operand, source operand
  Compare,    // u8 CompareOp, destination operand, left operand, right operand
  Proc,       // u32 procedure index
  Type,       // u32 type index
  Jump,       // s32 offset
  CondJump,   // s32 offset, operand
  SetFlag,    // operand, u8 invert (non-zero inverts)
  PushTry,    // u32 finally, u32 except, u32 second finally, u32 end (kTryAbsent: no such part)
  PopTry,     // u8 PopTryKind
};

// Per-opcode facts (bit flags).
enum OpcodeFact : uint8_t {
  kFactNone = 0,
  kFactJumps = 1,           // carries a relative jump offset
  kFactFirstNotConst = 2,   // the first operand is written: a constant there is an error
  kFactNoDeref = 4,         // operands are decoded without following tcPointer slots
  kFactEndsFlow = 8,        // never falls through to the next instruction
};

// Opcodes: X(name, value, mnemonic, shape, facts). Value 10 is unassigned ("Invalid Opcode").
//   opAssign           dest, source: dest := source, converted by dest's type
//   opCalc             op, dest, source: dest := dest op source
//   opPush             source: a new call-stack slot of the source's type receives a copy
//   opPushVar          variable: a new by-reference (tcPointer) slot designating it
//   opPop              drops the top call-stack slot
//   opCall             procedure index
//   opGoto             offset
//   opCondGoto         offset, operand: jumps when the operand (codes 1 to 6) is non-zero
//   opCondNotGoto      offset, operand: jumps when it is zero
//   opReturn           leaves the procedure (running pending finally parts first)
//   opPushType         type index: a new zero-initialised call-stack slot of that type
//   opCompare          op, dest, left, right: dest := left op right as a Boolean
//   opCallVar          a tcProcPtr operand: calls what it holds
//   opSetPointer       dest (a tcPointer slot), target: dest designates the target
//   opBoolNot          operand: logical not in place
//   opNegate           operand: arithmetic negation in place
//   opSetFlag          operand, invert: the jump flag := operand <> 0, inverted when invert <> 0
//   opFlagGoto         offset: jumps when the flag is set
//   opPushTry          four offsets (finally, except, second finally, end): opens a try block
//   opPopTry           kind (PopTryKind): a part of the innermost try block has ended
//   opIntNot           operand: bitwise not in place
//   opSetPointerToCopy dest (a tcPointer slot), source: dest owns a fresh copy of the source
//   opInc, opDec       operand: incremented / decremented in place, wrapping
//   opPopGoto          offset: drops one call-stack slot, then jumps
//   opPop2Goto         offset: drops two call-stack slots, then jumps
//   opLeave            offset: jumps there, first leaving every try block of the current call
//                      that holds this instruction but not the target, innermost first (a block
//                      in its guarded part runs its finally part on the way; the jump resumes
//                      when that part ends)
//   opNop              nothing
#define OSTREL_OPCODES(X)                                                                      \
  X(opAssign, 0, "Assign", Two, kFactFirstNotConst)                                            \
  X(opCalc, 1, "Calc", Calc, kFactFirstNotConst)                                               \
  X(opPush, 2, "Push", One, kFactNone)                                                         \
  X(opPushVar, 3, "PushVar", One, kFactFirstNotConst)                                          \
  X(opPop, 4, "Pop", None, kFactNone)                                                          \
  X(opCall, 5, "Call", Proc, kFactNone)                                                        \
  X(opGoto, 6, "Goto", Jump, kFactJumps | kFactEndsFlow)                                       \
  X(opCondGoto, 7, "CondGoto", CondJump, kFactJumps)                                           \
  X(opCondNotGoto, 8, "CondNotGoto", CondJump, kFactJumps)                                     \
  X(opReturn, 9, "Return", None, kFactEndsFlow)                                                \
  X(opPushType, 11, "PushType", Type, kFactNone)                                               \
  X(opCompare, 12, "Compare", Compare, kFactFirstNotConst)                                     \
  X(opCallVar, 13, "CallVar", One, kFactNone)                                                  \
  X(opSetPointer, 14, "SetPointer", Two, kFactFirstNotConst | kFactNoDeref)                    \
  X(opBoolNot, 15, "BoolNot", One, kFactNone)                                                  \
  X(opNegate, 16, "Negate", One, kFactNone)                                                    \
  X(opSetFlag, 17, "SetFlag", SetFlag, kFactNone)                                              \
  X(opFlagGoto, 18, "FlagGoto", Jump, kFactJumps)                                              \
  X(opPushTry, 19, "PushTry", PushTry, kFactNone)                                              \
  X(opPopTry, 20, "PopTry", PopTry, kFactNone)                                                 \
  X(opIntNot, 21, "IntNot", One, kFactNone)                                                    \
  X(opSetPointerToCopy, 22, "SetPointerToCopy", Two, kFactFirstNotConst | kFactNoDeref)        \
  X(opInc, 23, "Inc", One, kFactFirstNotConst)                                                 \
  X(opDec, 24, "Dec", One, kFactFirstNotConst)                                                 \
  X(opPopGoto, 25, "PopGoto", Jump, kFactJumps | kFactEndsFlow)                                \
  X(opPop2Goto, 26, "Pop2Goto", Jump, kFactJumps | kFactEndsFlow)                              \
  X(opLeave, 27, "Leave", Jump, kFactJumps | kFactEndsFlow)                                    \
  X(opNop, 255, "Nop", None, kFactNone)

// Operations of opCalc (destination := destination op source). calcAs: the source is a tcU32
// holding the type index of a tcClass type; the destination object must be of that class.
#define OSTREL_CALC_OPS(X) \
  X(calcAdd, 0, "Add")     \
  X(calcSub, 1, "Sub")     \
  X(calcMul, 2, "Mul")     \
  X(calcDiv, 3, "Div")     \
  X(calcMod, 4, "Mod")     \
  X(calcShl, 5, "Shl")     \
  X(calcShr, 6, "Shr")     \
  X(calcAnd, 7, "And")     \
  X(calcOr, 8, "Or")       \
  X(calcXor, 9, "Xor")     \
  X(calcAs, 10, "As")

// Operations of opCompare; the Boolean result goes to the destination. cmpIn: left is an element
// of the set right; cmpIs: the left object is of the class whose type index the tcU32 right holds.
#define OSTREL_COMPARE_OPS(X) \
  X(cmpGE, 0, "GE")           \
  X(cmpLE, 1, "LE")           \
  X(cmpGT, 2, "GT")           \
  X(cmpLT, 3, "LT")           \
  X(cmpNE, 4, "NE")           \
  X(cmpEQ, 5, "EQ")           \
  X(cmpIn, 6, "In")           \
  X(cmpIs, 7, "Is")

// Operand kinds (the first byte of every operand).
#define OSTREL_OPERAND_KINDS(X)   \
  X(okVar, 0, "Var")              \
  X(okConst, 1, "Const")          \
  X(okElemConst, 2, "ElemConst")  \
  X(okElemVar, 3, "ElemVar")

// ---------------------------------------------------------------------------------------------
// Enums generated from the tables.
// ---------------------------------------------------------------------------------------------

#define OSTREL_ENUM_ROW(name, value, ...) name = value,
enum TypeCode : uint8_t { OSTREL_TYPE_CODES(OSTREL_ENUM_ROW) };
enum Opcode : uint8_t { OSTREL_OPCODES(OSTREL_ENUM_ROW) };
enum CalcOp : uint8_t { OSTREL_CALC_OPS(OSTREL_ENUM_ROW) };
enum CompareOp : uint8_t { OSTREL_COMPARE_OPS(OSTREL_ENUM_ROW) };
enum OperandKind : uint8_t { OSTREL_OPERAND_KINDS(OSTREL_ENUM_ROW) };
#undef OSTREL_ENUM_ROW

#define OSTREL_COUNT_ROW(...) +1
inline constexpr int kTypeCodeCount = 0 OSTREL_TYPE_CODES(OSTREL_COUNT_ROW);
inline constexpr int kOpcodeCount = 0 OSTREL_OPCODES(OSTREL_COUNT_ROW);
inline constexpr int kCalcOpCount = 0 OSTREL_CALC_OPS(OSTREL_COUNT_ROW);
inline constexpr int kCompareOpCount = 0 OSTREL_COMPARE_OPS(OSTREL_COUNT_ROW);
inline constexpr int kOperandKindCount = 0 OSTREL_OPERAND_KINDS(OSTREL_COUNT_ROW);
#undef OSTREL_COUNT_ROW

// The documented numbers: type codes 0 to 28; opcodes 0 to 27 without 10, and 255; calc
// operations 0 to 10; compare operations 0 to 7; operand kinds 0 to 3.
static_assert(kTypeCodeCount == 29 && tcUnicodeString == 28);
static_assert(kOpcodeCount == 28 && opLeave == 27 && opNop == 255);
static_assert(kCalcOpCount == 11 && calcAs == 10);
static_assert(kCompareOpCount == 8 && cmpIs == 7);
static_assert(kOperandKindCount == 4 && okElemVar == 3);

// Per-code facts of the type table. Codes above 28 have none (payload Rejected).
struct TypeCodeInfo {
  const char* mnemonic;  // nullptr for codes outside the table
  uint32_t baseSize;     // run-time size; 0 where the payload decides
  PayloadKind payload;
  ValueEncoding constant;   // typed constant in code
  ValueEncoding attribute;  // attribute value
};
const TypeCodeInfo& typeCodeInfo(uint8_t code);

// Per-opcode facts. Unassigned byte values have mnemonic nullptr.
struct OpcodeInfo {
  const char* mnemonic;
  OperandShape shape;
  uint8_t facts;  // OpcodeFact bits
};
const OpcodeInfo& opcodeInfo(uint8_t op);
inline bool isOpcode(uint8_t op) { return opcodeInfo(op).mnemonic != nullptr; }

// Names, or nullptr for values outside the tables.
const char* typeCodeName(uint8_t code);
const char* opcodeName(uint8_t op);
const char* calcOpName(uint8_t op);
const char* compareOpName(uint8_t op);
const char* operandKindName(uint8_t kind);

// Bytes an encoded constant takes for fixed encodings (0 for the others).
constexpr uint32_t fixedEncodingSize(ValueEncoding e) {
  switch (e) {
    case ValueEncoding::Fixed1: return 1;
    case ValueEncoding::Fixed2: return 2;
    case ValueEncoding::Fixed4: return 4;
    case ValueEncoding::Fixed8: return 8;
    default: return 0;
  }
}

// Length of the value encoded with `e` at the start of `bytes`: the byte count, or
// kEncodingTruncated when the bytes end first, or kNoEncoding for ValueEncoding::None.
// `setBytes` is the byte count of the set type (used by SetBytes only).
inline constexpr int64_t kEncodingTruncated = -1;
inline constexpr int64_t kNoEncoding = -2;
int64_t encodedValueLength(ValueEncoding e, uint32_t setBytes, const uint8_t* bytes, size_t size);

// ---------------------------------------------------------------------------------------------
// Format constants and limits, each with its reason.
// ---------------------------------------------------------------------------------------------

inline constexpr std::string_view kContainerMagic = "IFPS";
inline constexpr uint32_t kHeaderSize = 28;
inline constexpr uint32_t kContainerVersion = 23;     // what the compiler writes
inline constexpr uint32_t kMinContainerVersion = 12;  // oldest layout a reader accepts
inline constexpr uint32_t kMaxContainerVersion = 23;
// Type entries carry an attribute block from this version on (procedures always may).
inline constexpr uint32_t kFirstVersionWithTypeAttributes = 21;

inline constexpr uint32_t kNoMainProc = 0xFFFFFFFF;  // MainProc when the script has no body
inline constexpr uint32_t kTryAbsent = 0xFFFFFFFF;   // opPushTry: this part does not exist

// Type byte: code in bits 0-6, bit 7 flags an export name after the payload.
inline constexpr uint8_t kTypeExported = 0x80;
inline constexpr uint8_t kTypeCodeMask = 0x7F;

// Procedure entry flags.
inline constexpr uint8_t kProcExternal = 0x01;
inline constexpr uint8_t kProcHasDeclaration = 0x02;  // external: declaration; internal: export
inline constexpr uint8_t kProcHasAttributes = 0x04;

// Variable entry flags (other bits are ignored).
inline constexpr uint8_t kVarExported = 0x01;

// Class names and parameter-mode strings are at most this long: both were short strings once,
// and a longer one is a corrupt entry ("Unexpected End Of File").
inline constexpr uint32_t kMaxShortText = 255;
// Export names and declarations above this many bytes are corrupt: a length field near 2^32
// would otherwise be taken for a gigabyte-long string.
inline constexpr uint32_t kMaxExportText = 0x40000000;
// A static array count above this is corrupt: count times an 8-byte element must fit 32 bits.
inline constexpr uint32_t kMaxStaticArrayCount = 0x1FFFFFFF;
// A set covers the values of a one-byte ordinal.
inline constexpr uint32_t kMaxSetBits = 256;

// Our own caps on what a container may make us allocate, so that a corrupt or hostile container
// is refused with "Out Of Memory" instead of exhausting the machine:
// - the run-time size of one type (record, static array), computed in 64 bits;
inline constexpr uint64_t kMaxTypeSize = uint64_t(256) << 20;
// - how deeply records and arrays may nest: value operations recurse once per level and the
//   native stack must not run out (no real program nests its types this deep);
inline constexpr uint32_t kMaxTypeNesting = 256;
// - one dynamic array or string block (elements or units times their size);
inline constexpr uint64_t kMaxBlockBytes = uint64_t(1) << 30;
// - the length of one dynamic array: the script's Length is a 32-bit Integer;
inline constexpr int64_t kMaxArrayLength = 0x7FFFFFFF;
// - the bytes of all slots of one variable stack (globals, temporaries, call stack); deep
//   recursion ends in "Out Of Memory" instead of a process crash.
inline constexpr uint64_t kDefaultStackLimit = uint64_t(256) << 20;
// - how deeply a copy may recurse through owned pointer copies and nested values.
inline constexpr uint32_t kMaxCopyDepth = 1000;

// Variable references.
inline constexpr uint32_t kFirstStackRef = 0x40000000;  // below: global variable index
inline constexpr uint32_t kFrameBaseRef = 0x60000000;   // the frame's return-address slot
constexpr uint32_t localRef(uint32_t n) { return kFrameBaseRef + n + 1; }
constexpr uint32_t paramRef(uint32_t n) { return kFrameBaseRef - n - 1; }
constexpr bool isGlobalRef(uint32_t ref) { return ref < kFirstStackRef; }

// The kind byte of opPopTry: which part of a try block has just ended.
enum PopTryKind : uint8_t {
  kEndGuarded = 0,
  kEndFinally = 1,
  kEndExcept = 2,
  kEndSecondFinally = 3,
};

// Name hash: for each byte, rotate the 32-bit value left by 7 and add the byte. Used as a
// pre-check before comparing exported names, host procedure names and attribute type names.
constexpr uint32_t nameHash(std::string_view name) {
  uint32_t h = 0;
  for (unsigned char c : name) h = ((h << 7) | (h >> 25)) + c;
  return h;
}

}  // namespace ostrel::vm
