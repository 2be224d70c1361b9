// TPSExec: the executor. It loads a bytecode container into run-time type records, procedure
// records and a global variable area, binds the container's external procedures to the host
// procedures and special importers registered with it, owns the three variable stacks and the
// resources that host code attaches, and runs the loaded code (Run, ExecRun.cpp).
//
// Lifetime rules:
// 1. Unload finalises values before anything they may call into goes away: the stacks first, then
//    the procedure and type records, and the attached resources (libraries, importer state) last.
// 2. Type records are destroyed last-to-first: attribute values refer to earlier types.
// 3. Loading never throws: every rejection records the error as the current exception, unloads
//    and returns false. An allocation failure is "Out Of Memory".
// 4. Running never throws either: every failure, a host exception included, becomes a script
//    error (code, parameter, procedure, position) that a try block may catch; an uncaught one
//    ends the run with Run returning false and the executor paused for inspection.
// 5. Nothing that frees what a run uses happens during the run: Unload, LoadContainer and
//    ResetGlobals called from host code inside a run are refused.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/ProcRec.h"
#include "ostrel/vm/Stack.h"
#include "ostrel/vm/TypeRec.h"

namespace ostrel::vm {

enum TPSStatus : uint8_t { stNotLoaded, stLoaded, stRunning, stPaused };

struct TPSExportedVar {
  std::string Name;
  uint32_t NameHash = 0;
  uint32_t VarIndex = 0;
};

// Binds an external procedure whose declaration starts with the importer's prefix and ":"; fills
// CallHandler and the binder data and returns true, or returns false to let other importers try.
using TPSSpecialImporter = bool (*)(TPSExec& exec, TPSExternalProcRec& proc, void* user);

// Called for every attribute of its type name as the container is loaded, with the position of
// the handler in the handler list. False fails the load with the error the handler recorded
// (SetException), or "Internal error" when it recorded none.
using TPSAttributeHandler = std::function<bool(TPSExec& exec, std::string_view typeName,
                                               TPSRuntimeAttribute& attribute, size_t position)>;

// Releases a resource attached to the executor; called when the executor is unloaded.
using TPSResourceRelease = void (*)(TPSExec& exec, void* data);

inline constexpr uint32_t kNoPosition = 0xFFFFFFFF;

// An error as the executor records it: the current exception, or the one an except part caught.
struct TPSExceptionInfo {
  TIFException Code = ErNoError;
  std::string Param;
  uint32_t ProcNo = kNoPosition;  // index in the procedure list, kNoPosition when unknown
  uint32_t Pos = kNoPosition;     // byte position in that procedure's code
  std::exception_ptr Object;      // the host exception behind the error, if any
};

// Called before every instruction while set (the debugger's and a watchdog's hook).
using TPSInstructionHook = std::function<void(TPSExec& exec)>;
// Called whenever an error is raised, before the executor looks for a handler.
using TPSErrorNotification = std::function<void(TPSExec& exec, const TPSExceptionInfo& error)>;

// Internal state of a run (ExecInternal.h).
struct TPSTranslatedProc;
struct TPSExceptionFrame;
class ObjectModel;

class TPSExec {
public:
  TPSExec();
  virtual ~TPSExec();
  TPSExec(const TPSExec&) = delete;
  TPSExec& operator=(const TPSExec&) = delete;

  // ---- Loading -----------------------------------------------------------------------------------

  // Loads the container; true on success. Anything loaded before is discarded first.
  virtual bool LoadContainer(std::string_view container);
  // Releases everything loaded (rule 1); the status becomes stNotLoaded. Registrations stay.
  virtual void Unload();
  // Only when loaded: empties the call stack and the temporary area and re-initialises every
  // global, so the same script can run again from a clean state.
  virtual void ResetGlobals();

  TPSStatus Status() const { return status_; }
  uint32_t ContainerVersion() const { return version_; }
  uint32_t MainProc() const { return mainProc_; }

  // ---- Loaded tables -----------------------------------------------------------------------------

  size_t TypeCount() const { return types_.size(); }
  const TPSTypeRec* TypeAt(size_t i) const { return i < types_.size() ? types_[i].get() : nullptr; }
  // The first type of the table with that base code, or nullptr.
  const TPSTypeRec* FirstTypeOfCode(TypeCode code) const;

