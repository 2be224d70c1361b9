// The built-in procedures every executor registers, and the value plumbing they share.
#include "Builtins.h"

#include <span>

#include "ValueOps.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace builtin {

// Turns call-stack slots into typed values, converts those to and from C++ types, and gathers the
// groups' tables for registration. A handler gets a Value from the call, reads it with the `...Of`
// and `...Text` functions and stores its answer with the `set...` ones. A type that does not fit
// throws ScriptError, which the handler wrapper passes to the executor. Registration and the
// in-line lookup walk the same list of groups, so both see the same entries.
Value BuiltinCall::at(int64_t i, bool follow) const {
  Slot* s = stack.At(i);
  // Reaching a return address means the index has left this call's parameters, so a call with too
  // few of them raises here and does not read another frame's data.
  if (s == nullptr || s->Type->BaseType == tcReturnAddress) raise(erOutOfStackRange);
  Value v{s->value(), s->Type};
  if (follow && v.code() == tcPointer) {
    const auto pv = load<PointerValue>(v.p);
    // A reference into the stack can outlive the slot it views, so its keep is checked before the
    // data pointer is used.
    if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !stack.ViewAlive(pv.Keep)))
      raise(erNullPointerException);
    // One level only: if the target is itself a pointer, the caller gets that pointer value.
    v = Value{static_cast<uint8_t*>(pv.Data), pv.Type};
  }
  return v;
}

int64_t intOf(const Value& v) {
  int64_t x;
  if (!getOrdinal(v.p, v.t, x)) raise(ErTypeMismatch);
  return x;
}

double realOf(const Value& v) {
  double x;
  if (!getReal(v.p, v.t, x)) raise(ErTypeMismatch);
  return x;
}

std::string ansiOf(const Value& v) {
  std::string s;
  if (!getAnsi(v.p, v.t, s)) raise(ErTypeMismatch);
  return s;
}

std::u16string unicodeOf(const Value& v) {
  std::u16string s;
  if (!getUnicode(v.p, v.t, s)) raise(ErTypeMismatch);
  return s;
}

std::string_view ansiText(const Value& v, std::string& held) {
  // The view points into the value's own text and `held` stays unused, so it must not be used
  // after that value is written.
  if (v.code() == tcAnsiString) return ansiView(v.p);
  held = ansiOf(v);
  return held;
}

std::u16string_view unicodeText(const Value& v, std::u16string& held) {
  if (v.code() == tcWideString || v.code() == tcUnicodeString) return unicodeView(v.p);
  held = unicodeOf(v);
  return held;
}

bool isWideText(const Value& v) {
  return v.code() == tcWideString || v.code() == tcUnicodeString || v.code() == tcWideChar;
}

void setInt(const Value& v, int64_t x) {
  if (isOrdinalCode(v.code())) {
    storeInWidth(v.p, v.code(), uint64_t(x));
    return;
  }
  switch (v.code()) {
    case tcSingle:
    case tcDouble:
    case tcExtended:
    case tcCurrency:
    case tcVariant: writeInteger(v.p, v.t, x); return;
    default: raise(ErTypeMismatch);
  }
}

void setReal(const Value& v, double x) {
  switch (v.code()) {
    case tcSingle:
    case tcDouble:
    case tcExtended:
    case tcCurrency:
    case tcVariant: writeReal(v.p, v.t, x); return;
    default: raise(ErTypeMismatch);
  }
}

void setBool(const Value& v, bool x) {
  // A variant is tagged varBoolean here; through setInt it would receive a plain integer.
  if (v.code() == tcVariant) variantSetOrdinal(v.p, varBoolean, x);
  else setInt(v, x ? 1 : 0);
}

void setAnsi(BuiltinCall& c, const Value& v, std::string_view text) {
  switch (v.code()) {
    case tcAnsiString: vm::setAnsi(v.p, text); return;
    case tcWideString:
    case tcUnicodeString: vm::setUnicode(v.p, utf8ToUtf16(text)); return;
    // The slot keeps only a pointer, and `text` is often a handler's temporary, so the pointer
    // must come from the executor's interned copy.
    case tcPChar: store<const char*>(v.p, c.exec.InternPChar(text)); return;
    case tcVariant: variantSetAnsi(v.p, text); return;
    // A character takes the first byte, or 0 for empty text: "abc" stores 97.
    case tcChar: store<uint8_t>(v.p, text.empty() ? 0 : uint8_t(text[0])); return;
    default: raise(ErTypeMismatch);
  }
}

void setUnicode(BuiltinCall& c, const Value& v, std::u16string_view text) {
  switch (v.code()) {
    case tcWideString:
    case tcUnicodeString: vm::setUnicode(v.p, text); return;
    case tcVariant: variantSetUnicode(v.p, text); return;
    case tcWideChar: store<char16_t>(v.p, text.empty() ? u'\0' : text[0]); return;
    // Other targets get the text as UTF-8, and setAnsi raises the mismatch for types it does not
    // take either.
    default: setAnsi(c, v, utf16ToUtf8(text)); return;
  }
}

namespace {
constexpr std::span<const Entry> (*kGroups[])() = {stringBuiltins, ordinalBuiltins, numberBuiltins,
                                                   variantBuiltins, exceptionBuiltins, formatBuiltins};
}  // namespace

InlineBuiltin inlineBuiltinOf(const TPSExternalProcRec& proc) {
  if (proc.CallHandler == nullptr) return kInlineNone;
  for (auto group : kGroups) {
    for (const Entry& e : group()) {
      // Matching is by handler, not by name, so a procedure of the same name bound to another
      // handler keeps its normal call.
      if (e.handler != proc.CallHandler || e.inlined == kInlineNone) continue;
      // Inc and Dec step by one only when declared with the variable alone (Step reads a second
      // parameter otherwise).
      const bool oneParameter = proc.Declaration.empty() || proc.Declaration.size() == 2;
      // The declaration has one entry more than there are parameters: size 2 is the variable
      // alone, size 3 adds a step and so needs the real handler.
      if ((e.inlined == kInlineInc || e.inlined == kInlineDec) && !oneParameter) return kInlineNone;
      return e.inlined;
    }
  }
  return kInlineNone;
}

}  // namespace builtin

void TPSExec::RegisterBuiltins() {
  using namespace builtin;
  for (auto group : kGroups)
    for (const Entry& e : group()) RegisterHostProc(e.name, e.handler);
}

}  // namespace ostrel::vm
