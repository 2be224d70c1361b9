/*
 * Keeps a variant as a type tag and 64 payload bits, and converts between its forms. The setters
 * build or retain the new payload first and hand it to replace, which swaps it in and releases the
 * old one, so a mismatch or failed allocation leaves the variant unchanged. Strings, interfaces
 * and arrays are shared by count, and a shared array is separated when an element is about to be
 * written. The readers return plain C++ values and raise Type Mismatch for what they cannot
 * convert, Null included.
 */
#include "ostrel/vm/Variant.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"

namespace ostrel::vm {
namespace {

constexpr uint16_t kVariantArray = varArray | varVariant;

// Must handle the same type tags as releasePayload, or copies would leak or be released twice;
// other tags keep their whole value in Bits.
void retainPayload(const Variant& v) {
  switch (v.VType) {
    case varString: retainString(reinterpret_cast<AnsiBlock*>(v.Bits)); break;
    case varOleStr: retainString(reinterpret_cast<UnicodeBlock*>(v.Bits)); break;
    case varDispatch:
    case varUnknown: retainInterface(reinterpret_cast<ScriptInterface*>(v.Bits)); break;
    case kVariantArray: retainArray(reinterpret_cast<ArrayBlock*>(v.Bits)); break;
    default: break;
  }
}

void releasePayload(const Variant& v) noexcept {
  switch (v.VType) {
    case varString: releaseString(reinterpret_cast<AnsiBlock*>(v.Bits)); break;
    case varOleStr: releaseString(reinterpret_cast<UnicodeBlock*>(v.Bits)); break;
    case varDispatch:
    case varUnknown: releaseInterface(reinterpret_cast<ScriptInterface*>(v.Bits)); break;
    case kVariantArray: releaseArray(reinterpret_cast<ArrayBlock*>(v.Bits)); break;
    default: break;
  }
}

// Stores a variant whose payload reference is already owned, then releases the old payload.
void replace(void* v, const Variant& fresh) noexcept {
  // The old payload goes last, when v already holds the new one, so nothing reached by the release
  // sees a dead reference.
  const Variant old = loadVariant(v);
  store(v, fresh);
  releasePayload(old);
}

Variant make(uint16_t vtype, uint64_t bits) {
  Variant v;
  v.VType = vtype;
  v.Bits = bits;
  return v;
}

[[noreturn]] void mismatch() { throw ValueError(kTypeMismatchText); }

// The integer of an ordinal variant (the integer types, varError, varBoolean).
bool ordinalOf(const Variant& v, int64_t& out) {
  if (!isOrdinalVariantType(v.VType)) return false;
  // variantSetOrdinal has already extended the value to 64 bits, so one cast serves signed and
  // unsigned types.
  out = int64_t(v.Bits);
  return true;
}

double realOf(const Variant& v) {
  if (v.VType == varSingle) return std::bit_cast<float>(static_cast<uint32_t>(v.Bits));
  return std::bit_cast<double>(v.Bits);
}

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

double parseReal(std::string_view text) {
  text = trimSpaces(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double value = 0;
  // from_chars takes no leading plus and ignores the locale. It stops at the first foreign
  // character, so the end check is what rejects 12x.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) mismatch();
  return value;
}

// A real rounded to the nearest integer (ties to even); NaN and values outside int64 do not fit.
int64_t roundReal(double d) {
  const double r = std::nearbyint(d);
  // The upper bound is exclusive because 2^63 is a double but not an int64. NaN fails both
  // comparisons, and the negation turns that into a mismatch. With the default rounding mode 2.5
  // gives 2 and 3.5 gives 4.
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) mismatch();
  return static_cast<int64_t>(r);
}

// Decimal integer text (optional sign); other numbers are rounded; anything else Type Mismatch.
int64_t parseInteger(std::string_view text) {
  std::string_view t = trimSpaces(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  int64_t value = 0;
  // Whole numbers are read directly, as a double would lose digits above 2^53. Text such as 1e3
  // falls through to the real parser and gives 1000.
  auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
  if (ec == std::errc() && end == t.data() + t.size() && !t.empty()) return value;
  return roundReal(parseReal(text));
}

std::string currencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  const uint64_t mag = negative ? uint64_t(0) - uint64_t(scaled) : uint64_t(scaled);
  std::string out = (negative ? "-" : "") + std::to_string(mag / 10000);
  uint64_t frac = mag % 10000;
  if (frac != 0) {
    std::string digits = std::to_string(frac);
    // Restores the leading zeros of the fraction: 10050 leaves 50, padded to 0050 and trimmed to
    // 005, giving 1.005.
    digits.insert(0, 4 - digits.size(), '0');
    while (digits.back() == '0') digits.pop_back();
    out += "." + digits;
  }
  return out;
}

template <class T>
std::string shortestText(T value) {
  char buf[64];
  // Shortest text that reads back as the same T, so a float 0.1 prints as 0.1 and not with a
  // double's extra digits.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, ec == std::errc() ? end : buf);
}

}  // namespace

void variantClear(void* v) noexcept { replace(v, Variant{}); }

void variantCopy(void* dst, const void* src) {
  if (dst == src) return;
  const Variant fresh = loadVariant(src);
  // The payload is shared, arrays included, which is why variantArrayElementForWrite has to check
  // the count before a write.
  retainPayload(fresh);
  replace(dst, fresh);
}

void variantSetNull(void* v) noexcept { replace(v, make(varNull, 0)); }

// Narrows to the width of vtype, then widens to 64 bits by its signedness: 200 becomes -56 as
// varShortInt and stays 200 as varByte.
void variantSetOrdinal(void* v, uint16_t vtype, int64_t value) {
  uint64_t bits;
  switch (vtype) {
    case varShortInt: bits = uint64_t(int64_t(int8_t(value))); break;
    case varByte: bits = uint8_t(value); break;
    case varSmallInt: bits = uint64_t(int64_t(int16_t(value))); break;
    case varWord: bits = uint16_t(value); break;
    case varInteger:
    case varError: bits = uint64_t(int64_t(int32_t(value))); break;
    case varLongWord: bits = uint32_t(value); break;
    case varInt64: bits = uint64_t(value); break;
    case varBoolean: bits = value != 0 ? 1 : 0; break;
    default: mismatch();
  }
  replace(v, make(vtype, bits));
}

void variantSetReal(void* v, uint16_t vtype, double value) {
  uint64_t bits;
  switch (vtype) {
    case varSingle: bits = std::bit_cast<uint32_t>(static_cast<float>(value)); break;
    case varDouble:
    case varDate: bits = std::bit_cast<uint64_t>(value); break;
    default: mismatch();
  }
  replace(v, make(vtype, bits));
}

void variantSetCurrency(void* v, int64_t scaled) { replace(v, make(varCurrency, uint64_t(scaled))); }

void variantSetAnsi(void* v, std::string_view text) {
  replace(v, make(varString, reinterpret_cast<uint64_t>(newAnsiBlock(text))));
}

void variantSetUnicode(void* v, std::u16string_view text) {
  replace(v, make(varOleStr, reinterpret_cast<uint64_t>(newUnicodeBlock(text))));
}

void variantSetInterface(void* v, ScriptInterface* i, bool dispatch) {
  // A nil interface is stored as an empty variant, so an interface tag set here comes with a
  // reference.
  if (i == nullptr) {
    variantClear(v);
    return;
  }
  retainInterface(i);
  replace(v, make(dispatch ? varDispatch : varUnknown, reinterpret_cast<uint64_t>(i)));
}

void variantSetArray(void* v, int64_t length) {
  // For a length of zero or less the block is nil, but the tag still says array.
  ArrayBlock* b = newArrayBlock(variantType(), length);
  replace(v, make(kVariantArray, reinterpret_cast<uint64_t>(b)));
}

ArrayBlock* variantArrayBlock(const void* v) {
  const Variant x = loadVariant(v);
  return x.VType == kVariantArray ? reinterpret_cast<ArrayBlock*>(x.Bits) : nullptr;
}

void* variantArrayElementForWrite(void* v, int64_t index) {
  if (variantType(v) != kVariantArray) throw ValueError(kInvalidArrayText);
  ArrayBlock* b = variantArrayBlock(v);
  const int64_t length = b == nullptr ? 0 : b->length();
  if (index < 0 || index >= length) throw ValueError(kInvalidArrayText);
  // Copy on write: a block that is shared, or has a negative count, is cloned so other holders
  // keep their elements. The returned address lies in the variant's own block and goes stale when
  // the variant is reassigned.
  if (b->RefCount != 1) {
    ArrayBlock* copy = newArrayBlock(variantType(), length);
    try {
      copyValues(copy->data(), b->data(), variantType(), size_t(length));
    } catch (...) {
      releaseArray(copy);
      throw;
    }
    replace(v, make(kVariantArray, reinterpret_cast<uint64_t>(copy)));
    b = copy;
  }
  return b->data() + sizeof(Variant) * size_t(index);
}

int64_t variantToInt64(const void* p) {
  const Variant v = loadVariant(p);
  int64_t ordinal;
  if (ordinalOf(v, ordinal)) return ordinal;
  switch (v.VType) {
    case varEmpty: return 0;
    case varSingle:
    case varDouble:
    case varDate: return roundReal(realOf(v));
    // The payload counts ten-thousandths: 25000 is 2.5 and rounds to 2.
    case varCurrency: return roundReal(double(int64_t(v.Bits)) / 10000.0);
    case varString:
    case varOleStr: return parseInteger(variantToAnsi(p));
    default: mismatch();
  }
}

double variantToDouble(const void* p) {
  const Variant v = loadVariant(p);
  int64_t ordinal;
  if (ordinalOf(v, ordinal)) return double(ordinal);
  switch (v.VType) {
    case varEmpty: return 0;
    case varSingle:
    case varDouble:
    case varDate: return realOf(v);
    case varCurrency: return double(int64_t(v.Bits)) / 10000.0;
    case varString:
    case varOleStr: return parseReal(variantToAnsi(p));
    default: mismatch();
  }
}

bool variantToBool(const void* p) {
  const Variant v = loadVariant(p);
  switch (v.VType) {
    case varString:
    case varOleStr: {
      const std::string text = variantToAnsi(p);
      const std::string_view t = trimSpaces(text);
      auto equalsIgnoreCase = [&](std::string_view word) {
        if (t.size() != word.size()) return false;
        // Setting bit 0x20 lowers ASCII letters, which is enough because word is given in lower
        // case.
        for (size_t i = 0; i < t.size(); ++i)
          if ((t[i] | 0x20) != word[i]) return false;
        return true;
      };
      if (equalsIgnoreCase("true")) return true;
      if (equalsIgnoreCase("false")) return false;
      // Tested without rounding, so 0.4 is true.
      return parseReal(t) != 0;
    }
    case varSingle:
    case varDouble:
    case varDate: return realOf(v) != 0;
    default: return variantToInt64(p) != 0;
  }
}

std::string variantToAnsi(const void* p) {
  const Variant v = loadVariant(p);
  // Has to precede ordinalOf, which accepts varBoolean too and would yield 1 or 0.
  if (v.VType == varBoolean) return v.Bits != 0 ? "True" : "False";
  int64_t ordinal;
  if (ordinalOf(v, ordinal)) return std::to_string(ordinal);
  switch (v.VType) {
    case varEmpty: return std::string();
    case varSingle: return shortestText(std::bit_cast<float>(static_cast<uint32_t>(v.Bits)));
    case varDouble:
    case varDate: return shortestText(std::bit_cast<double>(v.Bits));
    case varCurrency: return currencyText(int64_t(v.Bits));
    case varString: {
      const auto* b = reinterpret_cast<AnsiBlock*>(v.Bits);
      return b == nullptr ? std::string() : std::string(b->view());
    }
    case varOleStr: {
      const auto* b = reinterpret_cast<UnicodeBlock*>(v.Bits);
      return b == nullptr ? std::string() : utf16ToUtf8(b->view());
    }
    default: mismatch();
  }
}

std::u16string variantToUnicode(const void* p) {
  const Variant v = loadVariant(p);
  // Wide text is returned as it is, without a round trip through UTF-8; other types become UTF-8
  // text first.
  if (v.VType == varOleStr) {
    const auto* b = reinterpret_cast<UnicodeBlock*>(v.Bits);
    return b == nullptr ? std::u16string() : std::u16string(b->view());
  }
  return utf8ToUtf16(variantToAnsi(p));
}

}  // namespace ostrel::vm
