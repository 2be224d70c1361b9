// Declaration-only scripts: the structure of a script, declaration sections and type definitions,
// with the exact messages (and positions) they give, and the containers they produce.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "FrontTestSupport.h"

namespace ostrel::front {
namespace {

using Strings = std::vector<std::string>;

// One compile and the outcome it must have. The tables further down fill this struct, and
// ScriptMessages runs the same checks on each entry.
struct MessageCase {
  const char* script;
  // The complete list in the order given, hints included, so an extra hint fails a case just as a
  // missing error does. An empty list means that the script compiles silently.
  Strings messages;
  // A case that sets this replaces the whole option set rather than adding to the default. The
  // script "end." passes with the default, but with icAllowNoEnd alone it needs a BEGIN.
  TPSCompOptions options = kHostCompOptions;
};

// The fixture carries no state of its own. It exists so that the five instantiations can share one
// test body, each under its own prefix.
class ScriptMessages : public ::testing::TestWithParam<MessageCase> {};

// Compiles with no setup callback and compares the whole message list, then checks that Ok and
// Output agree with the messages. The script is streamed into the failure text because the test
// name alone may not show it.
TEST_P(ScriptMessages, AreExactly) {
  const MessageCase& c = GetParam();
  const CompileResult r = CompileScript(c.script, {}, c.options);
  EXPECT_EQ(r.Messages, c.messages) << c.script;
  // A compile fails exactly when it gave an error, and then it has no output.
  bool hasError = false;
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. A
  // hint that merely contains the text does not count, and one error among several hints is enough
  // to set the flag.
  for (const std::string& m : r.Messages) hasError = hasError || m.rfind("[Error]", 0) == 0;
  // Hints do not fail a compile: "var x: Integer;" gives one hint and must still report Ok and
  // produce output.
  EXPECT_EQ(r.Ok, !hasError);
  EXPECT_EQ(r.Output.empty(), hasError);
}

// Builds the readable part from the script and appends the index, since googletest needs unique
// names within an instantiation. "var x: Integer;" and "end." each appear twice in the Structure
// table with different options, and only the index tells them apart.
std::string CaseNameOf(const ::testing::TestParamInfo<MessageCase>& info) {
  return CaseName(info.param.script) + "_" + std::to_string(info.index);
}

// Positions are (row:column), both counted from 1, and point at the token that broke the rule. In
// "program p begin end." the semicolon is missed at BEGIN, column 11. At the end of the text the
// column is one past the last character: "begin" has five characters and reports 1:6. Rows restart
// the column, so the stray semicolon in "begin\nend;" is at 2:4.
INSTANTIATE_TEST_SUITE_P(
    Structure, ScriptMessages,
    ::testing::Values(
        MessageCase{"begin end.", {}},
        MessageCase{"program p; begin end.", {}},
        MessageCase{"program p begin end.", {"[Error] (1:11): Semicolon (';') expected"}},
        MessageCase{"program; begin end.", {"[Error] (1:8): Identifier expected"}},
        MessageCase{"var x: Integer;", {"[Hint] (1:5): Variable 'X' never used"}},
        MessageCase{"var x: Integer;",
                    {"[Error] (1:16): Unexpected end of file"},
                    icAllowNoBegin | icAllowUnit},
        MessageCase{"begin", {"[Error] (1:6): Unexpected end of file"}},
        MessageCase{"begin end", {"[Error] (1:10): period ('.') expected"}},
        MessageCase{"begin\nend;", {"[Error] (2:4): period ('.') expected"}},
        MessageCase{"begin end. \xA7 anything", {}},  // the text after the final period is not read
        MessageCase{"end.", {}},
        MessageCase{"end.", {"[Error] (1:1): 'BEGIN' expected"}, icAllowNoEnd},
        MessageCase{"end", {"[Error] (1:4): period ('.') expected"}},
        MessageCase{"x", {"[Error] (1:1): 'BEGIN' expected"}},
        MessageCase{"begin begin end; ; end.", {}},
        MessageCase{"begin end end.", {"[Error] (1:11): period ('.') expected"}},
        MessageCase{"program p; program q;", {"[Error] (1:12): 'BEGIN' expected"}},
        MessageCase{"unit U; end.", {}},
        MessageCase{"unit U; end.", {"[Error] (1:1): 'BEGIN' expected"}, icAllowNoBegin | icAllowNoEnd},
        MessageCase{"unit U; interface procedure P; implementation procedure P; begin end; end.", {}},
        MessageCase{"unit U; interface procedure P; implementation end.",
                    {"[Error] (1:29): Unsatisfied Forward P"}},
        MessageCase{"implementation", {"[Error] (1:1): 'BEGIN' expected"}},
        MessageCase{"var x: {", {"[Error] (1:8): Comment error"}},
        MessageCase{"var x: Integer; 'abc", {"[Error] (1:17): String error"}}),
    CaseNameOf);

// Names compare without case, but the duplicate error quotes the spelling found at the second
// place: "var a, b, A" reports 'A' at column 11. Hints print the name in upper case instead. The
// order of declarations matters: a variable may take the name of an earlier type, as in "type T =
// Byte; var T: Integer;", while a type may not take the name of an earlier variable.
INSTANTIATE_TEST_SUITE_P(
    Declarations, ScriptMessages,
    ::testing::Values(
        MessageCase{"var a: Integer; type a = Byte;", {"[Error] (1:22): Duplicate identifier 'a'"}},
        MessageCase{"var Result: Integer;", {"[Error] (1:5): Duplicate identifier 'Result'"}},
        MessageCase{"var a, b, A: Integer;", {"[Error] (1:11): Duplicate identifier 'A'"}},
        MessageCase{"type T = Byte; var T: Integer;", {"[Hint] (1:20): Variable 'T' never used"}},
        MessageCase{"type T = Byte; procedure T; begin end;", {"[Error] (1:26): Duplicate identifier 'T'"}},
        MessageCase{"const C = 1; procedure C; begin end;", {"[Error] (1:24): Duplicate identifier 'C'"}},
        MessageCase{"procedure IntToStr; begin end;", {"[Error] (1:11): Duplicate identifier 'IntToStr'"}},
        MessageCase{"var x Integer;", {"[Error] (1:7): colon (':') expected"}},
        MessageCase{"var x: Integer", {"[Error] (1:15): Semicolon (';') expected"}},
        MessageCase{"var x: Foo;", {"[Error] (1:8): Unknown type 'Foo'"}},
        // A record is not complete before its END: it cannot hold itself, not even through an
        // array or a nested record (that would be endless).
        MessageCase{"type R = record a: array[1..3] of R; end;", {"[Error] (1:35): Unknown type 'R'"}},
        MessageCase{"type R = record a: record b: R; end; end;", {"[Error] (1:30): Unknown type 'R'"}},
        MessageCase{"type R = record a: array of R; end;", {"[Error] (1:29): Unknown type 'R'"}},
        MessageCase{"var ;", {"[Error] (1:5): Identifier expected"}},
        MessageCase{"type T Byte;", {"[Error] (1:8): is ('=') expected"}},
        MessageCase{"type T = class end;", {"[Error] (1:10): Identifier expected"}},
        MessageCase{"label L; begin end.", {"[Error] (1:7): Label 'L' not set"}},
        MessageCase{"label L M;", {"[Error] (1:9): comma (',') expected"}},
        MessageCase{"label L, L;", {"[Error] (1:10): Duplicate identifier 'L'"}},
        MessageCase{"uses Foo;", {"[Error] (1:6): Unknown identifier 'Foo'"}},
        MessageCase{"uses System, System;", {"[Error] (1:14): Duplicate identifier 'SYSTEM'"}},
        MessageCase{"uses ;", {"[Error] (1:6): Identifier expected"}},
        MessageCase{"uses System begin end.", {"[Error] (1:13): Semicolon (';') expected"}}),
    CaseNameOf);

// The array cases pin a limit on total bytes, not on elements. Bounds 0..$FFFFFFF give 268435456
// elements: as Byte that passes, as Word it doubles to 536870912 bytes and fails. A record that
// adds one Byte to the passing array fails as well. Bounds have a limit of their own, since
// 3000000000..3000000001 holds just two elements and is refused. The widest range has 2^64-1
// elements, more than a signed 64-bit count can hold. An empty range such as 1..0 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Types, ScriptMessages,
    ::testing::Values(
        MessageCase{"type S = set of Integer;", {"[Error] (1:17): Type mismatch"}},
        MessageCase{"type S = set Byte;", {"[Error] (1:14): 'OF' expected"}},
        MessageCase{"type S = set of Char; T = set of Byte; var s: S; t: T;",
                    {"[Hint] (1:44): Variable 'S' never used", "[Hint] (1:50): Variable 'T' never used"}},
        MessageCase{"type R = record end;", {"[Error] (1:17): Identifier expected"}},
        MessageCase{"type R = record a: Byte end;", {"[Error] (1:25): Semicolon (';') expected"}},
        MessageCase{"type R = record a: Byte; A: Integer; end;", {"[Error] (1:26): Duplicate identifier 'A'"}},
        MessageCase{"type R = record a Byte; end;", {"[Error] (1:19): colon (':') expected"}},
        MessageCase{"type A = array[1..0] of Integer;", {}},
        MessageCase{"type A = array[1 2] of Byte;", {"[Error] (1:18): period ('.') expected"}},
        MessageCase{"type A = array[1..2 of Byte;", {"[Error] (1:21): Closing square bracket (']') expected"}},
        MessageCase{"type A = array[1..2] Byte;", {"[Error] (1:22): 'OF' expected"}},
        MessageCase{"type A = array of;", {"[Error] (1:18): Identifier expected"}},
        MessageCase{"type A = array['a'..'z'] of Byte;", {"[Error] (1:19): Type mismatch"}},
        MessageCase{"type A = array[0..$1FFFFFFE] of Byte;", {"[Error] (1:37): Type mismatch"}},
        MessageCase{"type A = array[0..$1FFFFFFF] of Byte;", {"[Error] (1:37): Type mismatch"}},
        MessageCase{"type A = array[0..$FFFFFFF] of Byte;", {}},
        MessageCase{"type A = array[0..$FFFFFFF] of Word;", {"[Error] (1:36): Type mismatch"}},
        MessageCase{"type A = array[1..$20000000] of Byte;", {"[Error] (1:37): Type mismatch"}},
        MessageCase{"type A = array[-9223372036854775807..9223372036854775807] of Byte;",
                    {"[Error] (1:66): Type mismatch"}},
        MessageCase{"type A = array[3000000000..3000000001] of Byte;", {"[Error] (1:47): Type mismatch"}},
        MessageCase{"type R = record a: array[0..$FFFFFFF] of Byte; b: Byte; end;",
                    {"[Error] (1:60): Type mismatch"}},
        MessageCase{"type E = (a, b,);", {"[Error] (1:16): Identifier expected"}},
        MessageCase{"type E = (a, b;", {"[Error] (1:15): Closing parenthesis expected"}},
        MessageCase{"type E = (Byte);", {"[Error] (1:11): Duplicate identifier 'Byte'"}},
        MessageCase{"type P = function(x: Integer; var y: string): Byte; Q = procedure;", {}},
        MessageCase{"type P = function(x: Integer) Byte;", {"[Error] (1:31): colon (':') expected"}}),
    CaseNameOf);

// The parent, the GUID and the methods are read in that order, and each stage has its own message.
// Inside a method header the specific cause is not given: a missing name and an unknown result
// type both become "Invalid method", placed at the token that failed (column 82 for the colon,
// column 85 for Foo).
INSTANTIATE_TEST_SUITE_P(
    Interfaces, ScriptMessages,
    ::testing::Values(
        MessageCase{"type I = interface(IUnknown) ['{12345678-1234-1234-1234-123456789ABC}'] "
                    "function F(a: array of Integer): Integer; procedure P; end;",
                    {}},
        MessageCase{"type I = interface IUnknown;", {"[Error] (1:20): opening parenthesis ('(')expected"}},
        MessageCase{"type I = interface(;", {"[Error] (1:20): Identifier expected"}},
        MessageCase{"type I = interface(IFoo);", {"[Error] (1:20): Unknown type 'IFoo'"}},
        MessageCase{"type I = interface(Byte);", {"[Error] (1:20): Type mismatch"}},
        MessageCase{"type I = interface(IUnknown;", {"[Error] (1:28): Closing parenthesis expected"}},
        MessageCase{"type I = interface(IUnknown) end;",
                    {"[Error] (1:30): Opening square brackets ('[') expected"}},
        MessageCase{"type I = interface(IUnknown) [x];", {"[Error] (1:31): String Expected"}},
        MessageCase{"type I = interface(IUnknown) ['{12345678-1234-1234-1234-123456789ABC}' end;",
                    {"[Error] (1:72): Closing square bracket (']') expected"}},
        MessageCase{"type I = interface(IUnknown) ['{nope}'] end;",
                    {"[Error] (1:31): Invalid interface identifier"}},
        MessageCase{"type I = interface(IUnknown) ['{12345678-1234-1234-1234-123456789ABC}'] "
                    "function : Integer; end;",
                    {"[Error] (1:82): Invalid method"}},
        MessageCase{"type I = interface(IUnknown) ['{12345678-1234-1234-1234-123456789ABC}'] "
                    "function F: Foo; end;",
                    {"[Error] (1:85): Invalid method"}}),
    CaseNameOf);

// A body that completes a forward may rename its parameters, but their types and the result must
// match, and the mismatch is reported after the header has been read. A second forward for the
// same routine is refused because a body is then required. Unused locals and an unused Result give
// hints, whereas unused parameters give none. The name Result is taken even in a procedure, so a
// parameter cannot use it.
INSTANTIATE_TEST_SUITE_P(
    Routines, ScriptMessages,
    ::testing::Values(
        MessageCase{"procedure P; forward; begin end.", {"[Error] (1:11): Unsatisfied Forward P"}},
        MessageCase{"procedure P(a: Integer); forward; procedure P(b: Integer); begin end; begin end.",
                    {}},
        MessageCase{"procedure P(a: Integer); forward; procedure P(a: Byte); begin end;",
                    {"[Error] (1:57): Forward Parameter Mismatch"}},
        MessageCase{"function F: Integer; forward; procedure F; begin end;",
                    {"[Error] (1:44): Forward Parameter Mismatch"}},
        MessageCase{"procedure P; forward; procedure P; forward;", {"[Error] (1:36): 'BEGIN' expected"}},
        MessageCase{"procedure P; begin end; procedure P; begin end;", {"[Error] (1:35): Duplicate identifier 'P'"}},
        MessageCase{"procedure P(a, A: Integer); begin end;", {"[Error] (1:16): Duplicate identifier 'A'"}},
        MessageCase{"procedure P(P: Integer); begin end;", {"[Error] (1:13): Duplicate identifier 'P'"}},
        MessageCase{"procedure P(Result: Integer); begin end;", {"[Error] (1:13): Duplicate identifier 'Result'"}},
        MessageCase{"procedure P(a: Integer); var a: Byte; begin end;", {"[Error] (1:30): Duplicate identifier 'a'"}},
        MessageCase{"procedure P(a); begin end;", {"[Error] (1:14): colon (':') expected"}},
        MessageCase{"procedure P(a: Integer begin end;", {"[Error] (1:24): Closing parenthesis expected"}},
        MessageCase{"procedure P begin end;", {"[Error] (1:13): Semicolon (';') expected"}},
        MessageCase{"function F; begin end;", {"[Error] (1:11): colon (':') expected"}},
        MessageCase{"function F: Integer; begin end;", {"[Hint] (1:10): Variable 'Result' never used"}},
        MessageCase{"procedure P; var x, y: Byte; begin end;",
                    {"[Hint] (1:18): Variable 'X' never used", "[Hint] (1:21): Variable 'Y' never used"}},
        MessageCase{"procedure P; export; begin end;", {}},
        MessageCase{"procedure P; const X = 1; begin end;", {"[Error] (1:14): 'BEGIN' expected"}},
        MessageCase{"procedure P; label L; begin end;", {"[Error] (1:20): Label 'L' not set"}},
        MessageCase{"procedure P; begin end", {"[Error] (1:23): Semicolon (';') expected"}},
        MessageCase{"procedure P; begin until end;", {"[Error] (1:20): Identifier expected"}},
        MessageCase{"procedure P; begin except end;", {"[Error] (1:20): 'END' expected"}},
        MessageCase{"procedure P; external 'x';", {"[Error] (1:14): Semicolon (';') expected"}}),
    CaseNameOf);

// ---- Containers of declaration-only scripts ----------------------------------------------------------

TEST(CompiledDeclarations, TypesAreNumberedAfterTheirComponentsAndLinksResolve) {
  // The variables are declared in a different order from the types on purpose for the numbering: v
  // uses A, which brings in T as 29 and then A as 30, and w uses S, which brings in E as 31 and
  // then S as 32. The numbers therefore follow the first use by a variable, although E and S are
  // declared before A.
  const CompileResult r = CompileScript(
      "type T = record a: Byte; b: Integer; end; E = (x1, x2, x3); S = set of E; A = array[1..3] of T;"
      " D = array of Cardinal; P = procedure(x: Integer; var y: string);"
      "var v: A; w: S; d: D; p: P; i: Integer; c: Cardinal; t: TVariantArray;\n"
      "begin end.");
  ASSERT_TRUE(r.Ok) << r.Messages.front();
  const Strings types = r.Lines("type ");
  // The script's own types start at 29, after the types already present at 0 to 28. The static
  // array line reads as element type 29, three elements, low bound 1.
  const Strings expectedTail = {
      "type 29 Record 28 11",            // T: Byte (28), LongInt (11)
      "type 30 StaticArray 29 3 1",      // A
      "type 31 U8",                      // E
      "type 32 Set 3",                   // S
      "type 33 Array 10",                // D: of LongWord
      "type 34 ProcPtr \"\\x00\\x00\\x01\"",  // P
      "type 35 Array 2",                 // TVariantArray: of Variant
  };
  // This has to stop the test on failure, because the next check builds a range from begin() + 29,
  // which would be invalid on a shorter list. The total is 29 earlier types plus the 7 expected
  // here.
  ASSERT_EQ(types.size(), 36u);
  EXPECT_EQ(Strings(types.begin() + 29, types.end()), expectedTail);
  // Integer and Cardinal variables point at the existing types 11 and 10, so they add no entry to
  // the type list.
  EXPECT_EQ(r.Lines("var "), (Strings{"var 0 30", "var 1 32", "var 2 33", "var 3 34", "var 4 11", "var 5 10",
                                     "var 6 35"}));
}

// The first "array of Byte" creates type 29 and the second one reuses it, while "array of Word"
// needs a new type, 30. Without the sharing, a and b would have different type numbers.
TEST(CompiledDeclarations, AnonymousDynamicArraysOfAUsedElementShareOneType) {
  const CompileResult r = CompileScript("var a: array of Byte; b: array of Byte; c: array of Word; begin end.");
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Lines("var "), (Strings{"var 0 29", "var 1 29", "var 2 30"}));
}

