// Running code: the run loop and its status, jumps, calls and returns, procedure pointers,
// positions of errors, pausing, stopping, hooks and limits.
#include <gtest/gtest.h>

#include "ExecTestSupport.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

// Assembles small programs from text, runs them on the fixture's executor, and checks the outcome,
// the globals and what is left on the call stack. A test either calls LoadAndRun in one go, or
// calls Load, then sets globals, hooks or stack limits, and then calls Run, because the globals
// exist only once a program is loaded. Expected positions are byte offsets within a procedure, so
// they follow from instruction sizes: Pop takes 1 byte, Goto, Call and PushType 5, Inc of a global
// 6, and Assign of a 32-bit constant to a global 15. Changing an instruction in a program
// therefore shifts every position after it. The parameterized suite puts one short body per table
// row into a shared set of declarations.
class Exec : public ExecFixture {};

TEST_F(Exec, EmptyMainRunsAndReturnsTrue) {
  const Outcome o = LoadAndRun("main 0\nproc internal\n  Return\n");
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.code, ErNoError);
  EXPECT_EQ(o.status, stLoaded);
  // And again: a finished run leaves the executor ready for the next.
  EXPECT_TRUE(Run().ok);
}

TEST_F(Exec, NoMainProcRunsNothingAndReportsNoError) {
  const Outcome o = LoadAndRun("type S32\nproc internal\n  Return\n");
  // The run fails although the code is ErNoError, so the code alone does not tell a caller that
  // something ran; ok has to be checked as well.
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.code, ErNoError);
  EXPECT_EQ(o.status, stLoaded);
}

TEST_F(Exec, ExternalMainIsNoMainProc) {
  // Registering HOST gives the import a host function to bind to, so the failure below comes from
  // the main procedure being external and not from an unknown import.
  exec.RegisterHostProc("HOST", [](TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) { return true; });
  const Outcome o = LoadAndRun("main 0\nproc external \"HOST\"\n");
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.text, "no Main Proc");
  EXPECT_EQ(o.status, stLoaded);
}

TEST_F(Exec, RunWithoutLoadFails) { EXPECT_FALSE(exec.Run()); }

TEST_F(Exec, LoopsAndJumps) {
  // sum := 0; i := 10; repeat sum := sum + i; i := i - 1 until i = 0
  Load(R"(
main 0
type 0 S32
type 1 U8
proc internal
  Assign G0, 0:0
  Assign G1, 0:10
  PushType 1
@loop:
  Calc Add G0, G1
  Dec G1
  Compare EQ L0, G1, 0:0
  CondNotGoto @loop, L0
  Pop
  SetFlag G1, 0
  FlagGoto @bad
  SetFlag G1, 1
  FlagGoto @good
@bad:
  Assign G0, 0:-1
@good:
  Return
var 0
var 0
)");
  EXPECT_TRUE(Run().ok);
  // 10 + 9 + ... + 1 = 55. The sum also proves the flag part: with G1 = 0, SetFlag with 0 leaves
  // the flag false and the first FlagGoto falls through, while SetFlag with 1 negates and the
  // second one jumps. A mistake in either would reach @bad and leave -1 here.
  EXPECT_EQ(Int(0), 55);
  EXPECT_EQ(Int(1), 0);
}

TEST_F(Exec, JumpOffsetZeroContinuesAndMinusFiveRepeatsTheGoto) {
  // Goto +0 goes on with the next instruction; Goto -5 would jump to itself forever, so the
  // hook stops the run after a few steps and the position shows where it was.
  Load("main 0\ntype S32\nproc internal\n  Goto +0\n  Goto -5\nvar 0\n");
  int steps = 0;
  exec.SetInstructionHook([&](TPSExec& e) {
    // The first call is for the Goto at 0 and calls 2 to 10 are all for the Goto at 5, whose
    // target is 10 - 5 = 5. Without the stop the run would not end.
    if (++steps == 10) {
      EXPECT_EQ(e.CurrentPosition(), 5u);
      e.RequestStop();
    }
  });
  const Outcome o = Run();
  // A requested stop is no error: the run succeeds and, unlike a pause, goes back to stLoaded with
  // nothing to resume.
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(o.status, stLoaded);
}

