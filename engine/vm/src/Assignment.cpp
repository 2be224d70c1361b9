// The assignment rules (opAssign) and the source getters the other rules share.
#include <cmath>
#include <cstring>

#include "ValueOps.h"
#include "ostrel/vm/ClassHandles.h"
#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

// The range test rests on the order of the TypeCode enumerators: a code placed between tcU8 and
// tcExtended becomes a real source. The three codes outside that range are named one by one.
bool isRealSourceCode(TypeCode c) {
  return (c >= tcU8 && c <= tcExtended) || c == tcS64 || c == tcCurrency || c == tcVariant;
}

// Element types count as the same when they are one record, or plain codes without structure.
bool sameElementType(const TPSTypeRec* a, const TPSTypeRec* b) {
  if (a == b) return true;
  // Two different records with the same BaseType match only when the code carries no payload.
  // Structured element types must be the very same record.
  return a->BaseType == b->BaseType && typeCodeInfo(a->BaseType).payload == PayloadKind::None;
}

// The name must match exactly, in upper case. The answer decides whether a Variant may be assigned
// to the interface type, and it is the flag toVariant passes to variantSetInterface.
bool isDispatchType(const TPSTypeRec* t) {
  return t->BaseType == tcInterface && t->ExportName == "IDISPATCH";
}

// A dynamic array source is shared. A static array or a Variant array is copied element by element
// into a new block, and dst changes only once every element has been converted.
TIFException assignArray(TPSExec& exec, void* dst, const TPSTypeRec* dt, const void* src,
                         const TPSTypeRec* st) {
  const TPSTypeRec* elem = static_cast<const TPSTypeRec_Array*>(dt)->ElementType;
  if (st->BaseType == tcArray) {
    // Sharing one block means both sides read the same element layout, so nothing is converted
    // here and differing element types are refused.
    if (!sameElementType(elem, static_cast<const TPSTypeRec_Array*>(st)->ElementType))
      return ErTypeMismatch;
    copyValues(dst, src, dt);  // shares the block
    return ErNoError;
  }
  const uint8_t* from;
  const TPSTypeRec* fromType;
  int64_t length;
  if (st->BaseType == tcStaticArray) {
    const auto* sa = static_cast<const TPSTypeRec_StaticArray*>(st);
    if (!sameElementType(elem, sa->ElementType)) return ErTypeMismatch;
    from = static_cast<const uint8_t*>(src);
    fromType = sa->ElementType;
    length = sa->ElementCount;
  } else if (st->BaseType == tcVariant) {
    // The type word must equal this combination exactly, so a Variant array with any other element
    // type is a mismatch.
    if (loadVariant(src).VType != (varArray | varVariant)) return ErTypeMismatch;
    const ArrayBlock* b = variantArrayBlock(src);
    // A null block is an empty array: length becomes 0 and the loop never touches the null
    // pointer.
    from = b == nullptr ? nullptr : b->data();
    fromType = variantType();
    length = b == nullptr ? 0 : b->length();
  } else {
    return ErTypeMismatch;
  }
  ArrayBlock* fresh = newArrayBlock(elem, length);
  for (int64_t i = 0; i < length; ++i) {
    TIFException e;
    // assignValue reports failure in two ways, by a returned code and by an exception (getCurrency
    // throws on overflow). Both must release the half-filled block, which nothing else owns yet.
    try {
      e = assignValue(exec, fresh->data() + size_t(i) * elem->Size, elem,
                      from + size_t(i) * fromType->Size, fromType);
    } catch (...) {
      releaseArray(fresh);
      throw;
    }
    if (e != ErNoError) {
      releaseArray(fresh);
      return e;
    }
  }
  // The old block goes last: by then dst already holds the new one, and a source kept alive by the
  // old block has been read in full.
  ArrayBlock* old = load<ArrayBlock*>(dst);
  store(dst, fresh);
  releaseArray(old);
  return ErNoError;
}