TEST(CompiledDeclarations, ScriptInterfacesAreInterfaceTypesWithTheirGuid) {
  const CompileResult r = CompileScript(
      "type I = interface(IUnknown) ['{12345678-9ABC-DEF0-1234-56789ABCDEF0}'] procedure P; end;"
      " var i: I; begin end.");
  ASSERT_TRUE(r.Ok);
  // The first three GUID groups are stored with their bytes reversed and the rest in written
  // order: 12345678 becomes 78563412, 9ABC becomes bc9a, DEF0 becomes f0de, and 123456789abcdef0
  // stays as it is.
  EXPECT_EQ(r.Lines("type 29"), (Strings{"type 29 Interface 78563412bc9af0de123456789abcdef0"}));
}

// Follows one routine through the declaration string, the generated code and the debug stream. The
// expected byte strings carry explicit lengths because they contain zero bytes, which would
// otherwise end them early. The literal is split before "a" because a is a hex digit and "\x00a"
// would be read as a single escape.
TEST(CompiledDeclarations, RoutinesGetTheirLocalsPushedAndTheirNamesRecorded) {
  const std::string script = "procedure P(a: Integer; var s: string); var l: Byte; begin end;\nbegin end.";
  const CompileResult r = CompileScript(script);
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Messages, (Strings{"[Hint] (1:45): Variable 'L' never used"}));
  // In a declaration string -1 stands for no result, @ marks a value parameter and ! a var
  // parameter, each followed by the type number. P(a: Integer; var s: string) thus becomes "-1 @11
  // !18". The main body is always listed as procedure 0 here, so P is number 1.
  EXPECT_EQ(r.Lines("proc "), (Strings{"proc 0 internal export \"!MAIN\" \"-1\"",
                                      "proc 1 internal export \"P\" \"-1 @11 !18\""}));
  // Only the local is pushed, as type 28 for Byte; the parameters need no push in the body. That
  // instruction takes five bytes, which puts Return at 5, the code position used in the END record
  // below.
  EXPECT_NE(r.Disassembly.find("proc 1 internal export \"P\" \"-1 @11 !18\"\n     0  PushType 28\n     5  Return\n"),
            std::string::npos)
      << r.Disassembly;
  // The routine's names, the statement records of both bodies' END, then the names at output.
  std::string expected("\x02\x01\x00\x00\x00" "a\x01s\x01" "\x00\x03\x01\x00\x00\x00" "l\x01" "\x00", 18);
  // Builds one statement record with an empty file name, followed by five 32-bit values.
  const auto record = [](std::uint32_t proc, std::uint32_t codePos, std::uint32_t pos, std::uint32_t row,
                         std::uint32_t col) {
    std::string s("\x04\x01", 2);
    for (std::uint32_t v : {proc, codePos, pos, row, col}) {
      // Writes the low byte first by shifting, so the expected bytes do not depend on the byte
      // order of the machine running the test.
      for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    }
    return s;
  };
  // The source position counts from 0 and the column from 1, so P's END has position 59 and column
  // 60 on the first row.
  expected += record(1, 5, 59, 1, 60);
  // The main body's names (none) at its BEGIN, then its END's record.
  expected += std::string("\x02\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00", 12);
  // The first line has 63 characters and a line break, so the second starts at position 64. The
  // END there is six characters further on, at position 70, row 2, column 7.
  expected += record(0, 0, 70, 2, 7);
  expected += std::string("\x00\x01P\x01\x00\x01\x00", 7);
  EXPECT_EQ(r.DebugOutput, expected);
}

