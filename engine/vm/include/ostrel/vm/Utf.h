// Conversions between the engine's 8-bit strings (UTF-8) and its 16-bit strings (UTF-16).
#pragma once

#include <string>
#include <string_view>

namespace ostrel::vm {

// Invalid UTF-8 (stray continuation bytes, overlong forms, surrogates, values past U+10FFFF,
// truncated sequences) becomes U+FFFD, one per maximal invalid subpart.
std::u16string utf8ToUtf16(std::string_view text);

// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace ostrel::vm
