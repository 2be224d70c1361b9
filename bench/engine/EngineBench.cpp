// The compiler and the loader on one large program (bench/gen_program.py writes it): compile speed
// in source lines per second, the time to load the compiled container into an executor, and a run
// with the memory its internal form of each routine takes.
//   ostrel_engine_bench PROGRAM.pas [--benchmark_filter=Load]
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "ScriptRun.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/HostFunction.h"

namespace {

std::string programText;

void writeLn(const std::string&) {}

void Compile(benchmark::State& state) {
  const auto lines = std::count(programText.begin(), programText.end(), '\n');
  for (auto _ : state) {
    const ostrel::conformance::CompileOutcome compiled = ostrel::conformance::compileScript(programText);
    if (!compiled.Ok) {
      state.SkipWithError("the program does not compile");
      return;
    }
    benchmark::DoNotOptimize(compiled.Container.data());
  }
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["lines_per_second"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
}

void Load(benchmark::State& state) {
  const ostrel::conformance::CompileOutcome compiled = ostrel::conformance::compileScript(programText);
  if (!compiled.Ok) {
    state.SkipWithError("the program does not compile");
    return;
  }
  ostrel::vm::TPSExec exec;
  ostrel::vm::RegisterHostFunction<&writeLn>(exec, "WriteLn");
  for (auto _ : state) {
    if (!exec.LoadContainer(compiled.Container)) {
      state.SkipWithError("the container does not load");
      return;
    }
  }
  state.counters["container_bytes"] = static_cast<double>(compiled.Container.size());
}

// Runs the program: the time, and what the executor's internal form of each routine costs.
void Run(benchmark::State& state) {
  const ostrel::conformance::CompileOutcome compiled = ostrel::conformance::compileScript(programText);
  if (!compiled.Ok) {
    state.SkipWithError("the program does not compile");
    return;
  }
  for (auto _ : state) {
    const ostrel::conformance::RunOutcome run = ostrel::conformance::runContainer(compiled.Container, writeLn);
    if (!run.Ok || run.TranslatedProcs == 0) {
      state.SkipWithError("the program does not run");
      return;
    }
    state.counters["routines"] = static_cast<double>(run.TranslatedProcs);
    state.counters["bytes_per_routine"] = static_cast<double>(run.TranslatedBytes) / static_cast<double>(run.TranslatedProcs);
  }
}

BENCHMARK(Compile)->Unit(benchmark::kMillisecond);
BENCHMARK(Load)->Unit(benchmark::kMillisecond);
BENCHMARK(Run)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: ostrel_engine_bench PROGRAM.pas [benchmark options]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::ostringstream text;
  text << in.rdbuf();
  programText = text.str();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
