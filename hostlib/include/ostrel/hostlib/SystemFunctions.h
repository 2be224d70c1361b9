// Host functions on the running system: names, the command line, the environment and pauses.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::hostlib {

// The login name of the user running the runtime; "" when it cannot be read.
std::string strGetUserName();
// The machine's host name; "" when it cannot be read.
std::string strGetComputerName();
// Linux has no Windows folder: the value of $WINDIR (without a final "/" or "\"), else "".
std::string strGetWindowsDirectory();

// The number of command-line arguments of the runtime process (after the program itself): for
// "ostrel job.ostr a b" that is 3, the script file being the first.
std::int32_t sysParamCount();
// Argument idx: 0 is the runtime's own executable (absolute path); "" for a negative idx or one
// above sysParamCount.
std::string sysParamString(std::int32_t idx);

// The value of an environment variable; "" when it is unset.
std::string sysGetEnvVar(const std::string& Variable);
// Sets it for this process and the programs it starts afterwards. A name that cannot be one
// ("" or one containing "=" or a NUL) is ignored.
void sysSetEnvVar(const std::string& Variable, const std::string& Value);

// Pauses the whole runtime for that many milliseconds (none for 0 or less).
void Sleep(std::int32_t Milliseconds);

// The desktop's clipboard text (without a display: a clipboard the runtime keeps while it runs).
void sysClipboardSetText(const std::string& txt);
std::string sysClipboardGetText();
// The primary screen's size in pixels (without a display: 1024 x 768).
void sysScreenSize(std::int32_t& w, std::int32_t& h);

}  // namespace ostrel::hostlib
