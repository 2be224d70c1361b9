// The executor on containers shaped like the compiler's output for small programs: each runs
// the loaded main procedure once per iteration.
//   ostrel_vm_bench [--benchmark_filter=Fib]
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ostrel/vm/Assembler.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/ValueAccess.h"

namespace ostrel::vm {
namespace {

// fib(24) by the recursive definition: a call, a compare and two additions per call.
const char* kFib = R"(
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
proc 1 internal export "!MAIN" "-1"
  PushType 0
  Assign L0, 0:24
  PushVar G0
  Call 0
  Pop
  Pop
  Return
var 0
)";

// for i := 1 to 300 do for j := 1 to 1000 do sum := (sum + i * j) mod 1000003
const char* kLoops = R"(
main 0
type 0 S32
type 1 U8
proc internal
  Assign G2, 0:0
  Assign G0, 0:1
  PushType 1
@outer:
  Compare LE L0, G0, 0:300
  CondNotGoto @outerEnd, L0
  Assign G1, 0:1
  PushType 1
@inner:
  Compare LE L1, G1, 0:1000
  CondNotGoto @innerEnd, L1
  PushType 0
  Assign L2, G0
  Calc Mul L2, G1
  Calc Add G2, L2
  Pop
  Calc Mod G2, 0:1000003
  Inc G1
  Goto @inner
@innerEnd:
  Pop
  Inc G0
  Goto @outer
@outerEnd:
  Pop
  Return
var 0
var 0
var 0
)";

// s := ''; for i := 1 to 20000 do s := s + 'w' + IntToStr(i) + ','
const char* kStrings = R"(
main 1
type 0 S32
type 1 U8
type 2 AnsiString
type 3 S64
type 4 Pointer
proc 0 external "INTTOSTR" "\x01\x00"
proc 1 internal
  Assign G0, 2:""
  Assign G1, 0:1
  PushType 1
@loop:
  Compare LE L0, G1, 0:20000
  CondNotGoto @end, L0
  Calc Add G0, 2:"w"
  PushType 2
  PushType 3
  Assign L2, G1
  PushVar L1
  Call 0
  Pop
  Pop
  Calc Add G0, L1
  Pop
  Calc Add G0, 2:","
  Inc G1
  Goto @loop
@end:
  Pop
  Return
var 2
var 0
)";

// A sieve over a dynamic array of Booleans: SetLength(c, N + 1); for i := 2 to N do
// if not c[i] then begin count := count + 1; j := i * 2; while j <= N do begin c[j] := True;
// j := j + i end end   (N = 100000)
const char* kSieve = R"(
main 1
type 0 S32
type 1 U8 export "BOOLEAN"
type 2 Array 1
type 3 Pointer
proc 0 external "SETLENGTH" "\x00\x01\x00"
proc 1 internal
  Push 0:0
  PushVar G0
  Call 0
  Pop
  Pop
  Push 0:100001
  PushVar G0
  Call 0
  Pop
  Pop
  Assign G3, 0:0
  Assign G1, 0:2
  PushType 1
@loop:
  Compare LE L0, G1, 0:100000
  CondNotGoto @end, L0
  PushType 1
  Assign L1, G0[G1]
  BoolNot L1
  SetFlag L1, 1
  Pop
  FlagGoto @next
  Calc Add G3, 0:1
  Assign G2, G1
  Calc Mul G2, 0:2
  PushType 1
@while:
  Compare LE L1, G2, 0:100000
  CondNotGoto @whileEnd, L1
  Assign G0[G2], 1:1
  Calc Add G2, G1
  Goto @while
@whileEnd:
  Pop
@next:
  Inc G1
  Goto @loop
@end:
  Pop
  Return
var 2
var 0
var 0
var 0
)";

// for i := 1 to 100000 do try count := count + (i mod 7) finally count := count + 1 end
const char* kTryFinally = R"(
main 0
type 0 S32
type 1 U8
proc internal
  Assign G1, 0:0
  Assign G0, 0:1
  PushType 1
@loop:
  Compare LE L0, G0, 0:100000
  CondNotGoto @end, L0
  PushTry @fin, -, -, @after
  PushType 0
  Assign L1, G0
  Calc Mod L1, 0:7
  Calc Add G1, L1
  Pop
  PopTry 0
@fin:
  Calc Add G1, 0:1
  PopTry 1
@after:
  Inc G0
  Goto @loop
@end:
  Pop
  Return
var 0
var 0
)";

