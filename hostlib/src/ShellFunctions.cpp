/*
 * Starts programs and opens or prints documents for scripts. ShellRun, ShellRunWait and
 * shellRunCommand start a program directly, while the verb functions all meet in performVerb,
 * which picks a command line and passes it to requestFromDesktop. The run functions throw a
 * ScriptError when the program does not start; shellRunCommand returns false instead.
 */
#include "ostrel/hostlib/ShellFunctions.h"

#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "AsciiText.h"
#include "DesktopRequests.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/Processes.h"

namespace ostrel::hostlib {
namespace {

// Each line of `params` becomes one argument, so an argument may hold spaces without quotes.
std::vector<std::string> programWithLines(const std::string& cmdline, const std::string& params) {
  std::vector<std::string> argv{platform::toNativePath(cmdline)};
  for (std::string& line : platform::splitLines(params)) argv.push_back(std::move(line));
  return argv;
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  // The regular-file test is needed because folders usually carry the execute permission too.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A URL ("scheme:...") goes as it is; a file name starting with "-" would read as an option.
std::string documentArgument(const std::string& document) {
  const std::string native = document.find("://") == std::string::npos ? platform::toNativePath(document) : document;
  return native.starts_with("-") ? "./" + native : native;
}

// Chooses between three commands: "print" goes to lp, an executable file with parameters is run
// itself, and everything else goes to xdg-open, which is not given the parameters. Verbs are
// compared without regard to case, and an empty one counts as "open".
void performVerb(const std::string& verb, const std::string& document, const std::string& params) {
  if (document.empty()) return;
  const std::string target = documentArgument(document);
  const std::string lowerVerb = asciiLower(verb);
  std::vector<std::string> argv;
  if (lowerVerb == "print") {
    argv = {"lp", target};
  } else if (!params.empty() && (lowerVerb.empty() || lowerVerb == "open") && isExecutableFile(target)) {
    argv = {target};
    // Parameters that cannot be split count as none, and the program is still requested.
    for (std::string& word : platform::splitCommandLine(params).value_or(std::vector<std::string>{}))
      argv.push_back(std::move(word));
  } else {
    argv = {"xdg-open", target};
  }
  requestFromDesktop("ShellVerb", verb, document, argv);
}

}  // namespace

void ShellRun(const std::string& cmdline, const std::string& params, std::int32_t) {
  std::string error;
  if (!platform::startDetachedProgram(programWithLines(cmdline, params), error)) throw ScriptError(error);
}

void ShellRunWait(const std::string& cmdline, const std::string& params, std::int32_t) {
  const platform::ProgramRun run = platform::runProgram(programWithLines(cmdline, params), false);
  // Only a failed start is an error; the program's exit status is not passed on.
  if (!run.started) throw ScriptError(run.error);
}

void ShellVerb(const std::string& Verb, const std::string& Document) { performVerb(Verb, Document, ""); }

void ShellVerbParams(const std::string& Verb, const std::string& Document, const std::string& Params) {
  performVerb(Verb, Document, Params);
}

void shellOpen(const std::string& doc) { performVerb("open", doc, ""); }

bool shellRunCommand(const std::string& cmdline, std::string& outstr) {
  // Cleared first, so a command line that is empty or cannot be split leaves no old text behind.
  outstr.clear();
  const std::optional<std::vector<std::string>> argv = platform::splitCommandLine(cmdline);
  if (!argv || argv->empty()) return false;
  platform::ProgramRun run = platform::runProgram(*argv, true);
  // The output is handed over even when the command fails, so a false result may come with text.
  outstr = std::move(run.output);
  return run.started && run.exitCode == 0;
}

}  // namespace ostrel::hostlib
