// The running executable and the end of its own image, which is where a bound payload starts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

// Absolute path of the running executable ("" when it cannot be determined).
std::string executablePath();

// Where the image of an ELF file ends, as its own headers declare it: the largest end of the
// ELF header, the program-header and section-header tables, and every section and segment
// that occupies file bytes. Bytes after that offset are not part of the image. Returns nothing
// for text that is not a well-formed 32- or 64-bit ELF file (bounds are checked throughout).
std::optional<std::uint64_t> elfImageEnd(std::string_view fileBytes);

// The same for a file on disk; reads only the headers and tables it needs.
std::optional<std::uint64_t> elfImageEndOfFile(const std::string& path);

}  // namespace ostrel::platform
