/*
 * Moves values between raw script storage and host integers, doubles and strings, choosing the
 * conversion by the type's BaseType. Variants are handed to the variant helpers, and a type that a
 * function can't convert ends in a ValueError. Reading accepts more than writing: characters and
 * tcPChar can be read as text, but the text writers reject them.
 */
#include "ostrel/vm/ValueAccess.h"

#include <cmath>

#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

[[noreturn]] void mismatch() { throw ValueError(kTypeMismatchText); }

// Widens by signedness, so byte FF reads as 255 for tcU8 and -1 for tcS8. It returns false instead
// of throwing, leaving out unset, so that callers can try their own cases.
bool readOrdinal(const void* p, TypeCode code, int64_t& out) {
  switch (code) {
    case tcU8:
    case tcChar: out = load<uint8_t>(p); return true;
    case tcS8: out = load<int8_t>(p); return true;
    case tcU16:
    case tcWideChar: out = load<uint16_t>(p); return true;
    case tcS16: out = load<int16_t>(p); return true;
    case tcU32: out = load<uint32_t>(p); return true;
    case tcS32: out = load<int32_t>(p); return true;
    case tcS64: out = load<int64_t>(p); return true;
    default: return false;
  }
}

// Currency of a real: times 10000, rounded to nearest; values outside int64 do not fit.
int64_t currencyOf(double d) {
  // 1.23456 becomes 12345.6 and is stored as 12346.
  const double r = std::nearbyint(d * 10000.0);
  // The upper bound is exclusive because 2^63 is an exact double but one more than int64 can hold.
  // The negated test also rejects NaN, for which both comparisons are false.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) mismatch();
  return static_cast<int64_t>(r);
}

}  // namespace

// Reals and currency are refused, not truncated; only ordinals and variants convert.
int64_t readInteger(const void* p, const TPSTypeRec* t) {
  int64_t v;
  if (readOrdinal(p, t->BaseType, v)) return v;
  if (t->BaseType == tcVariant) return variantToInt64(p);
  mismatch();
}

double readReal(const void* p, const TPSTypeRec* t) {
  int64_t v;
  // An int64 beyond 2^53 may be rounded here, since a double has 53 bits of precision.
  if (readOrdinal(p, t->BaseType, v)) return double(v);
  switch (t->BaseType) {
    case tcSingle: return load<float>(p);
    case tcDouble:
    // tcExtended is stored as an ordinary double, here and in the writers.
    case tcExtended: return load<double>(p);
    case tcCurrency: return double(load<int64_t>(p)) / 10000.0;
    case tcVariant: return variantToDouble(p);
    default: mismatch();
  }
}

// Wide text comes back as UTF-8, while ansi text is returned byte for byte.
std::string readAnsi(const void* p, const TPSTypeRec* t) {
  switch (t->BaseType) {
    case tcAnsiString: return std::string(ansiView(p));
    case tcWideString:
    case tcUnicodeString: return utf16ToUtf8(unicodeView(p));
    case tcPChar: {
      const char* s = load<const char*>(p);
      // A null pointer reads as empty text; building a std::string from it would be undefined.
      return s == nullptr ? std::string() : std::string(s);
    }
    case tcChar: return std::string(1, static_cast<char>(load<uint8_t>(p)));
    case tcWideChar: {
      const char16_t c = load<char16_t>(p);
      // Half of a surrogate pair held in a single tcWideChar comes out as U+FFFD.
      return utf16ToUtf8(std::u16string_view(&c, 1));
    }
    case tcVariant: return variantToAnsi(p);
    default: mismatch();
  }
}

std::u16string readUnicode(const void* p, const TPSTypeRec* t) {
  switch (t->BaseType) {
    case tcWideString:
    case tcUnicodeString: return std::u16string(unicodeView(p));
    case tcWideChar: return std::u16string(1, load<char16_t>(p));
    case tcVariant: return variantToUnicode(p);
    // The remaining text types are decoded as UTF-8, and readAnsi throws for those that aren't
    // text.
    default: return utf8ToUtf16(readAnsi(p, t));
  }
}

// Narrow targets keep just the low bits, with no range check: 300 written to tcU8 stores 44.
// Signed and unsigned types share a case because the stored bits are the same.
void writeInteger(void* p, const TPSTypeRec* t, int64_t v) {
  switch (t->BaseType) {
    case tcU8:
    case tcS8:
    case tcChar: store(p, static_cast<uint8_t>(v)); return;
    case tcU16:
    case tcS16:
    case tcWideChar: store(p, static_cast<uint16_t>(v)); return;
    case tcU32:
    case tcS32: store(p, static_cast<uint32_t>(v)); return;
    case tcS64: store(p, v); return;
    case tcSingle: store(p, static_cast<float>(v)); return;
    case tcDouble:
    case tcExtended: store(p, static_cast<double>(v)); return;
    // Scaling can overflow: 10^15 times 10000 exceeds int64, so currencyOf throws.
    case tcCurrency: store(p, currencyOf(double(v))); return;
    case tcVariant:
      // Uses the 32-bit variant kind when the value survives the round trip: 5 is stored as
      // varInteger, 3000000000 as varInt64.
      variantSetOrdinal(p, v == int64_t(int32_t(v)) ? varInteger : varInt64, v);
      return;
    default: mismatch();
  }
}

// Ordinal targets are refused, so a fraction is never dropped silently.
void writeReal(void* p, const TPSTypeRec* t, double v) {
  switch (t->BaseType) {
    case tcSingle: store(p, static_cast<float>(v)); return;
    case tcDouble:
    case tcExtended: store(p, v); return;
    case tcCurrency: store(p, currencyOf(v)); return;
    case tcVariant: variantSetReal(p, varDouble, v); return;
    default: mismatch();
  }
}

void writeAnsi(void* p, const TPSTypeRec* t, std::string_view text) {
  switch (t->BaseType) {
    case tcAnsiString: setAnsi(p, text); return;
    case tcWideString:
    // The text is taken to be UTF-8 here, and invalid bytes become U+FFFD.
    case tcUnicodeString: setUnicode(p, utf8ToUtf16(text)); return;
    case tcVariant: variantSetAnsi(p, text); return;
    default: mismatch();
  }
}

void writeUnicode(void* p, const TPSTypeRec* t, std::u16string_view text) {
  switch (t->BaseType) {
    // Narrowing replaces unpaired surrogates with U+FFFD; the wide targets below are given the
    // units unconverted.
    case tcAnsiString: setAnsi(p, utf16ToUtf8(text)); return;
    case tcWideString:
    case tcUnicodeString: setUnicode(p, text); return;
    case tcVariant: variantSetUnicode(p, text); return;
    default: mismatch();
  }
}

}  // namespace ostrel::vm
