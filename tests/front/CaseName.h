#pragma once

#include <cstdio>
#include <string>
#include <string_view>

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

}  // namespace ostrel::front