TIFException assignInterface(TPSExec& exec, void* dst, const TPSTypeRec* dt, const void* src,
                             const TPSTypeRec* st) {
  ScriptInterface* fresh = nullptr;  // with one reference taken for dst
  const Guid& id = static_cast<const TPSTypeRec_Interface*>(dt)->InterfaceGuid;
  switch (st->BaseType) {
    case tcInterface:
      // Interface to interface copies the pointer as it is; the GUID of the destination type is
      // not consulted.
      fresh = load<ScriptInterface*>(src);
      retainInterface(fresh);
      break;
    case tcClass: {
      void* object = load<void*>(src);
      ObjectModel* model = exec.GetObjectModel();
      // A nil object is an error here and does not become a nil interface; dst keeps its old
      // value.
      if (object == nullptr || model == nullptr) return erInterfaceNotSupported;
      // The result is stored without a further retain, so the reference that dst will own has to
      // come from QueryInterface itself.
      fresh = model->QueryInterface(object, id);
      if (fresh == nullptr) return erInterfaceNotSupported;
      break;
    }
    case tcVariant: {
      if (!isDispatchType(dt)) return ErTypeMismatch;
      const Variant v = loadVariant(src);
      if (v.VType == varDispatch) {
        fresh = reinterpret_cast<ScriptInterface*>(v.Bits);
        retainInterface(fresh);
      } else if (v.VType == varUnknown) {
        // A varDispatch pointer is taken over directly, while a varUnknown one must first be asked
        // for the wanted interface.
        fresh = reinterpret_cast<ScriptInterface*>(v.Bits)->QueryInterface(id);
        if (fresh == nullptr) return erInterfaceNotSupported;
      } else if (v.VType != varEmpty && v.VType != varNull) {
        return ErTypeMismatch;
      }
      break;
    }
    default:
      return ErTypeMismatch;
  }
  // The new reference was taken before the old one is dropped. When src and dst hold the same
  // object, its count therefore cannot reach zero in between.
  ScriptInterface* old = load<ScriptInterface*>(dst);
  store(dst, fresh);
  releaseInterface(old);
  return ErNoError;
}

}  // namespace

bool isBooleanType(const TPSTypeRec* t) { return t->BaseType == tcU8 && t->ExportName == "BOOLEAN"; }

// False means the type has no ordinal reading, and out is then untouched. A Variant counts as
// readable whatever it holds, so trouble with its content can only surface in variantToInt64.
bool getOrdinal(const void* p, const TPSTypeRec* t, int64_t& out) {
  if (isOrdinalCode(t->BaseType)) {
    out = readInteger(p, t);
    return true;
  }
  if (t->BaseType != tcVariant) return false;
  out = variantToInt64(p);
  return true;
}

bool getReal(const void* p, const TPSTypeRec* t, double& out) {
  if (!isRealSourceCode(t->BaseType)) return false;
  out = readReal(p, t);
  return true;
}

// The result is the amount times 10000, so 12.5 gives 125000. False means a wrong type; an amount
// that does not fit throws ValueError instead.
bool getCurrency(const void* p, const TPSTypeRec* t, int64_t& scaled) {
  if (t->BaseType == tcCurrency) {
    scaled = load<int64_t>(p);
    return true;
  }
  // Integers are scaled in integer arithmetic, since a double would lose low digits above 2^53.
  if ((t->BaseType >= tcU8 && t->BaseType <= tcS32) || t->BaseType == tcS64) {
    if (__builtin_mul_overflow(readInteger(p, t), int64_t(10000), &scaled))
      throw ValueError(kTypeMismatchText);
    return true;
  }
  double d;
  if (!getReal(p, t, d)) return false;
  const double r = std::nearbyint(d * 10000.0);
  // The test is negated so that NaN, which fails every comparison, also throws. The upper bound is
  // strict because 2^63 does not fit int64_t, while -2^63 does.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw ValueError(kTypeMismatchText);
  scaled = int64_t(r);
  return true;
}

bool getAnsi(const void* p, const TPSTypeRec* t, std::string& out) {
  switch (t->BaseType) {
    // A byte is taken as a character code, so 65 gives "A" and not "65". The wider integer types
    // are refused.
    case tcU8: out.assign(1, char(load<uint8_t>(p))); return true;
    case tcAnsiString:
    case tcPChar:
    case tcChar:
    case tcWideChar:
    case tcWideString:
    case tcUnicodeString:
    case tcVariant: out = readAnsi(p, t); return true;
    default: return false;
  }
}

