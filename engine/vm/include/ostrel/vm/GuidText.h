// The text form of an interface identifier: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#pragma once

#include <string_view>

#include "ostrel/vm/Interface.h"

namespace ostrel::vm {

// Reads the braced text (hex digits in either letter case, nothing around it) into the 16 bytes
// of the platform's layout: the first three groups little-endian (u32, u16, u16), the last eight
// bytes in text order. False, `out` unchanged, for any other text.
bool ParseGuidText(std::string_view text, Guid& out);

}  // namespace ostrel::vm