// One row of the error table: a body that must fail, and the code, message and position the
// failure must report.
struct ErrorCase {
  const char* name;
  const char* code;  // the main procedure's body: types 0 S32, 1 U8, 2 Pointer, 3 S64,
                     // 4 AnsiString, 5 array[0..2] of S32, 6 record of two S32; var 0 S32
  TIFException error;
  const char* text;
  // Byte offset in procedure 0. Jumps count from the end of their own 5 bytes, so Goto +100 gives
  // 105 and Goto -6 gives -1, which shows as 0xFFFFFFFF in this unsigned field.
  uint32_t pos;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in
// messages; without it a failure would show the raw bytes of the struct.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

// Combines the executor fixture with the table row, so each row is a test with a fixture of its
// own.
class ErrorPositions : public ExecFixture, public testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorPositions, ReportCodeTextAndPosition) {
  const ErrorCase& c = GetParam();
  // No Return is added after the body. A row whose instruction wrongly succeeds therefore runs off
  // the end and reports Out Of Range at the end of the code, so rows that expect that same error
  // depend on their position to tell the two apart.
  const std::string text = std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 Pointer\n"
                                       "type 3 S64\ntype 4 AnsiString\ntype 5 StaticArray 0 3 0\n"
                                       "type 6 Record 0 0\nproc internal\n") + c.code + "\nvar 0\n";
  const Outcome o = LoadAndRun(text);
  EXPECT_RUN_ERROR(o, c.error, c.text, c.pos);
  EXPECT_EQ(o.proc, 0u);
}