bool getUnicode(const void* p, const TPSTypeRec* t, std::u16string& out) {
  switch (t->BaseType) {
    case tcU8: out = utf8ToUtf16(std::string(1, char(load<uint8_t>(p)))); return true;
    case tcAnsiString:
    case tcPChar:
    case tcChar:
    case tcWideChar:
    case tcWideString:
    case tcUnicodeString:
    case tcVariant: out = readUnicode(p, t); return true;
    default: return false;
  }
}

// The Variant type follows the source's width and sign. Codes not listed, such as classes,
// records, sets and static arrays, return false and leave dst alone.
bool toVariant(void* dst, const void* src, const TPSTypeRec* st) {
  switch (st->BaseType) {
    case tcU8: variantSetOrdinal(dst, isBooleanType(st) ? varBoolean : varByte, load<uint8_t>(src)); return true;
    case tcS8: variantSetOrdinal(dst, varShortInt, load<int8_t>(src)); return true;
    case tcU16: variantSetOrdinal(dst, varWord, load<uint16_t>(src)); return true;
    case tcS16: variantSetOrdinal(dst, varSmallInt, load<int16_t>(src)); return true;
    case tcU32: variantSetOrdinal(dst, varLongWord, load<uint32_t>(src)); return true;
    case tcS32: variantSetOrdinal(dst, varInteger, load<int32_t>(src)); return true;
    case tcS64: variantSetOrdinal(dst, varInt64, load<int64_t>(src)); return true;
    case tcSingle: variantSetReal(dst, varSingle, load<float>(src)); return true;
    case tcDouble:
    case tcExtended: variantSetReal(dst, varDouble, load<double>(src)); return true;
    case tcCurrency: variantSetCurrency(dst, load<int64_t>(src)); return true;
    case tcAnsiString:
    case tcPChar:
    case tcChar: variantSetAnsi(dst, readAnsi(src, st)); return true;
    case tcWideChar:
    case tcWideString:
    case tcUnicodeString: variantSetUnicode(dst, readUnicode(src, st)); return true;
    case tcVariant: variantCopy(dst, src); return true;
    case tcInterface:
      variantSetInterface(dst, load<ScriptInterface*>(src), isDispatchType(st));
      return true;
    // The result is an array of Variants, filled by recursion, so nested arrays work too. One
    // element that cannot be converted fails the whole array, yet an empty array of the same type
    // succeeds.
    case tcArray: {
      const auto* elem = static_cast<const TPSTypeRec_Array*>(st)->ElementType;
      const auto* b = load<const ArrayBlock*>(src);
      const int64_t length = b == nullptr ? 0 : b->length();
      // Built aside, so that a failure leaves the destination as it was.
      Variant built{};
      variantSetArray(&built, length);
      try {
        for (int64_t i = 0; i < length; ++i) {
          void* e = variantArrayElementForWrite(&built, i);
          if (!toVariant(e, b->data() + size_t(i) * elem->Size, elem)) {
            variantClear(&built);
            return false;
          }
        }
      } catch (...) {
        variantClear(&built);
        throw;
      }
      variantCopy(dst, &built);
      variantClear(&built);
      return true;
    }
    default:
      return false;
  }
}

