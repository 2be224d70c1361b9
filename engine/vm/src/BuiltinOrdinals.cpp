// Built-ins whose parameter takes a value of any type: Length, SetLength, Low, High, Inc, Dec,
// Include, Exclude, SizeOf, the dynamic-array helpers and the compiler's Assigned test.
#include <algorithm>
#include <cstring>
#include <new>

#include "Builtins.h"
#include "ValueOps.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Variant.h"
#include "ostrel/vm/VariantOps.h"

namespace ostrel::vm::builtin {
namespace {

// The length of a text, array or variant; ErTypeMismatch for anything else.
int64_t lengthOf(const Value& v) {
  switch (v.code()) {
    case tcAnsiString: return int64_t(ansiView(v.p).size());
    case tcWideString:
    case tcUnicodeString: return int64_t(unicodeView(v.p).size());
    case tcPChar: {
      const char* s = load<const char*>(v.p);
      return s == nullptr ? 0 : int64_t(std::strlen(s));
    }
    case tcChar:
    case tcWideChar: return 1;
    case tcArray: return arrayLength(v.p, v.t);
    case tcStaticArray: return static_cast<const TPSTypeRec_StaticArray*>(v.t)->ElementCount;
    case tcVariant: {
      if (const ArrayBlock* b = variantArrayBlock(v.p)) return b->length();
      const uint16_t vt = variantType(v.p);
      if (vt == (varArray | varVariant)) return 0;
      if (vt == varOleStr) return int64_t(variantToUnicode(v.p).size());
      return int64_t(variantToAnsi(v.p).size());
    }
    default: raise(ErTypeMismatch);
  }
}

void Length(BuiltinCall& c) { setInt(c.Result(), lengthOf(c.Param(0))); }

void SetLength(BuiltinCall& c) {
  const Value v = c.Param(0);
  const int64_t n = std::max<int64_t>(intOf(c.Param(1)), 0);
  if (n > int64_t(kMaxBlockBytes)) throw std::bad_alloc();
  switch (v.code()) {
    case tcAnsiString: {
      std::string s(ansiView(v.p));
      s.resize(size_t(n), '\0');
      vm::setAnsi(v.p, s);
      return;
    }
    case tcWideString:
    case tcUnicodeString: {
      std::u16string s(unicodeView(v.p));
      s.resize(size_t(n), u'\0');
      vm::setUnicode(v.p, s);
      return;
    }
    case tcArray: setArrayLength(v.p, v.t, n); return;
    default: raise(ErTypeMismatch);
  }
}

// Low and High of an array, a text or an ordinal value's type.
void bounds(const Value& v, int64_t& low, int64_t& high) {
  switch (v.code()) {
    case tcU8:
      low = 0;
      high = isBooleanType(v.t) ? 1 : 255;
      return;
    case tcChar: low = 0; high = 255; return;
    case tcS8: low = -128; high = 127; return;
    case tcU16:
    case tcWideChar: low = 0; high = 65535; return;
    case tcS16: low = -32768; high = 32767; return;
    case tcU32: low = 0; high = 0xFFFFFFFF; return;
    case tcS32: low = INT32_MIN; high = INT32_MAX; return;
    case tcS64: low = INT64_MIN; high = INT64_MAX; return;
    case tcStaticArray: {
      const auto* a = static_cast<const TPSTypeRec_StaticArray*>(v.t);
      low = int32_t(a->LowBound);  // the declared low bound, stored in 32 bits
      high = low + int64_t(a->ElementCount) - 1;
      return;
    }
    case tcAnsiString:
    case tcWideString:
    case tcUnicodeString:
    case tcPChar:
      low = 1;
      high = lengthOf(v);
      return;
    case tcArray:
    case tcVariant:
      low = 0;
      high = lengthOf(v) - 1;
      return;
    default:
      raise(ErTypeMismatch);
  }
}

void Low(BuiltinCall& c) {
  int64_t low, high;
  bounds(c.Param(0), low, high);
  setInt(c.Result(), low);
}

void High(BuiltinCall& c) {
  int64_t low, high;
  bounds(c.Param(0), low, high);
  setInt(c.Result(), high);
}

// Inc(x) / Dec(x), and with a second parameter Inc(x, n): ordinals wrap in their width.
template <int Sign>
void Step(BuiltinCall& c) {
  const Value v = c.Param(0);
  const int64_t n = c.DeclaredParams(1) >= 2 ? intOf(c.Param(1)) : 1;
  const TypeCode code = v.code();
  if ((code >= tcU8 && code <= tcS32) || code == tcS64 || code == tcChar || code == tcWideChar) {
    const auto x = uint64_t(readInteger(v.p, v.t));
    writeInteger(v.p, v.t, int64_t(Sign > 0 ? x + uint64_t(n) : x - uint64_t(n)));
  } else if (code == tcVariant) {
    Variant step{};
    variantSetOrdinal(&step, varInt64, n);
    variantCalc(v.p, &step, Sign > 0 ? calcAdd : calcSub);
  } else {
    raise(ErTypeMismatch);
  }
}

// Include(s, e) / Exclude(s, e). An element outside the set's range changes nothing.
template <bool Set>
void Membership(BuiltinCall& c) {
  if (c.DeclaredParams(2) < 2) raise(erCouldNotCallProc);
  const Value s = c.Param(0);
  if (s.code() != tcSet) raise(ErTypeMismatch);
  const int64_t e = intOf(c.Param(1));
  const auto bits = static_cast<const TPSTypeRec_Set*>(s.t)->BitCount;
  if (e < 0 || e >= int64_t(bits)) return;
  uint8_t& byte = s.p[e >> 3];
  if (Set) byte = uint8_t(byte | (1u << (e & 7)));
  else byte = uint8_t(byte & ~(1u << (e & 7)));
}

// The size of the argument's type; a by-reference argument gives what it designates.
void SizeOf(BuiltinCall& c) {
  const bool byRef = c.proc.Declaration.size() >= 2 ? c.proc.Declaration[1] != 0
                                                    : c.RawParam(0).code() == tcPointer;
  setInt(c.Result(), (byRef ? c.Param(0) : c.RawParam(0)).t->Size);
}

void GetArrayLength(BuiltinCall& c) {
  const Value v = c.Param(0);
  if (v.code() != tcArray && v.code() != tcStaticArray && v.code() != tcVariant) raise(ErTypeMismatch);
  setInt(c.Result(), lengthOf(v));
}

void SetArrayLength(BuiltinCall& c) {
  const Value v = c.Param(0);
  setArrayLength(v.p, v.t, intOf(c.Param(1)));
}

// The compiler's Assigned(x): whether x holds anything (an object, an interface, a procedure,
// a by-reference target, a non-empty text or array, a non-zero number, a non-empty variant).
void Assigned(BuiltinCall& c) {
  const bool byRef = c.proc.Declaration.size() >= 2 && c.proc.Declaration[1] != 0;
  const Value v = byRef ? c.Param(0) : c.RawParam(0);
  bool assigned;
  switch (v.code()) {
    case tcPointer: assigned = load<PointerValue>(v.p).Data != nullptr; break;
    case tcVariant: assigned = variantType(v.p) != varEmpty; break;
    case tcProcPtr: {
      const auto pp = load<ProcPtrValue>(v.p);
      assigned = pp.ProcIndex != 0 || pp.Code != nullptr;
      break;
    }
    default: {
      assigned = false;
      for (uint32_t i = 0; i < v.t->Size && !assigned; ++i) assigned = v.p[i] != 0;
      break;
    }
  }
  setBool(c.Result(), assigned);
}

constexpr Entry kEntries[] = {
    OSTREL_BUILTIN_FUNCTION("LENGTH", Length, kInlineLength),
    OSTREL_BUILTIN_PROCEDURE("SETLENGTH", SetLength),
    OSTREL_BUILTIN_FUNCTION("LOW", Low, kInlineLow),
    OSTREL_BUILTIN_FUNCTION("HIGH", High, kInlineHigh),
    OSTREL_BUILTIN_PROCEDURE("INC", Step<1>, kInlineInc),
    OSTREL_BUILTIN_PROCEDURE("DEC", Step<-1>, kInlineDec),
    OSTREL_BUILTIN_PROCEDURE("INCLUDE", Membership<true>),
    OSTREL_BUILTIN_PROCEDURE("EXCLUDE", Membership<false>),
    OSTREL_BUILTIN_FUNCTION("SIZEOF", SizeOf),
    OSTREL_BUILTIN_FUNCTION("GETARRAYLENGTH", GetArrayLength),
    OSTREL_BUILTIN_PROCEDURE("SETARRAYLENGTH", SetArrayLength),
    OSTREL_BUILTIN_FUNCTION("!ASSIGNED", Assigned),
};

}  // namespace

std::span<const Entry> ordinalBuiltins() { return kEntries; }

}  // namespace ostrel::vm::builtin
