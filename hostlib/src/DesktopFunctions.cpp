#include "ostrel/hostlib/DesktopFunctions.h"

#include <array>

#include "DesktopRequests.h"
#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/hostlib/RegistryFunctions.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/Processes.h"

namespace ostrel::hostlib {
namespace {

// A file: URI of an absolute path; every byte outside the unreserved set and "/" is escaped.
std::string fileUri(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file://";
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri;
}

const char* gnomePictureOption(std::int32_t style) {
  switch (style) {
    case 0: return "centered";
    case 1: return "wallpaper";
    case 2: return "stretched";
    case 6: return "scaled";
    default: return "zoom";
  }
}

}  // namespace

void sndPlaySound(const std::string& FileName) {
  const std::string path = platform::toNativePath(FileName);
  if (!platform::isRegularFile(path)) return;
  for (const char* player : {"paplay", "pw-play", "aplay"}) {
    if (!platform::programAvailable(player)) continue;
    // "--" keeps a file name starting with "-" from reading as an option.
    requestFromDesktop("PlaySound", "", FileName, {player, "--", path});
    return;
  }
}

void sysWallpaper(const std::string& Filename, std::int32_t style) {
  const std::string key = "Control Panel\\Desktop";
  regWriteString(2, key, "TileWallpaper", style == 1 ? "1" : "0");
  regWriteString(2, key, "WallpaperStyle", std::to_string(style));
  regWriteString(2, key, "Wallpaper", Filename);
  if (!platform::programAvailable("gsettings")) return;
  const std::string uri = Filename.empty() ? std::string() : fileUri(ExpandFilename(platform::toNativePath(Filename)));
  for (const char* setting : {"picture-uri", "picture-uri-dark"})
    requestFromDesktop("Wallpaper", "set", Filename, {"gsettings", "set", "org.gnome.desktop.background", setting, uri});
  requestFromDesktop("Wallpaper", "set", Filename,
                     {"gsettings", "set", "org.gnome.desktop.background", "picture-options", gnomePictureOption(style)});
}

}  // namespace ostrel::hostlib