  size_t ProcCount() const { return procs_.size(); }
  // What the executor's internal form of the procedures run so far costs: the procedures
  // translated, and the bytes their translations hold.
  size_t TranslatedProcCount() const;
  size_t TranslatedBytes() const;
  TPSProcRec* ProcAt(size_t i) const { return i < procs_.size() ? procs_[i].get() : nullptr; }

  size_t GlobalCount() const { return globals_.Count(); }
  Slot* GlobalVarSlot(size_t i) const { return i < globals_.Count() ? globals_[i] : nullptr; }
  // The exported variable of that name (exact bytes; names are stored upper case), searched
  // from the last export backwards: its variable number or -1 / its global slot or nullptr.
  int64_t FindExportedVar(std::string_view name) const;
  Slot* FindExportedVarSlot(std::string_view name) const;
  const std::vector<TPSExportedVar>& ExportedVars() const { return exportedVars_; }

  TPSStack& Globals() { return globals_; }
  TPSStack& Temps() { return temps_; }
  TPSStack& CallStack() { return callStack_; }

  // The built-in types (not in the type list).
  const TPSTypeRec* ReturnAddressType() const { return returnAddressType(); }
  const TPSTypeRec* VariantType() const { return variantType(); }
  const TPSTypeRec_Array* VariantArrayType() const { return variantArrayType(); }

  // ---- Registrations (they survive Unload) -------------------------------------------------------

  // A host procedure under `name` (stored upper case); a later registration of a name wins.
  void RegisterHostProc(std::string_view name, TPSCallHandler handler, void* data1 = nullptr,
                        void* data2 = nullptr);
  // The same for a handler made for one signature (HostFunction.h): only a procedure declared
  // with exactly this parameter-mode string binds to it.
  void RegisterHostProc(std::string_view name, TPSCallHandler handler, void* data1, void* data2,
                        std::string requiredModes);
  void ClearHostProcs();
  void RegisterSpecialImporter(std::string_view prefix, TPSSpecialImporter importer,
                               void* user = nullptr);
  void ClearSpecialImporters();
  // Removes the registrations of that importer with that user word (an importer going away).
  void UnregisterSpecialImporter(TPSSpecialImporter importer, void* user);
  void RegisterAttributeType(std::string_view typeName, TPSAttributeHandler handler);

  // Binds an external procedure record by its name or its declaration's prefix; false when
  // nothing binds it.
  bool BindExternal(TPSExternalProcRec& proc);

  // ---- Resources ---------------------------------------------------------------------------------

  void AttachResource(TPSResourceRelease release, void* data);
  // Removes the resource entry of `data` without releasing it; false when there is none.
  bool DetachResource(void* data);
  // The data of the first resource with that release routine, or nullptr.
  void* FindResourceByRelease(TPSResourceRelease release) const;

  // The procedures every executor provides (IntToStr, Copy, Length, ExceptionType, ...); the
  // constructor registers them, and again whoever cleared the registry.
  void RegisterBuiltins();

  // ---- Running -----------------------------------------------------------------------------------

  // Runs the main procedure from the start, or resumes a paused run; true when the run ended
  // without an unhandled error. A run that ended with an unhandled error (or ran to its end after
  // a resume) leaves the executor paused; the next Run starts again from a clean state.
  virtual bool Run();
  // Running: the loop ends after the current instruction, status stLoaded. Paused: status
  // stLoaded, the call stack and temporary area emptied.
  virtual void RequestStop();
  // Running: the loop ends after the current instruction, status stPaused; Run resumes it.
  virtual void RequestPause();
  // Records the error and hands it to the innermost exception frame that takes it (a finally
  // part runs with the error pending, an except part catches it); when none does the run ends.
  // ErNoError only clears the current exception. Called from a host procedure or hook, the
  // frames are unwound after it returns, so the slots it works on stay valid until then.
  virtual void RaiseScriptError(uint32_t procNo, uint32_t pos, TIFException code, std::string param,
                                std::exception_ptr object = {});
  // RaiseScriptError at the current procedure and position, after the error notification.
  void RaiseError(TIFException code, std::string param = {}, std::exception_ptr object = {});
  // Called before every instruction when the instruction hook is set or a subclass asked for it
  // (CallBeforeInstruction); the base calls the hook.
  virtual void BeforeInstruction();

