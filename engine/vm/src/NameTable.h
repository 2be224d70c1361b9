// Name lookup arrays generated from a three-column table X(enumerator, value, text).
#pragma once

#include <array>
#include <cstdint>

// A constexpr std::array<const char*, COUNT> with each row's text at its value.
#define OSTREL_NAME_TABLE(TABLE, COUNT)     \
  [] {                                      \
    std::array<const char*, COUNT> t{};     \
    TABLE(OSTREL_NAME_TABLE_ROW)            \
    return t;                               \
  }()
#define OSTREL_NAME_TABLE_ROW(name, value, text) t[value] = text;

namespace ostrel::vm {

template <size_t N>
const char* nameAt(const std::array<const char*, N>& table, uint8_t value) {
  return value < N ? table[value] : nullptr;
}

}  // namespace ostrel::vm
