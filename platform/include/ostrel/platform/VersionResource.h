// The version resource of a PE file (PE32 and PE32+), read by our own reader: the fixed file
// version and the strings of the first translation's string table.
//
// Every offset, size and count taken from the file is checked against the bytes actually there
// before use, so a damaged or hostile file gives "no version information", never a read outside
// it. The resource tree is walked type -> name -> language; a directory that leads back to one
// already visited (a loop) is refused.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::platform {

struct VersionInfo {
  std::array<std::uint16_t, 4> fileVersion{};  // major, minor, release, build
  bool hasTranslation = false;
  std::uint16_t language = 0, codePage = 0;  // the first translation
  std::string versionBlock;                  // the raw VS_VERSIONINFO bytes
};

// The version information of a file's bytes; nullopt when there is none or it cannot be read.
std::optional<VersionInfo> readVersionInfo(std::string_view fileBytes);
// The same for a file on disk.
std::optional<VersionInfo> readVersionInfoOfFile(const std::string& path);

// The string `name` (compared without regard to ASCII case) of the first translation's string
// table, as UTF-8; "" when there is no translation or no such string.
std::string versionString(const VersionInfo& info, std::string_view name);

// Major, minor, release and build joined by "."; "0.0.0.0" for no version information.
std::string dottedVersion(const std::optional<VersionInfo>& info);

}  // namespace ostrel::platform