  void SetInstructionHook(TPSInstructionHook hook);
  void SetErrorNotification(TPSErrorNotification notify) { errorNotification_ = std::move(notify); }
  // When set, ResetGlobals follows every run that ends normally.
  void SetResetGlobalsAfterRun(bool on) { resetGlobalsAfterRun_ = on; }
  bool ResetGlobalsAfterRun() const { return resetGlobalsAfterRun_; }

  // The procedure and position being executed (inside a host procedure: the position after the
  // call instruction); kNoPosition when not running.
  uint32_t CurrentProcNo() const { return currentProcNo_; }
  uint32_t CurrentPosition() const { return currentPos_; }
  const TPSInternalProcRec* CurrentProc() const { return currentProc_; }
  bool JumpFlag() const { return flag_; }

  // How class and interface operations ask host objects about themselves (not owned); without
  // one, no object is of any class and none offers an interface.
  void SetObjectModel(ObjectModel* model) { objectModel_ = model; }
  ObjectModel* GetObjectModel() const { return objectModel_; }

  // The characters of a tcPChar value made by the script (assignment, concatenation): kept by the
  // executor until it unloads, one copy per distinct text; "" for the empty text, never nil.
  const char* InternPChar(std::string_view text);

  // Notification variants: reads and writes the script forwards to the executor's owner. The
  // base refuses them ("Unable to read variant" / "Unable to write variant").
  virtual void GetNotificationVariant(std::string_view name, void* variantOut);
  virtual void SetNotificationVariant(std::string_view name, const void* variant);

  // ---- Calls from host code into the script -------------------------------------------------------
  // (ScriptCall.h makes them typed: events and callbacks.)

  // Script calls made by host code nest (a handler calls host code that fires another event);
  // each level holds a run loop and the host code between on the native stack, so the depth is
  // bounded well inside it.
  static constexpr int kMaxScriptCallDepth = 64;

  // Whether a script call made now would run: a run is in progress (not ended, unloaded, paused,
  // stopping) and no error is waiting to unwind it.
  bool CanCallScript() const { return inRun_ && status_ == stRunning && !raiseDeferred_; }
  int ScriptCallDepth() const { return scriptCallDepth_; }
  // Expires when what is loaded goes (Unload, a new load, the executor's end): host objects keep
  // it with the script procedures they were given, and call nothing once it has expired.
  std::weak_ptr<TPSExec* const> LoadToken();

  struct ScriptParam {
    bool ByRef;
    const TPSTypeRec* Type;
  };
  // The result type (nullptr for a procedure) and the parameters of script procedure procNo, from
  // its export declaration; false when procNo names no script procedure host code may call (the
  // main body, a host procedure, one whose types the container does not carry).
  bool ScriptProcSignature(uint32_t procNo, const TPSTypeRec*& result,
                           std::vector<ScriptParam>& params) const;
  // Pushes a by-reference slot designating call-stack slot i (a var argument of a script call);
  // nullptr when the stack is full.
  Slot* PushReference(size_t i);

  // Runs script procedure procNo to its return, for host code the running script called (a host
  // procedure, a class member, an event it fires). The caller has pushed the arguments as a
  // script call does (the call-stack contract of ProcRec.h) and pops them afterwards.
  // False when nothing ran (CanCallScript is false, procNo is no script procedure, the nesting
  // limit or the stack's end is reached: raised as an error at the host call), when a stop or
  // pause request ended it early, or when the procedure ended with an error it did not handle.
  // An error is then pending: the script sees it raised at the host call once the host code
  // returns, with the position where it happened. Host code should stop what it was doing.
  bool CallScriptProc(uint32_t procNo);

  // ---- Current exception -------------------------------------------------------------------------

