// The calculation rules (opCalc op G0, G1: G0 := G0 op G1) over the pairs of type codes, as a
// table of cases. G0 starts from the value set2 gives it (set on G2 and copied first).
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "RulesTestSupport.h"

namespace ostrel::vm {
namespace {

using namespace test;

// Builds a check on the pointer stored in the slot: with nil false it must be non-null, with nil
// true it must be null. It doesn't look at the object's class.
Access IsObject(bool nil) {
  return [nil](TPSExec&, Slot* slot) { EXPECT_EQ(load<void*>(slot->value()) == nullptr, nil); };
}

// Joins the values and expected outcome of a case with the operation's name, which becomes part of
// the program text.
struct CalcCase {
  RuleCase rule;
  const char* op;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in its
// messages, instead of the raw bytes of the struct.
void PrintTo(const CalcCase& c, std::ostream* os) { *os << c.rule.name; }

// dst op src: G2 (the destination's start value) is assigned to G0 first.
CalcCase C(const char* name, const char* op, uint32_t type, Access start, uint32_t srcType, Access src,
           Access check) {
  // The types go in the order G0, G1, G2, and G2 repeats the destination type so that the first
  // Assign copies between equal types. The two setters change places here: src fills G1 and start
  // fills G2. S32Sub, with start 5 and src 7, thus computes 5 - 7 = -2.
  return {{name, {type, srcType, type}, std::move(src), std::move(start), ErNoError, std::move(check)}, op};
}
CalcCase E(const char* name, const char* op, uint32_t type, Access start, uint32_t srcType, Access src,
           TIFException error, const char* text = nullptr) {
  // Same layout as a successful case, but with an expected error and no check of the result. The
  // text stays nullptr where a case states only the error code.
  return {{name, {type, srcType, type}, std::move(src), std::move(start), error, Nothing(), text}, op};
}

// The fixture holds no state of its own; it only ties TEST_P to CalcCase as the parameter type.
class CalcRules : public testing::TestWithParam<CalcCase> {};

TEST_P(CalcRules, Case) {
  const CalcCase& c = GetParam();
  // The operation is spliced into a two-instruction program. Assign has to come first, because
  // Calc reads G0 as its left operand and then overwrites it.
  runRuleCase(c.rule, std::string("Assign G0, G2\n  Calc ") + c.op + " G0, G1");
}

// The 32-bit limits are held as 64-bit values, the width in which the 64-bit cases of the table
// are written too.
constexpr int64_t kMin32 = INT32_MIN, kMax32 = INT32_MAX;

// The destination type decides how a case is computed. Integer division truncates towards zero, so
// -7 by 2 gives -3 with remainder -1. Shift counts that are negative or reach the width give 0,
// where a plain C++ shift would be undefined. A narrow shift works on 32 bits: -2 becomes
// 0xFFFFFFFE, shifted right 0x7FFFFFFF, and its low byte 0xFF is -1 again. Currency is stored in
// ten-thousandths, so adding the integer 2 to 15000 gives 35000, while multiplying by 3 gives a
// plain 45000.
const CalcCase kCalcCases[] = {
    // 32-bit integers wrap and never trap.
    C("S32Add", "Add", kS32, I(40), kS32, I(2), IsI(42)),
    C("S32AddWraps", "Add", kS32, I(kMax32), kS32, I(1), IsI(kMin32)),
    C("S32Sub", "Sub", kS32, I(5), kS32, I(7), IsI(-2)),
    C("S32Mul", "Mul", kS32, I(-6), kS32, I(7), IsI(-42)),
    C("S32Div", "Div", kS32, I(-7), kS32, I(2), IsI(-3)),
    C("S32Mod", "Mod", kS32, I(-7), kS32, I(2), IsI(-1)),
    C("S32MinDivMinusOne", "Div", kS32, I(kMin32), kS32, I(-1), IsI(kMin32)),
    C("S32MinModMinusOne", "Mod", kS32, I(kMin32), kS32, I(-1), IsI(0)),
    E("S32DivByZero", "Div", kS32, I(1), kS32, I(0), ErDivideByZero, "divide by Zero"),
    E("S32ModByZero", "Mod", kS32, I(1), kS32, I(0), ErDivideByZero, "divide by Zero"),
    C("S32Shl", "Shl", kS32, I(1), kS32, I(31), IsI(kMin32)),
    C("S32ShlByWidth", "Shl", kS32, I(1), kS32, I(32), IsI(0)),
    C("S32ShlByNegative", "Shl", kS32, I(1), kS32, I(-1), IsI(0)),
    C("S32ShrIsLogical", "Shr", kS32, I(-1), kS32, I(1), IsI(kMax32)),
    C("S32ShrPastWidth", "Shr", kS32, I(-1), kS32, I(40), IsI(0)),
    C("S32And", "And", kS32, I(12), kS32, I(10), IsI(8)),
    C("S32Or", "Or", kS32, I(12), kS32, I(10), IsI(14)),
    C("S32Xor", "Xor", kS32, I(12), kS32, I(10), IsI(6)),
    C("S32PlusU8", "Add", kS32, I(1), kU8, I(255), IsI(256)),
    C("S32PlusVariant", "Add", kS32, I(1), kVariant, A("3"), IsI(4)),
    C("S32PlusChar", "Add", kS32, I(1), kChar, I(64), IsI(65)),
    E("S32PlusAnsiIsAConversionFailure", "Add", kS32, I(1), kAnsi, A("3"), erException,
      "Exception: Type Mismatch"),
    E("S32PlusDouble", "Add", kS32, I(1), kDouble, R(1), erException, "Exception: Type Mismatch"),
    // Narrow integers compute on 32 bits and keep their width.
    C("U8AddWraps", "Add", kU8, I(250), kU8, I(10), IsI(4)),
    C("S8MinDivMinusOne", "Div", kS8, I(-128), kS8, I(-1), IsI(-128)),
    C("S8ShrOfNegative", "Shr", kS8, I(-2), kS8, I(1), IsI(-1)),
    C("U16Mul", "Mul", kU16, I(300), kU16, I(300), IsI(90000 & 0xFFFF)),
    C("U32DivIsUnsigned", "Div", kU32, I(4294967295), kU32, I(2), IsI(2147483647)),
    C("U32ModIsUnsigned", "Mod", kU32, I(4294967295), kU32, I(10), IsI(5)),
    C("BooleanAnd", "And", kBoolean, I(1), kBoolean, I(0), IsI(0)),
    C("BooleanXor", "Xor", kBoolean, I(1), kBoolean, I(0), IsI(1)),
    // 64-bit integers.
    C("S64Add", "Add", kS64, I(1LL << 40), kS32, I(1), IsI((1LL << 40) + 1)),
    C("S64MinDivMinusOne", "Div", kS64, I(INT64_MIN), kS64, I(-1), IsI(INT64_MIN)),
    C("S64MulWraps", "Mul", kS64, I(INT64_MAX), kS64, I(2), IsI(-2)),
    C("S64ShlByWidth", "Shl", kS64, I(1), kS64, I(64), IsI(0)),
    C("S64Shl", "Shl", kS64, I(1), kS32, I(40), IsI(1LL << 40)),
    E("S64DivByZero", "Div", kS64, I(1), kS64, I(0), ErDivideByZero),
    // Reals.
    C("DoubleAdd", "Add", kDouble, R(1.5), kDouble, R(2.25), IsR(3.75)),
    C("DoubleDivIsReal", "Div", kDouble, R(7), kS32, I(2), IsR(3.5)),
    C("SingleMul", "Mul", kSingle, R(1.5), kSingle, R(2), IsR(3)),
    C("ExtendedSubCurrency", "Sub", kExtended, R(2), kCurrency, Raw(le64(5000)), IsR(1.5)),
    E("DoubleDivByZero", "Div", kDouble, R(1), kDouble, R(0), ErDivideByZero, "divide by Zero"),
    E("DoubleZeroDivZero", "Div", kDouble, R(0), kDouble, R(0), ErMathError, "Math error"),
    E("DoubleOverflow", "Mul", kDouble, R(1e308), kDouble, R(10), ErMathError),
    E("SingleOverflow", "Mul", kSingle, R(3e38), kSingle, R(10), ErMathError),
    E("DoubleMod", "Mod", kDouble, R(1), kDouble, R(1), ErTypeMismatch),
    E("DoublePlusAnsi", "Add", kDouble, R(1), kAnsi, A("1"), erException),
    // Currency.
    C("CurrencyAdd", "Add", kCurrency, Raw(le64(15000)), kCurrency, Raw(le64(2500)), IsRaw(le64(17500))),
    C("CurrencyAddS32", "Add", kCurrency, Raw(le64(15000)), kS32, I(2), IsRaw(le64(35000))),
    C("CurrencyMul", "Mul", kCurrency, Raw(le64(15000)), kS32, I(3), IsRaw(le64(45000))),
    C("CurrencyDiv", "Div", kCurrency, Raw(le64(10000)), kS32, I(4), IsRaw(le64(2500))),
    E("CurrencyDivByZero", "Div", kCurrency, Raw(le64(10000)), kS32, I(0), ErDivideByZero),
    E("CurrencyMod", "Mod", kCurrency, Raw(le64(10000)), kS32, I(3), ErTypeMismatch),
    // Text concatenates; characters as destinations count.
    C("AnsiAdd", "Add", kAnsi, A("ab"), kAnsi, A("cd"), IsA("abcd")),
    C("AnsiAddChar", "Add", kAnsi, A("ab"), kChar, I('c'), IsA("abc")),
    C("AnsiAddWideChar", "Add", kAnsi, A("a"), kWideChar, I(0xE9), IsA("a\xC3\xA9")),
    C("AnsiAddVariant", "Add", kAnsi, A("n"), kVariant, I(5), IsA("n5")),
    C("AnsiAddToEmpty", "Add", kAnsi, Nothing(), kAnsi, A("x"), IsA("x")),
    C("PCharAdd", "Add", kPChar, A("p"), kAnsi, A("q"), IsA("pq")),
    C("UnicodeAdd", "Add", kUnicode, W(u"a"), kAnsi, A("\xC3\xA9"), IsW(u"a\u00e9")),
    C("WideAdd", "Add", kWide, W(u"a"), kWideChar, I(0x263A), IsW(u"a\u263a")),
    E("AnsiSub", "Sub", kAnsi, A("a"), kAnsi, A("b"), ErTypeMismatch),
    E("AnsiAddS32", "Add", kAnsi, A("a"), kS32, I(1), erException),
    C("CharAddIsOrdinal", "Add", kChar, I('a'), kS32, I(2), IsI('c')),
    C("CharSub", "Sub", kChar, I('c'), kChar, I('a'), IsI(2)),
    C("WideCharAdd", "Add", kWideChar, I(0x263A), kS32, I(1), IsI(0x263B)),
    E("CharMul", "Mul", kChar, I('a'), kS32, I(2), ErTypeMismatch),
    // Sets: union, difference, intersection of the same size.
    C("SetUnion", "Add", kSet16, Raw("\x01\x80"), kSet16, Raw("\x02\x80"), IsRaw("\x03\x80")),
    C("SetDifference", "Sub", kSet16, Raw("\x03\x80"), kSet16b, Raw("\x01\x00"), IsRaw("\x02\x80")),
    C("SetIntersection", "Mul", kSet16, Raw("\x03\x81"), kSet16, Raw("\x06\x01"), IsRaw("\x02\x01")),
    E("SetOfOtherSize", "Add", kSet16, Raw("\x01\x00"), kSet8, Raw("\x01"), ErTypeMismatch),
    E("SetXor", "Xor", kSet16, Raw("\x01\x00"), kSet16, Raw("\x01\x00"), ErTypeMismatch),
    // Variants.
    C("VariantAddIntegers", "Add", kVariant, I(40), kVariant, I(2), IsVar(varInteger, "42")),
    C("VariantAddTexts", "Add", kVariant, A("a"), kVariant, A("b"), IsVar(varString, "ab")),
    C("VariantAddTextNumber", "Add", kVariant, A("1"), kS32, I(2), IsVar(varInteger, "3")),
    C("VariantAddReal", "Add", kVariant, I(1), kDouble, R(0.5), IsVar(varDouble, "1.5")),
    C("VariantAddOverflowsTo64Bits", "Add", kVariant, I(kMax32), kS32, I(1), IsVar(varInt64, "2147483648")),
    C("VariantDivIntegers", "Div", kVariant, I(7), kS32, I(2), IsVar(varInteger, "3")),
    C("VariantDivReal", "Div", kVariant, R(7), kS32, I(2), IsVar(varDouble, "3.5")),
    C("VariantMod", "Mod", kVariant, I(7), kS32, I(4), IsVar(varInteger, "3")),
    C("VariantAndBooleans", "And", kVariant, Nothing(), kBoolean, I(1),
      [](TPSExec&, Slot* s) { EXPECT_EQ(variantType(s->value()), varInteger); }),
    C("VariantNullPropagates", "Add", kVariant, [](TPSExec&, Slot* s) { variantSetNull(s->value()); },
      kS32, I(1), IsVar(varNull, "")),
    E("VariantDivByZero", "Div", kVariant, I(1), kS32, I(0), ErDivideByZero),
    E("VariantAddNonNumberText", "Add", kVariant, I(1), kAnsi, A("x"), erException),
    // Everything else.
    E("RecordAdd", "Add", kRecord, Nothing(), kRecord, Nothing(), ErTypeMismatch),
    E("ProcPtrAdd", "Add", kProcPtr, Nothing(), kProcPtr, Nothing(), ErTypeMismatch),
    E("ArrayAdd", "Add", kArrayS32, Nothing(), kArrayS32, Nothing(), ErTypeMismatch),
    // As: the object must be of the class whose type index the source holds.
    C("AsOwnClass", "As", kClass, Nothing(), kU32, I(kClass), IsObject(false)),
    E("AsNotAClassType", "As", kClass, Nothing(), kU32, I(kS32), ErTypeMismatch),
    E("AsFromS32", "As", kClass, Nothing(), kS32, I(kClass), ErTypeMismatch),
    E("AsNilObject", "As", kClass, Raw(std::string(8, '\0')), kU32, I(kClass), ErTypeMismatch),
};

// The case name becomes part of the test name. It must therefore be unique in the table and
// consist of letters, digits and underscores, or GoogleTest rejects the suite.
INSTANTIATE_TEST_SUITE_P(Exec, CalcRules, testing::ValuesIn(kCalcCases),
                         [](const auto& info) { return std::string(info.param.rule.name); });

// One "Vm...:" figure of /proc/self/status, in kB.
int64_t StatusKb(const std::string& field) {
  // The file is opened anew on each call, so the figures are those of the moment of the call.
  std::ifstream status("/proc/self/status");
  // Searching backwards from position 0 can match only at the start of the line, and the colon
  // keeps a longer field name from matching. The number parser skips the blanks after the colon
  // and stops before the unit, so "VmRSS:   1234 kB" gives 1234.
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::stoll(line.substr(field.size() + 1));
  // Reached when the file can't be read or has no such field.
  return -1;
}

// A string of `units` units whose memory nobody has touched yet (a fresh mapping): the peak
// resident size then shows whether the sum copied anything.
Access Untouched(size_t units) {
  // The count is captured by value because the setter runs after this function has returned.
  return [units](TPSExec&, Slot* s) {
    // The slot's own type picks the block, and anything other than an AnsiString gets a Unicode
    // block. Only the block's pointer is stored and no characters are written, since writing them
    // would make the pages resident and spoil the measurement.
    if (s->Type->BaseType == tcAnsiString) store(s->value(), newAnsiBlock(units));
    else store(s->value(), newUnicodeBlock(units));
  };
}

// The error alone would not show when the length was checked, so the peak resident size is
// measured around the sum as well. A sum that copied its left operand before failing would raise
// that peak.
TEST(CalcLimits, AStringSumPastTheLongestStringFailsBeforeAnythingIsCopied) {
  // Each operand is half the limit plus 64 MiB, so it is allowed by itself, while the two together
  // exceed the limit by 128 MiB.
  constexpr size_t kHalfAndMoreBytes = kMaxBlockBytes / 2 + (64 << 20);
  for (const RuleType type : {kAnsi, kUnicode}) {
    // Unicode units take two bytes, so halving their number gives both string types operands of
    // the same size in bytes.
    const size_t units = kHalfAndMoreBytes / (type == kAnsi ? 1 : 2);
    SCOPED_TRACE(type == kAnsi ? "AnsiString" : "UnicodeString");
    // Writing 5 there makes the peak resident size the current one.
    std::ofstream("/proc/self/clear_refs") << "5";
    // The temporary stream above is destroyed at the end of its statement, which flushes the
    // write, so the reset has been requested before this baseline is read.
    const int64_t before = StatusKb("VmRSS");
    // After a successful reset the peak lies close to the current size, and 1024 kB are allowed
    // for growth between the two readings. A larger gap means an older peak is still in place,
    // which could hide a copy. The skip leaves the whole test, including any string type still to
    // come.
    if (StatusKb("VmHWM") > before + 1024) GTEST_SKIP() << "the peak resident size cannot be reset here";
    // G0 shares G2's block, so the sum has to make a text of its own.
    runRuleCase({"Sum", {type, type, type}, Untouched(units), Untouched(units), erOutOfMemory, Nothing()},
                "Assign G0, G2\n  Calc Add G0, G1");
    // Both figures are in kB, so 256 << 10 stands for 256 MiB. Copying one operand would touch
    // half the limit plus 64 MiB, so the bound can tell a copy from none as long as kMaxBlockBytes
    // is above 384 MiB. Keep that in mind when changing either number.
    EXPECT_LT(StatusKb("VmHWM") - before, 256 << 10) << "kB more at the peak";
  }
}

}  // namespace
}  // namespace ostrel::vm
