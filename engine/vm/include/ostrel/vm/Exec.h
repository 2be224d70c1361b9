// TPSExec: the executor's loaded state. It loads a bytecode container into run-time type
// records, procedure records and a global variable area, binds the container's external
// procedures to the host procedures and special importers registered with it, and owns the
// three variable stacks and the resources that host code attaches. Running the loaded code
// builds on this class.
//
// Lifetime rules:
// 1. Unload finalises values before anything they may call into goes away: the stacks first, then
//    the procedure and type records, and the attached resources (libraries, importer state) last.
// 2. Type records are destroyed last-to-first: attribute values refer to earlier types.
// 3. Loading never throws: every rejection records the error as the current exception, unloads
//    and returns false. An allocation failure is "Out Of Memory".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
  void ClearHostProcs();
  void RegisterSpecialImporter(std::string_view prefix, TPSSpecialImporter importer,
                               void* user = nullptr);
  void ClearSpecialImporters();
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

  // ---- Current exception -------------------------------------------------------------------------

  TIFException ExceptionCode() const { return exceptionCode_; }
  const std::string& ExceptionParam() const { return exceptionParam_; }
  uint32_t ExceptionProcNo() const { return exceptionProc_; }
  uint32_t ExceptionPos() const { return exceptionPos_; }
  std::string ExceptionText() const { return exceptionToString(exceptionCode_, exceptionParam_); }
  void SetException(TIFException code, std::string param = {}, uint32_t procNo = kNoPosition,
                    uint32_t pos = kNoPosition);
  void ClearException() { SetException(ErNoError); }

protected:
  friend class ContainerLoader;

  struct HostProc {
    TPSCallHandler handler;
    void* data1;
    void* data2;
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

  TIFException exceptionCode_ = ErNoError;
  std::string exceptionParam_;
  uint32_t exceptionProc_ = kNoPosition;
  uint32_t exceptionPos_ = kNoPosition;
};

}  // namespace ostrel::vm
