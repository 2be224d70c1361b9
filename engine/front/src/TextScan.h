#pragma once

// Byte classes shared by the scanners. Letters are ASCII letters only; case folding touches
// 'a'..'z' only, whatever the bytes beyond 127 are.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::front {

// One table look-up per byte in the scanners' loops instead of a chain of comparisons.
enum ByteClass : std::uint8_t {
  kDigitByte = 1,       // 0..9
  kLetterByte = 2,      // A..Z, a..z, '_'
  kHexLetterByte = 4,   // A..F, a..f
  kBlankByte = 8,       // space, TAB, CR, LF
  kLineBreakByte = 16,  // CR, LF
};

inline constexpr std::array<std::uint8_t, 256> kByteClasses = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = '0'; c <= '9'; ++c) classes[c] = kDigitByte;
  for (int c = 'A'; c <= 'Z'; ++c) classes[c] = classes[c - 'A' + 'a'] = kLetterByte;
  classes['_'] = kLetterByte;
  for (int c = 'A'; c <= 'F'; ++c) classes[c] = classes[c - 'A' + 'a'] = kLetterByte | kHexLetterByte;
  classes[' '] = classes['\t'] = kBlankByte;
  classes['\r'] = classes['\n'] = kBlankByte | kLineBreakByte;
  return classes;
}();

// Whether `c` belongs to any of `classes` (ByteClass bits).
inline bool InClass(char c, unsigned classes) { return (kByteClasses[static_cast<unsigned char>(c)] & classes) != 0; }

inline bool IsDigit(char c) { return InClass(c, kDigitByte); }
inline bool IsLetter(char c) { return InClass(c, kLetterByte); }
inline bool IsIdentChar(char c) { return InClass(c, kLetterByte | kDigitByte); }
inline bool IsHexDigit(char c) { return InClass(c, kDigitByte | kHexLetterByte); }
inline bool IsBlank(char c) { return InClass(c, kBlankByte); }
inline bool IsLineBreak(char c) { return InClass(c, kLineBreakByte); }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

inline std::string UpperCased(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

// Length of the line break starting at `i` (which must hold CR or LF): CR LF counts as one break.
inline std::uint32_t LineBreakLength(std::string_view text, std::uint32_t i) {
  return (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
}

// The scanners work with 32-bit offsets and treat a zero byte as the end of the text.
std::string_view ScannableText(std::string_view text);

}  // namespace ostrel::front
