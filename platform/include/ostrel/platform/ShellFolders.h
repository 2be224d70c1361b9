// The per-user shell folders ("AppData", "Desktop", ...) mapped to the XDG conventions.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::platform {

// The folder for a shell-folder name, compared case-insensitively, without a trailing "/":
//   AppData          $XDG_CONFIG_HOME, else ~/.config
//   Local AppData    $XDG_DATA_HOME, else ~/.local/share
//   Cache            $XDG_CACHE_HOME, else ~/.cache
//   Desktop, Personal, My Music, My Pictures, My Video, Templates
//                    the XDG user dirs (user-dirs.dirs), else ~/Desktop, ~, ~/Music, ...
//   Startup          ~/.config/autostart      Fonts   ~/.local/share/fonts
// Relative XDG variables are ignored as the XDG rules require. The home folder is $HOME, else
// the password database entry. Returns "" for an unknown name or when no home can be found,
// so a caller never builds a path from the file-system root.
std::string shellFolder(std::string_view name);

// The user's home folder ($HOME, else the password database); "" when there is none.
std::string homeFolder();

}  // namespace ostrel::platform
