// Built-ins that give the script its exceptions: raising, and reading the one an except part
// handles (outside an except part: the executor's current exception).
#include "Builtins.h"

namespace ostrel::vm::builtin {
namespace {

void RaiseLastException(BuiltinCall& c) { c.exec.RaiseHandledException(); }

// RaiseException(Ex: TIFException; Param: string). A code outside the enumeration is raised as
// the custom error it cannot otherwise be.
void RaiseException(BuiltinCall& c) {
  const int64_t code = intOf(c.Param(0));
  std::string param = ansiOf(c.Param(1));
  c.exec.RaiseError(code >= 0 && code < kExecErrorCount ? TIFException(code) : erCustomError,
                    std::move(param));
}

void ExceptionType(BuiltinCall& c) { setInt(c.Result(), c.exec.HandledException().Code); }
void ExceptionParam(BuiltinCall& c) { setAnsi(c, c.Result(), c.exec.HandledException().Param); }
void ExceptionProc(BuiltinCall& c) { setInt(c.Result(), c.exec.HandledException().ProcNo); }
void ExceptionPos(BuiltinCall& c) { setInt(c.Result(), c.exec.HandledException().Pos); }

void ExceptionToString(BuiltinCall& c) {
  const int64_t code = intOf(c.Param(0));
  const std::string param = ansiOf(c.Param(1));
  setAnsi(c, c.Result(), code >= 0 && code < kExecErrorCount ? exceptionToString(uint8_t(code), param)
                                                             : std::string());
}

constexpr Entry kEntries[] = {
    OSTREL_BUILTIN_PROCEDURE("RAISELASTEXCEPTION", RaiseLastException),
    OSTREL_BUILTIN_PROCEDURE("RAISEEXCEPTION", RaiseException),
    OSTREL_BUILTIN_FUNCTION("EXCEPTIONTYPE", ExceptionType),
    OSTREL_BUILTIN_FUNCTION("EXCEPTIONPARAM", ExceptionParam),
    OSTREL_BUILTIN_FUNCTION("EXCEPTIONPROC", ExceptionProc),
    OSTREL_BUILTIN_FUNCTION("EXCEPTIONPOS", ExceptionPos),
    OSTREL_BUILTIN_FUNCTION("EXCEPTIONTOSTRING", ExceptionToString),
};

}  // namespace

std::span<const Entry> exceptionBuiltins() { return kEntries; }

}  // namespace ostrel::vm::builtin
