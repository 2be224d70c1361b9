// Exception frames: try/finally, try/except and their combinations as the compiler emits them,
// exit through finally parts, errors inside handlers, re-raising, and the pending state of a
// finally part surviving whatever runs inside it.
//
// The programs record their path in G0: "mark k" appends the digit k (G0 := G0 * 10 + k).
#include <gtest/gtest.h>

#include <sstream>

#include "ExecTestSupport.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

// Types: 0 S32, 1 U8, 2 AnsiString, 3 Pointer. Globals: G0 path, G1 G2 S32, G3 U8, G4 S32.
// Procedures 0 to 2 are the built-ins the tests use; the test's own follow from 3.
std::string program(std::string_view mainAndProcs, uint32_t main) {
  std::ostringstream out;
  out << "main " << main << "\ntype 0 S32\ntype 1 U8\ntype 2 AnsiString\ntype 3 Pointer\n"
      << "proc 0 external \"EXCEPTIONTYPE\" \"\\x01\"\n"
      << "proc 1 external \"EXCEPTIONPOS\" \"\\x01\"\n"
      << "proc 2 external \"RAISELASTEXCEPTION\" \"\\x00\"\n";
  std::istringstream in{std::string(mainAndProcs)};
  std::string line;
  while (std::getline(in, line)) {
    const size_t at = line.find("mark ");
    if (at != std::string::npos) {
      out << "  Calc Mul G0, 0:10\n  Calc Add G0, 0:" << line.substr(at + 5) << "\n";
    } else {
      out << line << "\n";
    }
  }
  out << "var 0\nvar 0\nvar 0\nvar 1\nvar 0\n";
  return out.str();
}

class Try : public ExecFixture {
protected:
  Outcome RunProgram(std::string_view code, uint32_t main) { return LoadAndRun(program(code, main)); }
};

TEST_F(Try, FinallyRunsAfterTheGuardedPart) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry @fin, -, -, @end
  mark 1
  PopTry 0
@fin:
  mark 2
  PopTry 1
@end:
  mark 3
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 123);
}

TEST_F(Try, DivisionByZeroIsCaughtAndItsTypeRead) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry -, @ex, -, @end
  mark 1
  Calc Div G1, 0:0
  mark 9
  PopTry 0
@ex:
  mark 2
  PushVar G3
  Call 0
  Pop
  PopTry 2
@end:
  mark 3
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(o.code, ErNoError);
  EXPECT_EQ(Int(0), 123);
  EXPECT_EQ(Int(3), ErDivideByZero);
}

TEST_F(Try, ExitInsideTryFinallyRunsTheFinallyPartAndLeaves) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry @fin, -, -, @end
  mark 1
  Return
  mark 9
  PopTry 0
@fin:
  mark 2
  PopTry 1
@end:
  mark 8
  Return
proc 4 internal
  Call 3
  mark 3
  Return
)", 4);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 123);
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

TEST_F(Try, ExitThroughNestedFinallyPartsRunsEachOnce) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry @f1, -, -, @e1
  PushTry @f2, -, -, @e2
  mark 1
  Return
  PopTry 0
@f2:
  mark 2
  PopTry 1
@e2:
  mark 8
  PopTry 0
@f1:
  mark 3
  PopTry 1
@e1:
  mark 9
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 123);
}

TEST_F(Try, ExceptInsideFinallyHandlesTheErrorThenTheFinallyRuns) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry @fin, -, -, @end
  PushTry -, @ex, -, @inner
  mark 1
  Calc Mod G1, 0:0
  PopTry 0
@ex:
  mark 2
  PopTry 2
@inner:
  mark 3
  PopTry 0
@fin:
  mark 4
  PopTry 1
@end:
  mark 5
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(o.code, ErNoError);
  EXPECT_EQ(Int(0), 12345);
}

TEST_F(Try, ErrorInsideAnExceptPartPropagatesToTheEnclosingFrame) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry -, @outer, -, @end
  PushTry -, @ex, -, @inner
  mark 1
  Calc Div G1, 0:0
  PopTry 0
@ex:
  mark 2
  PushType 2
  Negate L0
  mark 9
  PopTry 2
@inner:
  mark 8
  PopTry 0
@outer:
  mark 3
  PushVar G3
  Call 0
  Pop
  PopTry 2
@end:
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 123);
  EXPECT_EQ(Int(3), ErTypeMismatch);
  EXPECT_EQ(exec.CallStack().Count(), 0u);  // the except part's temporary was popped
}

