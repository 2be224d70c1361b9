// Built-ins on variants: the variant helpers, variant array elements, late-bound calls and the
// notification variants the executor's owner serves.
#include <stdexcept>

#include "Builtins.h"
#include "ValueOps.h"
#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm::builtin {
namespace {

// The parameter as a variant: a variant parameter itself, anything else converted into `tmp`.
const void* variantOf(const Value& v, Variant& tmp) {
  // A variant is used where it lies and `tmp` stays untouched. Otherwise the result points at
  // `tmp`, so the caller must keep `tmp` alive as long as it uses the pointer.
  if (v.code() == tcVariant) return v.p;
  if (!toVariant(&tmp, v.p, v.t)) raise(ErTypeMismatch);
  return &tmp;
}

// Clears its variant on every way out of a built-in, also when `raise` throws halfway, so a
// converted parameter never leaks.
struct TempVariant {
  Variant v{};
  ~TempVariant() { variantClear(&v); }
};

void requireVariant(const Value& v) {
  if (v.code() != tcVariant) raise(ErTypeMismatch);
}

void Unassigned(BuiltinCall& c) {
  const Value r = c.Result();
  requireVariant(r);
  variantClear(r.p);
}

void Null(BuiltinCall& c) {
  const Value r = c.Result();
  requireVariant(r);
  variantSetNull(r.p);
}

void VarIsEmpty(BuiltinCall& c) {
  TempVariant tmp;
  setBool(c.Result(), variantType(variantOf(c.Param(0), tmp.v)) == varEmpty);
}

void VarIsNull(BuiltinCall& c) {
  TempVariant tmp;
  setBool(c.Result(), variantType(variantOf(c.Param(0), tmp.v)) == varNull);
}

void VarType(BuiltinCall& c) {
  TempVariant tmp;
  setInt(c.Result(), variantType(variantOf(c.Param(0), tmp.v)));
}

// Element i of a variant array; "Out Of Range" outside it, "Type Mismatch" for other variants.
const void* arrayElement(const Value& array, int64_t i) {
  requireVariant(array);
  // The comparison is exact: an array with another element type, such as varArray | varInteger, is
  // a mismatch too, because the address below is computed for Variant elements.
  if (variantType(array.p) != (varArray | varVariant)) raise(ErTypeMismatch);
  const ArrayBlock* b = variantArrayBlock(array.p);
  // Indexes are 0-based, so length 3 allows 0 to 2. An array without a block has no elements, and
  // each index is out of range.
  if (b == nullptr || i < 0 || i >= b->length()) raise(ErOutOfRange);
  return b->data() + sizeof(Variant) * size_t(i);
}

void VarArrayGet(BuiltinCall& c) {
  const void* element = arrayElement(c.Param(0), intOf(c.Param(1)));
  const Value r = c.Result();
  requireVariant(r);
  variantCopy(r.p, element);
}

void VarArraySet(BuiltinCall& c) {
  TempVariant tmp;
  const void* value = variantOf(c.Param(0), tmp.v);
  const int64_t i = intOf(c.Param(1));
  const Value array = c.Param(2);
  // Called only for its exceptions: type and index must be proven before the write access below,
  // which is given the bare index.
  arrayElement(array, i);  // checks
  variantCopy(variantArrayElementForWrite(array.p, i), value);
}

// IdispatchInvoke(Self: IDispatch; PropertySet: Boolean; const Name: string; Par: array of
// Variant): Variant.
void IdispatchInvoke(BuiltinCall& c) {
  const Value self = c.Param(0);
  if (self.code() != tcInterface) raise(ErTypeMismatch);
  auto* object = load<ScriptInterface*>(self.p);
  if (object == nullptr) throw std::runtime_error("Variant is null, cannot invoke");
  ScriptDispatch* dispatch = object->AsDispatch();
  if (dispatch == nullptr) raise(erInterfaceNotSupported);
  const bool propertySet = intOf(c.Param(1)) != 0;
  const std::string name = ansiOf(c.Param(2));
  const Value args = c.Param(3);
  const void* argData = nullptr;
  size_t argCount = 0;
  if (args.code() == tcArray) {
    if (static_cast<const TPSTypeRec_Array*>(args.t)->ElementType->BaseType != tcVariant)
      raise(ErTypeMismatch);
    // An empty array may have no block at all; the call then goes out with null data and a count
    // of 0.
    if (const auto* b = load<const ArrayBlock*>(args.p)) {
      argData = b->data();
      argCount = size_t(b->length());
    }
  } else if (args.code() != tcVariant || variantType(args.p) != varEmpty) {
    raise(ErTypeMismatch);
  }
  int32_t id = 0;
  if (!dispatch->GetDispId(name, id)) throw std::runtime_error("Unknown method");
  const Value r = c.Result();
  // Checked before Invoke, so a wrong result type is reported before the method has had any
  // effect.
  requireVariant(r);
  // The method writes into a temporary; if Invoke throws, the script's result is left as it was
  // and the temporary is still cleared.
  TempVariant result;
  dispatch->Invoke(id, propertySet, argData, argCount, &result.v);
  variantCopy(r.p, &result.v);
}

void NotificationSet(BuiltinCall& c) {
  TempVariant tmp;
  const std::string name = ansiOf(c.Param(0));
  c.exec.SetNotificationVariant(name, variantOf(c.Param(1), tmp.v));
}

void NotificationGet(BuiltinCall& c) {
  const std::string name = ansiOf(c.Param(0));
  const Value r = c.Result();
  requireVariant(r);
  c.exec.GetNotificationVariant(name, r.p);
}

// The macro must fit the declaration: a function has its result on top, so Param(0) is slot -2,
// while for a procedure it is slot -1. The wrong macro shifts each parameter by one.
constexpr Entry kEntries[] = {
    OSTREL_BUILTIN_FUNCTION("UNASSIGNED", Unassigned),
    OSTREL_BUILTIN_FUNCTION("VARISEMPTY", VarIsEmpty),
    OSTREL_BUILTIN_FUNCTION("NULL", Null),
    OSTREL_BUILTIN_FUNCTION("VARISNULL", VarIsNull),
    OSTREL_BUILTIN_FUNCTION("VARTYPE", VarType),
    OSTREL_BUILTIN_FUNCTION("VARARRAYGET", VarArrayGet),
    OSTREL_BUILTIN_PROCEDURE("VARARRAYSET", VarArraySet),
    OSTREL_BUILTIN_FUNCTION("IDISPATCHINVOKE", IdispatchInvoke),
    OSTREL_BUILTIN_PROCEDURE("!NOTIFICATIONVARIANTSET", NotificationSet),
    OSTREL_BUILTIN_FUNCTION("!NOTIFICATIONVARIANTGET", NotificationGet),
};

}  // namespace

std::span<const Entry> variantBuiltins() { return kEntries; }

}  // namespace ostrel::vm::builtin
