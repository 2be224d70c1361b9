/*
 * Plays sounds and sets the wallpaper by building argument vectors for command-line programs. A
 * single sound and the wallpaper go through requestFromDesktop, which detaches the program or
 * records it. Media commands instead keep a table of devices that lasts between calls, and start
 * players as children whose process ids are kept so that a later command can stop them. The
 * wallpaper is also written to the registry store, before the desktop is asked.
 */
#include "ostrel/hostlib/DesktopFunctions.h"

#include <array>
#include <cstdlib>
#include <map>
#include <optional>

#include "AsciiText.h"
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
  // The bytes are read as unsigned because a negative char would give a negative index into kHex.
  // A space (0x20) becomes "%20", and a two-byte UTF-8 character becomes two escapes.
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

// The command that plays an existing sound file through the first player present.
std::optional<std::vector<std::string>> playerCommand(const std::string& fileName) {
  const std::string path = platform::toNativePath(fileName);
  // A missing file gives no command, so callers skip the request altogether and nothing is
  // recorded either.
  if (!platform::isRegularFile(path)) return std::nullopt;
  for (const char* player : {"paplay", "pw-play", "aplay"})
    if (platform::programAvailable(player)) return std::vector<std::string>{player, "--", path};  // "--": a name may start with "-"
  return std::nullopt;
}

bool recordingOnly() {
  const char* transcript = std::getenv("OSTREL_TRANSCRIPT");
  return transcript != nullptr && *transcript != '\0';
}

// The media devices the script opened, by lower-case alias, each with the player now playing it.
// Players still running when the process ends are stopped then: none outlives the runtime.
class MediaDevices {
public:
  ~MediaDevices() {
    for (auto& [alias, device] : devices_) platform::stopChild(device.player);
  }

  void run(const std::string& command) {
    const std::vector<std::string> words = platform::splitCommandLine(command).value_or(std::vector<std::string>{});
    if (words.size() < 2) return;
    const std::string verb = asciiLower(words[0]);
    const std::string name = asciiLower(words[1]);
    if (verb == "open") {
      std::string alias = name;
      // The file name serves as the alias unless "alias" is followed by a word; the last such pair
      // wins. "open a.wav alias Song" is stored under "song".
      for (size_t i = 2; i + 1 < words.size(); ++i)
        if (asciiLower(words[i]) == "alias") alias = asciiLower(words[i + 1]);
      // An alias opened again first loses its old player; overwriting the entry directly would
      // lose the process id, and that player could no longer be stopped.
      close(alias);
      devices_[alias] = Device{words[1], -1};
    } else if (verb == "play") {
      auto found = devices_.find(name);
      // The key is lower-cased but the file keeps the spelling of words[1], since file names can
      // differ by case alone.
      if (found == devices_.end()) found = devices_.emplace(name, Device{words[1], -1}).first;  // played by file name
      Device& device = found->second;
      // Playing again restarts the sound: one device has at most one player.
      platform::stopChild(device.player);
      device.player = -1;
      const auto argv = playerCommand(device.file);
      if (!argv) return;
      // When recording, no child exists, so player stays -1 and "wait" has nothing to wait for.
      if (recordingOnly()) {
        requestFromDesktop("PlaySound", "play", device.file, *argv);
        return;
      }
      std::string ignored;
      device.player = platform::startChild(*argv, ignored);
      bool wait = false;
      for (size_t i = 2; i < words.size(); ++i) wait = wait || asciiLower(words[i]) == "wait";
      if (wait) {
        // This blocks the caller until the sound ends. The id is then dropped, so that a later
        // stop or close does not act on a finished process.
        platform::waitForChild(device.player);
        device.player = -1;
      }
    } else if (verb == "stop") {
      if (auto found = devices_.find(name); found != devices_.end()) {
        platform::stopChild(found->second.player);
        found->second.player = -1;
      }
    } else if (verb == "close") {
      if (name == "all") {
        while (!devices_.empty()) close(devices_.begin()->first);
      } else {
        close(name);
      }
    }
  }

private:
  struct Device {
    std::string file;
    int player = -1;  // the running player's process id, -1 for none
  };

  void close(const std::string& alias) {
    if (auto found = devices_.find(alias); found != devices_.end()) {
      platform::stopChild(found->second.player);
      devices_.erase(found);
    }
  }

  std::map<std::string, Device> devices_;
};

}  // namespace

void sndPlaySound(const std::string& FileName) {
  if (const auto argv = playerCommand(FileName)) requestFromDesktop("PlaySound", "", FileName, *argv);
}

void sndMCIString(const std::string& str) {
  // Static, so that aliases opened by one call are still known to the next; its destructor runs at
  // normal process exit.
  static MediaDevices devices;
  devices.run(str);
}

void sysWallpaper(const std::string& Filename, std::int32_t style) {
  const std::string key = "Control Panel\\Desktop";
  // Tiling has its own value, so style 1 writes "1" here, and the style number is still stored
  // below.
  regWriteString(2, key, "TileWallpaper", style == 1 ? "1" : "0");
  regWriteString(2, key, "WallpaperStyle", std::to_string(style));
  regWriteString(2, key, "Wallpaper", Filename);
  if (!platform::programAvailable("gsettings")) return;
  // An empty name stays an empty URI; expanding it would make a path out of no file at all.
  const std::string uri = Filename.empty() ? std::string() : fileUri(ExpandFilename(platform::toNativePath(Filename)));
  for (const char* setting : {"picture-uri", "picture-uri-dark"})
    requestFromDesktop("Wallpaper", "set", Filename, {"gsettings", "set", "org.gnome.desktop.background", setting, uri});
  requestFromDesktop("Wallpaper", "set", Filename,
                     {"gsettings", "set", "org.gnome.desktop.background", "picture-options", gnomePictureOption(style)});
}

}  // namespace ostrel::hostlib
