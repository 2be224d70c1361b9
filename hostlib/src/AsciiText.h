// ASCII-only case folding: host functions change and compare the case of ASCII letters only,
// whatever the locale, so results never depend on the user's language settings.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::hostlib {

inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string asciiLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = lowerAscii(c);
  return out;
}

inline std::string asciiUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

inline bool equalFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
  return true;
}

inline bool startsWithFolded(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalFolded(text.substr(0, prefix.size()), prefix);
}

// The first position >= `from` where `needle` occurs in `text` without regard to ASCII case;
// npos when there is none. Positions are those of `text` itself (folding never changes lengths).
inline size_t findFolded(std::string_view text, std::string_view needle, size_t from = 0) {
  if (needle.empty()) return from <= text.size() ? from : std::string_view::npos;
  for (size_t i = from; i + needle.size() <= text.size(); ++i)
    if (equalFolded(text.substr(i, needle.size()), needle)) return i;
  return std::string_view::npos;
}

}  // namespace ostrel::hostlib
