// Integer text: the syntax INI values, colour values and string conversions are read with.
//
// Accepted: optional leading spaces and tabs, an optional "-" or "+", then either decimal digits
// or a base prefix followed by at least one digit of that base:
//   "$", "x", "X", "0x", "0X"  hexadecimal (digits in either case)
//   "&"                        octal
//   "%"                        binary
// Nothing may follow the digits, not even a space. Decimal text must fit a 32-bit signed value.
// Prefixed text must fit 32 bits and is read as a two's-complement pattern, so "$FFFFFFFF" is -1
// and "$80000019" reads back the value it was written from; a sign applies to that pattern
// ("-$10" is -16). Anything wider is an overflow and does not convert.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel::storage {

// The value of `text`, or nullopt when it does not match the syntax or overflows.
std::optional<std::int32_t> parseIntegerText(std::string_view text);

// A text that had to be a number (or a colour) but is not.
class ConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// "\"<text>\" is an invalid integer": the conversion error users see for such text.
std::string invalidIntegerMessage(std::string_view text);

// parseIntegerText, raising ConvertError with invalidIntegerMessage when the text does not convert.
std::int32_t integerFromText(std::string_view text);

}  // namespace ostrel::storage
