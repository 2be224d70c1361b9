/*
 * Turns script text into a container, then loads and runs a container on a fresh executor. The
 * declaration strings tell the compiler the signatures of four host routines, and runContainer
 * registers C++ functions under the same names, so the two lists must change together. WriteLn
 * reaches the caller's sink through a thread-local pointer that is set just around the run.
 */
#include "ScriptRun.h"

#include <stdexcept>

#include "ostrel/front/Compiler.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::conformance {
namespace {

constexpr const char* kHostDeclarations[] = {
    "procedure WriteLn(s: string);",
    "procedure HostRaise(s: string);",
    "function HostTwice(x: Integer): Integer;",
    "procedure HostAppend(var s: string; t: string);",
};

// The sink of the run in progress; runs do not nest (one executor runs at a time per thread).
thread_local const LineSink* currentSink = nullptr;

void writeLn(const std::string& s) {
  if (currentSink != nullptr) (*currentSink)(s);
}
void hostRaise(const std::string& s) { throw std::runtime_error(s); }
// Doubles in 64 bits because signed 32-bit overflow is undefined in C++. The cast then narrows the
// result: 1073741824 gives 2147483648, which comes back as -2147483648.
int32_t hostTwice(int32_t x) { return static_cast<int32_t>(2 * static_cast<int64_t>(x)); }
void hostAppend(std::string& s, const std::string& t) { s += t; }

std::string located(const front::TPSPascalCompilerMessage& m) {
  return std::to_string(m.Row()) + ":" + std::to_string(m.Col()) + ": " + m.ShortText();
}

}  // namespace

CompileOutcome compileScript(std::string_view text, const ExtraDeclarations& extra) {
  CompileOutcome out;
  front::TPSPascalCompiler compiler;
  compiler.CompilerOptions = front::kHostCompOptions;
  compiler.OnUses = [&extra](front::TPSPascalCompiler& c, const std::string& unit) {
    if (unit != "SYSTEM") return false;
    for (const char* decl : kHostDeclarations) c.AddDelphiFunction(decl);
    // Runs after the host's own declarations, so the extra ones are added to a compiler that
    // already knows them.
    if (extra) extra(c);
    return true;
  };
  compiler.OnBeforeOutput = [&out](front::TPSPascalCompiler& c) {
    // One entry per procedure number, so the index matches GetProc. Procedures that are not
    // internal keep depth 0.
    out.ReturnDepths.assign(c.ProcCount(), 0);
    for (size_t i = 0; i < c.ProcCount(); ++i) {
      if (!c.GetProc(i).IsInternal()) continue;
      const auto& proc = static_cast<const front::TPSInternalProcedure&>(c.GetProc(i));
      out.ReturnDepths[i] = static_cast<uint32_t>(proc.ProcVars.size());
    }
    return true;
  };
  out.Ok = compiler.Compile(std::string(text));
  for (size_t i = 0; i < compiler.MsgCount(); ++i) {
    const front::TPSPascalCompilerMessage& m = compiler.Msg(i);
    const std::string_view kind = m.TypeWord();
    // Any kind other than "Error" and "Warning" ends up among the hints.
    auto& list = kind == "Error" ? out.Errors : kind == "Warning" ? out.Warnings : out.Hints;
    list.push_back(located(m));
  }
  if (out.Ok) compiler.GetOutput(out.Container);
  return out;
}

RunOutcome runContainer(const std::string& container, const LineSink& writeLnSink,
                        uint64_t instructionLimit, const ExtraBindings& extra) {
  RunOutcome out;
  vm::TPSExec exec;
  // Declared after the executor and so destroyed before it, since C++ destroys locals in reverse
  // order.
  const std::shared_ptr<void> bindings = extra ? extra(exec) : nullptr;
  vm::RegisterHostFunction<&writeLn>(exec, "WriteLn");
  vm::RegisterHostFunction<&hostRaise>(exec, "HostRaise");
  vm::RegisterHostFunction<&hostTwice>(exec, "HostTwice");
  vm::RegisterHostFunction<&hostAppend>(exec, "HostAppend");
  if (!exec.LoadContainer(container)) {
    out.ErrorText = exec.ExceptionText();
    return out;
  }
  out.Loaded = true;
  uint64_t executed = 0;
  if (instructionLimit != 0) {
    exec.SetInstructionHook([&](vm::TPSExec& e) {
      // Counts before comparing: with a limit of 3, three calls of the hook pass and the fourth
      // requests the stop.
      if (++executed > instructionLimit) {
        out.HitInstructionLimit = true;
        e.RequestStop();
      }
    });
  }
  const LineSink* saved = currentSink;
  currentSink = &writeLnSink;
  // The flag is tested too, so a run cut short counts as failed whatever Run returns.
  out.Ok = exec.Run() && !out.HitInstructionLimit;
  currentSink = saved;
  if (out.HitInstructionLimit) {
    out.ErrorText = "stopped after " + std::to_string(instructionLimit) + " instructions";
  } else if (!out.Ok) {
    out.ErrorText = exec.ExceptionText();
  }
  out.TranslatedProcs = exec.TranslatedProcCount();
  out.TranslatedBytes = exec.TranslatedBytes();
  exec.Unload();  // before the bindings go
  return out;
}

}  // namespace ostrel::conformance
