/*
 * Turns bytes into padded Base64 text and back, both directions working through a 24-bit group of
 * three bytes or four 6-bit values. The encoder writes one unbroken line. The decoder looks
 * characters up in a table built at compile time from the encoder's own alphabet and skips those
 * that are not in it, such as line breaks.
 */
#include "ostrel/storage/Base64.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

namespace ostrel::storage {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int8_t kNotInAlphabet = -1;

constexpr std::array<int8_t, 256> makeSextets() {
  std::array<int8_t, 256> table{};
  for (auto& entry : table) entry = kNotInAlphabet;
  for (size_t i = 0; i < kAlphabet.size(); ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
  return table;
}
constexpr std::array<int8_t, 256> kSextets = makeSextets();

}  // namespace

std::string base64Encode(const std::string& s) {
  std::string text;
  text.reserve((s.size() + 2) / 3 * 4);
  for (size_t i = 0; i < s.size(); i += 3) {
    const size_t n = std::min<size_t>(3, s.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<unsigned char>(s[i + k]) : 0u);
    // n input bytes fill n + 1 characters and "=" the rest: the single byte "f" gives "Zg==".
    for (size_t k = 0; k < 4; ++k) text += k <= n ? kAlphabet[(group >> (18 - 6 * k)) & 63] : '=';
  }
  return text;
}

std::string base64Decode(const std::string& s) {
  std::string bytes;
  bytes.reserve(s.size() / 4 * 3 + 2);
  uint32_t group = 0;
  int count = 0;  // sextets in `group`
  // A group of n sextets (n >= 2) carries n - 1 whole bytes.
  auto flush = [&] {
    // A lone sextet holds no whole byte and is dropped. Two are shifted up by 12 bits, which puts
    // their byte at bits 16 to 23.
    if (count >= 2) {
      group <<= 6 * (4 - count);
      for (int k = 0; k < count - 1; ++k) bytes += static_cast<char>((group >> (16 - 8 * k)) & 0xFF);
    }
    group = 0;
    count = 0;
  };
  for (const char c : s) {
    if (c == '=') {
      flush();
      continue;
    }
    const int8_t sextet = kSextets[static_cast<unsigned char>(c)];
    if (sextet == kNotInAlphabet) continue;
    group = group << 6 | static_cast<uint32_t>(sextet);
    if (++count == 4) flush();
  }
  flush();
  return bytes;
}

}  // namespace ostrel::storage
