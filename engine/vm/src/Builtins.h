// The executor's built-in procedures: plumbing shared by their groups (BuiltinStrings.cpp,
// BuiltinOrdinals.cpp, BuiltinNumbers.cpp, BuiltinVariants.cpp, BuiltinExceptions.cpp,
// BuiltinFormat.cpp) and the
// one table that registers them all (Builtins.cpp).
//
// A built-in is a plain function of a BuiltinCall. It reads its parameters and writes its result
// through the call-stack slots (layout in ProcRec.h: a function's result reference on top, then
// the parameters in order). It reports a script error by throwing ScriptError (raised at the
// call); any other exception is converted by the executor like a host exception's.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "ExecInternal.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm::builtin {

struct ScriptError {
  TIFException code;
  std::string param;
};

[[noreturn]] inline void raise(TIFException code, std::string param = {}) {
  throw ScriptError{code, std::move(param)};
}

// A value in a slot, through the slot when it is a by-reference one.
struct Value {
  uint8_t* p;
  const TPSTypeRec* t;
  TypeCode code() const { return t->BaseType; }
};

class BuiltinCall {
public:
  BuiltinCall(TPSExec& exec, TPSExternalProcRec& proc, TPSStack& stack, bool hasResult)
      : exec(exec), proc(proc), stack(stack), hasResult_(hasResult) {}

  // The result reference (functions only).
  Value Result() const { return at(-1, true); }
  // Parameter i (0-based) as its slot holds it, followed when it is a by-reference slot.
  Value Param(int i) const { return at(-int64_t(i) - 1 - (hasResult_ ? 1 : 0), true); }
  // Parameter i without following a by-reference slot.
  Value RawParam(int i) const { return at(-int64_t(i) - 1 - (hasResult_ ? 1 : 0), false); }
  // The number of parameters the declaration (parameter-mode string) gives, or `fallback` when
  // the procedure was declared without one.
  int DeclaredParams(int fallback) const {
    return proc.Declaration.empty() ? fallback : int(proc.Declaration.size()) - 1;
  }

  TPSExec& exec;
  TPSExternalProcRec& proc;
  TPSStack& stack;

private:
  Value at(int64_t i, bool follow) const;
  bool hasResult_;
};

using BuiltinFn = void (*)(BuiltinCall& call);

template <BuiltinFn Fn, bool HasResult>
bool handler(TPSExec& exec, TPSExternalProcRec& proc, TPSStack&, TPSStack& stack) {
  BuiltinCall call(exec, proc, stack, HasResult);
  try {
    Fn(call);
  } catch (const ScriptError& e) {
    exec.RaiseError(e.code, e.param);
  }
  return true;
}

struct Entry {
  const char* name;
  TPSCallHandler handler;
  InlineBuiltin inlined = kInlineNone;  // the run loop's own form of its common case
};

#define OSTREL_BUILTIN_FUNCTION(name, fn, ...) \
  ::ostrel::vm::builtin::Entry { name, &::ostrel::vm::builtin::handler<fn, true> __VA_OPT__(,) __VA_ARGS__ }
#define OSTREL_BUILTIN_PROCEDURE(name, fn, ...) \
  ::ostrel::vm::builtin::Entry { name, &::ostrel::vm::builtin::handler<fn, false> __VA_OPT__(,) __VA_ARGS__ }

// ---- Reading and writing values ----------------------------------------------------------------

int64_t intOf(const Value& v);
double realOf(const Value& v);
std::string ansiOf(const Value& v);
std::u16string unicodeOf(const Value& v);
// The same texts without a copy where the value already holds one of that width; anything else
// is converted into `held`, which must outlive the view. Scanning a long text character by
// character, or taking a short piece of it, then costs nothing in proportion to its length.
std::string_view ansiText(const Value& v, std::string& held);
std::u16string_view unicodeText(const Value& v, std::u16string& held);
bool isWideText(const Value& v);  // tcWideString, tcUnicodeString, tcWideChar

void setInt(const Value& v, int64_t x);
void setReal(const Value& v, double x);
void setBool(const Value& v, bool x);
// Text into a value of any text type (8-bit, UTF-16, tcPChar, variant), converted as needed.
void setAnsi(BuiltinCall& c, const Value& v, std::string_view text);
void setUnicode(BuiltinCall& c, const Value& v, std::u16string_view text);

// ---- The groups ------------------------------------------------------------------------------

std::span<const Entry> stringBuiltins();
std::span<const Entry> ordinalBuiltins();
std::span<const Entry> numberBuiltins();
std::span<const Entry> variantBuiltins();
std::span<const Entry> exceptionBuiltins();
std::span<const Entry> formatBuiltins();

// Which in-line form the run loop has for a call of `proc` (kInlineNone: none). Only a call bound
// to the built-in's own handler qualifies, with the parameters the in-line form expects.
InlineBuiltin inlineBuiltinOf(const TPSExternalProcRec& proc);

}  // namespace ostrel::vm::builtin
