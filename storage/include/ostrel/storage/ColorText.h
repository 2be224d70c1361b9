// Colour values, their names and their text form.
//
// A colour is a 32-bit value: 0x00BBGGRR for an RGB colour, 0x80000000 plus an index for a
// system colour, 0x1FFFFFFF for clNone and 0x20000000 for clDefault. It is written as its name
// when it has one in the table below, otherwise as "$" and exactly 8 upper-case hex digits of the
// 32-bit pattern ("$000080FF", "$80000019"). It is read from a name (ASCII letters compared
// without regard to case) or from integer text (IntegerText.h).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ostrel::storage {

// The colour value as scripts hold it: the 32-bit pattern in a signed integer.
using TColor = std::int32_t;

struct NamedColor {
  std::string_view Name;
  TColor Value;
};

// The one table of colour names (52 entries, each value once), in a fixed order.
std::span<const NamedColor> namedColors();

// The name of `value` when the table has one, else "$XXXXXXXX".
std::string colorToText(TColor value);

// The colour that `text` names or spells as an integer; nullopt when it is neither.
std::optional<TColor> colorFromText(std::string_view text);

}  // namespace ostrel::storage