// Positions are those after the failing instruction, or where decoding stopped when the
// instruction cannot be decoded.
const ErrorCase kErrorCases[] = {
    {"DivByZero", "  Calc Div G0, 0:0", ErDivideByZero, "divide by Zero", 16},
    {"ModByZero", "  Nop\n  Calc Mod G0, 0:0", ErDivideByZero, "divide by Zero", 17},
    {"InvalidOpcode", "  Nop\n  bytes 0a", erInvalidOpcode, "Invalid Opcode", 2},
    {"UnassignedHighOpcode", "  bytes 80", erInvalidOpcode, "Invalid Opcode", 1},
    {"FallingOffTheEnd", "  Nop\n  Nop", ErOutOfRange, "Out Of Range", 2},
    {"JumpPastTheEnd", "  Goto +100", ErOutOfRange, "Out Of Range", 105},
    {"JumpBeforeTheStart", "  Goto -6", ErOutOfRange, "Out Of Range", 0xFFFFFFFF},
    {"TruncatedOperand", "  bytes 00 00 00 00", ErOutOfRange, "Out Of Range", 1},
    {"TruncatedSecondOperand", "  bytes 00 00 00 00 00 00 00 00", ErOutOfRange, "Out Of Range", 6},
    {"TruncatedJump", "  bytes 06 00 00", ErOutOfRange, "Out Of Range", 1},
    {"TruncatedElementIndex", "  bytes 0f 02 00 00 00 00 00", ErOutOfRange, "Out Of Range", 6},
    {"UnknownOperandKind", "  bytes 0f 04 00 00 00 00", erInvalidOpcodeParameter,
     "Invalid Opcode Parameter", 6},
    {"GlobalOutOfRange", "  Assign G0, G7", erOutOfGlobalVarsRange, "Out of Global Vars range", 11},
    {"ConstantDestination", "  Assign 0:1, G0", erInvalidOpcodeParameter, "Invalid Opcode Parameter", 15},
    {"ConstantTypeOutOfRange", "  bytes 00 00 00 00 00 00 01 09 00 00 00 01 00 00 00",
     erInvalidType, "Invalid Type", 11},
    {"ConstantWithoutEncoding", "  bytes 00 00 00 00 00 00 01 02 00 00 00", erInvalidType,
     "Invalid Type", 11},
    {"PushTypeOutOfRange", "  PushType 7", erInvalidType, "Invalid Type", 5},
    {"CallOutOfRange", "  Call 1", erOutOfProcRange, "Out of Proc Range", 5},
    {"PopEmpty", "  Pop", erOutOfStackRange, "Out Of Stack Range", 1},
    {"LocalNotPushed", "  Assign L0, 0:1", erOutOfStackRange, "Out Of Stack Range", 15},
    {"ParameterInMain", "  PushType 0\n  Assign P0, 0:1", erOutOfStackRange, "Out Of Stack Range", 20},
    {"CondGotoOnInt64", "  PushType 3\n  CondGoto +0, L0", erInvalidType, "Invalid Type", 15},
    {"SetFlagOnInt64", "  PushType 3\n  SetFlag L0, 0", erInvalidType, "Invalid Type", 12},
    {"PopTryWithoutFrame", "  PopTry 0", ErOutOfRange, "Out Of Range", 2},
    {"PushTryPartPastTheEnd", "  PushTry +1, -, -, -", ErOutOfRange, "Out Of Range", 17},
    {"NegateString", "  Negate 0:1\n  PushType 4\n  Negate L0", ErTypeMismatch, "Type Mismatch", 21},
    {"IncOfConstant", "  Inc 0:1", erInvalidOpcodeParameter, "Invalid Opcode Parameter", 10},
    {"PushVarOfConstant", "  PushVar 0:1", erInvalidOpcodeParameter, "Invalid Opcode Parameter", 10},
    {"SetPointerOnNonPointer", "  SetPointer G0, G0", erInvalidOpcodeParameter,
     "Invalid Opcode Parameter", 11},
    {"SetPointerToConstant", "  PushType 2\n  SetPointer L0, 0:1", erInvalidOpcodeParameter,
     "Invalid Opcode Parameter", 20},
    {"NilPointerOperand", "  PushType 2\n  Assign L0, 0:1", erNullPointerException,
     "Null Pointer Exception", 20},
    {"ElementOfANilPointer", "  PushType 2\n  Assign G0, L0[0]", erNullPointerException,
     "Null Pointer Exception", 20},
    {"FieldPastTheEndThroughAPointer", "  PushType 6\n  PushType 2\n  SetPointer L1, L0\n  Assign G0, L1[2]",
     ErOutOfRange, "Out Of Range", 36},
    {"FieldThroughAnOutlivedView", "  PushType 2\n  PushType 6\n  SetPointer L0, L1\n  Pop\n  Assign G0, L0[0]",
     erNullPointerException, "Null Pointer Exception", 37},
    {"IndexBehindANilPointer", "  PushType 2\n  PushType 5\n  Assign G0, L1[L0]",
     erNullPointerException, "Null Pointer Exception", 25},
    {"LeavePastTheEnd", "  Leave +100", ErOutOfRange, "Out Of Range", 105},
    {"CalcOperationOutOfRange", "  Calc 11 G0, 0:1", erInvalidOpcodeParameter,
     "Invalid Opcode Parameter", 16},
    {"CompareOperationOutOfRange", "  PushType 1\n  Compare 8 L0, G0, G0", erInvalidOpcodeParameter,
     "Invalid Opcode Parameter", 22},
    {"CompareIntoConstant", "  Compare EQ 0:0, G0, G0", erInvalidOpcodeParameter,
     "Invalid Opcode Parameter", 21},
};

// The generator turns each row's name into the test's suffix, so names must be unique and made of
// letters, digits or underscores only.
INSTANTIATE_TEST_SUITE_P(Exec, ErrorPositions, testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Exec, ElementIndexesAreCheckedAsUnsigned) {
  // A global array indexed by a global: in range, one past the end, and -1 (a huge unsigned).
  for (auto [index, code] : {std::pair{2, ErNoError}, std::pair{3, ErOutOfRange}, std::pair{-1, ErOutOfRange}}) {
    // SETARRAYLENGTH first gives G0 three elements, so the valid indexes are 0 to 2. The failing
    // instruction is the write to G0[G1]: the 23 bytes before it plus its own 19 give the expected
    // position 42.
    Load(R"(
main 1
type 0 S32
type 1 Array 0
proc 0 external "SETARRAYLENGTH" "\x00\x01\x00"
proc 1 internal
  Push 0:3
  PushVar G0
  Call 0
  Pop
  Pop
  Assign G0[G1], 0:7
  Assign G2, G0[G1]
  Return
var 1
var 0
var 0
)");
    // Must come between Load and Run: the program never assigns G1 itself, so this is the index it
    // uses.
    SetInt(1, index);
    const Outcome o = Run();
    EXPECT_EQ(o.code, code) << index;
    if (code == ErNoError) EXPECT_EQ(Int(2), 7);
    else EXPECT_EQ(o.pos, 42u);
  }
}