TEST_F(Try, UncaughtErrorRunsFinallyPartsAndKeepsItsPosition) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry @fin, -, -, @end
  Calc Div G1, 0:0
  PopTry 0
@fin:
  mark 1
  PopTry 1
@end:
  mark 9
  Return
)", 3);
  EXPECT_RUN_ERROR(o, ErDivideByZero, "divide by Zero", 33);
  EXPECT_EQ(o.proc, 3u);
  EXPECT_EQ(Int(0), 1);
}

// The two three-part forms: each runs once with an error in the guarded part (G2 = 0) and once
// without, and records its path.
struct ThreePartCase {
  const char* name;
  const char* tryLine;
  const char* parts;  // the code after the guarded part
  int64_t withError, withoutError;
};

TEST_F(Try, ThreePartForms) {
  const ThreePartCase cases[] = {
      // try ... finally ... except ... end: the finally part runs first, then the except part
      // handles the error; without an error the except part is skipped.
      {"FinallyThenExcept", "PushTry @a, @b, -, @end",
       "@a:\n  mark 2\n  PopTry 1\n@b:\n  mark 3\n  PopTry 2\n", 1234, 124},
      // try ... except ... finally ... end: the second finally part runs either way.
      {"ExceptThenFinally", "PushTry -, @a, @b, @end",
       "@a:\n  mark 2\n  PopTry 2\n@b:\n  mark 3\n  PopTry 3\n", 1234, 134},
  };
  for (const ThreePartCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string code = std::string("proc 3 internal\n  ") + c.tryLine +
                             "\n  mark 1\n  Calc Div G1, G2\n  PopTry 0\n" + c.parts +
                             "@end:\n  mark 4\n  Return\n";
    Outcome o = RunProgram(code, 3);
    EXPECT_TRUE(o.ok) << o;
    EXPECT_EQ(Int(0), c.withError);
    SetInt(0, 0);
    SetInt(2, 1);
    o = Run();
    EXPECT_TRUE(o.ok) << o;
    EXPECT_EQ(Int(0), c.withoutError);
  }
}

TEST_F(Try, AnErrorInsideTheSecondFinallyPartDoesNotRunItAgain) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry -, @oex, -, @oend
  PushTry -, @ex, @fin, @end
  mark 1
  PopTry 0
@ex:
  mark 8
  PopTry 2
@fin:
  mark 2
  Calc Div G1, 0:0
  mark 9
  PopTry 3
@end:
  mark 7
  PopTry 0
@oex:
  mark 3
  PopTry 2
@oend:
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 123);
}

TEST_F(Try, AProcedureThatExitsInsideAFinallyPartKeepsThePendingExit) {
  // Procedure 4 calls 5 in the finally part that its own exit runs; 5's return must not cancel
  // 4's exit, so 4 leaves after its finally part instead of running the code after the block.
  const Outcome o = RunProgram(R"(
proc 3 internal
  Call 4
  mark 5
  Return
proc 4 internal
  PushTry @fin, -, -, @end
  mark 1
  Return
  PopTry 0
@fin:
  mark 2
  Call 5
  mark 3
  PopTry 1
@end:
  mark 9
  Return
proc 5 internal
  Inc G1
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 1235);
  EXPECT_EQ(Int(1), 1);
}

TEST_F(Try, AnErrorCaughtInsideAFinallyPartDoesNotSwallowThePendingError) {
  // The guarded part divides by zero; the finally part that runs for it catches an error of
  // its own. When the finally part ends, the division error must go on to the outer handler.
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry -, @outer, -, @outerEnd
  PushTry @fin, -, -, @innerEnd
  Calc Div G1, 0:0
  PopTry 0
@fin:
  mark 1
  PushTry -, @ex2, -, @end2
  PushType 2
  Negate L0
  PopTry 0
@ex2:
  mark 2
  PopTry 2
@end2:
  mark 3
  PopTry 1
@innerEnd:
  mark 9
  PopTry 0
@outer:
  mark 4
  PushVar G3
  Call 0
  Pop
  PopTry 2
@outerEnd:
  mark 5
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 12345);
  EXPECT_EQ(Int(3), ErDivideByZero);
}

TEST_F(Try, RaiseLastExceptionRaisesTheHandledErrorAgainAsItWas) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushTry -, @outer, -, @end
  PushTry -, @ex, -, @inner
  Nop
  Calc Div G1, 0:0
  PopTry 0
@ex:
  mark 1
  Call 2
  mark 9
  PopTry 2
@inner:
  PopTry 0
