#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace ostrel::front {

// Fills the "%s" and "%d" places of a message template, in order, with `args`, by plain text
// replacement. Only the template is scanned: an argument that itself contains "%s" or "%d" is
// copied verbatim. A place without an argument left stays as written. Arguments echo script text
// (names, strings, file names) into a message: one longer than kMaxEchoedBytes is cut there, at a
// character boundary, and ends in "...", so a message stays readable whatever the script holds.
inline constexpr std::size_t kMaxEchoedBytes = 256;
std::string FormatText(std::string_view tmpl, std::initializer_list<std::string_view> args);

}  // namespace ostrel::front