// a: array[1..300] of Integer filled with 300 - i, then bubble-sorted; each index is worked out
// through temporaries with the low bound subtracted, the way the compiler writes a[j] and a[j + 1].
const char* kStaticSort = R"(
main 0
type 0 S32
type 1 U8
type 2 U32
type 3 StaticArray 0 300 1
proc internal
  Assign G1, 0:1
  PushType 1
@fill:
  Compare LE L0, G1, 0:300
  CondNotGoto @fillEnd, L0
  PushType 2
  PushType 0
  Assign L2, G1
  Calc Sub L2, 0:1
  Assign L1, L2
  Pop
  PushType 0
  Assign L2, 0:300
  Calc Sub L2, G1
  Assign G0[L1], L2
  Pop
  Pop
  Inc G1
  Goto @fill
@fillEnd:
  Pop
  Assign G1, 0:300
  PushType 1
@outer:
  Compare GE L0, G1, 0:2
  CondNotGoto @outerEnd, L0
  Assign G2, 0:1
  PushType 1
@inner:
  PushType 0
  Assign L2, G1
  Calc Sub L2, 0:1
  Compare LE L1, G2, L2
  Pop
  CondNotGoto @innerEnd, L1
  PushType 1
  PushType 2
  PushType 0
  Assign L4, G2
  Calc Sub L4, 0:1
  Assign L3, L4
  Pop
  PushType 2
  PushType 0
  Assign L5, G2
  Calc Add L5, 0:1
  Calc Sub L5, 0:1
  Assign L4, L5
  Pop
  Compare GT L2, G0[L3], G0[L4]
  Pop
  Pop
  SetFlag L2, 1
  Pop
  FlagGoto @next
  PushType 2
  PushType 0
  Assign L3, G2
  Calc Sub L3, 0:1
  Assign L2, L3
  Pop
  Assign G3, G0[L2]
  Pop
  PushType 2
  PushType 0
  Assign L3, G2
  Calc Sub L3, 0:1
  Assign L2, L3
  Pop
  PushType 2
  PushType 0
  Assign L4, G2
  Calc Add L4, 0:1
  Calc Sub L4, 0:1
  Assign L3, L4
  Pop
  Assign G0[L2], G0[L3]
  Pop
  Pop
  PushType 2
  PushType 0
  Assign L3, G2
  Calc Add L3, 0:1
  Calc Sub L3, 0:1
  Assign L2, L3
  Pop
  Assign G0[L2], G3
  Pop
@next:
  Inc G2
  Goto @inner
@innerEnd:
  Pop
  Dec G1
  Goto @outer
@outerEnd:
  Pop
  Assign G4, G0[299]
  Return
var 3
var 0
var 0
var 0
var 0
)";

void runProgram(benchmark::State& state, const char* text, size_t resultGlobal, int64_t expected) {
  const Assembly a = assemble(text);
  if (!a.Ok) {
    state.SkipWithError(("assembly: " + a.Error).c_str());
    return;
  }
  TPSExec exec;
  if (!exec.LoadContainer(a.Bytes)) {
    state.SkipWithError(exec.ExceptionText().c_str());
    return;
  }
  for (auto _ : state) {
    if (!exec.Run()) {
      state.SkipWithError(exec.ExceptionText().c_str());
      return;
    }
  }
  const Slot* s = exec.GlobalVarSlot(resultGlobal);
  const int64_t got = s->Type->BaseType == tcAnsiString ? int64_t(readAnsi(s->value(), s->Type).size())
                                                        : readInteger(s->value(), s->Type);
  if (got != expected) state.SkipWithError(("wrong result " + std::to_string(got)).c_str());
}

void Fib(benchmark::State& state) { runProgram(state, kFib, 0, 46368); }
void Loops(benchmark::State& state) { runProgram(state, kLoops, 2, 507209); }
void StringConcat(benchmark::State& state) { runProgram(state, kStrings, 0, 128894); }
void ArrayIndexing(benchmark::State& state) { runProgram(state, kSieve, 3, 9592); }
void TryFinally(benchmark::State& state) { runProgram(state, kTryFinally, 1, 400000); }
void StaticArraySort(benchmark::State& state) { runProgram(state, kStaticSort, 4, 299); }

BENCHMARK(Fib)->Unit(benchmark::kMillisecond);
BENCHMARK(Loops)->Unit(benchmark::kMillisecond);
BENCHMARK(StringConcat)->Unit(benchmark::kMillisecond);
BENCHMARK(ArrayIndexing)->Unit(benchmark::kMillisecond);
BENCHMARK(TryFinally)->Unit(benchmark::kMillisecond);
BENCHMARK(StaticArraySort)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ostrel::vm

BENCHMARK_MAIN();
