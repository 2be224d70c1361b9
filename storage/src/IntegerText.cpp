/*
 * Converts integer text to 32 bits, in decimal or with a prefix for hexadecimal, octal or binary.
 * parseIntegerText() reports bad text as nullopt, and integerFromText() turns that into a
 * ConvertError.
 */
#include "ostrel/storage/IntegerText.h"

namespace ostrel::storage {
namespace {

int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<std::int32_t> parseIntegerText(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // One sign at most, and it stands before the prefix: "-$10" is -16.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';

  unsigned base = 10;
  if (i < text.size()) {
    const char c = text[i];
    // "$1F", "x1F" and "0x1F" are all 31, "&17" is 15 and "%101" is 5.
    if (c == '$' || c == 'x' || c == 'X') {
      base = 16;
      i += 1;
    } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
      base = 16;
      i += 2;
    } else if (c == '&') {
      base = 8;
      i += 1;
    } else if (c == '%') {
      base = 2;
      i += 1;
    }
  }
  if (i == text.size()) return std::nullopt;  // no digits

  // Decimal text is a signed value; prefixed text is a 32-bit pattern.
  const std::uint64_t limit = base != 10 ? 0xFFFFFFFFull : negative ? 0x80000000ull : 0x7FFFFFFFull;
  std::uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = digitValue(text[i]);
    // Also rejects trailing blanks and digits too large for the base, such as the 8 in "&18".
    if (digit < 0 || static_cast<unsigned>(digit) >= base) return std::nullopt;
    magnitude = magnitude * base + static_cast<unsigned>(digit);
    // Tested after each digit, so the next multiplication starts from at most 32 bits and cannot
    // overflow the 64-bit value.
    if (magnitude > limit) return std::nullopt;
  }
  std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
  // Negating as unsigned avoids signed overflow: "-2147483648" has magnitude 0x80000000, which
  // stays the same pattern and becomes the lowest int32. Likewise "$FFFFFFFF" becomes -1.
  if (negative) bits = 0u - bits;
  return static_cast<std::int32_t>(bits);
}

std::string invalidIntegerMessage(std::string_view text) {
  return "\"" + std::string(text) + "\" is an invalid integer";
}

std::int32_t integerFromText(std::string_view text) {
  if (auto value = parseIntegerText(text)) return *value;
  throw ConvertError(invalidIntegerMessage(text));
}

}  // namespace ostrel::storage
