#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

namespace ostrel::front {

// A table row's text as a test name: ASCII letters and digits stay, every other byte becomes "_"
// and its two hex digits, so distinct texts keep distinct names and nothing upsets CTest.
inline std::string CaseName(std::string_view text) {
  std::string name;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (plain) {
      name.push_back(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "_%02X", static_cast<unsigned char>(c));
      name += hex;
    }
  }
  return name.empty() ? "empty" : name;
}

// Row and column (1-based) of `offset` in `text`, counted here independently of the scanners:
// CR LF, a lone CR and a lone LF each end a line.
inline std::pair<std::uint32_t, std::uint32_t> RowCol(std::string_view text, std::uint32_t offset) {
  std::uint32_t row = 1, lineStart = 0;
  for (std::uint32_t i = 0; i < offset; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++row;
      lineStart = i + 1;
    }
  }
  return {row, offset - lineStart + 1};
}

}  // namespace ostrel::front
