// The non-template side of host code's calls into script procedures (ScriptCall.h).
#include "ostrel/vm/ScriptCall.h"

#include <new>

namespace ostrel::vm::scriptcall {

// Each character of byRef stands for one parameter: zero means by value, anything else by
// reference. The characters 0, 1 match a value followed by a reference.
bool shapeMatches(const std::vector<TPSExec::ScriptParam>& params, const TPSTypeRec* result,
                  bool wantsResult, std::string_view byRef) {
  if ((result != nullptr) != wantsResult || params.size() != byRef.size()) return false;
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].ByRef != (byRef[i] != 0)) return false;
  return true;
}

void fail(TPSExec& exec, size_t count, std::exception_ptr error) {
  // Drops the call's pushed values first, then rethrows to sort the error by type.
  exec.CallStack().PopTo(count);
  try {
    std::rethrow_exception(error);
  } catch (const ClassFault& f) {
    exec.RaiseError(f.Code, f.Param);
  } catch (const ValueError& e) {
    // A mismatch is recognised by its text alone, so the wording must equal kTypeMismatchText.
    exec.RaiseError(std::string_view(e.what()) == kTypeMismatchText ? ErTypeMismatch : erCustomError,
                    e.what());
  } catch (const std::bad_alloc&) {
    exec.RaiseError(erOutOfMemory);
  } catch (const std::exception& e) {
    exec.RaiseError(erException, e.what(), error);
  } catch (...) {
    exec.RaiseError(erException, {}, error);
  }
}

bool push(TPSExec& exec, const TPSTypeRec* type) {
  if (exec.CallStack().Push(type) != nullptr) return true;
  exec.RaiseError(erOutOfMemory);
  return false;
}

bool pushReference(TPSExec& exec, size_t i) {
  if (exec.PushReference(i) != nullptr) return true;
  exec.RaiseError(erOutOfMemory);
  return false;
}

void checkEventTarget(TPSExec& exec, const ProcPtrValue& value, std::string_view modes) {
  // An unassigned event is accepted.
  if (value.ProcIndex == 0 && value.Code == nullptr) return;
  const TPSTypeRec* result = nullptr;
  std::vector<TPSExec::ScriptParam> params;
  // The first mode tells whether a result is expected, the rest describe the parameters. The upper
  // bound is tested before the cast, which would turn 4294967297 into 1.
  if (value.ProcIndex == 0 || value.ProcIndex > UINT32_MAX ||
      !exec.ScriptProcSignature(uint32_t(value.ProcIndex), result, params) || modes.empty() ||
      !shapeMatches(params, result, modes[0] != 0, modes.substr(1)))
    throw ClassFault(ErTypeMismatch);
}

}  // namespace ostrel::vm::scriptcall
