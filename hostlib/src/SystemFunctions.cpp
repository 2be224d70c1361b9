/*
 * Gives scripts the user and computer names, program arguments, environment variables, a pause,
 * the clipboard and the screen size. Arguments are read afresh from the kernel on each call, while
 * environment changes act on the whole process and so show up in later sysGetEnvVar calls. Lookups
 * that find nothing return an empty string rather than raising an error.
 */
#include "ostrel/hostlib/SystemFunctions.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "ostrel/platform/Executable.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/System.h"
#include "ostrel/ui/Controls.h"

namespace ostrel::hostlib {
namespace {

// The process's own arguments as the kernel keeps them (NUL-separated), so they are exactly
// those the runtime was started with, whoever started it.
std::vector<std::string> processArguments() {
  std::string bytes, error;
  std::vector<std::string> arguments;
  if (!platform::readWholeFile("/proc/self/cmdline", bytes, error)) return arguments;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\0', start);
    // Covers a last argument without a closing NUL. Empty arguments between two NULs are kept, so
    // the numbering stays true.
    if (end == std::string::npos) end = bytes.size();
    arguments.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

std::string strGetUserName() { return platform::userName(); }

std::string strGetComputerName() { return platform::computerName(); }

std::string strGetWindowsDirectory() {
  const char* value = std::getenv("WINDIR");
  // An unset variable gives an empty string. Final separators are then stripped, but a path that
  // is a single "/" is left alone.
  std::string folder = value ? value : "";
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  return folder;
}

std::int32_t sysParamCount() {
  const size_t count = processArguments().size();
  // The first entry is the program itself and is not counted; an unreadable argument list also
  // gives 0.
  return count > 1 ? static_cast<std::int32_t>(count - 1) : 0;
}

std::string sysParamString(std::int32_t idx) {
  if (idx < 0) return {};
  // Index 0 is the path of the executable, not the name the program was called by.
  if (idx == 0) return platform::executablePath();
  const std::vector<std::string> arguments = processArguments();
  return static_cast<size_t>(idx) < arguments.size() ? arguments[static_cast<size_t>(idx)] : std::string();
}

std::string sysGetEnvVar(const std::string& Variable) {
  // The C call would stop at the NUL and look up a shorter, different name.
  if (Variable.find('\0') != std::string::npos) return {};
  const char* value = std::getenv(Variable.c_str());
  return value ? value : "";
}

void sysSetEnvVar(const std::string& Variable, const std::string& Value) {
  // The explicit length 2 puts the NUL into the search set; without it the literal would end after
  // "=". The value is instead cut at its first NUL, and an empty one sets the variable to empty
  // rather than removing it.
  if (Variable.empty() || Variable.find_first_of(std::string("=\0", 2)) != std::string::npos) return;
  ::setenv(Variable.c_str(), Value.substr(0, Value.find('\0')).c_str(), 1);
}

void Sleep(std::int32_t Milliseconds) {
  if (Milliseconds <= 0) return;
  // 1500 ms becomes 1 second and 500000000 ns; the split keeps the nanosecond field below one
  // second, as nanosleep requires.
  timespec left{Milliseconds / 1000, static_cast<long>(Milliseconds % 1000) * 1000000L};
  // When a signal interrupts the pause, nanosleep writes the time left into `left`, so the next
  // round sleeps only the remainder.
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void sysClipboardSetText(const std::string& txt) { ui::SetClipboardText(txt); }

std::string sysClipboardGetText() { return ui::ClipboardText(); }

void sysScreenSize(std::int32_t& w, std::int32_t& h) {
  int width = 0, height = 0;
  ui::ScreenSize(width, height);
  w = width;
  h = height;
}

}  // namespace ostrel::hostlib
