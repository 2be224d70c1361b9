// The built-in procedures, called as compiled code calls them: arguments pushed from the last
// to the first (by-reference ones as pointer slots), then the result reference.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <tuple>

#include "RulesTestSupport.h"

namespace ostrel::vm {
namespace {

using namespace test;

// Runs built-in procedures through small assembled programs and looks at what they leave behind.
// For a table case, callProgram turns the types and modes into source text, the fixture loads it,
// fills the argument variables, runs it and checks result, arguments, stack and leaks. The
// variables exist only once the container is loaded, so filling them comes after loading. G0 is
// set aside for the result and the first argument is G1, a numbering shared by the program text
// and the checks. Separate tests cover name lookup, notification variants and late-bound calls
// with programs of their own.
struct Arg {
  uint32_t type;
  // Writes the argument into its global variable after loading and before the run; the program
  // then pushes it from there.
  Access set;
  // Selects PushVar instead of Push and also sets the mode byte in the declaration. The two have
  // to agree, so both are derived from this one flag.
  bool byRef = false;
  // Runs only in cases that expect no error, so a failing case can pass Nothing() here.
  Access after = Nothing();  // checks the argument after the call
};

// F, P and E fill this struct by position, so moving or inserting a field means changing all
// three.
struct BuiltinCase {
  const char* name;
  const char* proc;
  // An index into the types of kRuleTypes. It decides whether a result reference is pushed at all,
  // so a failing function still states its type.
  int result;  // type of the result, -1 for a procedure
  std::vector<Arg> args;
  Access check;  // of the result
  // With ErNoError the result and the arguments are checked; with another code those checks are
  // skipped and only the code and the text count.
  TIFException error = ErNoError;
  // Null means that the text of the exception is not compared.
  const char* text = nullptr;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of BuiltinCase. Without it the raw bytes of the struct would be printed.
void PrintTo(const BuiltinCase& c, std::ostream* os) { *os << c.name; }

BuiltinCase F(const char* name, const char* proc, int result, std::vector<Arg> args, Access check) {
  return {name, proc, result, std::move(args), std::move(check)};
}
BuiltinCase P(const char* name, const char* proc, std::vector<Arg> args) {
  // A procedure has no result, so G0 is only a placeholder and its check does nothing.
  return {name, proc, -1, std::move(args), Nothing()};
}
BuiltinCase E(const char* name, const char* proc, int result, std::vector<Arg> args, TIFException error,
              const char* text = nullptr) {
  return {name, proc, result, std::move(args), Nothing(), error, text};
}
// A by-value argument: byRef and after keep their defaults, since the call gets a copy and the
// variable needs no check.
Arg V(uint32_t type, Access set) { return {type, std::move(set)}; }
// The after check is a required parameter here, so each by-reference argument says what the call
// should leave in it, or Nothing() if that does not matter.
Arg Ref(uint32_t type, Access set, Access after) { return {type, std::move(set), true, std::move(after)}; }

// The container: G0 the result, G1.. the arguments; procedure 0 the built-in with its
// parameter-mode declaration, procedure 1 the call.
std::string callProgram(const BuiltinCase& c) {
  // The first mode byte says whether there is a result. The doubled backslash puts the escape
  // itself into the source text for the assembler to decode, so the text holds no zero byte. COPY,
  // with a result and three values, gives \x01\x00\x00\x00.
  std::string modes = c.result >= 0 ? "\\x01" : "\\x00";
  // The modes follow the order of the parameters, while the pushes below go the other way.
  for (const Arg& a : c.args) modes += a.byRef ? "\\x01" : "\\x00";
  std::string text = std::string("main 1\n") + kRuleTypes + "proc 0 external \"" + c.proc + "\" \"" +
                     modes + "\"\nproc 1 internal\n";
  // The condition tests i before lowering it, so the body sees the last index down to 0 and the
  // unsigned counter cannot wrap inside the loop. For COPY this emits Push G3, Push G2, Push G1;
  // the + 1 skips G0.
  for (size_t i = c.args.size(); i-- > 0;)
    text += std::string(c.args[i].byRef ? "  PushVar G" : "  Push G") + std::to_string(i + 1) + "\n";
  // The result reference is pushed after the arguments and so lies on top of the stack when the
  // call starts.
  if (c.result >= 0) text += "  PushVar G0\n";
  text += "  Call 0\n";
  // The caller clears the stack: one Pop for each argument and one more for the result reference.
  // COPY needs four. The test checks afterwards that nothing is left.
  for (size_t i = 0; i < c.args.size() + (c.result >= 0 ? 1 : 0); ++i) text += "  Pop\n";
  text += "  Return\n";
  // A U8 stands in when there is no result, so that the first argument is G1 in both kinds of
  // case.
  text += "var " + std::to_string(c.result >= 0 ? c.result : int(kU8)) + "\n";
  for (const Arg& a : c.args) text += "var " + std::to_string(a.type) + "\n";
  return text;
}

// Carries only the parameter type; the executor and the model are made anew inside each test.
class Builtins : public testing::TestWithParam<BuiltinCase> {};

TEST_P(Builtins, Case) {
  const BuiltinCase& c = GetParam();
  // Taken before the model and the executor exist, so that whatever they allocate and free falls
  // between the two counts.
  const int64_t before = liveValueBlocks();
  {
    // Declared before the executor because locals are destroyed in reverse order: the model has to
    // be alive while the executor lets go of variables that point into it.
    ThingModel model;
    TPSExec exec;
    exec.SetObjectModel(&model);
    // An assertion, since the variables used below do not exist if loading fails. The exception
    // text then shows why the program was refused.
    ASSERT_TRUE(exec.LoadContainer(assembled(callProgram(c)))) << exec.ExceptionText();
    for (size_t i = 0; i < c.args.size(); ++i) {
      Slot* s = exec.GlobalVarSlot(i + 1);
      // Object variables get the model's object by default, and the setter of the case runs
      // afterwards. That order lets kNil replace the object with nil, while Nothing() keeps it.
      if (s->Type->BaseType == tcClass) store<void*>(s->value(), &model.thing);
      c.args[i].set(exec, s);
    }
    const bool ok = exec.Run();
    // Compared in all cases, so a case that should fail but runs through is caught here, with the
    // text of an unexpected exception in the message.
    EXPECT_EQ(exec.ExceptionCode(), c.error) << exec.ExceptionText();
    if (c.error == ErNoError) {
      EXPECT_TRUE(ok);
      // G0 is passed even for a procedure, where it is the U8 placeholder and the check is
      // Nothing().
      c.check(exec, exec.GlobalVarSlot(0));
      for (size_t i = 0; i < c.args.size(); ++i) c.args[i].after(exec, exec.GlobalVarSlot(i + 1));
      // Shows that pushes and pops balance. It is asked only after a successful run, since an
      // exception leaves the program before its Pop instructions.
      EXPECT_EQ(exec.CallStack().Count(), 0u);
    } else if (c.text != nullptr) {
      EXPECT_EQ(exec.ExceptionText(), c.text);
    }
  }
  // Stands outside the inner block so that the executor and the model are already destroyed. A
  // block still counted here was not released by anyone.
  EXPECT_EQ(liveValueBlocks(), before) << "value blocks leaked";
}

Access IsLength(int64_t n) {
  // Takes the array type from the slot, so the same check works for any element type.
  return [n](TPSExec&, Slot* s) { EXPECT_EQ(arrayLength(s->value(), s->Type), n); };
}
Access SetVariantArray(int64_t n) {
  return [n](TPSExec&, Slot* s) {
    variantSetArray(s->value(), n);
    // Element i holds ten times its index, which makes a wrong index visible: reading element 2
    // has to give 20.
    for (int64_t i = 0; i < n; ++i) variantSetOrdinal(variantArrayElementForWrite(s->value(), i), varInteger, i * 10);
  };
}
Access SetNull() {
  // Null is a value of its own and not the same as an unset variant: VARISNULL gives 1 for it and
  // VARISEMPTY gives 0.
  return [](TPSExec&, Slot* s) { variantSetNull(s->value()); };
}
// Replaces the object that the fixture puts into class variables. It has to precede the table,
// which copies it during initialization.
const Access kNil = Raw(std::string(8, '\0'));

// Text positions count from 1 and in units of the string: after an accented letter, "b" is at 3 in
// 8-bit text, where that letter takes two bytes, and at 2 in UTF-16. Halves round to the even
// neighbour, so 2.5 gives 2 and 3.5 gives 4. Set elements are bits, lowest first: including 3
// turns 0x01 into 0x09, and excluding 15 clears 0x80 in the second byte. Array bounds start at 0,
// so an empty array has a high bound of -1. The record measures 4 + 8 = 12 bytes.
const BuiltinCase kCases[] = {
    // Numbers and their text.
    F("IntToStr", "INTTOSTR", kAnsi, {V(kS64, I(-42))}, IsA("-42")),
    F("Int64ToStr", "INT64TOSTR", kAnsi, {V(kS64, I(INT64_MIN))}, IsA("-9223372036854775808")),
    F("StrToInt", "STRTOINT", kS32, {V(kAnsi, A(" 12"))}, IsI(12)),
    F("StrToIntHexDollar", "STRTOINT", kS32, {V(kAnsi, A("$1F"))}, IsI(31)),
    F("StrToIntHex0x", "STRTOINT", kS32, {V(kAnsi, A("-0x10"))}, IsI(-16)),
    F("StrToIntMin", "STRTOINT", kS32, {V(kAnsi, A("-2147483648"))}, IsI(INT32_MIN)),
    E("StrToIntTooBig", "STRTOINT", kS32, {V(kAnsi, A("2147483648"))}, erException,
      "Exception: '2147483648' is not a valid integer value"),
    E("StrToIntTrailing", "STRTOINT", kS32, {V(kAnsi, A("12a"))}, erException),
    E("StrToIntEmpty", "STRTOINT", kS32, {V(kAnsi, A(""))}, erException),
    F("StrToIntDef", "STRTOINTDEF", kS32, {V(kAnsi, A("x")), V(kS32, I(7))}, IsI(7)),
    F("StrToIntDefValid", "STRTOINTDEF", kS32, {V(kAnsi, A("8")), V(kS32, I(7))}, IsI(8)),
    F("StrToInt64", "STRTOINT64", kS64, {V(kAnsi, A("9223372036854775807"))}, IsI(INT64_MAX)),
    F("StrToInt64Def", "STRTOINT64DEF", kS64, {V(kAnsi, A("9223372036854775808")), V(kS64, I(-1))}, IsI(-1)),
    F("StrToFloat", "STRTOFLOAT", kExtended, {V(kAnsi, A(" 2.5e3 "))}, IsR(2500)),
    E("StrToFloatBad", "STRTOFLOAT", kExtended, {V(kAnsi, A("1,5"))}, erException,
      "Exception: '1,5' is not a valid floating point value"),
    F("FloatToStrFraction", "FLOATTOSTR", kAnsi, {V(kExtended, R(0.1))}, IsA("0.1")),
    F("FloatToStrWhole", "FLOATTOSTR", kAnsi, {V(kExtended, R(100))}, IsA("100")),
    F("FloatToStrThird", "FLOATTOSTR", kAnsi, {V(kExtended, R(1.0 / 3))}, IsA("0.333333333333333")),
    F("FloatToStrLarge", "FLOATTOSTR", kAnsi, {V(kExtended, R(1e20))}, IsA("1E20")),
    F("FloatToStrSmall", "FLOATTOSTR", kAnsi, {V(kExtended, R(1.5e-10))}, IsA("1.5E-10")),
    F("FloatToStrFixedSmall", "FLOATTOSTR", kAnsi, {V(kExtended, R(-0.00001))}, IsA("-0.00001")),
    F("FloatToStrRounded", "FLOATTOSTR", kAnsi, {V(kExtended, R(123456789012345678.0))},
      IsA("1.23456789012346E17")),
    F("FloatToStrFifteenDigits", "FLOATTOSTR", kAnsi, {V(kExtended, R(123456789012345.0))},
      IsA("123456789012345")),
    F("FloatToStrNegativeZero", "FLOATTOSTR", kAnsi, {V(kExtended, R(0))}, IsA("0")),
    // Arithmetic.
    F("Sin", "SIN", kExtended, {V(kExtended, R(0))}, IsR(0)),
    F("Cos", "COS", kExtended, {V(kExtended, R(0))}, IsR(1)),
    F("Sqrt", "SQRT", kExtended, {V(kExtended, R(6.25))}, IsR(2.5)),
    E("SqrtOfNegative", "SQRT", kExtended, {V(kExtended, R(-1))}, ErMathError, "Math error"),
    F("RoundHalfToEven", "ROUND", kS32, {V(kExtended, R(2.5))}, IsI(2)),
    F("RoundHalfUp", "ROUND", kS32, {V(kExtended, R(3.5))}, IsI(4)),
    F("RoundNegative", "ROUND", kS32, {V(kExtended, R(-2.5))}, IsI(-2)),
    F("Trunc", "TRUNC", kS32, {V(kExtended, R(-2.7))}, IsI(-2)),
    E("RoundNaN", "ROUND", kS32, {V(kExtended, R(NAN))}, ErMathError),
    E("TruncHuge", "TRUNC", kS32, {V(kExtended, R(1e300))}, ErMathError),
    E("RoundInfinity", "ROUND", kS32, {V(kExtended, R(INFINITY))}, ErMathError),
    F("Int", "INT", kExtended, {V(kExtended, R(-2.7))}, IsR(-2)),
    F("Abs", "ABS", kExtended, {V(kExtended, R(-2))}, IsR(2)),
    F("Pi", "PI", kExtended, {}, IsR(std::numbers::pi)),
    // Text.
    F("Pos", "POS", kS32, {V(kAnsi, A("lo")), V(kAnsi, A("hello"))}, IsI(4)),
    F("PosOfEmpty", "POS", kS32, {V(kAnsi, A("")), V(kAnsi, A("x"))}, IsI(0)),
    F("PosAbsent", "POS", kS32, {V(kAnsi, A("z")), V(kAnsi, A("x"))}, IsI(0)),
    F("PosCountsUnitsOfWideText", "POS", kS32, {V(kAnsi, A("b")), V(kUnicode, W(u"\u00e9b"))}, IsI(2)),
    F("PosCountsBytesOfAnsiText", "POS", kS32, {V(kAnsi, A("b")), V(kAnsi, A("\xC3\xA9" "b"))}, IsI(3)),
    F("Copy", "COPY", kAnsi, {V(kAnsi, A("hello")), V(kS32, I(2)), V(kS32, I(3))}, IsA("ell")),
    F("CopyFromZero", "COPY", kAnsi, {V(kAnsi, A("hello")), V(kS32, I(0)), V(kS32, I(2))}, IsA("he")),
    F("CopyPastTheEnd", "COPY", kAnsi, {V(kAnsi, A("hello")), V(kS32, I(4)), V(kS32, I(10))}, IsA("lo")),
    F("CopyBeyond", "COPY", kAnsi, {V(kAnsi, A("hello")), V(kS32, I(9)), V(kS32, I(1))}, IsA("")),
    F("CopyNegativeCount", "COPY", kAnsi, {V(kAnsi, A("hello")), V(kS32, I(2)), V(kS32, I(-1))}, IsA("")),
    F("CopyWide", "COPY", kUnicode, {V(kUnicode, W(u"\u00e9t\u00e9")), V(kS32, I(2)), V(kS32, I(2))},
      IsW(u"t\u00e9")),
    P("Delete", "DELETE", {Ref(kAnsi, A("hello"), IsA("ho")), V(kS32, I(2)), V(kS32, I(3))}),
    P("DeleteOutside", "DELETE", {Ref(kAnsi, A("hello"), IsA("hello")), V(kS32, I(6)), V(kS32, I(1))}),
    P("DeleteTooMany", "DELETE", {Ref(kAnsi, A("hello"), IsA("he")), V(kS32, I(3)), V(kS32, I(99))}),
    P("Insert", "INSERT", {V(kAnsi, A("XY")), Ref(kAnsi, A("abc"), IsA("aXYbc")), V(kS32, I(2))}),
    P("InsertPastTheEnd", "INSERT", {V(kAnsi, A("!")), Ref(kAnsi, A("abc"), IsA("abc!")), V(kS32, I(9))}),
    P("InsertBeforeTheStart", "INSERT", {V(kAnsi, A("!")), Ref(kAnsi, A("abc"), IsA("!abc")), V(kS32, I(-3))}),
    F("StrGet", "STRGET", kChar, {Ref(kAnsi, A("abc"), IsA("abc")), V(kS32, I(2))}, IsI('b')),
    F("StrGet2", "STRGET2", kChar, {V(kAnsi, A("abc")), V(kS32, I(3))}, IsI('c')),
    E("StrGetZero", "STRGET", kChar, {Ref(kAnsi, A("abc"), Nothing()), V(kS32, I(0))}, ErOutOfRange),
    E("StrGetPastTheEnd", "STRGET", kChar, {Ref(kAnsi, A("abc"), Nothing()), V(kS32, I(4))}, ErOutOfRange),
    P("StrSet", "STRSET", {V(kChar, I('x')), V(kS32, I(1)), Ref(kAnsi, A("abc"), IsA("xbc"))}),
    E("StrSetPastTheEnd", "STRSET", -1, {V(kChar, I('x')), V(kS32, I(4)), Ref(kAnsi, A("abc"), Nothing())},
      ErOutOfRange),
    F("WStrGet", "WSTRGET", kWideChar, {Ref(kUnicode, W(u"a\u263a"), Nothing()), V(kS32, I(2))}, IsI(0x263A)),
    P("WStrSet", "WSTRSET", {V(kWideChar, I(0x263A)), V(kS32, I(1)), Ref(kWide, W(u"ab"), IsW(u"\u263ab"))}),
    F("UpperCaseIsAscii", "UPPERCASE", kAnsi, {V(kAnsi, A("ab\xC3\xA4"))}, IsA("AB\xC3\xA4")),
    F("LowerCaseWide", "LOWERCASE", kUnicode, {V(kUnicode, W(u"AB\u00c4"))}, IsW(u"ab\u00c4")),
    F("AnsiUpperCase", "ANSIUPPERCASE", kAnsi, {V(kAnsi, A("\xC3\xA4\xC3\xB6 stra\xC3\x9F" "e \xCE\xB1 \xD0\xB4"))},
      IsA("\xC3\x84\xC3\x96 STRA\xC3\x9F" "E \xCE\x91 \xD0\x94")),
    F("AnsiLowerCase", "ANSILOWERCASE", kAnsi, {V(kAnsi, A("\xC3\x84\xC5\x81 \xCE\xA3 \xD0\x81"))},
      IsA("\xC3\xA4\xC5\x82 \xCF\x83 \xD1\x91")),
    F("AnsiUpperCaseKeepsInvalidBytes", "ANSIUPPERCASE", kAnsi, {V(kAnsi, A("a\xFF\xC3"))}, IsA("A\xFF\xC3")),
    F("Trim", "TRIM", kAnsi, {V(kAnsi, A(" \t a b \r\n"))}, IsA("a b")),
    F("PadL", "PADL", kAnsi, {V(kAnsi, A("42")), V(kS32, I(5))}, IsA("   42")),
    F("PadR", "PADR", kAnsi, {V(kAnsi, A("42")), V(kS32, I(5))}, IsA("42   ")),
    F("PadZ", "PADZ", kAnsi, {V(kAnsi, A("42")), V(kS32, I(5))}, IsA("00042")),
    F("PadLShorterWidth", "PADL", kAnsi, {V(kAnsi, A("toolong")), V(kS32, I(3))}, IsA("toolong")),
    F("Replicate", "REPLICATE", kAnsi, {V(kChar, I('a')), V(kS32, I(3))}, IsA("aaa")),
    F("StringOfCharNone", "STRINGOFCHAR", kAnsi, {V(kChar, I('-')), V(kS32, I(-2))}, IsA("")),
    // Lengths, bounds, steps and sets.
    F("LengthCountsBytes", "LENGTH", kS32, {V(kAnsi, A("h\xC3\xA9"))}, IsI(3)),
    F("LengthOfWide", "LENGTH", kS32, {V(kUnicode, W(u"h\u00e9"))}, IsI(2)),
    F("LengthOfArray", "LENGTH", kS32, {V(kArrayS32, SetArray({1, 2, 3, 4}))}, IsI(4)),
    F("LengthOfStaticArray", "LENGTH", kS32, {V(kStatic3, Nothing())}, IsI(3)),
    F("LengthOfVariantText", "LENGTH", kS32, {V(kVariant, A("abc"))}, IsI(3)),
    F("LengthOfVariantArray", "LENGTH", kS32, {V(kVariant, SetVariantArray(5))}, IsI(5)),
    E("LengthOfS32", "LENGTH", kS32, {V(kS32, I(1))}, ErTypeMismatch),
    P("SetLengthOfText", "SETLENGTH", {Ref(kAnsi, A("hello"), IsA("hel")), V(kS32, I(3))}),
    P("SetLengthOfArray", "SETLENGTH", {Ref(kArrayS32, SetArray({1}), IsLength(4)), V(kS32, I(4))}),
    F("LowOfArray", "LOW", kS64, {V(kArrayS32, SetArray({1, 2, 3}))}, IsI(0)),
    F("HighOfArray", "HIGH", kS64, {V(kArrayS32, SetArray({1, 2, 3}))}, IsI(2)),
    F("HighOfEmptyArray", "HIGH", kS64, {V(kArrayS32, Nothing())}, IsI(-1)),
    F("HighOfText", "HIGH", kS64, {V(kAnsi, A("abc"))}, IsI(3)),
    F("LowOfText", "LOW", kS64, {V(kAnsi, A("abc"))}, IsI(1)),
    F("LowOfS32", "LOW", kS64, {V(kS32, Nothing())}, IsI(INT32_MIN)),
    F("HighOfU16", "HIGH", kS64, {V(kU16, Nothing())}, IsI(65535)),
    F("HighOfBoolean", "HIGH", kS64, {V(kBoolean, Nothing())}, IsI(1)),
    F("HighOfStaticArray", "HIGH", kS64, {V(kStatic3, Nothing())}, IsI(2)),
    P("Inc", "INC", {Ref(kS32, I(5), IsI(6))}),
    P("IncWraps", "INC", {Ref(kU8, I(255), IsI(0))}),
    P("DecChar", "DEC", {Ref(kChar, I('b'), IsI('a'))}),
    P("IncS64", "INC", {Ref(kS64, I(INT64_MAX), IsI(INT64_MIN))}),
    P("IncVariant", "INC", {Ref(kVariant, I(1), IsVar(varInteger, "2"))}),
    P("IncBy", "INC", {Ref(kS32, I(5), IsI(15)), V(kS32, I(10))}),
    E("IncDouble", "INC", -1, {Ref(kDouble, R(1), Nothing())}, ErTypeMismatch),
    P("Include", "INCLUDE", {Ref(kSet16, Raw("\x01\x00"), IsRaw("\x09\x00")), V(kS32, I(3))}),
    P("Exclude", "EXCLUDE", {Ref(kSet16, Raw("\x09\x80"), IsRaw("\x09\x00")), V(kS32, I(15))}),
    P("IncludePastTheSetIsIgnored", "INCLUDE", {Ref(kSet9, Raw("\x00\x00"), IsRaw("\x00\x00")), V(kS32, I(255))}),
    P("ExcludeNegativeIsIgnored", "EXCLUDE", {Ref(kSet16, Raw("\xff\xff"), IsRaw("\xff\xff")), V(kS32, I(-1))}),
    F("SizeOfRecord", "SIZEOF", kS32, {Ref(kRecord, Nothing(), Nothing())}, IsI(12)),
    F("SizeOfValue", "SIZEOF", kS32, {V(kS64, Nothing())}, IsI(8)),
    F("GetArrayLength", "GETARRAYLENGTH", kS32, {Ref(kArrayS32, SetArray({1, 2}), Nothing())}, IsI(2)),
    P("SetArrayLength", "SETARRAYLENGTH", {Ref(kArrayS32, Nothing(), IsLength(3)), V(kS32, I(3))}),
    P("SetArrayLengthNegative", "SETARRAYLENGTH", {Ref(kArrayS32, SetArray({1}), IsLength(0)), V(kS32, I(-5))}),
    E("SetArrayLengthOfText", "SETARRAYLENGTH", -1, {Ref(kAnsi, Nothing(), Nothing()), V(kS32, I(3))},
      erException, "Exception: Invalid array"),
    F("AssignedObject", "!ASSIGNED", kBoolean, {V(kClass, Nothing())}, IsI(1)),
    F("AssignedNil", "!ASSIGNED", kBoolean, {V(kClass, kNil)}, IsI(0)),
    F("AssignedZero", "!ASSIGNED", kBoolean, {V(kS32, I(0))}, IsI(0)),
    F("AssignedText", "!ASSIGNED", kBoolean, {V(kAnsi, A("x"))}, IsI(1)),
    F("AssignedEmptyVariant", "!ASSIGNED", kBoolean, {V(kVariant, Nothing())}, IsI(0)),
    // Variants.
    F("Unassigned", "UNASSIGNED", kVariant, {}, IsVar(varEmpty, "")),
    F("Null", "NULL", kVariant, {}, IsVar(varNull, "")),
    F("VarIsEmpty", "VARISEMPTY", kBoolean, {V(kVariant, Nothing())}, IsI(1)),
    F("VarIsEmptyOfNull", "VARISEMPTY", kBoolean, {V(kVariant, SetNull())}, IsI(0)),
    F("VarIsNull", "VARISNULL", kBoolean, {V(kVariant, SetNull())}, IsI(1)),
    F("VarType", "VARTYPE", kU16, {V(kVariant, A("s"))}, IsI(varString)),
    F("VarTypeOfNonVariant", "VARTYPE", kU16, {V(kS32, I(1))}, IsI(varInteger)),
    F("VarArrayGet", "VARARRAYGET", kVariant, {Ref(kVariant, SetVariantArray(3), Nothing()), V(kS32, I(2))},
      IsVar(varInteger, "20")),
    E("VarArrayGetOutside", "VARARRAYGET", kVariant, {Ref(kVariant, SetVariantArray(3), Nothing()), V(kS32, I(3))},
      ErOutOfRange),
    E("VarArrayGetOfText", "VARARRAYGET", kVariant, {Ref(kVariant, A("x"), Nothing()), V(kS32, I(0))},
      ErTypeMismatch),
    P("VarArraySet", "VARARRAYSET", {V(kAnsi, A("new")), V(kS32, I(1)),
                                     Ref(kVariant, SetVariantArray(2), [](TPSExec&, Slot* s) {
                                       // Looks into the block directly instead of calling
                                       // VARARRAYGET, so a fault in the getter cannot hide one in
                                       // the setter.
                                       const ArrayBlock* b = variantArrayBlock(s->value());
                                       // Elements lie one Variant apart, so this is element 1, the
                                       // index passed in the call.
                                       EXPECT_EQ(variantToAnsi(b->data() + sizeof(Variant)), "new");
                                     })}),
    // Exceptions.
    F("ExceptionToString", "EXCEPTIONTOSTRING", kAnsi, {V(kU8, I(erCannotImport)), V(kAnsi, A("F"))},
      IsA("Cannot Import F")),
    F("ExceptionToStringCustom", "EXCEPTIONTOSTRING", kAnsi, {V(kU8, I(erCustomError)), V(kAnsi, A("mine"))},
      IsA("mine")),
    F("ExceptionTypeOutsideExcept", "EXCEPTIONTYPE", kU8, {}, IsI(ErNoError)),
    E("RaiseException", "RAISEEXCEPTION", -1, {V(kU8, I(erCustomError)), V(kAnsi, A("raised"))}, erCustomError,
      "raised"),
    E("RaiseExceptionWithParameter", "RAISEEXCEPTION", -1, {V(kU8, I(erException)), V(kAnsi, A("why"))},
      erException, "Exception: why"),
    E("NotificationVariantGetUnserved", "!NOTIFICATIONVARIANTGET", kVariant, {V(kAnsi, A("X"))}, erException,
      "Exception: Unable to read variant"),
    E("NotificationVariantSetUnserved", "!NOTIFICATIONVARIANTSET", -1, {V(kAnsi, A("X")), V(kVariant, I(1))},
      erException, "Exception: Unable to write variant"),
    E("IdispatchInvokeOnNil", "IDISPATCHINVOKE", kVariant,
      {V(kDispatch, Nothing()), V(kBoolean, I(0)), V(kAnsi, A("M")), V(kArrayVariant, Nothing())}, erException,
      "Exception: Variant is null, cannot invoke"),
};

// The suite name and the case name together identify a test, so names have to be unique within
// this table and may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Exec, Builtins, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Binds each name without running it, so a built-in that drops out of registration is reported by
// name even if no case above calls it.
TEST(BuiltinsRegistry, EveryExecutorProvidesThem) {
  TPSExec exec;
  for (const char* name : {"INTTOSTR", "INT64TOSTR", "STRTOINT", "STRTOINT64", "STRTOINTDEF",
                           "STRTOINT64DEF", "POS", "COPY", "DELETE", "INSERT", "STRGET", "STRGET2",
                           "STRSET", "WSTRGET", "WSTRSET", "UPPERCASE", "LOWERCASE", "ANSIUPPERCASE",
                           "ANSILOWERCASE", "TRIM", "LENGTH", "SETLENGTH", "LOW", "HIGH", "INC", "DEC",
                           "INCLUDE", "EXCLUDE", "SIN", "COS", "SQRT", "ROUND", "TRUNC", "INT", "PI",
                           "ABS", "STRTOFLOAT", "FLOATTOSTR", "PADL", "PADR", "PADZ", "REPLICATE",
                           "STRINGOFCHAR", "!ASSIGNED", "GETARRAYLENGTH", "SETARRAYLENGTH",
                           "RAISELASTEXCEPTION", "RAISEEXCEPTION", "EXCEPTIONTYPE", "EXCEPTIONPARAM",
                           "EXCEPTIONPROC", "EXCEPTIONPOS", "EXCEPTIONTOSTRING", "SIZEOF",
                           "!NOTIFICATIONVARIANTSET", "!NOTIFICATIONVARIANTGET", "UNASSIGNED",
                           "VARISEMPTY", "NULL", "VARISNULL", "VARTYPE", "VARARRAYGET", "VARARRAYSET",
                           "IDISPATCHINVOKE"}) {
    // A new record for each name, so that nothing bound for the previous one carries over.
    TPSExternalProcRec rec;
    rec.Name = name;
    EXPECT_TRUE(exec.BindExternal(rec)) << name;
  }
}

// Notification variants are served by the executor's owner.
class NotifyingExec : public TPSExec {
public:
  void GetNotificationVariant(std::string_view name, void* out) override {
    // The answer contains the requested name, which lets the test see that the name arrived and
    // that the value came from here.
    variantSetAnsi(out, "got " + std::string(name));
  }
  void SetNotificationVariant(std::string_view name, const void* v) override {
    // Keeps name and value in one string, so a single comparison covers both and would show them
    // swapped.
    written = std::string(name) + "=" + variantToAnsi(v);
  }
  std::string written;
};

TEST(BuiltinsNotification, ReadsAndWritesGoToTheOwner) {
  NotifyingExec exec;
  // The first mode byte declares a result for the getter and none for the setter. The getter
  // therefore ends its pushes with PushVar G1, while the setter pushes the value and then the
  // name. The value read by the first call is the one written by the second.
  ASSERT_TRUE(exec.LoadContainer(assembled(R"(
main 2
type 0 AnsiString
type 1 Variant
proc 0 external "!NOTIFICATIONVARIANTGET" "\x01\x00"
proc 1 external "!NOTIFICATIONVARIANTSET" "\x00\x00\x00"
proc 2 internal
  Assign G0, 0:"NAME"
  Push G0
  PushVar G1
  Call 0
  Pop
  Pop
  Push G1
  Push G0
  Call 1
  Pop
  Pop
  Return
var 0
var 1
)")));
  ASSERT_TRUE(exec.Run()) << exec.ExceptionText();
  // The getter wrote through the result reference into G1, and the variant is still there after
  // the pops.
  EXPECT_EQ(variantToAnsi(exec.GlobalVarSlot(1)->value()), "got NAME");
  // The text passed through the script and back, so this fails if either call loses the name or
  // the value.
  EXPECT_EQ(exec.written, "NAME=got NAME");
}

// A dispatch object whose one member, "ADD", sums its arguments (or stores them when written).
class Adder : public ScriptInterface, public ScriptDispatch {
public:
  void AddRef() noexcept override { ++refs; }
  // Only counts and does not delete at zero, because the object is a local variable of the test.
  void Release() noexcept override { --refs; }
  ScriptInterface* QueryInterface(const Guid&) noexcept override { return nullptr; }
  // Hands out the same object without counting a reference, unlike AddRef.
  ScriptDispatch* AsDispatch() noexcept override { return this; }
  bool GetDispId(std::string_view name, int32_t& id) override {
    // The id is set for any name; only the return value tells whether the member exists. Invoke
    // checks that the same id comes back.
    id = 7;
    return name == "ADD";
  }
  void Invoke(int32_t id, bool propertySet, const void* args, size_t count, void* result) override {
    EXPECT_EQ(id, 7);
    // A plain C++ exception thrown here is expected to surface as a script exception with the same
    // text, not to leave Run.
    if (propertySet) throw std::runtime_error("read-only");
    int64_t sum = 0;
    // The arguments arrive as one untyped run of Variants, so the address of each is worked out
    // from the size of a Variant. The values 2 and 40 sum to 42.
    for (size_t i = 0; i < count; ++i) sum += variantToInt64(static_cast<const uint8_t*>(args) + i * sizeof(Variant));
    variantSetOrdinal(result, varInteger, sum);
  }
  // Starts at 1 for the test itself, which keeps the count above zero while executors take and
  // release theirs.
  int refs = 1;
};

// IdispatchInvoke(G0, propertySet, member, [2, 40]) into G4.
std::string invokeProgram(const char* member, int propertySet) {
  // Procedure 2 first gives G3 two elements, because the assignments to G3[0] and G3[1] need them
  // to exist. The five pushes then run from the argument array back to the interface, with the
  // result reference last, and five Pops remove them. The var lines name types, not positions: G3
  // is the array of type 4 and G4 the variant of type 3. The raw string is split inside the quotes
  // of the member name, so the member becomes a string literal of the program.
  return std::string(R"(
main 1
type 0 Interface 00020400000000000000000000000046 export "IDISPATCH"
type 1 U8 export "BOOLEAN"
type 2 AnsiString
type 3 Variant
type 4 Array 3
type 5 S32
proc 0 external "IDISPATCHINVOKE" "\x01\x00\x00\x00\x00"
proc 1 internal
  Push 5:2
  PushVar G3
  Call 2
  Pop
  Pop
  Assign G3[0], 5:2
  Assign G3[1], 5:40
  Push G3
  Push 2:")") + member + R"("
  Push 1:)" + std::to_string(propertySet) + R"(
  Push G0
  PushVar G4
  Call 0
  Pop
  Pop
  Pop
  Pop
  Pop
  Return
proc 2 external "SETARRAYLENGTH" "\x00\x01\x00"
var 0
var 1
var 2
var 4
var 3
)";
}

TEST(BuiltinsDispatch, LateBoundCallsReachTheDispatchObject) {
  Adder adder;
  // Three outcomes: a known member called, an unknown member, and a known member written as a
  // property, which Adder refuses.
  for (auto [member, set, code] : {std::tuple{"ADD", 0, ErNoError}, std::tuple{"SUB", 0, erException},
                                   std::tuple{"ADD", 1, erException}}) {
    // A new executor for each round, so no exception or variable carries over, and its destruction
    // at the end of the round releases the interface in G0.
    TPSExec exec;
    ASSERT_TRUE(exec.LoadContainer(assembled(invokeProgram(member, set)))) << exec.ExceptionText();
    // Counts the reference that G0 is about to hold; storing the pointer below does not do it.
    adder.AddRef();
    store<ScriptInterface*>(exec.GlobalVarSlot(0)->value(), &adder);
    // The return value is left unused because two of the three rounds are meant to fail; the
    // exception code tells them apart.
    exec.Run();
    EXPECT_EQ(exec.ExceptionCode(), code) << exec.ExceptionText();
    if (code == ErNoError) {
      EXPECT_EQ(variantToInt64(exec.GlobalVarSlot(4)->value()), 42);
    } else {
      // With set the call got as far as Invoke, whose own message comes through. Without it
      // GetDispId turned the name down, so Invoke was not reached.
      EXPECT_EQ(exec.ExceptionText(), set ? "Exception: read-only" : "Exception: Unknown method");
    }
  }
  // Only the reference of the test is left, so each round released as many as it took, including
  // the rounds that ended in an exception.
  EXPECT_EQ(adder.refs, 1);
}

}  // namespace
}  // namespace ostrel::vm
