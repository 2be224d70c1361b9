// Instruction sequences the compiler must produce, as the disassembler prints them, and the
// container shape of the smallest programs.

#include <gtest/gtest.h>

#include "CompilerRunSupport.h"
#include "FrontTestSupport.h"

namespace ostrel::front {
namespace {

using Strings = std::vector<std::string>;

// The code of procedure `proc` as disassembled: the lines after its "proc N" line up to the next
// table line, each with its leading position column.
std::string ProcCode(const CompileResult& r, int proc) {
  const std::string head = "proc " + std::to_string(proc) + " ";
  std::size_t pos = r.Disassembly.find("\n" + head);
  if (pos == std::string::npos) return {};
  pos = r.Disassembly.find('\n', pos + 1) + 1;
  std::string code;
  while (pos < r.Disassembly.size()) {
    const std::size_t end = r.Disassembly.find('\n', pos);
    const std::string line = r.Disassembly.substr(pos, end - pos);
    if (line.rfind("proc ", 0) == 0 || line.rfind("var ", 0) == 0) break;
    code += line + "\n";
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return code;
}

struct CodeCase {
  const char* name;
  const char* text;
  int proc;
  const char* code;  // the disassembled code of `proc`
};

class GoldenCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(GoldenCode, MatchesDisassembly) {
  const CodeCase& c = GetParam();
  const CompileResult r = CompileScript(c.text);
  ASSERT_TRUE(r.Ok) << Joined(r.Messages);
  EXPECT_EQ(ProcCode(r, c.proc), c.code) << r.Disassembly;
}

const CodeCase kGolden[] = {
    {"EmptyProgramIsOneReturn", "begin end.", 0, "     0  Return\n"},
    {"IfElse", "var a: Boolean; b: Integer; begin if a then b := 1 else b := 2; end.", 0,
     "     0  PushType 27\n"
     "     5  Assign L0, G0\n"
     "    16  SetFlag L0, 1\n"
     "    23  Pop\n"
     "    24  FlagGoto @49\n"
     "    29  Assign G1, 11:1\n"
     "    44  Goto @64\n"
     "  @49:\n"
     "    49  Assign G1, 11:2\n"
     "  @64:\n"
     "    64  Return\n"},
    // Result is parameter 0, the declared parameters follow, the first local is local 0.
    {"ResultParametersAndLocals",
     "function F(p, q: Integer): Integer; var l: Integer; begin l := p; Result := l + q; end; begin end.", 1,
     "     0  PushType 11\n"
     "     5  Assign L0, P1\n"
     "    16  Assign P0, L0\n"
     "    27  Calc Add P0, P2\n"
     "    39  Return\n"},
    // Arguments are pushed from the last to the first, then the result reference.
    {"ArgumentsLastToFirst",
     "function F(a, b: Integer): Integer; begin Result := a; end; var x: Integer; begin x := F(1, 2); end.", 0,
     "     0  PushType 11\n"
     "     5  PushType 11\n"
     "    10  Assign L1, 11:2\n"
     "    25  PushType 11\n"
     "    30  Assign L2, 11:1\n"
     "    45  PushVar L0\n"
     "    51  Call 1\n"
     "    56  Pop\n"
     "    57  Pop\n"
     "    58  Pop\n"
     "    59  Assign G0, L0\n"
     "    70  Pop\n"
     "    71  Return\n"},
    {"AddInPlace", "var a: Integer; begin a := a + 1; end.", 0,
     "     0  Calc Add G0, 11:1\n"
     "    16  Return\n"},
    {"ForLoopComparesCounterInPlace", "var i, n: Integer; begin for i := 1 to 10 do n := n + i; end.", 0,
     "     0  Assign G0, 11:1\n"
     "    15  PushType 27\n"
     "  @20:\n"
     "    20  Compare LE L0, G0, 11:10\n"
     "    41  CondNotGoto @74, L0\n"
     "    51  Calc Add G1, G0\n"
     "    63  Inc G0\n"
     "    69  Goto @20\n"
     "  @74:\n"
     "    74  Pop\n"
     "    75  Return\n"},
    // Break inside CASE drops the case's two temporaries on the way out.
    {"BreakInCaseDropsItsTemporaries", "var i: Integer; begin while True do case i of 1: break; end; end.", 0,
     "     0  PushType 27\n"
     "  @5:\n"
     "     5  Assign L0, 27:1\n"
     "    17  CondNotGoto @96, L0\n"
     "    27  PushType 11\n"
     "    32  Assign L1, G0\n"
     "    43  PushType 27\n"
     "    48  Compare EQ L2, L1, 11:1\n"
     "    69  CondNotGoto @89, L2\n"
     "    79  Pop2Goto @96\n"
     "    84  Goto @89\n"
     "  @89:\n"
     "    89  Pop\n"
     "    90  Pop\n"
     "    91  Goto @5\n"
     "  @96:\n"
     "    96  Pop\n"
     "    97  Return\n"},
    // Break inside try/finally leaves the try block through the executor.
    {"BreakInTryLeaves", "begin while True do try break; finally end; end.", 0,
     "     0  PushType 27\n"
     "  @5:\n"
     "     5  Assign L0, 27:1\n"
     "    17  CondNotGoto @58, L0\n"
     "    27  PushTry @51, -, -, @53\n"
     "    44  Leave @58\n"
     "    49  PopTry 0\n"
     "  @51:\n"
     "    51  PopTry 1\n"
     "  @53:\n"
     "    53  Goto @5\n"
     "  @58:\n"
     "    58  Pop\n"
     "    59  Return\n"},
    {"ExitInTryIsReturn", "procedure P; begin try exit; finally end; end; begin end.", 1,
     "     0  PushTry @20, -, -, @22\n"
     "    17  Return\n"
     "    18  PopTry 0\n"
     "  @20:\n"
     "    20  PopTry 1\n"
     "  @22:\n"
     "    22  Return\n"},
    {"ArrayConstructor", "var x: array of Integer; begin x := [1, 2, 3]; end.", 0,
     "     0  PushType 29\n"
     "     5  PushType 11\n"
     "    10  Assign L1, 11:3\n"
     "    25  PushVar L0\n"
     "    31  Call 1\n"
     "    36  Pop\n"
     "    37  Pop\n"
     "    38  Assign L0[0], 11:1\n"
     "    57  Assign L0[1], 11:2\n"
     "    76  Assign L0[2], 11:3\n"
     "    95  Assign G0, L0\n"
     "   106  Pop\n"
     "   107  Return\n"},
    {"StringElementSetter", "var s: string; begin s[2] := 'x'; end.", 0,
     "     0  PushType 0\n"
     "     5  SetPointer L0, G0\n"
     "    16  PushType 11\n"
     "    21  Assign L1, 11:2\n"
     "    36  PushType 23\n"
     "    41  Assign L2, 23:120\n"
     "    53  Call 1\n"
     "    58  Pop\n"
     "    59  Pop\n"
     "    60  Pop\n"
     "    61  Return\n"},
    {"RoutineWithoutStatements", "procedure P; begin end; begin end.", 1, "     0  Return\n"},
};

INSTANTIATE_TEST_SUITE_P(Compiler, GoldenCode, ::testing::ValuesIn(kGolden),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CodeGen, EmptyProgramContainer) {
  const CompileResult r = CompileScript("begin end.");
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Output.substr(0, 8), std::string("IFPS\x17\x00\x00\x00", 8));
  EXPECT_EQ(r.Lines("proc "), (Strings{"proc 0 internal export \"!MAIN\" \"-1\""}));
  EXPECT_EQ(r.Lines("main "), (Strings{"main 0"}));
  const Strings types = r.Lines("type ");
  ASSERT_GE(types.size(), 2u);
  EXPECT_EQ(types[0], "type 0 Pointer");
  EXPECT_TRUE(r.Lines("var ").empty());
}

}  // namespace
}  // namespace ostrel::front

