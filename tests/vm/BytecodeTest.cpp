// The shared format tables, the name hash, value encodings and the error texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Errors.h"

namespace ostrel::vm {
namespace {

// The table lists every value that counts as an opcode, and all other byte values must be refused.
// A new opcode therefore needs a row here, or the sweep after the rows fails on its value.
TEST(BytecodeTables, OpcodeValuesAndShapesMatchTheEncoding) {
  struct Row {
    uint8_t value;
    const char* name;
    OperandShape shape;
  };
  const Row rows[] = {
      {0, "Assign", OperandShape::Two},       {1, "Calc", OperandShape::Calc},
      {2, "Push", OperandShape::One},         {3, "PushVar", OperandShape::One},
      {4, "Pop", OperandShape::None},         {5, "Call", OperandShape::Proc},
      {6, "Goto", OperandShape::Jump},        {7, "CondGoto", OperandShape::CondJump},
      {8, "CondNotGoto", OperandShape::CondJump}, {9, "Return", OperandShape::None},
      {11, "PushType", OperandShape::Type},   {12, "Compare", OperandShape::Compare},
      {13, "CallVar", OperandShape::One},     {14, "SetPointer", OperandShape::Two},
      {15, "BoolNot", OperandShape::One},     {16, "Negate", OperandShape::One},
      {17, "SetFlag", OperandShape::SetFlag}, {18, "FlagGoto", OperandShape::Jump},
      {19, "PushTry", OperandShape::PushTry}, {20, "PopTry", OperandShape::PopTry},
      {21, "IntNot", OperandShape::One},      {22, "SetPointerToCopy", OperandShape::Two},
      {23, "Inc", OperandShape::One},         {24, "Dec", OperandShape::One},
      {25, "PopGoto", OperandShape::Jump},    {26, "Pop2Goto", OperandShape::Jump},
      {27, "Leave", OperandShape::Jump},      {255, "Nop", OperandShape::None},
  };
  std::set<int> listed;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // ASSERT leaves the test at the first row that isn't an opcode, so the name and shape lookups
    // below it, and the final sweep, run only on values that passed.
    ASSERT_TRUE(isOpcode(r.value));
    EXPECT_STREQ(opcodeName(r.value), r.name);
    EXPECT_EQ(opcodeInfo(r.value).shape, r.shape);
    listed.insert(r.value);
  }
  // The counter is an int because a uint8_t would go from 255 back to 0 and the loop would not
  // end.
  for (int v = 0; v < 256; ++v) {
    if (!listed.count(v)) {
      EXPECT_FALSE(isOpcode(uint8_t(v))) << v;
    }
  }
  EXPECT_FALSE(isOpcode(10));  // unassigned: "Invalid Opcode" when executed
}

// The facts are bits in one mask, so an opcode can carry several at once. Each group below checks
// one bit, both on opcodes that must have it and, for most bits, on opcodes that must not.
TEST(BytecodeTables, OpcodeFactsForTheExecutor) {
  EXPECT_TRUE(opcodeInfo(opSetPointer).facts & kFactNoDeref);
  EXPECT_TRUE(opcodeInfo(opSetPointerToCopy).facts & kFactNoDeref);
  EXPECT_FALSE(opcodeInfo(opAssign).facts & kFactNoDeref);
  for (uint8_t op : {opAssign, opCalc, opPushVar, opCompare, opSetPointer, opSetPointerToCopy,
                     opInc, opDec})
    EXPECT_TRUE(opcodeInfo(op).facts & kFactFirstNotConst) << opcodeName(op);
  for (uint8_t op : {opPush, opCallVar, opBoolNot, opNegate, opIntNot, opSetFlag})
    EXPECT_FALSE(opcodeInfo(op).facts & kFactFirstNotConst) << opcodeName(op);
  for (uint8_t op : {opGoto, opCondGoto, opCondNotGoto, opFlagGoto, opPopGoto, opPop2Goto, opLeave})
    EXPECT_TRUE(opcodeInfo(op).facts & kFactJumps) << opcodeName(op);
  // Ending the flow is separate from jumping. opGoto has both bits, opReturn ends the flow without
  // being in the jump list above, and opCondGoto jumps but can also continue with the next
  // instruction.
  for (uint8_t op : {opGoto, opReturn, opPopGoto, opPop2Goto, opLeave})
    EXPECT_TRUE(opcodeInfo(op).facts & kFactEndsFlow) << opcodeName(op);
  for (uint8_t op : {opCondGoto, opCondNotGoto, opFlagGoto, opCall, opPopTry})
    EXPECT_FALSE(opcodeInfo(op).facts & kFactEndsFlow) << opcodeName(op);
  // PushTry has an operand shape of its own and must not be treated as a jump, unlike the Goto
  // family.
  EXPECT_FALSE(opcodeInfo(opPushTry).facts & kFactJumps);
}

TEST(BytecodeTables, TypeCodesSizesAndEncodings) {
  struct Row {
    uint8_t code;
    uint32_t size;
    ValueEncoding constant;
    ValueEncoding attribute;
  };
  using E = ValueEncoding;
  // The size is the one in memory and says nothing about the encoded form: tcProcPtr takes 24
  // bytes but is encoded in 4. Size 0 marks sets, records and static arrays, for which the code
  // alone gives no size. tcCurrency is the one row whose two encodings differ, with none as a
  // constant and 8 bytes as an attribute.
  const Row rows[] = {
      {tcU8, 1, E::Fixed1, E::Fixed1},          {tcS8, 1, E::Fixed1, E::Fixed1},
      {tcU16, 2, E::Fixed2, E::Fixed2},         {tcS16, 2, E::Fixed2, E::Fixed2},
      {tcU32, 4, E::Fixed4, E::Fixed4},         {tcS32, 4, E::Fixed4, E::Fixed4},
      {tcSingle, 4, E::Fixed4, E::Fixed4},      {tcDouble, 8, E::Fixed8, E::Fixed8},
      {tcExtended, 8, E::Fixed8, E::Fixed8},    {tcAnsiString, 8, E::Counted8, E::Counted8},
      {tcArray, 8, E::None, E::None},           {tcPointer, 24, E::None, E::None},
      {tcPChar, 8, E::Counted8, E::Counted8},   {tcVariant, 24, E::None, E::None},
      {tcS64, 8, E::Fixed8, E::Fixed8},         {tcChar, 1, E::Fixed1, E::Fixed1},
      {tcWideString, 8, E::Counted16, E::Counted16}, {tcWideChar, 2, E::Fixed2, E::Fixed2},
      {tcProcPtr, 24, E::Fixed4, E::Fixed4},    {tcSet, 0, E::SetBytes, E::SetBytes},
      {tcCurrency, 8, E::None, E::Fixed8},      {tcClass, 8, E::None, E::None},
      {tcInterface, 8, E::None, E::None},       {tcUnicodeString, 8, E::Counted16, E::Counted16},
      {tcReturnAddress, 16, E::None, E::None},  {tcRecord, 0, E::None, E::None},
      {tcStaticArray, 0, E::None, E::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(typeCodeName(r.code));
    EXPECT_EQ(typeCodeInfo(r.code).baseSize, r.size);
    EXPECT_EQ(typeCodeInfo(r.code).constant, r.constant);
    EXPECT_EQ(typeCodeInfo(r.code).attribute, r.attribute);
  }
  // The cast to int in the message matters, since a uint8_t would be printed as a character.
  for (uint8_t code : {0, 15, 27, 29, 100, 127})
    EXPECT_EQ(typeCodeInfo(code).payload, PayloadKind::Rejected) << int(code);
}

// Each lookup gives nullptr for a value outside its table, here 11, 8 and 4, so a caller has to
// check the result before using it as text.
TEST(BytecodeTables, SubOperationNames) {
  EXPECT_STREQ(calcOpName(calcAdd), "Add");
  EXPECT_STREQ(calcOpName(calcAs), "As");
  EXPECT_EQ(calcOpName(11), nullptr);
  EXPECT_STREQ(compareOpName(cmpIn), "In");
  EXPECT_EQ(compareOpName(8), nullptr);
  EXPECT_STREQ(operandKindName(okElemVar), "ElemVar");
  EXPECT_EQ(operandKindName(4), nullptr);
}

TEST(NameHash, RotatesLeftBySevenAndAddsEachByte) {
  EXPECT_EQ(nameHash(""), 0u);
  EXPECT_EQ(nameHash("A"), 65u);
  EXPECT_EQ(nameHash("AB"), 65u * 128 + 66);
  // Five characters are enough for bits to leave the top and return at the bottom. After "!MAI"
  // the hash is 70475977; rotated by seven it is 430990466, with the last 2 coming from the
  // carried bits, and adding 78 for N gives 0x19b064d0.
  EXPECT_EQ(nameHash("!MAIN"), 0x19b064d0u);
  EXPECT_EQ(nameHash("INTTOSTR"), 0x4a8824f7u);
  EXPECT_EQ(nameHash("AVERYLONGNAMETHATWRAPSAROUND"), 0xb89e923bu);
  static_assert(nameHash("A") == 65);  // usable at compile time
}

TEST(VariableReferences, LocalsAndParametersAroundTheFrameBase) {
  // The first local lies one above 0x60000000 and the first parameter one below it, so neither of
  // them uses the base value itself.
  EXPECT_EQ(localRef(0), 0x60000001u);
  EXPECT_EQ(paramRef(0), 0x5FFFFFFFu);
  // Global references end just below 0x40000000, and these two values pin both sides of that
  // limit.
  EXPECT_TRUE(isGlobalRef(0x3FFFFFFF));
  EXPECT_FALSE(isGlobalRef(0x40000000));
}

TEST(EncodedValueLength, ChecksEveryCountAgainstTheBytesLeft) {
  const uint8_t counted[] = {3, 0, 0, 0, 'a', 'b', 'c'};
  // The result includes the four count bytes: 4 + 3 characters = 7. With 6 bytes left the last
  // character is missing, and with 3 even the count can't be read, so both are truncated.
  EXPECT_EQ(encodedValueLength(ValueEncoding::Counted8, 0, counted, 7), 7);
  EXPECT_EQ(encodedValueLength(ValueEncoding::Counted8, 0, counted, 6), kEncodingTruncated);
  EXPECT_EQ(encodedValueLength(ValueEncoding::Counted8, 0, counted, 3), kEncodingTruncated);
  // 0x80000001 units would be 2^32 + 2 bytes: must not wrap to a small length.
  const uint8_t wide[] = {1, 0, 0, 0x80, 'x', 0};
  // Doubling 0x80000001 in 32 bits would leave 2, and with the count's 4 bytes that makes 6,
  // exactly the bytes available here. A wrapped length would thus be accepted.
  EXPECT_EQ(encodedValueLength(ValueEncoding::Counted16, 0, wide, 6), kEncodingTruncated);
  const uint8_t one[] = {1, 0, 0, 0, 'x', 0};
  EXPECT_EQ(encodedValueLength(ValueEncoding::Counted16, 0, one, 6), 6);
  // A set has no count in front of it. Its length is the size passed as the second argument, so
  // the leading 1 in the data plays no part.
  EXPECT_EQ(encodedValueLength(ValueEncoding::SetBytes, 2, one, 2), 2);
  EXPECT_EQ(encodedValueLength(ValueEncoding::SetBytes, 2, one, 1), kEncodingTruncated);
  EXPECT_EQ(encodedValueLength(ValueEncoding::Fixed8, 0, one, 6), kEncodingTruncated);
  // A type without an encoding gets its own result, distinct from truncated data, even though
  // bytes are left.
  EXPECT_EQ(encodedValueLength(ValueEncoding::None, 0, one, 6), kNoEncoding);
}

// The position in the array is the error code, so the order of the texts is part of the check. The
// parameter P shows up in four of them, at codes 1, 17, 20 and 24; the others must ignore it.
TEST(ExceptionTexts, EveryCodeInOrder) {
  const char* texts[] = {
      "No Error", "Cannot Import P", "Invalid Type", "Internal error", "Invalid Header",
      "Invalid Opcode", "Invalid Opcode Parameter", "no Main Proc", "Out of Global Vars range",
      "Out of Proc Range", "Out Of Range", "Out Of Stack Range", "Type Mismatch",
      "Unexpected End Of File", "Version error", "divide by Zero", "Math error",
      "Could not call proc (P)", "Out of Record Fields Range", "Out Of Memory", "Exception: P",
      "Null Pointer Exception", "Null variant error", "Interface not supported", "P",
  };
  // Keeps the loop below inside the array and forces a text to be added here along with each new
  // error code.
  static_assert(std::size(texts) == kExecErrorCount);
  for (int code = 0; code < kExecErrorCount; ++code)
    EXPECT_EQ(exceptionToString(uint8_t(code), "P"), texts[code]) << code;
}

// A parameter may hold percent signs, so it must never be used as a format string. An empty one
// also drops the brackets around it, and a text without a place for it stays unchanged.
TEST(ExceptionTexts, ParametersAreInsertedLiterally) {
  EXPECT_EQ(exceptionToString(erCouldNotCallProc, ""), "Could not call proc");
  EXPECT_EQ(exceptionToString(erCannotImport, "%s%d"), "Cannot Import %s%d");
  EXPECT_EQ(exceptionToString(erException, "50% off %s"), "Exception: 50% off %s");
  EXPECT_EQ(exceptionToString(erCustomError, "%s"), "%s");
  EXPECT_EQ(exceptionToString(ErDivideByZero, "ignored"), "divide by Zero");
}

}  // namespace
}  // namespace ostrel::vm
