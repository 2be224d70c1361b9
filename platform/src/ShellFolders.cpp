/*
 * Maps shell-folder names to Linux paths by way of a fixed table. shellFolder finds the row by
 * name and then follows the row's source: an XDG environment variable, an entry in user-dirs.dirs,
 * or a fixed place below the home folder. The first two fall back to a path below home as well.
 * Results are computed anew on each call, and none of the lookups checks that the folder exists.
 */
#include "ostrel/platform/ShellFolders.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace ostrel::platform {
namespace {

// Folds ASCII letters only, so the result does not depend on the locale.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// An XDG variable counts only when it holds an absolute path.
std::string absoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value && value[0] == '/') return value;
  return {};
}

// Stops at one character, so the root folder "/" survives.
std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Selects how shellFolder reads a row's key. HomeRelative rows have a null key, which must not
// reach absoluteEnv or userDir.
enum class Source { BaseDir, UserDir, HomeRelative };

struct ShellFolderRow {
  const char* name;      // the shell-folder name scripts use
  Source source;
  const char* key;       // XDG base-directory variable, or user-dirs.dirs key
  const char* fallback;  // below the home folder when the variable or key is absent
};

constexpr ShellFolderRow kShellFolders[] = {
    {"AppData", Source::BaseDir, "XDG_CONFIG_HOME", ".config"},
    {"Local AppData", Source::BaseDir, "XDG_DATA_HOME", ".local/share"},
    {"Cache", Source::BaseDir, "XDG_CACHE_HOME", ".cache"},
    {"Desktop", Source::UserDir, "XDG_DESKTOP_DIR", "Desktop"},
    {"Personal", Source::UserDir, "XDG_DOCUMENTS_DIR", "Documents"},
    {"My Music", Source::UserDir, "XDG_MUSIC_DIR", "Music"},
    {"My Pictures", Source::UserDir, "XDG_PICTURES_DIR", "Pictures"},
    {"My Video", Source::UserDir, "XDG_VIDEOS_DIR", "Videos"},
    {"Templates", Source::UserDir, "XDG_TEMPLATES_DIR", "Templates"},
    {"Startup", Source::HomeRelative, nullptr, ".config/autostart"},
    {"Fonts", Source::HomeRelative, nullptr, ".local/share/fonts"},
};

// Looks `key` up in user-dirs.dirs: lines of the form KEY="$HOME/sub" or KEY="/abs".
std::string userDir(const std::string& home, const char* key) {
  std::string config = absoluteEnv("XDG_CONFIG_HOME");
  if (config.empty()) config = home + "/.config";
  std::ifstream in(config + "/user-dirs.dirs");
  std::string line;
  const std::string prefix = std::string(key) + "=\"";
  while (std::getline(in, line)) {
    // The size check rejects a line that ends right after the opening quote, where that same quote
    // would otherwise pass for the closing one.
    if (line.compare(0, prefix.size(), prefix) != 0 || line.size() < prefix.size() + 1 || line.back() != '"')
      continue;
    std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    // With home /home/u, "$HOME/Music/" becomes /home/u/Music/ and is returned without its last
    // slash. A value that is still relative is skipped and the search goes on.
    if (value.compare(0, 5, "$HOME") == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return withoutTrailingSlash(value);
  }
  return {};
}

}  // namespace

// HOME wins when it is absolute; otherwise the password entry of the effective user decides. Empty
// when neither gives an absolute path.
std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return withoutTrailingSlash(home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir && found->pw_dir[0] == '/')
    return withoutTrailingSlash(found->pw_dir);
  return {};
}

std::string shellFolder(std::string_view name) {
  for (const ShellFolderRow& row : kShellFolders) {
    if (!equalsIgnoringCase(row.name, name)) continue;
    const std::string home = homeFolder();
    if (row.source == Source::BaseDir) {
      std::string value = absoluteEnv(row.key);
      if (!value.empty()) return withoutTrailingSlash(value);
    }
    // Checked only here because an absolute XDG base variable works without a home folder.
    if (home.empty()) return {};
    if (row.source == Source::UserDir) {
      std::string value = userDir(home, row.key);
      if (!value.empty()) return value;
    }
    return home + "/" + row.fallback;
  }
  return {};
}

}  // namespace ostrel::platform
