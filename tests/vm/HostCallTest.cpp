// Host procedures: the registry, the call-stack contract of a call handler, and what becomes of
// the errors and exceptions a handler raises.
#include <gtest/gtest.h>

#include "ExecTestSupport.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

class HostCalls : public ExecFixture {};

// G0 := HOST(G1, var G2), then G3 := 1 (to see whether the code after the call ran).
const char* kCallProgram = R"(
main 1
type 0 S32
proc 0 external "HOST" "\x01\x00\x01"
proc 1 internal
  PushVar G2
  Push G1
  PushVar G0
  Call 0
  Pop
  Pop
  Pop
  Assign G3, 0:1
  Return
var 0
var 0
var 0
var 0
)";

TEST_F(HostCalls, TheHandlerSeesResultThenParametersAndWritesThroughReferences) {
  exec.RegisterHostProc("host", [](TPSExec&, TPSExternalProcRec& proc, TPSStack&, TPSStack& stack) {
    // Slot -1 the result reference, -2 the first parameter, -3 the by-reference second one.
    EXPECT_EQ(proc.Declaration, std::string("\x01\x00\x01", 3));
    EXPECT_EQ(stack.At(-1)->Type->BaseType, tcPointer);
    EXPECT_EQ(stack.At(-3)->Type->BaseType, tcPointer);
    stack.SetInt(-1, stack.GetInt(-2) * 2);
    stack.SetInt(-3, 99);
    return true;
  });
  Load(kCallProgram);
  SetInt(1, 21);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 42);
  EXPECT_EQ(Int(2), 99);
  EXPECT_EQ(Int(3), 1);
}

bool first(TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack& s) {
  s.SetInt(-1, 1);
  return true;
}
bool second(TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack& s) {
  s.SetInt(-1, 2);
  return true;
}

TEST_F(HostCalls, TheLaterRegistrationOfANameWins) {
  exec.RegisterHostProc("HOST", first);
  exec.RegisterHostProc("Host", second);
  Load(kCallProgram);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 2);
}

TEST_F(HostCalls, FalseWithoutAnErrorIsCouldNotCallProc) {
  exec.RegisterHostProc("HOST", [](TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) { return false; });
  const Outcome o = LoadAndRun(kCallProgram);
  EXPECT_RUN_ERROR(o, erCouldNotCallProc, "Could not call proc", 23);
  EXPECT_EQ(o.proc, 1u);
  EXPECT_EQ(Int(3), 0);
}

struct ThrowCase {
  const char* name;
  void (*thrower)();
  TIFException code;
  const char* text;
  uint32_t proc;
  uint32_t pos;
};

void PrintTo(const ThrowCase& c, std::ostream* os) { *os << c.name; }

const ThrowCase kThrowCases[] = {
    {"ScriptException", [] { throw EPSException("located", 7, 99); }, erCustomError, "located", 7, 99},
    {"DivideByZero", [] { throw DivideByZeroError(); }, ErDivideByZero, "divide by Zero", 1, 23},
    {"FloatingPoint", [] { throw MathError(); }, ErMathError, "Math error", 1, 23},
    {"OutOfMemory", [] { throw std::bad_alloc(); }, erOutOfMemory, "Out Of Memory", 1, 23},
    {"StandardException", [] { throw std::runtime_error("it broke"); }, erException,
     "Exception: it broke", 1, 23},
    {"ValueError", [] { throw ValueError("Type Mismatch"); }, erException, "Exception: Type Mismatch", 1, 23},
    {"NotAnException", [] { throw 42; }, erException, "Exception: ", 1, 23},
};

class HostExceptions : public ExecFixture, public testing::WithParamInterface<ThrowCase> {};

void (*gThrower)();

TEST_P(HostExceptions, BecomeScriptErrors) {
  gThrower = GetParam().thrower;
  exec.RegisterHostProc("HOST", [](TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) -> bool {
    gThrower();
    return true;
  });
  const Outcome o = LoadAndRun(kCallProgram);
  EXPECT_RUN_ERROR(o, GetParam().code, GetParam().text, GetParam().pos);
  EXPECT_EQ(o.proc, GetParam().proc);
  EXPECT_TRUE(exec.ExceptionObject()) << "the exception is kept as the error's host object";
}

