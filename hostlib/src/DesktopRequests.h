// Requests to the desktop (open a document, play a sound, set the wallpaper): started as detached
// programs, or, with OSTREL_TRANSCRIPT naming a file, appended to it as one JSON line
// {"kind":...,"verb":...,"document":...,"run":[program and arguments]} and not carried out, so
// headless runs and tests never open, play or change anything.
#pragma once

#include <string>
#include <vector>

namespace ostrel::hostlib {

// Starts `argv` on the desktop or records it; failures are not reported (the desktop's outcome
// is never the script's business for these requests).
void requestFromDesktop(const std::string& kind, const std::string& verb, const std::string& document,
                        const std::vector<std::string>& argv);

}  // namespace ostrel::hostlib