@outer:
  mark 2
  PushVar G3
  Call 0
  Pop
  PushVar G4
  Call 1
  Pop
  PopTry 2
@end:
  Return
)", 3);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 12);
  EXPECT_EQ(Int(3), ErDivideByZero);
  EXPECT_EQ(Int(4), 51);  // where the division was, not where it was raised again
}

struct Boom : std::runtime_error {
  Boom() : std::runtime_error("boom") {}
};

TEST_F(Try, HostExceptionObjectSurvivesBeingRaisedAgain) {
  exec.RegisterHostProc("THROWER", [](TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) -> bool {
    throw Boom();
  });
  const Outcome o = RunProgram(R"(
proc 3 external "THROWER" "\x00"
proc 4 internal
  PushTry -, @ex, -, @end
  Call 3
  PopTry 0
@ex:
  Call 2
  PopTry 2
@end:
  Return
)", 4);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.code, erException);
  EXPECT_EQ(o.text, "Exception: boom");
  EXPECT_EQ(o.proc, 4u);
  EXPECT_EQ(o.pos, 22u);
  ASSERT_TRUE(exec.ExceptionObject());
  EXPECT_THROW(std::rethrow_exception(exec.ExceptionObject()), Boom);
}

TEST_F(Try, UnwindingPopsTheSlotsOfTheCallsItLeaves) {
  const Outcome o = RunProgram(R"(
proc 3 internal
  PushType 2
  PushType 0
  Calc Div L1, 0:0
  Return
proc 4 internal
  PushType 0
  PushTry -, @ex, -, @end
  PushType 0
  Call 3
  PopTry 0
@ex:
  mark 1
  PopTry 2
@end:
  Pop
  Return
)", 4);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 1);
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

// Leaving try blocks by a jump (break, continue, goto): each case is a main procedure 3 with
// procedure 4 as a helper that exits through a finally part of its own (G2 counts its runs).
struct LeaveCase {
  const char* name;
  const char* code;
  bool ok;
  int64_t path;
  TIFException code2 = ErNoError;  // the error of a failing run
};

constexpr const char* kExitingHelper = R"(
proc 4 internal
  PushTry @hf, -, -, @he
  Return
  PopTry 0
@hf:
  Inc G2
  PopTry 1
@he:
  Return
)";