// A is declared forward before B but gets its body after it. It must keep number 1, otherwise
// calls compiled between the two would refer to the wrong routine.
TEST(CompiledDeclarations, ForwardRoutinesKeepTheirNumberAndTakeTheBodysNames) {
  const CompileResult r =
      CompileScript("procedure A(x: Byte); forward; procedure B; begin end; procedure A(y: Byte); begin end; begin end.");
  ASSERT_TRUE(r.Ok) << r.Messages.front();
  EXPECT_EQ(r.Lines("proc "), (Strings{"proc 0 internal export \"!MAIN\" \"-1\"",
                                      "proc 1 internal export \"A\" \"-1 @28\"",
                                      "proc 2 internal export \"B\" \"-1\""}));
  // Looks for the names record of procedure 1 holding y, the name used by the body, rather than x
  // from the forward declaration.
  EXPECT_NE(r.DebugOutput.find(std::string("\x02\x01\x00\x00\x00y\x01", 7)), std::string::npos);
}

TEST(CompiledDeclarations, SetsHoldAtMost256Elements) {
  // Writes an enumeration with the requested number of elements and a set over it. For a count of
  // 2 the type reads "(e0, e1)".
  const auto enumOf = [](int count) {
    std::string names;
    for (int i = 0; i < count; ++i) names += (i == 0 ? "e" : ", e") + std::to_string(i);
    return "type E = (" + names + "); S = set of E; var s: S; begin end.";
  };
  const CompileResult fits = CompileScript(enumOf(256));
  ASSERT_TRUE(fits.Ok) << fits.Messages.front();
  // The enumeration takes number 29 as the set's component, which leaves 30 for the set itself.
  EXPECT_EQ(fits.Lines("type 30"), (Strings{"type 30 Set 256"}));
  const std::string tooMany = enumOf(257);
  // The length of the generated name list decides where the error falls, so the position is
  // computed from the script. The search text matches the E after "set of", the element type that
  // the error must point at.
  const auto [row, col] = RowCol(tooMany, static_cast<std::uint32_t>(tooMany.find("E; var")));
  EXPECT_EQ(CompileScript(tooMany).Messages,
            (Strings{"[Error] (" + std::to_string(row) + ":" + std::to_string(col) + "): Type mismatch"}));
  // Being a boolean type is not enough to be a set element: LongBool is refused, while Boolean is
  // accepted on the next line.
  EXPECT_EQ(CompileScript("type S = set of LongBool;").Messages, (Strings{"[Error] (1:17): Type mismatch"}));
  EXPECT_TRUE(CompileScript("type S = set of Boolean; var s: S; begin end.").Ok);
}

