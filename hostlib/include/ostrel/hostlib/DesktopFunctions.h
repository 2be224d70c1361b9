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

// The small subset of media command strings that scripts use to play sounds (words split as by
// splitCommandLine, compared without regard to case; anything else is ignored, as are failures):
//   open <file> [type <t>] [alias <name>]   a device for the file, named by the alias or the file
//   play <name or file> [wait] ...         plays it through the player sndPlaySound uses (stopping
//                                          what the device played before); "wait" returns at its end
//   stop <name>                            stops the device's player
//   close <name> | close all               stops and forgets the device(s)
// Players still running when the runtime ends are stopped. With OSTREL_TRANSCRIPT set, "play" is
// recorded as sndPlaySound's requests are, and nothing plays.
void sndMCIString(const std::string& str);

// Writes the string values "TileWallpaper" ("1" for style 1, else "0"), "WallpaperStyle" (style in
// decimal) and "Wallpaper" (Filename) under "Control Panel\Desktop" of the current user in the
// registry store, then applies them through gsettings when it is present (GNOME's background
// picture and its options: 0 centered, 1 wallpaper, 2 stretched, 6 scaled, anything else zoom).
void sysWallpaper(const std::string& Filename, std::int32_t style);

}  // namespace ostrel::hostlib
