// Instruction sequences the compiler emits together (the if statement, loop conditions, pushed
// arguments, popped temporaries) run as one step when they can; these tests hold them to the
// results, errors, positions and hook calls of the single instructions.
#include <gtest/gtest.h>

#include "ExecTestSupport.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

class Sequences : public ExecFixture {};

// if G1 <op> G2 then G0 := 1 else G0 := 2, with G1 and G2 of the given types.
std::string ifProgram(const char* leftType, const char* rightType, const char* op) {
  return std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + leftType + "\ntype 3 " + rightType +
         "\nproc internal\n  PushType 1\n  Compare " + op +
         " L0, G1, G2\n  SetFlag L0, 1\n  Pop\n  FlagGoto @else\n  Assign G0, 0:1\n  Return\n"
         "@else:\n  Assign G0, 0:2\n  Return\nvar 0\nvar 2\nvar 3\n";
}

TEST_F(Sequences, IfOverEveryKindOfOperand) {
  struct Case {
    const char* left;
    const char* right;
    const char* op;
    int64_t l, r;
    int64_t expected;
  };
  for (const Case& c : {Case{"S32", "S32", "LT", 1, 2, 1}, Case{"S32", "S32", "LT", 2, 1, 2},
                        Case{"U8", "S64", "GE", 200, 200, 1}, Case{"U32", "S32", "GT", -1, 5, 1},
                        Case{"Double", "S32", "EQ", 3, 3, 1}, Case{"Currency", "S32", "NE", 1, 1, 2}}) {
    SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
    Load(ifProgram(c.left, c.right, c.op));
    if (std::string(c.left) == "Currency") {
      store<int64_t>(G(1)->value(), c.l * 10000);
    } else {
      writeInteger(G(1)->value(), G(1)->Type, c.l);
    }
    writeInteger(G(2)->value(), G(2)->Type, c.r);
    EXPECT_TRUE(Run().ok);
    EXPECT_EQ(Int(0), c.expected);
  }
}

// for G1 := 0 to 2 do Inc(G0): the loop's Inc and Goto run as one step for 32-bit counters and
// as the single instructions for every other width; each counts up.
TEST_F(Sequences, CountingLoopsOverEveryIntegerWidth) {
  for (const char* counter : {"S32", "U32", "U8", "S8", "U16", "S16", "S64"}) {
    SCOPED_TRACE(counter);
    Load(std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + counter +
         "\nproc internal\n  PushType 1\n@top:\n  Compare LE L0, G1, 0:2\n"
         "  CondNotGoto @end, L0\n  Inc G0\n  Inc G1\n  Goto @top\n@end:\n  Pop\n  Return\n"
         "var 0\nvar 2\n");
    const Outcome o = Run();
    EXPECT_TRUE(o.ok) << o;
    EXPECT_EQ(Int(0), 3);
    EXPECT_EQ(Int(1), 3);
  }
}

TEST_F(Sequences, AnErrorInsideTheIfIsReportedWhereItHappens) {
  // The comparison fails: at the Compare's end, with the temporary still pushed.
  const Outcome o = LoadAndRun(ifProgram("S32", "AnsiString", "EQ"));
  EXPECT_RUN_ERROR(o, ErTypeMismatch, "Type Mismatch", 22);
  EXPECT_EQ(exec.CallStack().Count(), 1u);
}

TEST_F(Sequences, APushThatDoesNotFitIsOutOfMemoryAtThePush) {
  Load(ifProgram("S32", "S32", "LT"));
  exec.CallStack().SetLimit(4);
  EXPECT_RUN_ERROR(Run(), erOutOfMemory, "Out Of Memory", 5);
}

TEST_F(Sequences, IfOnABooleanAndItsNegation) {
  for (bool negate : {false, true}) {
    for (int value : {0, 1}) {
      Load(std::string("main 0\ntype 0 S32\ntype 1 U8 export \"BOOLEAN\"\nproc internal\n  PushType 1\n"
                       "  Assign L0, G1\n") +
           (negate ? "  BoolNot L0\n" : "") +
           "  SetFlag L0, 1\n  Pop\n  FlagGoto @else\n  Assign G0, 0:1\n  Return\n@else:\n"
           "  Assign G0, 0:2\n  Return\nvar 0\nvar 1\n");
      SetInt(1, value);
      EXPECT_TRUE(Run().ok);
      EXPECT_EQ(Int(0), (value != 0) != negate ? 1 : 2) << negate << value;
    }
  }
}

TEST_F(Sequences, LoopConditionsStoreTheirBoolean) {
  // while G0 < 10 do G0 := G0 + 3, the condition temporary left for inspection at the end.
  Load(R"(
main 0
type 0 S32
type 1 U8
proc internal
  PushType 1
@loop:
  Compare LT L0, G0, 0:10
  CondNotGoto @end, L0
  Calc Add G0, 0:3
  Goto @loop
@end:
  Assign G1, L0
  Pop
  Return
var 0
var 1
)");
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 12);
  EXPECT_EQ(Int(1), 0);
}

TEST_F(Sequences, PushedArgumentsKeepTheirValueAndType) {
  Load(R"(
main 0
type 0 S32
type 1 S64
proc internal
  PushType 1
  Assign L0, G0
  Assign G1, L0
  Pop
  PushType 0
  Assign L0, G0
  Calc Add L0, 0:1
  Assign G2, L0
  Pop
  Return
var 0
var 1
var 0
)");
  SetInt(0, -5);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(1), -5);  // S32 into S64: converted by the assignment rules
  EXPECT_EQ(Int(2), -4);
}

TEST_F(Sequences, PoppingTooManyStopsAtTheFailingPop) {
  const Outcome o = LoadAndRun(R"(
main 1
type 0 S32
proc 0 internal
  PushType 0
  PushType 0
  Pop
  Pop
  Pop
  Return
proc 1 internal
  Call 0
  Return
)");
  EXPECT_RUN_ERROR(o, erOutOfStackRange, "Out Of Stack Range", 13);
  EXPECT_EQ(exec.CallStack().Count(), 1u);  // the two locals went, the return address stayed
}

TEST_F(Sequences, TheHookSeesEachInstructionOfASequence) {
  Load(ifProgram("S32", "S32", "LT"));
  std::vector<uint32_t> seen;
  exec.SetInstructionHook([&](TPSExec& e) { seen.push_back(e.CurrentPosition()); });
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 5, 22, 29, 30, 51, 66}));
  EXPECT_EQ(Int(0), 2);
}

TEST_F(Sequences, AJumpToAReturnReturnsFromThere) {
  // Exit through a Goto to the Return inside try/finally: the pending return is the Return's
  // position, and the finally part runs before leaving.
  Load(R"(
main 1
type 0 S32
proc 0 internal
  PushTry @fin, -, -, @end
  Goto @ret
  PopTry 0
@fin:
  Inc G0
  PopTry 1
@end:
  Calc Add G0, 0:10
@ret:
  Return
proc 1 internal
  Call 0
  Return
var 0
)");
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 1);
}

}  // namespace
}  // namespace ostrel::vm
