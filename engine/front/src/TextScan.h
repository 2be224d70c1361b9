#pragma once

// Byte classes shared by the scanners. Letters are ASCII letters only; case folding touches
// 'a'..'z' only, whatever the bytes beyond 127 are.

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::front {

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }
inline bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
inline bool IsIdentChar(char c) { return IsLetter(c) || IsDigit(c); }
inline bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
inline bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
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
