// Whole programs compiled and run on the executor: each row is a script and the lines it prints.

#include <gtest/gtest.h>

#include "CompilerRunSupport.h"
#include "FrontTestSupport.h"

namespace ostrel::front {
namespace {

// One row of the table. It holds only pointers to string literals, so copying rows into the test
// parameters is cheap and the texts outlive every test.
struct ProgramCase {
  // Becomes the last part of the test's name, so it must be unique in the table and consist of
  // letters, digits or underscores; GoogleTest rejects other names.
  const char* name;
  // A complete script up to the final `end.`. The literals are joined without line breaks, so each
  // continued piece needs its own leading space, or two words would run together.
  const char* text;
  // Each Print adds one line break, so a script that prints 42 expects "42\n" and one that prints
  // nothing expects an empty string. The order of the lines matters: TryFinallyExceptNesting
  // expects "f" before "e", because the inner finally runs before the outer except sees the
  // exception.
  const char* output;
};

// Adds nothing to its base; TEST_P needs a fixture class that carries the parameter type.
class Programs : public ::testing::TestWithParam<ProgramCase> {};

// The stages are checked in the order in which they depend on each other: compile, load, run,
// output. The first one that fails names the layer to look at.
TEST_P(Programs, PrintExpectedLines) {
  const ProgramCase& c = GetParam();
  const RunResult r = RunProgram(c.text);
  // A script that does not compile has nothing to load or run, so the test stops here and shows
  // the compiler's messages instead of an empty output.
  ASSERT_TRUE(r.Compile.Ok) << Joined(r.Compile.Messages);
  ASSERT_TRUE(r.Loaded) << r.ErrorText << "\n" << r.Compile.Disassembly;
  // Not an ASSERT: after a run-time error the output is still compared, which shows how far the
  // script got before it failed.
  EXPECT_TRUE(r.Ran) << r.ErrorText << "\n" << r.Compile.Disassembly;
  // The disassembly is added because a wrong result from a script that compiled, loaded and ran
  // usually has to be traced in the generated code.
  EXPECT_EQ(r.Output, c.output) << r.Compile.Disassembly;
}

// Many rows fix an order of evaluation. In RightOperandNamesDestination a is 5 and b is 12, so `a
// := b - a` gives 7; copying b into a first would give 0. In CallSeesOldDestination F must still
// read g as 2, giving 1 + 20 = 21. In ForBoundEvaluatedEachPass hi drops from 5 to 2 while i
// climbs to 4, so the body runs three times, not five. An Integer counter ends one past its bound
// (4 after `1 to 3`), but in ByteAndEnumCounters a Byte counter that reaches 255 stays there
// instead of wrapping to 0.
const ProgramCase kPrograms[] = {
    {"Empty", "begin end.", ""},
    {"Assign", "var i: Integer; begin i := 40 + 2; Print(IntToStr(i)); end.", "42\n"},
    {"Precedence",
     "var a, b, c: Integer; begin a := 2; b := 3; c := 4;"
     " Print(IntToStr(a + b * c)); Print(IntToStr((a + b) * c)); Print(IntToStr(a - b - c));"
     " Print(IntToStr(-a * b)); Print(IntToStr(c div a mod 3)); Print(IntToStr(7 / 2)); end.",
     "14\n20\n-5\n-6\n2\n3\n"},
    {"RightOperandNamesDestination",
     "var a, b: Integer; begin a := 5; b := 12; a := b - a; Print(IntToStr(a)); a := 2 * (b - a);"
     " Print(IntToStr(a)); end.",
     "7\n10\n"},
    {"IfElse",
     "var i: Integer; begin for i := 1 to 4 do if i mod 2 = 0 then Print('even') else if i = 1 then Print('one')"
     " else Print('odd'); end.",
     "one\neven\nodd\neven\n"},
    {"WhileLoop", "var i, s: Integer; begin i := 0; s := 0; while i < 10 do begin i := i + 1; s := s + i; end;"
                  " Print(IntToStr(s)); end.",
     "55\n"},
    {"RepeatLoop", "var i: Integer; begin i := 0; repeat i := i + 3 until i > 10; Print(IntToStr(i)); end.", "12\n"},
    {"ForEndValues",
     "var i, n: Integer; begin n := 0; for i := 1 to 0 do n := n + 1; Print(IntToStr(n) + ' ' + IntToStr(i));"
     " for i := 1 to 3 do n := n + i; Print(IntToStr(n) + ' ' + IntToStr(i));"
     " for i := 3 downto 1 do n := n * 2; Print(IntToStr(n) + ' ' + IntToStr(i)); end.",
     "0 1\n6 4\n48 0\n"},
    {"ForBoundEvaluatedEachPass",
     "var i, n, hi: Integer; begin n := 0; hi := 5; for i := 1 to hi do begin hi := hi - 1; n := n + 1; end;"
     " Print(IntToStr(n)); end.",
     "3\n"},
    {"CaseValuesRangesElse",
     "var i: Integer; begin for i := 0 to 6 do case i of 0: Print('zero'); 1, 2: Print('small');"
     " 3..4: Print('mid') else Print('big'); end; end.",
     "zero\nsmall\nsmall\nmid\nmid\nbig\nbig\n"},
    {"CaseOnStrings",
     "var s: string; begin s := 'b'; case s of 'a': Print('A'); 'b': Print('B'); end; end.", "B\n"},
    {"BreakFromNestedCase",
     "var i, j: Integer; begin i := 0; while True do begin i := i + 1; case i of 1: ; else case i of"
     " 3: break; end; end; end; Print(IntToStr(i)); j := 0; for i := 1 to 5 do begin case i of 2: continue;"
     " end; j := j + i; end; Print(IntToStr(j)); end.",
     "3\n13\n"},
    {"BreakFromRepeatReleasesTemporary",
     "var i, k: Integer; begin k := 0; for i := 1 to 1000 do repeat k := k + 1; if k mod 2 = 0 then break;"
     " until False; Print(IntToStr(k)); end.",
     "2000\n"},
    {"Functions",
     "function Sq(x: Integer): Integer; begin Result := x * x; end;"
     " procedure Twice(var x: Integer); begin x := x * 2; end;"
     " function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2); end;"
     " var a: Integer; begin a := Sq(7); Twice(a); Print(IntToStr(a)); Print(IntToStr(Fib(15))); end.",
     "98\n610\n"},
    {"ArgumentsInOrder",
     "function Sub(a, b: Integer): Integer; begin Result := a - b; end;"
     " function Cat(a, b, c: string): string; begin Result := a + b + c; end;"
     " begin Print(IntToStr(Sub(10, 3))); Print(Cat('x', 'y', 'z')); end.",
     "7\nxyz\n"},
    {"CallSeesOldDestination",
     "var g: Integer; function F: Integer; begin Result := g * 10; end;"
     " procedure Bump(var x: Integer); begin x := 7 - x; end;"
     " begin g := 2; g := 1 + F; Print(IntToStr(g)); g := F; Print(IntToStr(g)); g := 3; Bump(g); Print(IntToStr(g));"
     " end.",
     "21\n210\n4\n"},
    {"ExitRunsFinally",
     "function F: Integer; begin Result := 1; try Result := 2; exit; finally Print('finally'); end; Result := 3;"
     " end; begin Print(IntToStr(F)); end.",
     "finally\n2\n"},
    {"TryExcept",
     "var i: Integer; begin try i := 0; i := 10 div i; Print('no'); except Print('caught'); end;"
     " try RaiseException(erCustomError, 'boom'); except Print(ExceptionParam); end; end.",
     "caught\nboom\n"},
    {"TryFinallyExceptNesting",
     "begin try try RaiseException(erCustomError, 'x'); finally Print('f'); end; except Print('e'); end; end.",
     "f\ne\n"},
    {"StaticArrayLowBound",
     "var a: array[1..3] of Integer; i, s: Integer; begin for i := 1 to 3 do a[i] := i * 10; s := 0;"
     " for i := 3 downto 1 do s := s * 100 + a[i]; Print(IntToStr(s) + ' ' + IntToStr(a[1])); end.",
     "302010 10\n"},
    {"StaticArrayShiftedIndex",
     "var a: array[1..4] of Integer; i: Integer; begin for i := 1 to 4 do a[i] := i; i := 2;"
     " Print(IntToStr(a[i + 1]) + IntToStr(a[i - 1 + 2]) + IntToStr(a[i + 2]) + IntToStr(a[5 - i])); end.",
     "3343\n"},
    {"DynamicArray",
     "var a: array of Integer; i: Integer; begin SetLength(a, 4); for i := 0 to 3 do a[i] := i + 1;"
     " a[a[0]] := 9; Print(IntToStr(Length(a)) + ' ' + IntToStr(a[1] + a[3])); end.",
     "4 13\n"},
    {"ArrayConstructor",
     "var a: array of Integer; begin a := [5, 6, 7]; Print(IntToStr(Length(a)) + IntToStr(a[2])); end.", "37\n"},
    {"RecordsAndNesting",
     "type TP = record x, y: Integer; end; TL = record p: array[0..1] of TP; n: string; end;"
     " var r: TL; i: Integer; begin r.n := 'L'; for i := 0 to 1 do begin r.p[i].x := i + 1; r.p[i].y := r.p[i].x * 3; end;"
     " r.p[0].x := r.p[0].x + r.p[1].y; Print(r.n + IntToStr(r.p[0].x) + IntToStr(r.p[1].y)); end.",
     "L76\n"},
    {"With",
     "type TP = record x, y: Integer; end; var a, b: TP; begin with a, b do begin x := 1; y := 2; end;"
     " with a do x := 5; Print(IntToStr(a.x) + IntToStr(a.y) + IntToStr(b.x) + IntToStr(b.y)); end.",
     "5012\n"},
    {"BreakOutOfWith",
     "type TP = record x: Integer; end; var p: TP; i: Integer; begin p.x := 0; for i := 1 to 10 do"
     " with p do begin x := x + 1; if x = 4 then break; end; Print(IntToStr(p.x) + ' ' + IntToStr(i)); end.",
     "4 4\n"},
    {"Strings",
     "var s: string; c: Char; begin s := 'hello'; c := s[2]; s[1] := 'J'; s := s + c + #33;"
     " Print(s + ' ' + IntToStr(Length(s)) + ' ' + IntToStr(Pos('l', s)) + ' ' + Copy(s, 2, 3)); end.",
     "Jelloe! 7 3 ell\n"},
    {"SetsAndIn",
     "type TC = (cRed, cGreen, cBlue); TS = set of TC; var s: TS; c: TC; begin s := [cRed, cBlue];"
     " c := cRed; if c in s then Print('in'); c := cGreen; if c in s then Print('in') else Print('out');"
     " c := cBlue; if c in s then Print('in'); if 5 in [1, 5, 9] then Print('five');"
     " end.",
     "in\nout\nin\nfive\n"},
    {"Ordinals",
     "var c: Char; i: Integer; begin c := Chr(65); i := Ord(c) + 1; c := Succ(c); Print(c + IntToStr(i) +"
     " IntToStr(Pred(10))); end.",
     "B669\n"},
    {"Booleans",
     "var a, b: Boolean; begin a := True; b := not a; if a and not b then Print('ok'); if b or (1 < 2) then"
     " Print('ok2'); if a xor b then Print('x'); end.",
     "ok\nok2\nx\n"},
    {"IntegerWidths",
     "var b: Byte; w: Word; i64: Int64; begin b := 200; b := b + 100; w := 65535; w := w + 1; i64 := 3000000000;"
     " i64 := i64 * 4; Print(IntToStr(b) + ' ' + IntToStr(w) + ' ' + IntToStr(i64)); end.",
     "44 0 12000000000\n"},
    {"ShiftsAndBits",
     "var i: Integer; begin i := 1 shl 10; i := i or 5; Print(IntToStr(i) + ' ' + IntToStr(i shr 2) + ' ' +"
     " IntToStr(i and 7) + ' ' + IntToStr(not 0)); end.",
     "1029 257 5 -1\n"},
    {"Floats",
     "var e: Extended; i: Integer; begin i := 7; e := i / 2.0; Print(FloatToStr(e)); e := e * 2 + 1;"
     " Print(IntToStr(Round(e))); end.",
     "3.5\n8\n"},
    {"CurrencyConstant",
     "var c: Currency; begin c := Currency(12.34); c := c + Currency(1.5); c := Currency(2) * c;"
     " Print(FloatToStr(c)); end.",
     "27.68\n"},
    {"ByteAndEnumCounters",
     "type TC = (cRed, cGreen, cBlue); var b: Byte; c: TC; begin for b := 253 to 255 do Print(IntToStr(b));"
     " Print(IntToStr(b)); for c := cBlue downto cRed do Print(IntToStr(Ord(c))); for b := 2 downto 0 do ;"
     " Print(IntToStr(b)); for b := 3 to 2 do ; Print(IntToStr(b)); end.",
     "253\n254\n255\n255\n2\n1\n0\n0\n3\n"},
    {"ProceduralVariable",
     "type TF = function(x: Integer): Integer; function Dbl(x: Integer): Integer; begin Result := x * 2; end;"
     " var f: TF; begin f := @Dbl; Print(IntToStr(f(21))); end.",
     "42\n"},
    {"Goto",
     "label L1, L2; var i: Integer; begin i := 0; L1: i := i + 1; if i < 3 then goto L1; goto L2; Print('skipped');"
     " L2: Print(IntToStr(i)); end.",
     "3\n"},
    {"BreakInsideTryFinally",
     "var i: Integer; begin i := 0; while True do try i := i + 1; if i = 3 then break; finally Print('f' +"
     " IntToStr(i)); end; Print('out'); end.",
     "f1\nf2\nf3\nout\n"},
    {"ContinueInsideTryExcept",
     "var i, n: Integer; begin n := 0; for i := 1 to 4 do begin try if i mod 2 = 0 then continue; n := n + i;"
     " except end; end; Print(IntToStr(n)); end.",
     "4\n"},
    {"BreakFromCaseInsideTry",
     "var i: Integer; begin for i := 1 to 9 do try case i of 2: break; end; finally Print(IntToStr(i)); end;"
     " Print('end'); end.",
     "1\n2\nend\n"},
    {"OpenArrayParameter",
     "function Sum(a: array of Integer): Integer; var i: Integer; begin Result := 0;"
     " for i := 0 to Length(a) - 1 do Result := Result + a[i]; end; begin Print(IntToStr(Sum([1, 2, 3, 4]))); end.",
     "10\n"},
    {"LocalsHideGlobals",
     "var x: Integer; procedure P(x: Integer); begin Print(IntToStr(x)); end;"
     " procedure Q; var x: Integer; begin x := 5; Print(IntToStr(x)); end; begin x := 1; P(2); Q; Print(IntToStr(x));"
     " end.",
     "2\n5\n1\n"},
    {"VariantArithmetic",
     "var v: Variant; begin v := 3; v := v + 4; Print(IntToStr(v)); end.", "7\n"},
};

// The rows are copied when the suite is set up, and the lambda names each test after its row, for
// example Compiler/Programs.PrintExpectedLines/Goto. Without it the tests would be numbered, and
// adding a row in the middle would shift the names of all rows after it.
INSTANTIATE_TEST_SUITE_P(Compiler, Programs, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::front