namespace ostrel::front {
namespace {

// Classes: `as` is the checked conversion (Calc As with the class's type number), `is` compares
// with it, and Assigned compares the object with a cleared value of its own type.
TEST(CodeGen, ClassConversionsAndAssigned) {
  const auto setup = [](TPSPascalCompiler& c) {
    c.OnUses = OnSystem([](TPSPascalCompiler& compiler) {
      TPSCompileTimeClass* base = compiler.AddClassN(nullptr, "TObject");
      TPSCompileTimeClass* foo = compiler.AddClassN(base, "TFoo");
      foo->RegisterMethod("function Size: Integer;");
    });
  };
  const CompileResult r = CompileScript(
      "var o: TObject; f: TFoo; b: Boolean; n: Integer;"
      " begin f := o as TFoo; b := o is TFoo; b := Assigned(o); n := f.Size; end.",
      setup);
  ASSERT_TRUE(r.Ok) << Joined(r.Messages);
  const std::string code = ProcCode(r, 0);
  const std::string foo = r.Lines("type ").back();  // TFoo is the last type numbered
  const std::string fooNo = foo.substr(5, foo.find(' ', 5) - 5);
  // Type 10 is LongWord in the predefined prefix: the class's number travels as a LongWord.
  EXPECT_NE(code.find("     0  Assign G1, G0\n    11  Calc As G1, 10:" + fooNo + "\n"), std::string::npos) << code;
  EXPECT_NE(code.find("Compare Is G2, G0, 10:" + fooNo + "\n"), std::string::npos) << code;
  // Assigned(o): o against a cleared TObject (numbered just before TFoo, declared first).
  const std::string objectNo = std::to_string(std::stoi(fooNo) - 1);
  EXPECT_NE(code.find("PushType " + objectNo + "\n    53  Compare NE G2, G0, L0\n"), std::string::npos) << code;
  EXPECT_EQ(code.find("ASSIGNED"), std::string::npos);
  EXPECT_EQ(r.Lines("proc 1 ").size(), 1u);  // the method's external procedure
}

}  // namespace
}  // namespace ostrel::front