INSTANTIATE_TEST_SUITE_P(Exec, HostExceptions, testing::ValuesIn(kThrowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HostCalls, AnErrorRaisedByAHandlerUnwindsOnlyAfterItReturns) {
  // The handler raises, then still works on its slots: they must all still be there, and the
  // handler's except part must be reached afterwards with the handler's error.
  static size_t countAtRaise, countAfter;
  exec.RegisterHostProc("HOST", [](TPSExec& e, TPSExternalProcRec&, TPSStack&, TPSStack& stack) {
    countAtRaise = stack.Count();
    e.RaiseError(erCustomError, "from the host");
    stack.SetInt(-1, 5);  // writes into the result slot after raising
    stack.SetInt(-3, 6);
    countAfter = stack.Count();
    return false;  // false after raising is no "Could not call proc"
  });
  const Outcome o = LoadAndRun(R"(
main 1
type 0 S32
proc 0 external "HOST" "\x01\x00\x01"
proc 1 internal
  PushTry -, @ex, -, @end
  PushType 0
  PushVar G2
  Push G1
  PushVar G0
  Call 0
  Assign G3, 0:1
  PopTry 0
@ex:
  Assign G3, 0:2
  PopTry 2
@end:
  Return
var 0
var 0
var 0
var 0
)");
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(countAtRaise, 4u);
  EXPECT_EQ(countAfter, 4u);
  EXPECT_EQ(Int(0), 5);
  EXPECT_EQ(Int(2), 6);
  EXPECT_EQ(Int(3), 2);
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

TEST_F(HostCalls, AHandlerCanStopOrPauseTheRun) {
  exec.RegisterHostProc("HOST", [](TPSExec& e, TPSExternalProcRec&, TPSStack&, TPSStack&) {
    e.RequestStop();
    return true;
  });
  Outcome o = LoadAndRun(kCallProgram);
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.status, stLoaded);
  EXPECT_EQ(Int(3), 0);  // nothing after the call ran
  EXPECT_EQ(exec.CallStack().Count(), 0u);

  exec.RegisterHostProc("HOST", [](TPSExec& e, TPSExternalProcRec&, TPSStack&, TPSStack&) {
    e.RequestPause();
    return true;
  });
  Load(kCallProgram);
  o = Run();
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(o.status, stPaused);
  EXPECT_EQ(exec.CallStack().Count(), 3u);
  EXPECT_EQ(Int(3), 0);
  exec.RegisterHostProc("HOST", first);  // bound already; the resumed run does not call again
  o = Run();
  EXPECT_TRUE(o.ok);
  EXPECT_EQ(Int(3), 1);
}

TEST_F(HostCalls, RaisingNoErrorOnlyClearsTheCurrentOne) {
  exec.RegisterHostProc("HOST", [](TPSExec& e, TPSExternalProcRec&, TPSStack&, TPSStack&) {
    e.RaiseError(ErNoError);
    return true;
  });
  const Outcome o = LoadAndRun(kCallProgram);
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(3), 1);
}

TEST_F(HostCalls, ADanglingByReferenceSlotReadsAsNil) {
  // A pointer temporary is made to designate a local that is then popped; reading through it
  // afterwards must not reach the memory a later slot reuses.
  const Outcome o = LoadAndRun(R"(
main 0
type 0 S32
type 1 AnsiString
type 2 Pointer
proc internal
  PushType 2
  PushType 0
  SetPointer L0, L1
  Pop
  PushType 1
  Assign L0, 0:7
  Return
)");
  EXPECT_RUN_ERROR(o, erNullPointerException, "Null Pointer Exception", 42);
}

TEST_F(HostCalls, AViewOfAnOwnedCopyKeepsItAlive) {
  // G0 owns a copy of 5; L0 is a view of that copy; G0 then owns a copy of something else.
  // The view still reads 5 instead of freed memory.
  const Outcome o = LoadAndRun(R"(
main 0
type 0 S32
type 1 Pointer
proc internal
  SetPointerToCopy G0, 0:5
  PushType 1
  SetPointer L0, G0
  SetPointerToCopy G0, 0:6
  Assign G1, L0
  Assign G2, G0
  Pop
  Return
var 1
var 0
var 0
)");
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(1), 5);
  EXPECT_EQ(Int(2), 6);
}

TEST_F(HostCalls, AViewOfAnArrayElementSurvivesResizing) {
  // PushVar of an element, then the array is freed by the code: the view still works.
  exec.RegisterHostProc("HOST", [](TPSExec&, TPSExternalProcRec&, TPSStack& globals, TPSStack& stack) {
    Slot* arr = globals[0];
    setArrayLength(arr->value(), arr->Type, 0);  // drops the array's only reference
    stack.SetInt(-1, stack.GetInt(-1) + 1);      // the element, through the view
    return true;
  });
  const Outcome o = LoadAndRun(R"(
main 1
type 0 S32
type 1 Array 0
proc 0 external "HOST" "\x00\x01"
proc 1 internal
  PushType 0
  Assign L0, 0:3
  Push L0
  PushVar G0
  Call 2
  Pop
  Pop
  Assign G0[1], 0:41
  PushVar G0[1]
  Call 0
  Assign G1, L1
  Pop
  Pop
  Return
proc 2 external "SETARRAYLENGTH" "\x00\x01\x00"
var 1
var 0
)");
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(1), 42);
}

}  // namespace
}  // namespace ostrel::vm