// Compares the complete debug stream with the line callback accepting and refusing the END
// statement, to show which parts depend on it.
TEST(CompiledDeclarations, StatementRecordsFollowTheLineCallbacks) {
  const auto records = [](bool write) {
    return CompileScript("\n  begin end.", [write](TPSPascalCompiler& c) {
             // Position 9 is the END: the line break is 0, two spaces follow, BEGIN covers 3 to 7
             // and a space is at 8. Returning false drops the statement record.
             c.OnWriteLine = [write](auto&, std::uint32_t pos) { return write && pos == 9; };
             c.OnTranslateLineInfo = [](auto&, std::uint32_t, std::uint32_t& row, std::uint32_t& col,
                                        std::string& file) {
               // Row, column and file are passed by reference, so the changes made here end up in
               // the record. The source position is passed by value and stays unchanged.
               row += 10;
               col += 20;
               file = "inc.pas";
             };
           }).DebugOutput;
  };
  // The main body's (empty) names record comes first whatever the callbacks say.
  const std::string names("\x02\x00\x00\x00\x00\x00\x03\x00\x00\x00\x00\x00", 12);
  std::string expected = names + std::string("\x04inc.pas\x01", 9);
  // Procedure 0, code position 0 and source position 9, then the translated place: END is at row
  // 2, column 9, and the callback adds 10 and 20 to give 12 and 29.
  for (std::uint32_t v : {0u, 0u, 9u, 12u, 29u}) {
    for (int i = 0; i < 4; ++i) expected.push_back(static_cast<char>(v >> (8 * i)));
  }
  expected += std::string("\x00\x01\x00\x01\x00", 5);
  EXPECT_EQ(records(true), expected);
  // With the line refused, the names before it and the closing bytes remain exactly the same, and
  // nothing stands in for the dropped record.
  EXPECT_EQ(records(false), names + std::string("\x00\x01\x00\x01\x00", 5));
}

