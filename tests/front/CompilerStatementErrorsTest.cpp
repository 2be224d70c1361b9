// Compile errors of statements and expressions: each row is a script and the one message it must
// give, with its row and column.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CompilerRunSupport.h"
#include "FrontTestSupport.h"

namespace ostrel::front {
namespace {

// Checks what the compiler reports for scripts that are wrong, nested too deeply or needlessly
// complicated. Fixed cases sit in tables of script and expected message, and a parameterized body
// compiles each row and compares the full text, column included. Class assignments and depth
// limits have their own tests, because they need a registered class or script text generated to a
// given depth. The scripts are only compiled here and never run.
struct ErrorCase {
  const char* name;
  const char* text;
  const char* message;
};

class StatementErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(StatementErrors, GiveTheirMessage) {
  const ErrorCase& c = GetParam();
  // No setup callback is passed, so a row can use only names that the compiler supplies itself or
  // that the script declares.
  const CompileResult r = CompileScript(c.text);
  EXPECT_FALSE(r.Ok);
  // Calling back() on an empty vector is undefined, so a compile without messages has to stop the
  // row here.
  ASSERT_FALSE(r.Messages.empty());
  // Only the last message is compared; earlier ones do not fail the row but are printed when it
  // does.
  EXPECT_EQ(r.Messages.back(), c.message) << Joined(r.Messages);
}

// Columns count from 1, and an error points at the token where the compiler noticed it. In "begin
// i 1;" that is the 1 found in place of ':=', column 25. A type mismatch in an assignment shows
// only once the whole expression is read, so 'a' + 'b' is reported at the semicolon, column 37. An
// unknown label is reported at its name, but an invalid jump at the goto itself. Editing a
// script's spacing therefore means recounting its column.
const ErrorCase kErrors[] = {
    {"UnknownIdentifier", "begin x := 1; end.", "[Error] (1:7): Unknown identifier 'x'"},
    {"AssignmentExpected", "var i: Integer; begin i 1; end.", "[Error] (1:25): Assignment expected"},
    {"TypeMismatchInAssignment", "var i: Integer; begin i := 'a' + 'b'; end.", "[Error] (1:37): Type mismatch"},
    {"ThenExpected", "var b: Boolean; begin if b do ; end.", "[Error] (1:28): 'THEN' expected"},
    {"DoExpected", "var b: Boolean; begin while b then ; end.", "[Error] (1:31): 'DO' expected"},
    {"ToExpected", "var i: Integer; begin for i := 1 do ; end.", "[Error] (1:34): 'TO' expected"},
    {"OfExpected", "var i: Integer; begin case i do 1: ; end; end.", "[Error] (1:30): 'OF' expected"},
    {"NotInLoop", "begin break; end.", "[Error] (1:7): Not in a loop"},
    {"ContinueNotInLoop", "procedure P; begin continue; end; begin end.", "[Error] (1:20): Not in a loop"},
    {"VariantLoopVariable", "var v: Variant; begin for v := 1 to 3 do ; end.", "[Error] (1:27): Type mismatch"},
    {"RealLoopVariable", "var e: Extended; begin for e := 1 to 3 do ; end.", "[Error] (1:28): Type mismatch"},
    {"InvalidNumberOfParameters", "procedure P(a, b: Integer); begin end; begin P(1); end.",
     "[Error] (1:49): Invalid number of parameters"},
    {"VarArgumentMustBeVariable", "begin Inc(5); end.", "[Error] (1:11): Variable Expected"},
    {"VarArgumentTypeMustMatch", "procedure P(var x: Integer); begin end; var b: Byte; begin P(b); end.",
     "[Error] (1:62): Type mismatch"},
    {"IndexOnInteger", "var i: Integer; begin i[1] := 2; end.", "[Error] (1:24): Semicolon (';') expected"},
    {"ClosingBracketExpected", "var a: array of Integer; begin a[1 := 2; end.",
     "[Error] (1:36): Closing square bracket (']') expected"},
    {"ClosingParenthesisExpected", "var i: Integer; begin i := (1 + 2; end.",
     "[Error] (1:34): Closing parenthesis expected"},
    {"OpenParenthesisAfterChr", "var c: Char; begin c := Chr 65; end.",
     "[Error] (1:29): opening parenthesis ('(')expected"},
    {"SyntaxError", "var i: Integer; begin i := *; end.", "[Error] (1:28): Syntax error"},
    {"WithNeedsRecordOrClass", "var i: Integer; begin with i do ; end.", "[Error] (1:28): Class type expected"},
    {"GotoUnknownLabel", "begin goto L; end.", "[Error] (1:12): Unknown identifier 'L'"},
    {"GotoIntoLoop", "label L; var i: Integer; begin goto L; while i < 3 do begin L: i := i + 1; end; end.",
     "[Error] (1:32): Invalid jump"},
    // A goto after the loop ended, back into it, is caught too: the ranges are checked at the end.
    {"LaterGotoIntoClosedLoop", "label L; var i: Integer; begin while i < 3 do begin L: i := i + 1; end; goto L; end.",
     "[Error] (1:73): Invalid jump"},
    {"GotoOutOfTry", "label L; begin try goto L; finally end; L: end.", "[Error] (1:20): Invalid jump"},
    {"ResultInProcedure", "procedure P; begin Result := 1; end; begin end.", "[Error] (1:20): Unknown identifier 'Result'"},
    {"StringElementNeedsChar", "var s: string; begin s[1] := 5; end.", "[Error] (1:31): Type mismatch"},
    {"NoResult", "procedure P; begin end; var i: Integer; begin i := P; end.", "[Error] (1:52): No result"},
    {"EndInsideTryPart", "begin try ; end.", "[Error] (1:13): Identifier expected"},
};

// The name field becomes part of the test name, so it must be unique in the table and hold only
// characters gtest accepts there.
INSTANTIATE_TEST_SUITE_P(Compiler, StatementErrors, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// A class and a 32-bit integer meet only in the constant 0 (nil).
TEST(StatementErrorsWithClasses, ClassFromIntegerOnlyZero) {
  // TObject is not declared by these scripts, so it is registered, without an ancestor, while the
  // predefined unit is being set up.
  const auto compile = [](const char* text) {
    return CompileScript(text, [](TPSPascalCompiler& c) {
      c.OnUses = OnSystem([](TPSPascalCompiler& compiler) { compiler.AddClassN(nullptr, "TObject"); });
    });
  };
  EXPECT_TRUE(compile("var o: TObject; begin o := 0; end.").Ok);
  // Comparing the whole vector also proves that nothing else was reported. Column 29 is the
  // semicolon after the 5, since the types are checked once the right side has been read.
  EXPECT_EQ(compile("var o: TObject; begin o := 5; end.").Messages,
            std::vector<std::string>{"[Error] (1:29): Type mismatch"});
  EXPECT_EQ(compile("var o: TObject; i: Integer; begin i := 3; o := i; end.").Messages,
            std::vector<std::string>{"[Error] (1:49): Type mismatch"});
}

// The reader is recursive: text nested deeper than the limit is a compile error, never a crash of
// the native stack, whatever construct nests; text just inside the limit compiles.
std::string Repeated(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

TEST(Nesting, TooDeepIsAnErrorAndTheLimitItselfCompiles) {
  struct Case {
    const char* name;
    std::function<std::string(int)> script;  // nested `depth` levels deep
  };
  // Each generator repeats one construct n times and closes it again, so that depth is the only
  // thing wrong with the text. For n = 3, "blocks" gives three "begin ", two "end; " and the final
  // "end.", which balances. A new recursive path in the reader needs a row of its own here.
  const Case cases[] = {
      {"parentheses", [](int n) { return "var i: Integer; begin i := " + Repeated("(", n) + "1" + Repeated(")", n) + "; end."; }},
      {"blocks", [](int n) { return Repeated("begin ", n) + Repeated("end; ", n - 1) + "end."; }},
      {"if statements", [](int n) { return "var b: Boolean; begin " + Repeated("if b then ", n) + "b := True; end."; }},
      {"array types", [](int n) { return "type T = " + Repeated("array of ", n) + "Integer; begin end."; }},
      {"constant expressions", [](int n) { return "const K = " + Repeated("(", n) + "1" + Repeated(")", n) + "; begin end."; }},
      {"unary minus", [](int n) { return "var i: Integer; begin i := " + Repeated("- ", n) + "1; end."; }},
      {"unary plus", [](int n) { return "var i: Integer; begin i := " + Repeated("+ ", n) + "1; end."; }},
      {"not", [](int n) { return "var b: Boolean; begin b := " + Repeated("not ", n) + "True; end."; }},
      {"constant minus", [](int n) { return "const K = " + Repeated("- ", n) + "1; begin end."; }},
      {"constant not", [](int n) { return "const K = " + Repeated("not ", n) + "1; begin end."; }},
  };
  for (const Case& c : cases) {
    // All constructs share one loop, so the trace is what names the failing one.
    SCOPED_TRACE(c.name);
    const CompileResult deep = CompileScript(c.script(100000));
    EXPECT_FALSE(deep.Ok);
    // Exactly one message is allowed: leaving thousands of open levels must not add a follow-up
    // error for each missing closer. The assertion also guards the index below, and a failure ends
    // the test with the remaining constructs unchecked.
    ASSERT_EQ(deep.Messages.size(), 1u) << Joined(deep.Messages);
    EXPECT_NE(deep.Messages[0].find("Nested too deeply"), std::string::npos) << deep.Messages[0];
    // The depth follows kMaxNesting, so changing the limit moves this check along with it, while
    // the failing depth above stays fixed and must remain beyond the limit.
    const CompileResult usual = CompileScript(c.script(kMaxNesting / 2));
    EXPECT_TRUE(usual.Ok) << Joined(usual.Messages);
  }
}

// The code generator walks an expression's value tree recursively: a long chain of operators
// (or chains inside the operands of chains) is an error past the limit, never a stack overflow.
// Operands that fold to a constant make no node and do not count.
TEST(Nesting, OperatorChainsTooDeepAreAnError) {
  const auto assign = [](const std::string& expression) {
    return "var i: Integer; begin i := 1; i := " + expression + "; end.";
  };
  // The first expression is one flat chain of 300000 additions. The second nests 300 parentheses
  // with ten additions in each, 3000 in all, though no single chain is longer than ten. It must
  // fail for its operators and not for its parentheses, so 300 levels have to stay within the
  // nesting limit.
  for (const std::string& deep : {Repeated("i + ", 300000) + "1",
                                  Repeated("(i + i + i + i + i + i + i + i + i + i + ", 300) + "i" + Repeated(")", 300)}) {
    const CompileResult result = CompileScript(assign(deep));
    EXPECT_FALSE(result.Ok);
    ASSERT_EQ(result.Messages.size(), 1u) << Joined(result.Messages);
    EXPECT_NE(result.Messages[0].find("Expression too complex"), std::string::npos) << result.Messages[0];
  }
  // The first chain has kMaxOperatorDepth - 1 additions, none of which can fold because i is a
  // variable. In the second, the leading ones fold from left to right into 300000, which leaves a
  // single addition with i.
  for (const std::string& usual : {Repeated("i + ", kMaxOperatorDepth - 1) + "1", Repeated("1 + ", 300000) + "i"}) {
    const CompileResult result = CompileScript(assign(usual));
    EXPECT_TRUE(result.Ok) << Joined(result.Messages);
  }
}

struct WarningCase {
  const char* text;
  const char* message;
};

class AndOrWarnings : public ::testing::TestWithParam<WarningCase> {};

// The compile must succeed with the warning as its sole message, so an extra hint would fail the
// row too.
TEST_P(AndOrWarnings, WarnAndCompile) {
  const CompileResult r = CompileScript(GetParam().text);
  EXPECT_TRUE(r.Ok) << Joined(r.Messages);
  EXPECT_EQ(r.Messages, std::vector<std::string>{GetParam().message});
}

// The column is that of the constant operand: 31 when it stands on the left, 36 after "b or" and
// 37 after "b and". A constant that leaves b unchanged is called not needed, while one that
// decides the result alone, as in "b and False", is reported as a fixed value.
INSTANTIATE_TEST_SUITE_P(
    Compiler, AndOrWarnings,
    ::testing::Values(
        WarningCase{"var a, b: Boolean; begin a := b and True; end.", "[Warning] (1:37): \"and True\" is not needed"},
        WarningCase{"var a, b: Boolean; begin a := True and b; end.", "[Warning] (1:31): \"True and\" is not needed"},
        WarningCase{"var a, b: Boolean; begin a := b and False; end.",
                    "[Warning] (1:37): Calculation always evaluates to False"},
        WarningCase{"var a, b: Boolean; begin a := b or True; end.",
                    "[Warning] (1:36): Calculation always evaluates to True"},
        WarningCase{"var a, b: Boolean; begin a := b or False; end.", "[Warning] (1:36): \"or False\" is not needed"},
        WarningCase{"var a, b: Boolean; begin a := False or b; end.", "[Warning] (1:31): \"False or\" is not needed"}));

}  // namespace
}  // namespace ostrel::front
