// Starting programs: always with an argument vector, never through a shell, so no character in
// an argument (";", "$", quotes, blanks) can change what runs.
//
// Children never outlive the call as zombies: a program waited for is reaped by the wait, and a
// detached program is started through a short-lived intermediate process, so init adopts it and
// reaps it when it ends.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::platform {

// Splits a command line into a program and its arguments by the POSIX shell's quoting rules,
// without any expansion: blanks (space, tab, line breaks) separate words; '...' keeps everything
// inside literally; "..." keeps everything but lets a backslash escape \ " $ ` and a line break;
// outside quotes a backslash takes the next character literally. Adjacent quoted and unquoted
// parts form one word ("a"'b'c is abc; "" is an empty word). nullopt for an unclosed quote.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view commandLine);

// Text split at line breaks (CR LF, LF or a lone CR) into lines, as a string list takes text: a
// final line break ends the last line instead of starting an empty one; "" gives no lines.
std::vector<std::string> splitLines(std::string_view text);

struct ProgramRun {
  bool started = false;  // false: `error` says why (program missing, not executable, ...)
  int exitCode = -1;     // the exit status; 128 + the signal number when a signal ended it
  std::string output;    // standard output, when it was captured
  std::string error;
};

// Starts argv[0] (searched on PATH when it has no "/") with the whole vector as its arguments and
// waits for its end. Standard input is /dev/null. With `captureOutput` standard output is read
// while the program runs (so a program writing more than a pipe holds never blocks) and returned
// in `output`; otherwise it is the runtime's own.
ProgramRun runProgram(const std::vector<std::string>& argv, bool captureOutput);

// Starts the program and returns at once; nothing waits for it. False (error set) when it could
// not be started: the reason is reported from the program's own process before it runs.
bool startDetachedProgram(const std::vector<std::string>& argv, std::string& error);

// A program this process starts and stops itself (a sound player). It stays this process's child
// until stopChild or childRunning reaps it, so its id can never name another process meanwhile.
// Returns its process id, or -1 (error set) when it cannot be started. Standard input is /dev/null.
int startChild(const std::vector<std::string>& argv, std::string& error);
// Whether the child still runs; reaps it (and answers false) once it has ended.
bool childRunning(int pid);
// Ends the child (SIGTERM) when it still runs, and reaps it.
void stopChild(int pid);
// Waits for the child's end and reaps it.
void waitForChild(int pid);

// Whether a program of that name can be started (an executable file, or found on PATH).
bool programAvailable(std::string_view name);

}  // namespace ostrel::platform