// ---- Callbacks ------------------------------------------------------------------------------------

TEST(CompilerCallbacks, RefusalsAlwaysLeaveAMessage) {
  struct Case {
    const char* script;
    std::function<void(TPSPascalCompiler&)> setup;
    Strings messages;
  };
  // OnUses receives unit names in upper case, hence the comparisons with "SYSTEM" and "FOO", while
  // the default error keeps the script's spelling, 'Foo'. An error that the callback makes itself
  // replaces the default one instead of adding to it. Exceptions become errors too, including a
  // plain std::runtime_error. Refusals after parsing have no token of their own and are placed at
  // the final period, 1:10.
  const std::vector<Case> cases = {
      {"begin end.", [](TPSPascalCompiler& c) { c.OnUses = [](auto&, const std::string&) { return false; }; },
       {"[Error] (1:1): Unknown identifier 'SYSTEM'"}},
      {"uses Foo; begin end.",
       [](TPSPascalCompiler& c) { c.OnUses = [](auto&, const std::string& u) { return u == "SYSTEM"; }; },
       {"[Error] (1:6): Unknown identifier 'Foo'"}},
      {"uses Foo; begin end.",
       [](TPSPascalCompiler& c) {
         c.OnUses = [](TPSPascalCompiler& cc, const std::string& u) {
           if (u == "FOO") cc.MakeError({}, TPSPascalCompilerErrorType::ecCustomError, "Foo is broken");
           return u == "SYSTEM";
         };
       },
       {"[Error] (1:6): Foo is broken"}},
      {"uses Foo; begin end.",
       [](TPSPascalCompiler& c) {
         c.OnUses = [](TPSPascalCompiler&, const std::string& u) {
           if (u == "FOO") throw EPSCompilerException("cannot load Foo");
           return true;
         };
       },
       {"[Error] (1:6): cannot load Foo"}},
      {"procedure P; begin end; begin end.",
       [](TPSPascalCompiler& c) {
         c.OnExportCheck = [](auto&, TPSInternalProcedure& p, const std::string&) { return p.Name.Name != "P"; };
       },
       {"[Error] (1:11): Routine P was refused by the export check"}},
      {"begin end.", [](TPSPascalCompiler& c) { c.OnBeforeOutput = [](auto&) { return false; }; },
       {"[Error] (1:10): Output was refused by the host"}},
      {"begin end.",
       [](TPSPascalCompiler& c) { c.OnBeforeCleanup = [](auto&) { throw std::runtime_error("cleanup failed"); }; },
       {"[Error] (1:10): cleanup failed"}},
  };
  for (const Case& c : cases) {
    const CompileResult r = CompileScript(c.script, c.setup);
    EXPECT_FALSE(r.Ok) << c.script;
    EXPECT_EQ(r.Messages, c.messages) << c.script;
  }
}

