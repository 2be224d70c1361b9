// Folding of constant operations, table by table: each row folds one operation and compares the
// result as "<type code> <value>" (or the failure).

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "ostrel/front/ConstantFolding.h"

namespace ostrel::front {
namespace {

using Op = TPSBinOperator;

// The lowest 64-bit value has no positive counterpart, so negating it or dividing it by -1
// overflows. It comes from numeric_limits because C++ reads a written -9223372036854775808 as a
// minus applied to a literal that is too large.
constexpr std::int64_t kMinInt64 = std::numeric_limits<std::int64_t>::min();

// Owns the type objects that the constants point to, so a row made by the helpers below is valid
// only while its fixture lives. GoogleTest builds a new fixture for each test, so no table sees
// another's types.
class Folding : public ::testing::Test {
 protected:
  // Sets the ranges and element types that the member initialisers leave open. smallSet and
  // otherSet have the same element type but are two type objects, which lets a row show that sets
  // match by type and not by element. smallEnum runs from 0 to 7, so a set of it fits in one byte.
  Folding() {
    boolean.HighValue = 1;
    smallEnum.HighValue = 7;
    smallSet.SetType = &smallEnum;
    otherSet.SetType = &smallEnum;
    byteSet.SetType = &u8;
  }

  // Fits the value to the width of the type before storing it, so a row starts from a value the
  // type can hold. A Currency constant is given as its raw scaled integer: 15000 stands for 1.5.
  TPSConstData I(TPSType& type, std::int64_t v) {
    TPSConstData d;
    d.Type = &type;
    d.Int = NormalizeOrdinal(type.BaseType(), v);
    return d;
  }
  // The value is kept as a double whatever the type, so a Single constant is not rounded here.
  TPSConstData R(TPSType& type, double v) {
    TPSConstData d;
    d.Type = &type;
    d.Real = v;
    return d;
  }
  TPSConstData S(std::string text) {
    TPSConstData d;
    d.Type = &str;
    d.Str = std::move(text);
    return d;
  }
  // Takes the type as a parameter because both WideString and UnicodeString constants keep their
  // text in WStr.
  TPSConstData W(TPSType& type, std::u16string text) {
    TPSConstData d;
    d.Type = &type;
    d.WStr = std::move(text);
    return d;
  }
  // Builds the set as bits in the bytes of Str, eight elements to a byte with the lowest element
  // in the lowest bit. Elements 0 and 3 give 1 + 8 = 0x09; element 200 is bit 0 of byte 25. An
  // element must lie within the bytes ZeroConst made, since the loop indexes without growing them.
  TPSConstData Set(TPSSetType& type, std::vector<int> elements) {
    TPSConstData d = ZeroConst(&type);
    for (int e : elements) d.Str[static_cast<std::size_t>(e / 8)] |= static_cast<char>(1 << (e % 8));
    return d;
  }


 public:
  // Gives a failure as its fixed message without looking at the value, so only a successful fold
  // has its result described. It is public and static because the free function Check calls it
  // from outside the fixture.
  static std::string Text(const TPSConstData& v, FoldResult r) {
    switch (r) {
      case FoldResult::Ok: break;
      case FoldResult::TypeMismatch: return "Type mismatch";
      case FoldResult::DivideByZero: return "Divide by Zero";
      case FoldResult::MathError: return "Math Error";
    }
    // The code is read after the fold and so names the type of the result, which may differ from
    // that of the operand: comparing two integers prints "Enum".
    const std::uint8_t code = v.Code();
    return DescribeValue(v, code == btEnum ? "Enum" : vm::typeCodeName(code));
  }

 protected:

