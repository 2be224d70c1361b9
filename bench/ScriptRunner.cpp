// ostrel_script_bench: compiles a plain script file and runs it, printing WriteLn's lines to
// standard output. It stands in for the runtime program in bench/run.sh while that cannot run the
// bench programs; it has the conformance suite's test host (WriteLn and a few test procedures) and
// the class library plug-in the runtime program loads (TStringList, the streams, exceptions as
// objects), nothing else.
//
//   ostrel_script_bench program.pas
// Exit status: 0 after a normal run, 1 when the script does not compile (messages on standard
// error), 2 after a load or run-time error, 3 for a usage or file error.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "ScriptRun.h"
#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/vm/ClassImporter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: ostrel_script_bench <script.pas>\n";
    return 3;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 3;
  }
  std::ostringstream text;
  text << in.rdbuf();

  const ostrel::conformance::CompileOutcome compiled = ostrel::conformance::compileScript(
      text.str(), [](ostrel::front::TPSPascalCompiler& c) { ostrel::bindings::RegisterClassesCompileTime(c); });
  if (!compiled.Ok) {
    for (const std::string& e : compiled.Errors) std::cerr << argv[1] << ":" << e << "\n";
    return 1;
  }
  std::string out;
  const ostrel::conformance::RunOutcome run = ostrel::conformance::runContainer(
      compiled.Container, [&out](const std::string& line) {
        out += line;
        out += '\n';
        if (out.size() > 1 << 16) {
          std::fwrite(out.data(), 1, out.size(), stdout);
          out.clear();
        }
      },
      0,
      [](ostrel::vm::TPSExec& exec) {
        auto classes = std::make_shared<ostrel::vm::TPSRuntimeClassImporter>();
        ostrel::bindings::RegisterClassesRuntime(*classes);
        classes->AttachTo(exec);
        ostrel::bindings::RegisterClassesHostRoutines(exec);
        return std::shared_ptr<void>(classes);
      });
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (!run.Ok) {
    std::cerr << argv[1] << ": " << run.ErrorText << "\n";
    return 2;
  }
  return 0;
}