// The system unit is imported even when a script does not name it, so "uses System" must be
// recognised as already done and not reach the callback a second time.
TEST(CompilerCallbacks, NamingTheSystemUnitImportsNothingAgain) {
  int systemCalls = 0;
  const CompileResult r = CompileScript("uses System; begin end.", [&](TPSPascalCompiler& c) {
    c.OnUses = [&](TPSPascalCompiler& cc, const std::string& unit) {
      if (unit == "SYSTEM") {
        ++systemCalls;
        cc.AddUsedVariableN("Self", "Integer");  // a second registration would be a duplicate
      }
      return true;
    };
  });
  EXPECT_TRUE(r.Ok) << (r.Messages.empty() ? "" : r.Messages.front());
  // Counting the calls checks the rule directly, without depending on the duplicate registration
  // to make the compile fail.
  EXPECT_EQ(systemCalls, 1);
}

// The main body goes through the check as well, and comes first. For F the string starts with the
// result type, 18 for string, then has the Byte by value as @28 and the Int64 by reference as !8.
TEST(CompilerCallbacks, ExportCheckSeesEveryRoutineWithItsDeclaration) {
  Strings seen;
  const CompileResult r =
      CompileScript("function F(a: Byte; var b: Int64): string; begin end; begin end.", [&](TPSPascalCompiler& c) {
        c.OnExportCheck = [&](auto&, TPSInternalProcedure& p, const std::string& decl) {
          seen.push_back(p.Name.Name + " " + decl);
          return true;
        };
      });
  EXPECT_TRUE(r.Ok);
  EXPECT_EQ(seen, (Strings{"!MAIN -1", "F 18 @28 !8"}));
}