TEST_F(Exec, ErrorInsideACalledProcedureReportsThatProcedure) {
  const Outcome o = LoadAndRun(R"(
main 1
type 0 S32
proc 0 internal
  Nop
  Calc Div G0, 0:0
  Return
proc 1 internal
  Call 0
  Return
var 0
)");
  // The position counts from the start of procedure 0: 1 byte for Nop and 16 for Calc make 17. The
  // caller's position plays no part.
  EXPECT_RUN_ERROR(o, ErDivideByZero, "divide by Zero", 17);
  EXPECT_EQ(o.proc, 0u);
  // The call stack is left as it was for inspection: the callee's return-address slot.
  EXPECT_EQ(exec.CallStack().Count(), 1u);
}

TEST_F(Exec, RunAfterAnUnhandledErrorStartsFromACleanState) {
  // The first run fails inside a call with a temporary pushed; the next run must start the main
  // procedure afresh, not resume in that broken frame.
  Load(R"(
main 1
type 0 S32
proc 0 internal
  PushType 0
  Calc Div G0, G1
  Pop
  Return
proc 1 internal
  Inc G2
  Call 0
  Return
var 0
var 0
var 0
)");
  const Outcome first = Run();
  EXPECT_EQ(first.code, ErDivideByZero);
  // An unhandled error leaves the same status as a requested pause, yet the next Run starts over
  // instead of resuming. The status alone does not tell the two apart.
  EXPECT_EQ(first.status, stPaused);
  // Globals outlive the failed run, so new operands are enough to let the second one succeed: 10
  // div 2 = 5. G2 is left alone and counts how often the main procedure started.
  SetInt(1, 2);
  SetInt(0, 10);
  const Outcome second = Run();
  EXPECT_TRUE(second.ok) << second;
  EXPECT_EQ(second.status, stLoaded);
  EXPECT_EQ(Int(0), 5);
  EXPECT_EQ(Int(2), 2);  // the main procedure ran from its start both times
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

TEST_F(Exec, CallsPassParametersAndResults) {
  // function Twice(n): Result := n * 2, called as G0 := Twice(21).
  Load(R"(
main 1
type 0 S32
type 1 Pointer
proc 0 internal export "TWICE" "0 @0"
  Assign P0, P1
  Calc Mul P0, 0:2
  Return
proc 1 internal export "!MAIN" "-1"
  PushType 0
  Assign L0, 0:21
  PushVar G0
  Call 0
  Pop
  Pop
  Return
var 0
)");
  const Outcome o = Run();
  EXPECT_TRUE(o.ok) << o;
  // Parameters are numbered back from the call: P0 is the last slot pushed, the reference to G0,
  // and P1 the first, holding 21. Writing P0 goes through the reference, so G0 becomes 21 and then
  // 42. The caller pops both slots after the call.
  EXPECT_EQ(Int(0), 42);
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

TEST_F(Exec, RecursionComputesFibonacci) {
  // For n < 2 the procedure returns n. Otherwise the first inner call writes fib(n - 1) straight
  // through P0, and the second needs a result slot of its own, L0, since P0 must keep that value
  // until the two are added. For n = 2 that is 1 + 0 = 1. Each call is followed by two Pops, for
  // the reference and the argument, and an unbalanced Pop would shift every later L index.
  Load(R"(
main 1
type 0 S32
type 1 U8
type 2 Pointer
proc 0 internal export "FIB" "0 @0"
  PushType 1
  Compare LT L0, P1, 0:2
  SetFlag L0, 1
  Pop
  FlagGoto @else
  Assign P0, P1
  Goto @end
@else:
  PushType 0
  Assign L0, P1
  Calc Sub L0, 0:1
  PushVar P0
  Call 0
  Pop
  Pop
  PushType 0
  PushType 0
  Assign L1, P1
  Calc Sub L1, 0:2
  PushVar L0
  Call 0
  Pop
  Pop
  Calc Add P0, L0
  Pop
@end:
  Return
proc 1 internal
  PushType 0
  Assign L0, 0:20
  PushVar G0
  Call 0
  Pop
  Pop
  Return
var 0
)");
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 6765);
}

TEST_F(Exec, UnboundedRecursionEndsInOutOfMemory) {
  Load("main 0\nproc internal\n  Call 0\n  Return\n");
  // The limit is in bytes and is kept small so the recursion ends quickly. Each Call leaves one
  // more return-address slot behind, and the failure is reported at the end of the Call that found
  // no room, position 5.
  exec.CallStack().SetLimit(64 * 1024);
  const Outcome o = Run();
  EXPECT_RUN_ERROR(o, erOutOfMemory, "Out Of Memory", 5);
}

TEST_F(Exec, TryBlocksOpenedInALoopEndInOutOfMemory) {
  // Nothing grows but the exception frames: their number is limited too.
  Load("main 0\nproc internal\n@l:\n  PushTry -, -, -, -\n  Goto @l\n");
  const Outcome o = Run();
  EXPECT_EQ(o.code, erOutOfMemory);
}

TEST_F(Exec, PoppingAReturnAddressIsOutOfStackRange) {
  const Outcome o = LoadAndRun(R"(
main 1
proc 0 internal
  Pop
  Return
proc 1 internal
  Call 0
  Return
)");
  // Procedure 0 has pushed nothing, so the top slot is the return address that Call left. The Pop
  // must fail before removing it, or Return would have nowhere to go.
  EXPECT_RUN_ERROR(o, erOutOfStackRange, "Out Of Stack Range", 1);
  EXPECT_EQ(o.proc, 0u);
}

TEST_F(Exec, PopGotoChecksLikePop) {
  // Both pop variants refuse the return-address slot instead of unbalancing the frame.
  for (const char* op : {"PopGoto +0", "Pop2Goto +0"}) {
    // Procedure 0 owns exactly one slot, from PushType. PopGoto takes that one and jumps to the
    // Return, while Pop2Goto would need a second slot, which is the return address; it fails at 5
    // + 5 = 10.
    const Outcome o = LoadAndRun(std::string("main 1\ntype 0 S32\nproc 0 internal\n  PushType 0\n  ") +
                                 op + "\n  Return\nproc 1 internal\n  Call 0\n  Return\n");
    if (std::string(op) == "PopGoto +0") {
      EXPECT_TRUE(o.ok) << o;  // one slot of its own to pop
    } else {
      EXPECT_RUN_ERROR(o, erOutOfStackRange, "Out Of Stack Range", 10);
    }
  }
}

TEST_F(Exec, TheReturnAddressSlotIsNoValue) {
  // RA addresses the frame's return-address slot; no instruction may read or write it.
  for (const char* ins : {"Assign RA, 0:1", "Assign G0, RA", "PushVar RA", "Push RA", "Inc RA",
                          "SetPointer L0, RA"}) {
    SCOPED_TRACE(ins);
    // The instruction sits in a called procedure because the main procedure's frame has no
    // return-address slot. PushType 1 supplies the pointer L0 that the SetPointer variant writes
    // to; the others do not use it.
    const Outcome o = LoadAndRun(std::string("main 1\ntype 0 S32\ntype 1 Pointer\nproc 0 internal\n"
                                             "  PushType 1\n  ") +
                                 ins + "\n  Return\nproc 1 internal\n  Call 0\n  Return\nvar 0\n");
    EXPECT_EQ(o.code, erOutOfStackRange) << o;
  }
}

TEST_F(Exec, ProcedurePointers) {
  // G1 := @Proc0 (index 0 is never a procedure: nil); G2 := @Proc1; calls through both.
  Load(R"(
main 2
type 0 S32
type 1 ProcPtr "\x00"
proc 0 internal
  Inc G0
  Return
proc 1 internal
  Calc Add G0, 0:10
  Return
proc 2 internal
  Assign G2, 1:1
  CallVar G2
  CallVar G1
  Return
var 0
var 1
var 1
)");
  const Outcome o = Run();
  // G1 was never assigned and still holds 0. The position is the end of the second CallVar, 15 + 6
  // + 6 = 27, which shows that the call through G2 returned normally first.
  EXPECT_RUN_ERROR(o, erOutOfProcRange, "Out of Proc Range", 27);
  EXPECT_EQ(Int(0), 10);  // procedure 1 ran, procedure 0 never
}

// The pointer holds 1, a number within the procedure range, so the refusal is about the target
// being the main procedure and not about a bad index.
TEST_F(Exec, ProcedurePointerToTheMainProcIsRefused) {
  const Outcome o = LoadAndRun(R"(
main 1
type 0 ProcPtr "\x00"
proc 0 internal
  Return
proc 1 internal
  Assign G0, 0:1
  CallVar G0
  Return
var 0
)");
  EXPECT_EQ(o.code, erOutOfProcRange);
}

TEST_F(Exec, CallVarOfANonProcedureIsTypeMismatch) {
  const Outcome o = LoadAndRun("main 0\ntype 0 S32\nproc internal\n  CallVar G0\n  Return\nvar 0\n");
  EXPECT_RUN_ERROR(o, ErTypeMismatch, "Type Mismatch", 6);
}

// Host side of a method pointer. It counts the call in the object and returns whether it received
// the declared parameter modes and an empty stack, as the main procedure pushes nothing before
// CallVar.
bool hostMethod(TPSExec&, void* object, const TPSTypeRec_ProcPtr& type, TPSStack& stack) {
  *static_cast<int*>(object) += 1;
  return type.ParamModes == std::string("\x00\x01", 2) && stack.Count() == 0;
}

TEST_F(Exec, HostMethodPointersAreCalledWithTheirObject) {
  Load(R"(
main 0
type 0 ProcPtr "\x00\x01"
proc 0 internal
  CallVar G0
  Return
var 0
)");
  int calls = 0;
  // Number 0 with a code pointer set designates a host method, whereas 0 alone is nil and cannot
  // be called. The value stores the address of calls, which must stay alive until the run is over.
  store(G(0)->value(), ProcPtrValue{0, &calls, reinterpret_cast<void*>(&hostMethod)});
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(calls, 1);
}

TEST_F(Exec, PauseAndResume) {
  Load(R"(
main 0
type 0 S32
proc internal
  Inc G0
  Inc G0
  Inc G0
  Return
var 0
)");
  exec.SetInstructionHook([](TPSExec& e) {
    // The hook runs before the instruction at the reported position, so pausing at 6 leaves the
    // second Inc undone and G0 at 1.
    if (e.CurrentPosition() == 6) e.RequestPause();
  });
  Outcome o = Run();
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.status, stPaused);
  EXPECT_EQ(Int(0), 1);
  // With the hook still in place, the third run below, which starts at position 0, would pause at
  // 6 again and leave G0 at 4 instead of 6.
  exec.SetInstructionHook(nullptr);
  o = Run();  // resumes at position 6
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(Int(0), 3);
  // A resumed run restores the status it started from.
  EXPECT_EQ(o.status, stPaused);
  // Nothing is left to resume: the next run starts again.
  o = Run();
  EXPECT_TRUE(o.ok);
  // Globals are not reset between runs by default, so a full run adds 3 to the 3 already there.
  EXPECT_EQ(Int(0), 6);
}

