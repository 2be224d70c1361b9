#pragma once

// TPSScript: the component through which a host runs a script. It owns a compiler, a
// preprocessor and an executor for its whole life and ties them together in two calls:
//
//   Compile  - resets the executor's registrations to the built-ins, lets the plug-ins and the host
//              register run-time bindings, preprocesses the script (when asked to), compiles it
//              while plug-ins and host register declarations, and loads the result.
//   Execute  - binds the host's instances, runs the main procedure and reports the outcome.
//
// What must hold:
// 1. Every compile starts from an executor that knows only its built-ins, so a host function that
//    the host registers on each compile is registered again, never twice.
// 2. Registration calls (AddFunction and the compiler's own) work only while the compiler reads
//    the standard unit; outside a compile AddFunction is false and touches nothing - also after a
//    compile that failed.
// 3. A preprocessing failure is a compile error with the preprocessor's text and position; no
//    exception leaves Compile for it.
// 4. Execute after a compile that failed, or before any compile, runs nothing and is false.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ostrel/front/Compiler.h"
#include "ostrel/front/PreProcessor.h"
#include "ostrel/script/Plugin.h"
#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::script {

// Texts of the component's refusals.
inline constexpr const char* kEngineRunningText = "Script engine already running";
inline constexpr const char* kNotRunningText = "Not running";
inline constexpr const char* kUnableToReadVariantText = "Unable to read variant";
inline constexpr const char* kUnableToWriteVariantText = "Unable to write variant";

// The exception the component raises for the refusals above.
class EPSScriptException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Binds a host routine to the executor under a name (vm::RegisterHostFunction<&fn> has this shape).
using TPSHostBinder = void (*)(vm::TPSExec& exec, std::string_view name);

class TPSScript {
 public:
  using Event = std::function<void(TPSScript& sender)>;
  using CompImportEvent = std::function<void(TPSScript& sender, front::TPSPascalCompiler& compiler)>;
  using ExecImportEvent =
      std::function<void(TPSScript& sender, vm::TPSExec& exec, vm::TPSRuntimeClassImporter& importer)>;
  // Supplies the text of an include file: `originFileName` names the including file, `fileName`
  // the file as written (may be changed), `output` receives the text. False: not found.
  using NeedFileEvent = std::function<bool(TPSScript& sender, const std::string& originFileName,
                                           std::string& fileName, std::string& output)>;
  using DirectiveEvent = front::TPSPreProcessor::DirectiveHandler;
  // Sets `error` to veto a script routine exported under `decl`.
  using VerifyProcEvent = std::function<void(TPSScript& sender, front::TPSInternalProcedure& proc,
                                             const std::string& decl, bool& error)>;
  // `variant` points at the executor's variant value to read into or from.
  using GetNotificationVariantEvent = std::function<void(TPSScript& sender, std::string_view name, void* variantOut)>;
  using SetNotificationVariantEvent =
      std::function<void(TPSScript& sender, std::string_view name, const void* variant)>;

  TPSScript();
  ~TPSScript();
  TPSScript(const TPSScript&) = delete;
  TPSScript& operator=(const TPSScript&) = delete;

  // ---- Properties -------------------------------------------------------------------------------

  std::vector<std::string> Script;  // the source lines
  front::TPSCompOptions CompilerOptions = front::icNone;
  bool UseDebugInfo = true;
  bool UsePreProcessor = false;
  std::string MainFileName;
  std::vector<std::string> Defines;  // initial conditional defines of the preprocessor
  // When set, Compile leaves the container to the next Execute instead of loading it at once.
  bool DeferLoad = false;

  // Plug-ins in the order their hooks run; not owned.
  std::vector<TPSPlugin*> Plugins;
  // When set, a compile declares and binds only what the script's text can name: plug-ins whose
  // NeededBy says no, host routines the host leaves out by asking Names, and the compiler's
  // predefined routines and constants the text cannot name cost nothing. Hosts with large
  // libraries start much faster; what a script can use stays the same.
  bool DeclareOnDemand = false;

  // ---- Events -----------------------------------------------------------------------------------

  Event OnLine;  // before each executed instruction
  Event OnCompile;
  Event OnExecute;
  Event OnAfterExecute;
  CompImportEvent OnCompImport;
  ExecImportEvent OnExecImport;
  NeedFileEvent OnNeedFile;
  NeedFileEvent OnFindUnknownFile;  // asked when OnNeedFile is not set or finds nothing
  DirectiveEvent OnProcessDirective;
  DirectiveEvent OnProcessUnknownDirective;
  VerifyProcEvent OnVerifyProc;
  GetNotificationVariantEvent OnGetNotificationVariant;
  SetNotificationVariantEvent OnSetNotificationVariant;

