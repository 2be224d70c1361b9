/*
 * Parses a braced, 38-character GUID text into 16 bytes, writing the output only after the whole
 * text has been accepted.
 */
#include "ostrel/vm/GuidText.h"

#include <cstddef>
#include <cstdint>

namespace ostrel::vm {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

bool ParseGuidText(std::string_view text, Guid& out) {
  static constexpr std::string_view kShape = "{########-####-####-####-############}";
  if (text.size() != kShape.size()) return false;
  std::uint8_t digits[32];
  std::size_t n = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (kShape[i] != '#') {
      if (text[i] != kShape[i]) return false;
      continue;
    }
    const int v = hexValue(text[i]);
    if (v < 0) return false;
    digits[n++] = static_cast<std::uint8_t>(v);
  }
  std::uint8_t bytes[16];
  for (int i = 0; i < 16; ++i) bytes[i] = static_cast<std::uint8_t>(digits[2 * i] << 4 | digits[2 * i + 1]);
  // The first three groups are stored with their lowest byte first, the last two groups in text
  // order. Text starting {00112233-4455 gives the bytes 33 22 11 00 55 44.
  static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int i = 0; i < 16; ++i) out.bytes[static_cast<std::size_t>(i)] = bytes[kOrder[i]];
  return true;
}

}  // namespace ostrel::vm
