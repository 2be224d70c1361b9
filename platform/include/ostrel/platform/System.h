// Small operating-system facts: clock, GUIDs, user and computer names; standard error.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::platform {

// Milliseconds from a monotonic clock (system start on Linux); never goes backwards.
std::uint64_t tickCountMs();

// A new random (version 4) GUID in its 38-character braced form with upper-case hex digits,
// for example "{6F9619FF-8B86-4011-B42D-00C04FC964FF}".
std::string newGuidText();

// Login name of the user running the process ("" when it cannot be determined).
std::string userName();

// Host name of the machine ("" when it cannot be determined).
std::string computerName();

// Writes `text` to standard error as it is, at once. The runtime's messages go through here rather
// than std::cerr: iostreams would be set up (their locales and eight streams) on every start.
void writeStandardError(std::string_view text);

// Writes all of `bytes` to the file descriptor, going on after short and interrupted writes;
// false with errno set when it cannot (ENOSPC for a write that wrote nothing).
bool writeAll(int fd, std::string_view bytes);

}  // namespace ostrel::platform
