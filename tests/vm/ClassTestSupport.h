// Assembler text for class member procedures: the import declarations the compiler writes for
// them, quoted for the assembler, and calls that push their operands.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::vm::test {

inline std::string u32Bytes(uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(char(v >> (8 * i)));
  return s;
}
// "class:" CLASS "|" NAME "|" 0x00 modes
inline std::string method(std::string_view cls, std::string_view name, std::string_view modes) {
  return "class:" + std::string(cls) + "|" + std::string(name) + "|" + std::string(1, '\0') +
         std::string(modes);
}
// "class:" CLASS "|" NAME "|" u32(index parameters + 1), with "@" before the bar for the write side.
inline std::string propRead(std::string_view cls, std::string_view name, uint32_t indexes = 0) {
  return "class:" + std::string(cls) + "|" + std::string(name) + "|" + u32Bytes(indexes + 1);
}
inline std::string propWrite(std::string_view cls, std::string_view name, uint32_t indexes = 0) {
  return "class:" + std::string(cls) + "|" + std::string(name) + "@|" + u32Bytes(indexes + 1);
}

// The assembler's quoted form of a declaration.
inline std::string asmQuoted(std::string_view s) {
  std::string r = "\"";
  for (const unsigned char c : s) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      r.push_back(char(c));
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      r += buf;
    }
  }
  return r + "\"";
}

// Pushes the operands in order, calls procedure p and pops them again.
inline std::string callWith(int p, std::initializer_list<std::string_view> pushes) {
  std::string r;
  for (std::string_view push : pushes) r += "  " + std::string(push) + "\n";
  r += "  Call " + std::to_string(p) + "\n";
  for (size_t i = 0; i < pushes.size(); ++i) r += "  Pop\n";
  return r;
}

// Procedure declarations: the externals (empty names, bound by their declarations), then the main
// procedure with `body` and a return.
inline std::string procsAndMain(const std::vector<std::string>& externals, std::string_view body) {
  std::string r;
  size_t i = 0;
  for (const std::string& e : externals) r += "proc " + std::to_string(i++) + " external \"\" " + asmQuoted(e) + "\n";
  r += "proc " + std::to_string(i) + " internal\n" + std::string(body) + "  Return\n";
  return r;
}

}  // namespace ostrel::vm::test