TEST_F(Exec, AHookThatPausesAtAPlaceLetsTheResumedRunPastIt) {
  Load("main 0\ntype 0 S32\nproc internal\n  Inc G0\n  Inc G0\n  Return\nvar 0\n");
  std::vector<uint32_t> seen;
  exec.SetInstructionHook([&](TPSExec& e) {
    seen.push_back(e.CurrentPosition());
    if (e.CurrentPosition() == 6) e.RequestPause();  // a breakpoint
  });
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(exec.Status(), stPaused);
  EXPECT_EQ(Int(0), 1);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 2);
  // Position 6 appears once: resuming does not call the hook again for the instruction it paused
  // at. If it did, this hook would pause there each time and the program could never get past it.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 6, 12}));
}

TEST_F(Exec, StopWhilePausedEmptiesTheStacks) {
  Load("main 0\ntype 0 S32\nproc internal\n  PushType 0\n  Inc L0\n  Pop\n  Return\n");
  exec.SetInstructionHook([](TPSExec& e) {
    if (e.CurrentPosition() == 5) e.RequestPause();
  });
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(exec.Status(), stPaused);
  // The pause comes before the instruction at 5, so PushType has run and its slot is still on the
  // stack.
  EXPECT_EQ(exec.CallStack().Count(), 1u);
  // No run is active here, so the stop has to take effect at once rather than at the next
  // instruction; both checks below rely on that.
  exec.RequestStop();
  EXPECT_EQ(exec.Status(), stLoaded);
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

TEST_F(Exec, HookSeesEveryInstructionWithItsPosition) {
  Load("main 0\ntype 0 S32\nproc internal\n  Nop\n  Inc G0\n  Return\nvar 0\n");
  std::vector<uint32_t> seen;
  exec.SetInstructionHook([&](TPSExec& e) { seen.push_back(e.CurrentPosition()); });
  EXPECT_TRUE(Run().ok);
  // Nop is 1 byte and Inc G0 is 6, so the three instructions start at 0, 1 and 7.
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 1, 7}));
}

