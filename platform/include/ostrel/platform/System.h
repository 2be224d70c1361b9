// Small operating-system facts: clock, GUIDs, user and computer names; standard error.
#pragma once

#include <cstddef>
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

// For a process about to build tens of megabytes of small objects (compiling a large script):
// grows the heap once by `bytes`, lets allocations of up to 32 MiB come from it, and asks the
// kernel to back it with transparent huge pages, so the process takes one page fault per 2 MiB it
// touches instead of one per 4 KiB (on a virtual machine a fault costs microseconds). Call it
// before any thread starts. Best effort: where the kernel has no huge pages, or the allocator is
// not the C library's (a sanitizer build), nothing changes.
void growHeapInLargePages(std::size_t bytes);

}  // namespace ostrel::platform
