#pragma once

// Compiling a script and running it on the executor, for tests of the statement and expression
// compiler. Scripts report through the host procedure Print(s: string), which appends s and a line
// break to the run's output.

#include <string>
#include <string_view>

#include "CompilerTestSupport.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::front {

struct RunResult {
  CompileResult Compile;
  bool Loaded = false;
  bool Ran = false;
  std::string Output;     // what Print wrote
  std::string ErrorText;  // the executor's error after a failed run
};

namespace runsupport {
inline std::string& Output() {
  static std::string out;
  return out;
}
inline void Print(const std::string& s) { Output() += s + "\n"; }
}  // namespace runsupport

// Registers Print in the predefined unit, plus whatever `setup` adds.
inline void WithPrint(TPSPascalCompiler& c, const std::function<void(TPSPascalCompiler&)>& more = {}) {
  c.OnUses = OnSystem([more](TPSPascalCompiler& compiler) {
    compiler.AddDelphiFunction("procedure Print(s: string);");
    if (more) more(compiler);
  });
}

inline RunResult RunProgram(std::string_view text, TPSCompOptions options = kHostCompOptions) {
  RunResult r;
  r.Compile = CompileScript(text, [](TPSPascalCompiler& c) { WithPrint(c); }, options);
  if (!r.Compile.Ok) return r;
  vm::TPSExec exec;
  vm::RegisterHostFunction<&runsupport::Print>(exec, "Print");
  r.Loaded = exec.LoadContainer(r.Compile.Output);
  if (!r.Loaded) {
    r.ErrorText = exec.ExceptionText();
    return r;
  }
  runsupport::Output().clear();
  r.Ran = exec.Run();
  r.Output = runsupport::Output();
  if (!r.Ran) r.ErrorText = exec.ExceptionText();
  return r;
}

// The messages of a compile joined by line breaks (for failure output).
inline std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

}  // namespace ostrel::front