// The order of the steps matters: first a by-reference source is replaced by its target, then
// Variant to Boolean, then ordinals, then the rest by destination code. A mismatch is returned,
// but conversions may also throw ValueError.
TIFException assignValue(TPSExec& exec, void* dst, const TPSTypeRec* dt, const void* src,
                         const TPSTypeRec* st) {
  if (st->BaseType == tcPointer) {
    // A source that is itself a by-reference slot is read through it; nil is a mismatch.
    const auto pv = load<PointerValue>(src);
    // A pointer into a stack view is followed only while that view is alive. Just one level is
    // followed.
    if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !exec.CallStack().ViewAlive(pv.Keep)))
      return ErTypeMismatch;
    src = pv.Data;
    st = pv.Type;
  }
  const TypeCode dc = dt->BaseType;
  // This must come before the ordinal branch, which would store the number itself: a Variant
  // holding 5 has to give 1 in a Boolean.
  if (st->BaseType == tcVariant && isBooleanType(dt)) {
    // A truth value, as a condition reads it: "True"/"False" texts and any non-zero number.
    store<uint8_t>(dst, variantToBool(src) ? 1 : 0);
    return ErNoError;
  }
  if (isOrdinalCode(dc)) {
    int64_t v;
    // Handled ahead of getOrdinal, which knows no class references and would report a mismatch.
    if (st->BaseType == tcClass) {
      // Integer(obj): the number a TObject(n) holds; a real object gives its handle's bits.
      const void* handle = load<void*>(src);
      uint32_t n;
      v = integerOfHandle(handle, n) ? int64_t(n) : int64_t(reinterpret_cast<uintptr_t>(handle));
      storeInWidth(dst, dc, uint64_t(v));
      return ErNoError;
    }
    if (!getOrdinal(src, st, v)) return ErTypeMismatch;
    storeInWidth(dst, dc, uint64_t(v));
    return ErNoError;
  }
  switch (dc) {
    case tcSingle:
    case tcDouble:
    case tcExtended: {
      double v;
      if (!getReal(src, st, v)) return ErTypeMismatch;
      if (dc == tcSingle) store(dst, float(v));
      else store(dst, v);
      return ErNoError;
    }
    case tcCurrency: {
      int64_t v;
      if (!getCurrency(src, st, v)) return ErTypeMismatch;
      store(dst, v);
      return ErNoError;
    }
    case tcAnsiString: {
      // Equal string types go through the shared-string path; other sources are first turned into
      // a temporary text, complete before dst is written.
      if (st->BaseType == tcAnsiString) {
        assignSharedString<char>(dst, src);
        return ErNoError;
      }
      std::string text;
      if (!getAnsi(src, st, text)) return ErTypeMismatch;
      setAnsi(dst, text);
      return ErNoError;
    }
    case tcWideString:
    case tcUnicodeString: {
      if (st->BaseType == tcUnicodeString && dc == tcUnicodeString) {
        assignSharedString<char16_t>(dst, src);
        return ErNoError;
      }
      std::u16string text;
      if (!getUnicode(src, st, text)) return ErTypeMismatch;
      setUnicode(dst, text);
      return ErNoError;
    }
    case tcPChar: {
      std::string text;
      if (!getAnsi(src, st, text)) return ErTypeMismatch;
      // dst receives a bare pointer and text dies at the end of this block, so the characters must
      // come from the executor's interned copy.
      store<const char*>(dst, exec.InternPChar(text));
      return ErNoError;
    }
    case tcRecord:
    case tcStaticArray:
    case tcSet:
      // Only the identical type record will do; two records declared alike are still a mismatch.
      if (st != dt) return ErTypeMismatch;
      return copyValues(dst, src, dt) ? ErNoError : ErTypeMismatch;
    case tcProcPtr:
      if (st->BaseType == tcProcPtr) {
        store(dst, load<ProcPtrValue>(src));
        return ErNoError;
      }
      // A plain tcU32 is accepted as the first field of the procedure value, with the other two
      // left null.
      if (st->BaseType == tcU32) {
        store(dst, ProcPtrValue{load<uint32_t>(src), nullptr, nullptr});
        return ErNoError;
      }
      return ErTypeMismatch;
    case tcArray:
      return assignArray(exec, dst, dt, src, st);
    case tcVariant:
      return toVariant(dst, src, st) ? ErNoError : ErTypeMismatch;
    case tcClass:
      if (st->BaseType == tcClass) {
        store(dst, load<void*>(src));
        return ErNoError;
      }
      // An integer is no object reference: 0 is nil, any other number an integer handle.
      if (st->BaseType == tcU32 || st->BaseType == tcS32) {
        store<void*>(dst, integerHandle(load<uint32_t>(src)));
        return ErNoError;
      }
      return ErTypeMismatch;
    case tcInterface:
      return assignInterface(exec, dst, dt, src, st);
    default:
      return ErTypeMismatch;
  }
}

}  // namespace ostrel::vm
