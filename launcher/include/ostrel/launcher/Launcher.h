// The program's entry logic: where the script comes from, and the run of one script.
//
// A script comes from one of two places:
//  - the file named by the first command-line argument, when its extension is ".ostr" in any
//    letter case (any other first argument ends the process silently, touching nothing);
//  - with no arguments, the script file appended to the runtime's own executable (a bound
//    runtime), copied to a private temporary file for the length of the run.
// The launcher reads the numbered "Script" lines of that script file and hands them to the
// runtime host through the ScriptHost contract below.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::launcher {

// What the launcher needs of the runtime host.
class ScriptHost {
public:
  virtual ~ScriptHost() = default;
  // The script file as named on the command line, or the executable of a bound runtime.
  virtual void setScriptFileName(const std::string& path) = 0;
  // The file the script component compiles: includes and script paths are relative to it.
  virtual void setMainFileName(const std::string& path) = 0;
  // The per-user configuration file handed to scripts; the launcher has created its folder.
  virtual void setConfigFile(const std::string& path) = 0;
  // Compiles and runs the lines (an entry may hold line breaks of its own: a run of empty lines
  // comes as one entry); true when the script ran to its end.
  virtual bool RunScript(std::vector<std::string> lines) = 0;
  // The compiler's messages to show after the run; empty when there is nothing to report.
  virtual std::string Messages() const = 0;
  // The one line that says why the run stopped at a run-time error (where and what); empty when
  // it did not.
  virtual std::string RunTimeError() const { return {}; }
};

using ScriptHostFactory = std::function<std::unique_ptr<ScriptHost>()>;

// Exit statuses of the runtime.
enum ExitStatus : int {
  kExitOk = 0,          // the script ran to its end, or there was nothing to run
  kExitScriptFailed = 1,  // the compile failed, the run stopped at an error, or a modal run
                          // found no answer left
  kExitLauncherFailed = 2,  // the launcher itself could not do its work (reported on stderr)
};

// The program entry: decides the case, runs the script through a host made by `makeHost`,
// shows the host's messages and returns the process exit status.
int runLauncher(int argc, const char* const* argv, const ScriptHostFactory& makeHost);

// The message shown when a runtime without payload starts without arguments.
inline constexpr std::string_view kNothingPassed =
    "Nothing passed, neither is anything attached to the runtime!";

// "<AppData>/Kelvor/Kelvor.cfg", where AppData is the per-user configuration folder.
std::string configFilePath();

// True when `argument` names a script file: its extension (from the last "." after the last
// "/" or "\") is ".ostr" in any ASCII letter case.
bool hasScriptExtension(std::string_view argument);

// Text with every malformed UTF-8 sequence replaced by U+FFFD; well-formed text is unchanged.
std::string repairUtf8(std::string_view text);

}  // namespace ostrel::launcher