  // ---- Operations -------------------------------------------------------------------------------

  // Preprocesses, compiles and (unless deferred) loads the script. The messages tell why it failed.
  bool Compile();
  // The same for a host that holds the script as one text (lines ended as JoinLines ends them):
  // compiles `text` in place of Script, without the lines or a copy of them.
  bool CompileText(std::string text);
  // Runs the loaded script; true when it ran to its end with no error pending. Raises
  // kEngineRunningText when called during a run.
  bool Execute();
  // Requests the running or paused script to stop; raises kNotRunningText otherwise.
  void Stop();

  // Registers a host function while compiling: the compiler parses `declaration` (raising its
  // registration error when it cannot) and the executor binds the parsed name to `bind`'s routine.
  // False, with nothing registered, outside a compile.
  bool AddFunction(std::string_view declaration, TPSHostBinder bind);
  template <auto Fn>
  bool AddFunction(std::string_view declaration) {
    return AddFunction(declaration, &vm::RegisterHostFunction<Fn>);
  }

  // Whether the script being compiled may name `identifier` (any letter case): always true unless
  // DeclareOnDemand is set; then true when the preprocessed text holds that word anywhere (in
  // code, strings or comments alike, so nothing the compiler could look up is ever missed), and
  // always true again for very long texts, for which reading every word costs more than it saves.
  bool Names(std::string_view identifier) const;
  // Whether the script being compiled may name any of `names` (as Names, for many at once).
  bool NamesAny(std::span<const std::string_view> names) const;

  // Stores `handle` (an object handle of the class importer, ClassImporter().HandleFor) in the
  // script's exported global class variable `name` (any letter case). False when there is no
  // exported variable of that name; a variable of another type is left unchanged (and the result
  // is still true, as the variable exists).
  bool SetVarToInstance(std::string_view name, void* handle);
  // The slot of the exported global variable `name` (any letter case), or null.
  vm::Slot* GetVariable(std::string_view name) const;

  // The messages of the last compile: the compiler's, or the preprocessing error that stopped it.
  std::size_t MessageCount() const;
  const front::TPSPascalCompilerMessage& Message(std::size_t i) const;

  // Where the last run stopped at an unhandled error: the statement that was running, in its own
  // file (includes mapped back) with its row and column. False when no error is pending or the
  // compile recorded no statement for that place.
  bool ErrorPosition(front::TPSLineInfoResults& where) const;
  bool Compiling() const { return compiling_; }
  bool Running() const { return exec_->Status() == vm::stRunning; }

  front::TPSPascalCompiler& Comp() { return compiler_; }
  vm::TPSExec& Exec() { return *exec_; }
  const vm::TPSExec& Exec() const { return *exec_; }
  // The run-time class importer of the current compile (made anew by each Compile).
  vm::TPSRuntimeClassImporter& ClassImporter() { return *classImporter_; }
  front::TPSPreProcessor& PreProcessor() { return preprocessor_; }

 private:
  class Executor;

  void ResetExecutor();
  bool ImportSystemUnit(front::TPSPascalCompiler& compiler);
  bool Preprocess(std::string source, std::string& output);
  void MapMessagePositions();
  bool LoadCompiled();

  front::TPSPascalCompiler compiler_;
  front::TPSPreProcessor preprocessor_;
  std::unique_ptr<vm::TPSExec> exec_;  // an Executor
  // Attached to exec_; a container bound through it is unloaded before it goes.
  std::unique_ptr<vm::TPSRuntimeClassImporter> classImporter_;
  std::unique_ptr<front::TPSPascalCompilerMessages> preprocessError_;  // set when preprocessing failed
  bool compiling_ = false;
  bool loadPending_ = false;
  // Of the compile now running: the plug-ins it declares and binds, and with DeclareOnDemand the
  // upper-case words of its text.
  std::vector<TPSPlugin*> activePlugins_;
  bool namesEverything_ = true;  // no words read: everything counts as named
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>()(word); }
  };
  std::unordered_set<std::string, WordHash, std::equal_to<>> words_;
  // Which lengths (63 for longer) and which initials the words have: most names a plug-in asks
  // about are ruled out by these alone.
  uint64_t wordLengths_ = 0;
  uint64_t wordInitials_ = 0;
};

// The script lines joined as the compiler reads them: each line followed by LF.
std::string JoinLines(const std::vector<std::string>& lines);

}  // namespace ostrel::script