  TPSType u8{vm::tcU8}, s8{vm::tcS8}, u16{vm::tcU16}, s16{vm::tcS16}, u32{vm::tcU32}, s32{vm::tcS32};
  TPSType s64{vm::tcS64}, single{vm::tcSingle}, dbl{vm::tcDouble}, ext{vm::tcExtended}, cur{vm::tcCurrency};
  TPSType chr{vm::tcChar}, wchr{vm::tcWideChar}, str{vm::tcAnsiString}, wstr{vm::tcWideString};
  TPSType ustr{vm::tcUnicodeString};
  TPSEnumType boolean, smallEnum;
  TPSSetType smallSet, otherSet, byteSet;
  // Result types for folds whose operands do not supply one. The tables show each in use: the
  // boolean for comparisons, AnsiString for Char + Char, UnicodeString for a WideChar on the left,
  // and S64 for a negated unsigned value. The initialiser goes by position, so the order matters.
  FoldTypes types{&boolean, &str, &ustr, &s64};
};

struct Row {
  TPSConstData left;
  Op op;
  TPSConstData right;
  const char* expected;
};

// Folds each row and compares the printed result. EXPECT is used so that one wrong row does not
// hide those after it.
void Check(const std::vector<Row>& rows, const FoldTypes& types) {
  for (const Row& row : rows) {
    // FoldBinary writes its result over the left operand, so it works on a copy and the failure
    // message can still print the operand as the row gave it.
    TPSConstData left = row.left;
    const FoldResult r = FoldBinary(left, row.right, row.op, types);
    EXPECT_EQ(Folding::Text(left, r), row.expected)
        << "left " << DescribeValue(row.left, "") << " op " << static_cast<int>(row.op) << " right "
        << DescribeValue(row.right, "");
  }
}

// Results are cut to the width of the left type: 200 + 100 = 300 becomes 300 - 256 = 44 in U8.
// Division of integers truncates toward zero, so -7 div 2 is -3 with remainder -1. The divisor
// must not be cut first: the low 32 bits of 4294967296 are zero, and 100 div 4294967296 would fail
// instead of giving 0.
TEST_F(Folding, IntegersKeepTheLeftTypeAndWrapToItsWidth) {
  const std::vector<Row> rows = {
      {I(u8, 200), Op::otAdd, I(s32, 100), "U8 44"},
      {I(s8, -128), Op::otSub, I(s32, 1), "S8 127"},
      {I(u16, 65535), Op::otMul, I(s32, 2), "U16 65534"},
      {I(s32, 2147483647), Op::otAdd, I(s32, 1), "S32 -2147483648"},
      {I(s64, 1), Op::otAdd, I(s32, -2), "S64 -1"},
      {I(s32, 7), Op::otDivide, I(s32, 2), "S32 3"},
      {I(s32, 7), Op::otIntDiv, I(s32, 2), "S32 3"},
      {I(s32, -7), Op::otIntDiv, I(s32, 2), "S32 -3"},
      {I(s32, -7), Op::otMod, I(s32, 2), "S32 -1"},
      {I(u32, 4294967295), Op::otIntDiv, I(s32, 2), "U32 2147483647"},
      {I(s32, 100), Op::otIntDiv, I(s64, 4294967296), "S32 0"},
      {I(s32, 12), Op::otAnd, I(s32, 10), "S32 8"},
      {I(s32, 12), Op::otOr, I(s32, 10), "S32 14"},
      {I(s32, 12), Op::otXor, I(s32, 10), "S32 6"},
      {I(s32, 1), Op::otAdd, I(chr, 'a'), "S32 98"},
  };
  Check(rows, types);
}

// The lowest value divided by -1 is undefined in C++ and traps on some processors. Here the
// quotient wraps back to the lowest value and the remainder is 0. A zero divisor is reported for
// the slash, div and mod alike, whatever the width of its type.
TEST_F(Folding, DivisionEdgesFoldWithoutATrap) {
  const std::vector<Row> rows = {
      {I(s64, kMinInt64), Op::otIntDiv, I(s32, -1), "S64 -9223372036854775808"},
      {I(s64, kMinInt64), Op::otMod, I(s32, -1), "S64 0"},
      {I(s32, -2147483648), Op::otIntDiv, I(s32, -1), "S32 -2147483648"},
      {I(s32, 1), Op::otIntDiv, I(s32, 0), "Divide by Zero"},
      {I(s32, 1), Op::otDivide, I(s64, 0), "Divide by Zero"},
      {I(u8, 5), Op::otMod, I(s32, 0), "Divide by Zero"},
  };
  Check(rows, types);
}

// S64 operands shift at their full width: a count of 63 reaches the sign bit, where a count taken
// modulo 32 would shift by 31. For U8, 255 shl 4 is 0xFF0, and cutting it to 8 bits leaves 0xF0 =
// 240.
TEST_F(Folding, ShiftsWidenTo32BitsShiftLogicallyAndCutBack) {
  const std::vector<Row> rows = {
      {I(s32, 1), Op::otShl, I(s32, 33), "S32 2"},  // count modulo 32
      {I(s32, -1), Op::otShr, I(s32, 28), "S32 15"},
      {I(s8, -1), Op::otShr, I(s32, 1), "S8 -1"},  // 0x7FFFFFFF cut to 8 bits
      {I(u8, 255), Op::otShl, I(s32, 4), "U8 240"},
      {I(s64, 1), Op::otShl, I(s32, 63), "S64 -9223372036854775808"},
      {I(s64, -1), Op::otShr, I(s32, 60), "S64 15"},
  };
  Check(rows, types);
}

// Operands are compared neither at the left width nor by their bits. 0x100000001 has the same low
// 32 bits as 1 yet is not equal to it, and 3000000000 would be negative if read as S32 but still
// counts as larger than 1.
TEST_F(Folding, ComparisonsOfIntegersUseTheirValues) {
  const std::vector<Row> rows = {
      {I(s32, 1), Op::otEqual, I(s64, 0x100000001), "Enum 0"},
      {I(s32, 1), Op::otLess, I(u32, 3000000000), "Enum 1"},
      {I(s32, -1), Op::otGreaterEqual, I(u8, 255), "Enum 0"},
      {I(s32, 5), Op::otNotEqual, I(s32, 5), "Enum 0"},
      {I(s32, 5), Op::otLessEqual, I(s32, 5), "Enum 1"},
  };
  Check(rows, types);
}

// Arithmetic ignores the declared range: 0 - 1 wraps to 4294967295 although smallEnum ends at 7.
// Multiplication and ordering are refused even for operands of the same enumeration.
TEST_F(Folding, EnumerationsAddAsLongWordAndOnlyTestEquality) {
  const std::vector<Row> rows = {
      {I(boolean, 1), Op::otAnd, I(boolean, 0), "Enum 0"},
      {I(boolean, 1), Op::otOr, I(boolean, 0), "Enum 1"},
      {I(boolean, 1), Op::otXor, I(boolean, 1), "Enum 0"},
      {I(smallEnum, 1), Op::otAdd, I(s32, 1), "Enum 2"},
      {I(smallEnum, 0), Op::otSub, I(s32, 1), "Enum 4294967295"},
      {I(smallEnum, 1), Op::otEqual, I(smallEnum, 1), "Enum 1"},
      {I(smallEnum, 1), Op::otMul, I(s32, 2), "Type mismatch"},
      {I(smallEnum, 1), Op::otLess, I(smallEnum, 2), "Type mismatch"},
  };
  Check(rows, types);
}

// A float on either side makes the result a float of that type, so 7 / 2.0 gives Double 3.5. Range
// is checked against the result type: 1e38 * 10 fits a double but not a single, whose largest
// value is about 3.4e38, and so it fails.
TEST_F(Folding, FloatsAndTheIntegersThatMeetThem) {
  const std::vector<Row> rows = {
      {R(ext, 1.5), Op::otMul, I(s32, 2), "Extended 3"},
      {I(s32, 2), Op::otMul, R(ext, 1.5), "Extended 3"},
      {I(s32, 7), Op::otDivide, R(dbl, 2), "Double 3.5"},
      {R(ext, 1), Op::otDivide, I(s32, 0), "Divide by Zero"},
      {R(ext, 1), Op::otIntDiv, R(ext, 0), "Divide by Zero"},
      {R(dbl, 1e308), Op::otMul, I(s32, 10), "Math Error"},
      {R(single, 1e38), Op::otMul, I(s32, 10), "Math Error"},  // beyond single precision
      {R(single, 1), Op::otDivide, I(s32, 4), "Single 0.25"},
      {R(ext, 1), Op::otMod, I(s32, 2), "Type mismatch"},
      {R(ext, 1), Op::otLess, I(s32, 2), "Enum 1"},
      {R(ext, 1), Op::otAdd, S("x"), "Type mismatch"},
  };
  Check(rows, types);
}

// Sums bring the other operand to the scale first: 0.25 becomes 2500, and 15000 + 2500 = 17500. An
// integer factor or divisor is used unscaled, so 15000 * 2 = 30000. Overflow is a Math Error here,
// where plain integers wrap.
TEST_F(Folding, CurrencyIsScaledBy10000) {
  const std::vector<Row> rows = {
      {I(cur, 15000), Op::otMul, I(s32, 2), "Currency 30000"},
      {I(cur, 15000), Op::otDivide, I(s32, 4), "Currency 3750"},
      {I(cur, 15000), Op::otAdd, R(ext, 0.25), "Currency 17500"},
      {I(cur, 15000), Op::otSub, I(cur, 5000), "Currency 10000"},
      {I(s32, 2), Op::otMul, I(cur, 15000), "Currency 30000"},
      {I(cur, 15000), Op::otEqual, R(ext, 1.5), "Enum 1"},
      {I(cur, 15000), Op::otDivide, I(s32, 0), "Divide by Zero"},
      {I(cur, std::numeric_limits<std::int64_t>::max()), Op::otMul, I(s32, 2), "Math Error"},
      {I(cur, 1), Op::otMod, I(s32, 2), "Type mismatch"},
  };
  Check(rows, types);
}

// A string on the left keeps its type, even when the right side is wider; a character on the left
// turns into a string. Narrow bytes that meet wide text are read as UTF-8, so C3 A9 becomes one
// character.
TEST_F(Folding, StringsConcatenateAndCompareButDoNotOrder) {
  const std::vector<Row> rows = {
      {S("a"), Op::otAdd, I(chr, 'b'), "AnsiString 'ab'"},
      {I(chr, 'a'), Op::otAdd, I(chr, 'b'), "AnsiString 'ab'"},
      {I(wchr, 0x263A), Op::otAdd, S("x"), "UnicodeString '\u263Ax'"},
      {W(wstr, u"\u00e9"), Op::otAdd, S("\xC3\xA9"), "WideString '\u00e9\u00e9'"},
      {S("a"), Op::otAdd, W(ustr, u"\u263A"), "AnsiString 'a\u263A'"},
      {S("a"), Op::otEqual, I(chr, 'a'), "Enum 1"},
      {S("ab"), Op::otNotEqual, S("ab"), "Enum 0"},
      {S("a"), Op::otLess, S("b"), "Type mismatch"},
      {S("a"), Op::otSub, S("b"), "Type mismatch"},
      {S("a"), Op::otAdd, I(s32, 1), "Type mismatch"},
  };
  Check(rows, types);
}

// As bits, {0, 3} is 0x09 and {3, 5} is 0x28, which gives union 0x29, difference 0x01 and
// intersection 0x08. >= and <= test for superset and subset. An integer beyond the element range,
// such as 300 in a set of bytes, is simply not a member and is no error.
TEST_F(Folding, SetsOfOneTypeCombineAndCompare) {
  const std::vector<Row> rows = {
      {Set(smallSet, {0, 3}), Op::otAdd, Set(smallSet, {3, 5}), "Set [29]"},
      {Set(smallSet, {0, 3}), Op::otSub, Set(smallSet, {3, 5}), "Set [01]"},
      {Set(smallSet, {0, 3}), Op::otMul, Set(smallSet, {3, 5}), "Set [08]"},
      {Set(smallSet, {0, 3}), Op::otEqual, Set(smallSet, {0, 3}), "Enum 1"},
      {Set(smallSet, {0, 3}), Op::otNotEqual, Set(smallSet, {0, 3}), "Enum 0"},
      {Set(smallSet, {0, 3}), Op::otGreaterEqual, Set(smallSet, {3}), "Enum 1"},
      {Set(smallSet, {0, 3}), Op::otLessEqual, Set(smallSet, {3}), "Enum 0"},
      {Set(smallSet, {0}), Op::otAdd, Set(otherSet, {0}), "Type mismatch"},
      {Set(smallSet, {0}), Op::otLess, Set(smallSet, {0}), "Type mismatch"},
      {I(smallEnum, 3), Op::otIn, Set(smallSet, {0, 3}), "Enum 1"},
      {I(smallEnum, 4), Op::otIn, Set(smallSet, {0, 3}), "Enum 0"},
      {I(s32, 200), Op::otIn, Set(byteSet, {200}), "Enum 1"},
      {I(s32, 300), Op::otIn, Set(byteSet, {200}), "Enum 0"},
      {I(chr, 3), Op::otIn, Set(smallSet, {3}), "Type mismatch"},
      {I(s32, 3), Op::otIs, I(s32, 3), "Type mismatch"},
      {I(s32, 3), Op::otAs, I(s32, 3), "Type mismatch"},
  };
  Check(rows, types);
}

struct UnaryRow {
  TPSConstData value;
  const char* expected;
};

// An unsigned value moves to S64 whatever its width, because -3000000000 does not fit in 32 bits.
// Signed types stay as they are, so the lowest value of each wraps to itself.
TEST_F(Folding, NegationNegatesUnsignedValuesIntoInt64) {
  const std::vector<UnaryRow> rows = {
      {I(s32, 5), "S32 -5"},
      {I(u32, 3000000000), "S64 -3000000000"},
      {I(u8, 200), "S64 -200"},
      {I(s8, -128), "S8 -128"},
      {I(s64, kMinInt64), "S64 -9223372036854775808"},
      {I(cur, 15000), "Currency -15000"},
      {R(ext, 2.5), "Extended -2.5"},
      {S("a"), "Type mismatch"},
      {I(boolean, 1), "Type mismatch"},
  };
  for (const UnaryRow& row : rows) {
    TPSConstData v = row.value;
    // Text takes v by reference and reads it only in its body, after FoldNegate has returned, so
    // the order in which the two arguments are evaluated does not matter.
    EXPECT_EQ(Text(v, FoldNegate(v, types)), row.expected) << DescribeValue(row.value, "");
  }
}

// The flag matters only for the boolean type. Integers are complemented with it off, and another
// enumeration is refused even with it on.
TEST_F(Folding, NotComplementsIntegersAndBooleansOnlyWhereAllowed) {
  struct NotRow {
    TPSConstData value;
    bool booleanAllowed;
    const char* expected;
  };
  const std::vector<NotRow> rows = {
      {I(s32, 0), false, "S32 -1"},     {I(s32, 1), false, "S32 -2"},
      {I(u8, 0), false, "U8 255"},      {I(s64, 0), false, "S64 -1"},
      {I(boolean, 1), true, "Enum 0"},  {I(boolean, 1), false, "Type mismatch"},
      {I(smallEnum, 1), true, "Type mismatch"},
      {R(ext, 1), true, "Type mismatch"}, {I(chr, 'a'), true, "Type mismatch"},
  };
  for (const NotRow& row : rows) {
    TPSConstData v = row.value;
    EXPECT_EQ(Text(v, FoldNot(v, row.booleanAllowed, types)), row.expected) << DescribeValue(row.value, "");
  }
}

// The source type decides how the value is extended: S8 -1 stays -1 and is cut to 65535 in U16,
// while U32 4294967295 stays positive in S64. Only ordinal targets are accepted, and a Char target
// takes neither a WideChar nor an enumeration.
TEST_F(Folding, ConversionsExtendByTheSourceAndCutToTheTarget) {
  struct CastRow {
    TPSType* target;
    TPSConstData value;
    const char* expected;
  };
  const std::vector<CastRow> rows = {
      {&u8, I(s32, 300), "U8 44"},
      {&u16, I(s8, -1), "U16 65535"},
      {&chr, I(s32, 65), "Char 65"},
      {&u32, I(chr, 'A'), "U32 65"},
      {&u32, I(boolean, 1), "U32 1"},
      {&s32, I(wchr, 0x263A), "S32 9786"},
      {&s8, I(u32, 4294967295), "S8 -1"},
      {&s64, I(u32, 4294967295), "S64 4294967295"},
      {&chr, I(wchr, 65), "Type mismatch"},
      {&chr, I(smallEnum, 1), "Type mismatch"},
      {&dbl, I(s32, 5), "Type mismatch"},
      {&cur, I(s32, 1), "Type mismatch"},
      {&u8, R(ext, 1), "Type mismatch"},
      {&u8, S("ab"), "Type mismatch"},
  };
  for (const CastRow& row : rows) {
    TPSConstData v = row.value;
    // The message names the target as well, since several rows convert to the same target or from
    // similar values.
    EXPECT_EQ(Text(v, FoldConvert(v, row.target)), row.expected)
        << vm::typeCodeName(row.target->BaseType()) << " of " << DescribeValue(row.value, "");
  }
}

}  // namespace
}  // namespace ostrel::front