  TIFException ExceptionCode() const { return exception_.Code; }
  const std::string& ExceptionParam() const { return exception_.Param; }
  uint32_t ExceptionProcNo() const { return exception_.ProcNo; }
  uint32_t ExceptionPos() const { return exception_.Pos; }
  const std::exception_ptr& ExceptionObject() const { return exception_.Object; }
  const TPSExceptionInfo& Exception() const { return exception_; }
  std::string ExceptionText() const { return exceptionToString(exception_.Code, exception_.Param); }
  void SetException(TIFException code, std::string param = {}, uint32_t procNo = kNoPosition,
                    uint32_t pos = kNoPosition);
  void ClearException() { SetException(ErNoError); }
  // The error the innermost running except part caught, else the current exception: what the
  // script's ExceptionType, ExceptionParam, ExceptionProc and ExceptionPos read.
  const TPSExceptionInfo& HandledException() const;
  // Raises again the error the innermost running except part caught (RaiseLastException).
  void RaiseHandledException();

  // Limits of a run: exception frames open at once (a loop that opens try blocks without closing
  // them ends in "Out Of Memory").
  static constexpr size_t kMaxExceptionFrames = 1 << 20;

protected:
  friend class ContainerLoader;
  friend class TPSRunner;

  // A subclass that overrides BeforeInstruction sets this so the run loop calls it.
  void CallBeforeInstruction(bool on);

  struct HostProc {
    TPSCallHandler handler;
    void* data1;
    void* data2;
    bool checked = false;
    std::string requiredModes;
  };
  struct SpecialImporter {
    std::string prefix;
    uint32_t hash;
    TPSSpecialImporter importer;
    void* user;
  };
  struct AttributeType {
    std::string name;
    uint32_t hash;
    TPSAttributeHandler handler;
  };
  struct Resource {
    TPSResourceRelease release;
    void* data;
  };

  std::vector<std::unique_ptr<TPSTypeRec>> types_;
  std::vector<std::unique_ptr<TPSProcRec>> procs_;
  std::vector<TPSExportedVar> exportedVars_;
  TPSStack globals_;
  TPSStack temps_;
  TPSStack callStack_;
  uint32_t mainProc_ = kNoMainProc;
  uint32_t version_ = 0;
  TPSStatus status_ = stNotLoaded;

  std::unordered_map<std::string, HostProc> hostProcs_;
  std::vector<SpecialImporter> specialImporters_;
  std::vector<AttributeType> attributeTypes_;
  std::vector<Resource> resources_;

  TPSExceptionInfo exception_;

  // ---- Run state (ExecRun.cpp) -------------------------------------------------------------------
  std::vector<std::unique_ptr<TPSTranslatedProc>> translated_;  // per procedure, made on first use
  std::vector<TPSExceptionFrame> frames_;                       // innermost last
  TPSTranslatedProc* current_ = nullptr;
  const TPSInternalProcRec* currentProc_ = nullptr;
  uint32_t currentProcNo_ = kNoPosition;
  uint32_t currentPos_ = kNoPosition;
  uint32_t frameBase_ = kNoPosition;        // the current frame's return-address slot; -1: main
  uint32_t pendingReturn_ = kNoPosition;    // position of an opReturn waiting for finally parts
  const void* resumeAt_ = nullptr;          // where a paused run continues
  TPSStatus entryStatus_ = stLoaded;        // what the end of the main procedure restores
  bool flag_ = false;
  bool runEnded_ = false;      // paused after an unhandled error or the end of a resumed run
  bool inRun_ = false;
  int hostDepth_ = 0;          // host procedures and hooks on the native stack
  bool raiseDeferred_ = false; // a host procedure raised an error; unwind when it returns
  const void* raiseTarget_ = nullptr;  // where the last unwind continues (nullptr: the run ends)
  std::shared_ptr<TPSExec* const> loadToken_;
  int scriptCallDepth_ = 0;    // script calls made by host code, running (CallScriptProc)
  size_t frameFloor_ = 0;      // exception frames below this belong to the code outside them
  bool scriptCallReturned_ = false;  // the innermost script call reached its end
  bool callBeforeInstruction_ = false;
  bool hooked_ = false;        // the loop calls BeforeInstruction
  bool resumeSkipsHook_ = false;  // paused by the hook before resumeAt_
  const TPSTypeRec* byRefType_ = nullptr;  // the type of slots opPushVar pushes
  const TPSTypeRec* raType_ = nullptr;     // return-address slots
  bool resetGlobalsAfterRun_ = false;
  TPSInstructionHook instructionHook_;
  TPSErrorNotification errorNotification_;
  ObjectModel* objectModel_ = nullptr;
  std::unordered_set<std::string> pcharTexts_;
};

}  // namespace ostrel::vm