TEST_F(Try, LeaveRunsTheFinallyPartsOfTheBlocksItLeaves) {
  const LeaveCase cases[] = {
      // break: the finally part runs once, the jump lands after the loop.
      {"BreakOutOfTryFinally", R"(
@loop:
  PushTry @fin, -, -, @end
  mark 1
  Leave @out
  mark 9
  PopTry 0
@fin:
  mark 2
  PopTry 1
@end:
  mark 8
  Goto @loop
@out:
  mark 3
  Return
)", true, 123},
      // continue: back to the loop's condition, before the block; the finally part runs each time.
      {"ContinueRunsTheFinallyPartEachTime", R"(
@loop:
  Inc G1
  PushType 1
  Compare GT L0, G1, 0:3
  SetFlag L0, 0
  Pop
  FlagGoto @out
  PushTry @fin, -, -, @end
  mark 1
  Leave @loop
  mark 9
  PopTry 0
@fin:
  mark 2
  PopTry 1
@end:
  mark 8
  Goto @loop
@out:
  mark 3
  Return
)", true, 1212123},
      // Two blocks between the jump and its target: inner finally part, then outer.
      {"NestedBlocksInnermostFirst", R"(
@loop:
  PushTry @f1, -, -, @e1
  PushTry @f2, -, -, @e2
  mark 1
  Leave @out
  PopTry 0
@f2:
  mark 2
  PopTry 1
@e2:
  mark 8
  PopTry 0
@f1:
  mark 3
  PopTry 1
@e1:
  mark 9
  Goto @loop
@out:
  mark 4
  Return
)", true, 1234},
      // The outer block holds the target too: it stays, and ends normally later.
      {"ABlockHoldingTheTargetStays", R"(
  PushTry @f1, -, -, @e1
@loop:
  PushTry @f2, -, -, @e2
  mark 1
  Leave @out
  PopTry 0
@f2:
  mark 2
  PopTry 1
@e2:
  Goto @loop
@out:
  mark 3
  PopTry 0
@f1:
  mark 4
  PopTry 1
@e1:
  mark 5
  Return
)", true, 12345},
      // A jump inside one block leaves nothing: the finally part runs only when the block ends.
      {"AJumpInsideTheBlockLeavesNothing", R"(
  PushTry @fin, -, -, @end
  mark 1
  Leave @on
  mark 9
@on:
  mark 2
  PopTry 0
@fin:
  mark 3
  PopTry 1
@end:
  mark 4
  Return
)", true, 1234},
      // A jump to the block's own opening enters it anew: the old frame is left first.
      {"AJumpToTheOpeningOfTheBlockLeavesIt", R"(
@again:
  PushTry @fin, -, -, @end
  Inc G1
  mark 1
  PushType 1
  Compare GE L0, G1, 0:2
  SetFlag L0, 0
  Pop
  FlagGoto @stay
  Leave @again
@stay:
  PopTry 0
@fin:
  mark 2
  PopTry 1
@end:
  mark 3
  Return
)", true, 12123},
      // A try/except block is dropped: a later error is not caught by it.
      {"ATryExceptFrameIsDropped", R"(
@loop:
  PushTry -, @ex, -, @end
  mark 1
  Leave @out
  PopTry 0
@ex:
  mark 9
  PopTry 2
@end:
  Goto @loop
@out:
  mark 2
  Calc Div G1, 0:0
  mark 8
  Return
)", false, 12, ErDivideByZero},
      // A call that exits through a finally part of its own, and an error caught inside the
      // finally part, keep the pending leave.
      {"ACallAndACaughtErrorInTheFinallyPartKeepTheLeave", R"(
@loop:
  PushTry @fin, -, -, @end
  mark 1
  Leave @out
  PopTry 0
@fin:
  mark 2
  Call 4
  PushTry -, @ex, -, @e2
  Calc Div G1, 0:0
  PopTry 0
@ex:
  mark 3
  PopTry 2
@e2:
  mark 4
  PopTry 1
@end:
  mark 9
  Goto @loop
@out:
  mark 5
  Return
)", true, 12345},
      // An error in the finally part replaces the leave: it goes to the enclosing handler.
      {"AnErrorInTheFinallyPartReplacesTheLeave", R"(
  PushTry -, @oex, -, @oend
@loop:
  PushTry @fin, -, -, @end
  mark 1
  Leave @out
  PopTry 0
@fin:
  mark 2
  Calc Div G1, 0:0
  PopTry 1
@end:
  Goto @loop
@out:
  mark 9
  PopTry 0
@oex:
  mark 3
  PopTry 2
@oend:
  mark 4
  Return
)", true, 1234},
      // Leaving a finally part that runs for an error abandons the error with the block.
      {"LeavingAFinallyPartDropsItsPendingError", R"(
@loop:
  PushTry @fin, -, -, @end
  mark 1
  Calc Div G1, 0:0
  PopTry 0
@fin:
  mark 2
  Leave @out
  PopTry 1
@end:
  Goto @loop
@out:
  mark 3
  Return
)", true, 123},
      // Leaving the except part of try/except/finally still runs the finally part.
      {"LeavingAnExceptPartRunsTheSecondFinallyPart", R"(
@loop:
  PushTry -, @ex, @fin, @end
  Calc Div G1, 0:0
  PopTry 0
@ex:
  mark 1
  Leave @out
  PopTry 2
@fin:
  mark 2
  PopTry 3
@end:
  Goto @loop
@out:
  mark 3
  Calc Div G1, 0:0
  Return
)", false, 123, ErDivideByZero},
      // Slots pushed inside the blocks go with them; the one pushed before stays.
      {"TheSlotsPushedInsideTheBlocksAreDropped", R"(
  PushType 0
@loop:
  PushTry @fin, -, -, @end
  PushType 0
  PushTry -, @ex, -, @e2
  PushType 0
  PushType 0
  mark 1
  Leave @out
  PopTry 0
@ex:
  PopTry 2
@e2:
  PopTry 0
@fin:
  mark 2
  PopTry 1
@end:
  Goto @loop
@out:
  mark 3
  Pop
  Return
)", true, 123},
      // Without any block Leave is a plain jump.
      {"WithoutBlocksItIsAJump", R"(
  mark 1
  Leave @out
  mark 9
@out:
  mark 2
  Return
)", true, 12},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = RunProgram(std::string("proc 3 internal\n") + c.code + kExitingHelper, 3);
    EXPECT_EQ(o.ok, c.ok) << o;
    EXPECT_EQ(o.code, c.code2) << o;
    EXPECT_EQ(Int(0), c.path);
    if (c.ok) {
      EXPECT_EQ(exec.CallStack().Count(), 0u);
    }
    exec.Unload();
  }
}

}  // namespace
}  // namespace ostrel::vm
