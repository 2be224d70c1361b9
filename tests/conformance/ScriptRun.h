// Compiling and running one script the way the conformance tests and the bench driver do: the
// compiler with the host's options and a small test host (WriteLn and a few procedures that cross
// the host boundary), the stack-balance check over the output, then the executor.
//
// Test host declarations (registered for the unit "SYSTEM"):
//   procedure WriteLn(s: string);               one output line
//   procedure HostRaise(s: string);             throws a host exception with the text s
//   function HostTwice(x: Integer): Integer;    2 * x
//   procedure HostAppend(var s: string; t: string);   s := s + t, through a var parameter
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/vm/StackCheck.h"

namespace ostrel::front {
class TPSPascalCompiler;
}
namespace ostrel::vm {
class TPSExec;
}

namespace ostrel::conformance {

struct CompileOutcome {
  bool Ok = false;
  // Messages as "row:col: text", by kind, in the order they were made.
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
  std::vector<std::string> Hints;
  std::string Container;
  // The depth each procedure's opReturn must find: its declared locals.
  vm::ReturnDepths ReturnDepths;
};

// Declares more to the compiler beside the test host's declarations (a plug-in's types and
// classes), when the script's unit "SYSTEM" is compiled.
using ExtraDeclarations = std::function<void(front::TPSPascalCompiler&)>;

// Compiles `text` with the test host's declarations and the extra ones.
CompileOutcome compileScript(std::string_view text, const ExtraDeclarations& extra = {});

// Where WriteLn's lines go during a run.
using LineSink = std::function<void(const std::string&)>;

struct RunOutcome {
  bool Loaded = false;
  bool Ok = false;          // ran to its end without an unhandled error
  std::string ErrorText;    // the load error or the unhandled run-time error
  bool HitInstructionLimit = false;
  // The executor's internal form of the procedures that ran (TPSExec::TranslatedBytes).
  size_t TranslatedProcs = 0;
  size_t TranslatedBytes = 0;
};

// Binds what the extra declarations need in the executor, before it loads the container, and
// returns what must stay alive for that (a class importer): it goes after the container is
// unloaded and before the executor.
using ExtraBindings = std::function<std::shared_ptr<void>(vm::TPSExec&)>;

// Runs at most `instructionLimit` instructions when it is not 0 (a hang becomes a failure).
RunOutcome runContainer(const std::string& container, const LineSink& writeLn,
                        uint64_t instructionLimit = 0, const ExtraBindings& extra = {});

}  // namespace ostrel::conformance