// Records the callbacks in one list so that their order is tested along with their arguments. The
// routine's start comes before its local variable and its end after it, and the main body reports
// neither a start nor an end.
TEST(CompilerCallbacks, VariablesAndRoutinesAreReportedAsTheyAreDeclared) {
  Strings events;
  CompileScript("var a, b: Byte; procedure P; var l: Integer; begin end; begin end.", [&](TPSPascalCompiler& c) {
    c.OnUseVariable = [&](auto&, TPSVariableKind kind, std::uint32_t index, std::uint32_t procNo,
                          std::uint32_t pos, const std::string&) {
      // The procedure number is unsigned and has all bits set for a global variable, so the cast
      // to a signed type prints it as -1. The index counts separately for globals and for a
      // routine's locals: a and b are 0 and 1, and l is 0 again.
      events.push_back("var " + std::to_string(static_cast<int>(kind)) + " " + std::to_string(index) + " " +
                       std::to_string(static_cast<std::int32_t>(procNo)) + " @" + std::to_string(pos));
    };
    c.OnFunctionStart = [&](auto&, const std::string& name, std::uint32_t, std::uint32_t row, std::uint32_t col) {
      events.push_back("start " + name + " " + std::to_string(row) + ":" + std::to_string(col));
    };
    c.OnFunctionEnd = [&](auto&, const std::string& name, std::uint32_t, std::uint32_t, std::uint32_t) {
      events.push_back("end " + name);
    };
  });
  EXPECT_EQ(events, (Strings{"var 0 0 -1 @4", "var 0 1 -1 @7", "start P 1:27", "var 2 0 1 @33", "end P"}));
}

