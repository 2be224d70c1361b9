// Helpers shared by the test executables: scratch folders and scoped environment variables.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::test {

// True in the AddressSanitizer build, where a limit on the address space cannot work (the
// sanitizer reserves terabytes of shadow memory up front).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// A fresh folder under the temporary folder, removed with its contents at scope end.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
  std::string path_;
};

// Sets (or, with nullopt, unsets) an environment variable and restores it at scope end.
class ScopedEnv {
public:
  ScopedEnv(std::string name, std::optional<std::string> value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
  std::string name_;
  std::optional<std::string> old_;
};

std::string readFile(const std::string& path);

// Result of a program run by runProgram.
struct ProgramRun {
  int exitCode = -1;  // -1 when the program did not exit normally
  int signal = 0;     // the signal that ended it, if one did
  std::string out;
  std::string err;
};

// Runs `argv[0]` with the arguments that follow (no shell), the current environment with
// `setEnv` entries ("NAME=value") added or replaced and `unsetEnv` names removed, and every signal
// at its default action (a suite started in the background ignores SIGINT), and waits.
ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& setEnv = {},
                      const std::vector<std::string>& unsetEnv = {});
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace ostrel::test