TEST_F(Exec, ErrorNotificationSeesEveryRaisedError) {
  Load(R"(
main 0
type 0 S32
proc internal
  PushTry -, @ex, -, @end
  Calc Div G0, 0:0
  PopTry 0
@ex:
  PopTry 2
@end:
  Calc Mod G0, 0:0
  Return
var 0
)");
  std::vector<std::pair<TIFException, uint32_t>> seen;
  exec.SetErrorNotification(
      [&](TPSExec&, const TPSExceptionInfo& e) { seen.push_back({e.Code, e.Pos}); });
  const Outcome o = Run();
  EXPECT_EQ(o.code, ErDivideByZero);
  // The first error is caught by the @ex part and still notified; the second is outside the try
  // block and ends the run. PushTry (17) and Calc (16) end at 33, and the two PopTry (2 each) and
  // the second Calc bring it to 53.
  EXPECT_EQ(seen, (std::vector<std::pair<TIFException, uint32_t>>{{ErDivideByZero, 33},
                                                                  {ErDivideByZero, 53}}));
}

TEST_F(Exec, ResetGlobalsAfterRunOption) {
  Load("main 0\ntype 0 S32\nproc internal\n  Inc G0\n  Return\nvar 0\n");
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 1);
  // Set between the runs, so the first shows that G0 keeps its 1 by default and the second that
  // its result is cleared once the run is over.
  exec.SetResetGlobalsAfterRun(true);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 0);
}

TEST_F(Exec, HostCodeCannotUnloadOrRunDuringARun) {
  // Static so the lambda can use it without a capture. It is assigned separately because a static
  // keeps its old value if the test is repeated in the same process.
  static bool refused;
  refused = false;
  exec.RegisterHostProc("MEDDLE", [](TPSExec& e, TPSExternalProcRec&, TPSStack&, TPSStack&) {
    // True only if both calls are refused and the two procedures are still there afterwards, so a
    // load that failed but dropped the running program would be noticed too.
    refused = !e.Run() && !e.LoadContainer("") && e.ProcCount() == 2;
    // The result of this call is not looked at; the procedure count still being 2 on the next line
    // is what shows that the program stayed loaded.
    e.Unload();
    return e.ProcCount() == 2;
  });
  const Outcome o = LoadAndRun("main 1\nproc 0 external \"MEDDLE\"\nproc 1 internal\n  Call 0\n  Return\n");
  EXPECT_TRUE(o.ok) << o;
  EXPECT_TRUE(refused);
}

}  // namespace
}  // namespace ostrel::vm