TEST(CompilerCallbacks, AttributesAreCheckedByTheirTypeAndWrittenWithTheType) {
  // Returns a setup function that registers the Doc attribute with a hook that accepts or refuses.
  // The flag is captured by value at each level because the inner callbacks run after this call
  // has returned.
  const auto setup = [](bool accept) {
    return [accept](TPSPascalCompiler& c) {
      c.OnUses = OnSystem([accept](TPSPascalCompiler& cc) {
        TPSAttributeType* doc = cc.AddAttributeType("Doc");
        doc->AddField("Text", cc.FindType("string"));
        TPSConstData level = ZeroConst(cc.FindType("Byte"));
        level.Int = 1;
        // The default makes the second field optional. Doc('rec') is complete and gets Level 1,
        // whereas Doc() fails because Text has no default.
        doc->AddField("Level", cc.FindType("Byte")).Default = level;
        doc->OnApplyToType = [accept](auto&, const TPSAttribute&, TPSType&) { return accept; };
      });
    };
  };
  const char* script = "type [Doc('rec')] R = record a: Byte; end; var r: R; begin end.";
  const CompileResult ok = CompileScript(script, setup(true));
  ASSERT_TRUE(ok.Ok) << ok.Messages.front();
  // The attribute is written under the type it belongs to, with its name in upper case and each
  // value preceded by its type number: 18 for the string and 28 for the Byte, whose 1 comes from
  // the default.
  EXPECT_NE(ok.Disassembly.find("type 29 Record 28\n  attribute \"DOC\" 18:\"rec\" 28:1\n"), std::string::npos)
      << ok.Disassembly;
  EXPECT_EQ(CompileScript(script, setup(false)).Messages, (Strings{"[Error] (1:7): Attribute Doc was refused"}));

  // These run with the accepting hook, so a failure comes from reading the attribute and not from
  // the hook. Argument errors are placed at the token after the problem: Doc(1) reports column 12,
  // the closing parenthesis, and the surplus 3 in Doc('a', 2, 3) reports column 20.
  const std::vector<std::pair<const char*, const char*>> errors = {
      {"type [Nope('x')] R = Byte;", "[Error] (1:7): Unknown identifier 'Nope'"},
      {"type [Doc 'x'] R = Byte;", "[Error] (1:11): opening parenthesis ('(')expected"},
      {"type [Doc(1)] R = Byte;", "[Error] (1:12): Type mismatch"},
      {"type [Doc()] R = Byte;", "[Error] (1:12): Invalid number of parameters"},
      {"type [Doc('a', 2, 3)] R = Byte;", "[Error] (1:20): Invalid number of parameters"},
      {"type [Doc('a') R = Byte;", "[Error] (1:16): Attributes not closed"},
      {"type [Doc('a')] ;", "[Error] (1:17): Identifier expected"},
  };
  for (const auto& [text, message] : errors) {
    EXPECT_EQ(CompileScript(text, setup(true)).Messages, Strings{message}) << text;
  }
}

}  // namespace
}  // namespace ostrel::front
