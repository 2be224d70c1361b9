// Procedure records: one per entry of a loaded container's procedure table, in table order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ostrel/vm/TypeRec.h"

namespace ostrel::vm {

class TPSExec;
class TPSStack;
class TPSExternalProcRec;

// A native call handler: performs one call of an external procedure. The caller has pushed the
// parameters from the last to the first, then the result slot (so slot -1 is the result of a
// function, else the first parameter); by-reference parameters are tcPointer slots. The handler
// reads and writes those slots and leaves them for the caller to pop. False without an error
// raised means "Could not call proc". A handler may throw: the executor turns the exception into
// a script error (ExecRun.cpp).
using TPSCallHandler = bool (*)(TPSExec& exec, TPSExternalProcRec& proc, TPSStack& globals,
                                TPSStack& stack);

class TPSTypeRec_ProcPtr;
// A host method held in a tcProcPtr value (procedure index 0, Object and Code set): Code is this
// routine, called with the Object and the procedure-pointer type when the script calls the
// value. The stack is laid out as for a call handler.
using TPSMethodCall = bool (*)(TPSExec& exec, void* object, const TPSTypeRec_ProcPtr& type,
                               TPSStack& stack);

class TPSProcRec {
public:
  virtual ~TPSProcRec() = default;
  TPSProcRec(const TPSProcRec&) = delete;
  TPSProcRec& operator=(const TPSProcRec&) = delete;

  bool IsExternal() const { return external_; }

  TPSRuntimeAttributes Attributes;
  uint32_t ProcNo = 0;  // position in the executor's procedure list

protected:
  explicit TPSProcRec(bool external) : external_(external) {}

private:
  bool external_;
};

// A procedure of the script with its own copy of its code.
class TPSInternalProcRec : public TPSProcRec {
public:
  TPSInternalProcRec() : TPSProcRec(false) {}

  std::unique_ptr<uint8_t[]> Code;
  uint32_t CodeLength = 0;  // never 0 in a loaded container
  uint32_t ExportNameHash = 0;
  // The export declaration: the result's type index or "-1", then per parameter a space, "@"
  // (by value) or "!" (by reference) and the parameter's type index, e.g. "-1 @5 !7".
  std::string ExportDeclaration;
  std::string ExportName;  // upper case; "!MAIN" for the script body
};

// A procedure provided by the host, bound at load time.
class TPSExternalProcRec : public TPSProcRec {
public:
  TPSExternalProcRec() : TPSProcRec(true) {}
  ~TPSExternalProcRec() override {
    if (ReleaseBinderData != nullptr) ReleaseBinderData(*this);
  }

  void* BinderData1 = nullptr;
  void* BinderData2 = nullptr;
  std::string Name;  // upper case; empty for procedures bound by a special importer
  TPSCallHandler CallHandler = nullptr;
  // The parameter-mode string for host functions, or "prefix:..." for special importers.
  std::string Declaration;
  // Set by a special importer that stored something in the binder data which must be released
  // with the record.
  void (*ReleaseBinderData)(TPSExternalProcRec& proc) = nullptr;
};

}  // namespace ostrel::vm
