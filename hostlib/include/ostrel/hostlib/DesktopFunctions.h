// Host functions that ask the desktop for something: a sound, the wallpaper. Both go through the
// desktop requests of ShellFunctions.h (recorded in the transcript instead when OSTREL_TRANSCRIPT
// is set) and never report failure.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::hostlib {

// When the file exists: plays it through the first sound player present (paplay, pw-play, aplay)
// in a process of its own and returns at once. A missing file or no player: nothing happens.
void sndPlaySound(const std::string& FileName);

// Writes the string values "TileWallpaper" ("1" for style 1, else "0"), "WallpaperStyle" (style in
// decimal) and "Wallpaper" (Filename) under "Control Panel\Desktop" of the current user in the
// registry store, then applies them through gsettings when it is present (GNOME's background
// picture and its options: 0 centered, 1 wallpaper, 2 stretched, 6 scaled, anything else zoom).
void sysWallpaper(const std::string& Filename, std::int32_t style);

}  // namespace ostrel::hostlib
