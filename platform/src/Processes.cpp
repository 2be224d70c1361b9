/*
 * Starts other programs and splits the command lines and output that go with them. A program can
 * be run to its end with its output captured, started detached, or started as a child that the
 * caller later stops or waits for. An argument vector becomes a pointer array for the system call,
 * and failures to start come back as a readable message. Children started with startChild have to
 * be collected through childRunning, stopChild or waitForChild, or they remain as zombies.
 */
#include "ostrel/platform/Processes.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel::platform {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The argv array execvp and posix_spawnp take; points into `argv`, which must outlive it.
std::vector<char*> argumentPointers(const std::vector<std::string>& argv) {
  std::vector<char*> pointers;
  pointers.reserve(argv.size() + 1);
  for (const std::string& a : argv) pointers.push_back(const_cast<char*>(a.c_str()));
  // The system finds the end of the arguments by this null pointer.
  pointers.push_back(nullptr);
  return pointers;
}

// Whether some folder of PATH holds `program` (a bare name) for which `test` holds.
template <typename Test>
bool anyOnPath(const std::string& program, Test test) {
  const char* path = std::getenv("PATH");
  // Without PATH the usual system folders are searched.
  std::string_view folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
  while (true) {
    const size_t colon = folders.find(':');
    std::string folder(folders.substr(0, colon));
    // An empty entry, as in "/bin::/usr/bin", means the current folder.
    if (folder.empty()) folder = ".";
    if (test(folder + "/" + program)) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

std::string startFailure(const std::string& program, int err) {
  // A PATH search that meets a folder it may not enter reports EACCES even when the program
  // is nowhere at all; the user needs to hear that it was not found.
  if (err == EACCES && program.find('/') == std::string::npos &&
      !anyOnPath(program, [](const std::string& file) { return ::access(file.c_str(), F_OK) == 0; }))
    err = ENOENT;
  return "Failed to execute \"" + program + "\": " + std::strerror(err);
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // Follows the shell's convention: a program ended by SIGTERM, signal 15, gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// Waits again when a signal interrupts the call; gives -1 when there is no such child to collect.
int waitFor(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return exitCodeOf(status);
}

// Closes a descriptor once, whatever way the scope is left.
struct Fd {
  int fd = -1;
  ~Fd() { reset(); }
  void reset() {
    if (fd >= 0) ::close(fd);
    // Marks the descriptor as closed, so the destructor does nothing after an early reset.
    fd = -1;
  }
};

}  // namespace

// Splits by the shell's quoting rules but expands nothing; an unclosed quote gives an empty
// optional.
std::optional<std::vector<std::string>> splitCommandLine(std::string_view line) {
  std::vector<std::string> words;
  std::string word;
  // Kept apart from `word` so that a pair of empty quotes still yields an empty argument.
  bool inWord = false;
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (isBlank(c)) {
      if (inWord) words.push_back(std::move(word));
      word.clear();
      inWord = false;
      ++i;
      continue;
    }
    inWord = true;
    if (c == '\'') {
      const size_t close = line.find('\'', i + 1);
      if (close == std::string_view::npos) return std::nullopt;
      // Quoted text joins what touches it: a'b c'd is the single word "ab cd".
      word.append(line.substr(i + 1, close - i - 1));
      i = close + 1;
    } else if (c == '"') {
      ++i;
      for (;;) {
        if (i >= line.size()) return std::nullopt;
        const char d = line[i];
        if (d == '"') break;
        // Inside double quotes a backslash stays as it is before other characters, such as the
        // letter n.
        if (d == '\\' && i + 1 < line.size() && std::strchr("\\\"$`\n", line[i + 1]) != nullptr) {
          if (line[i + 1] != '\n') word += line[i + 1];  // an escaped line break joins the lines
          i += 2;
          continue;
        }
        word += d;
        ++i;
      }
      ++i;
    } else if (c == '\\') {
      if (i + 1 < line.size() && line[i + 1] != '\n') word += line[i + 1];
      // May step past the end after a trailing backslash, which is dropped; the loop condition
      // allows for that.
      i += 2;
    } else {
      word += c;
      ++i;
    }
  }
  if (inWord) words.push_back(std::move(word));
  return words;
}

std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // A carriage return and line feed together are one break. "a\r\nb\n" gives two lines, as a
    // final break adds no empty one.
    start = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

ProgramRun runProgram(const std::vector<std::string>& argv, bool captureOutput) {
  ProgramRun run;
  if (argv.empty() || argv[0].empty()) {
    run.error = "No program to execute";
    return run;
  }
  Fd readEnd, writeEnd;
  if (captureOutput) {
    int fds[2];
    // Close-on-exec keeps the pipe's own descriptors out of the new program; the copy that dup2
    // makes as its standard output stays open.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      run.error = startFailure(argv[0], errno);
      return run;
    }
    readEnd.fd = fds[0];
    writeEnd.fd = fds[1];
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program reads end-of-file at once instead of taking input from the terminal.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (captureOutput) posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, 1);
  std::vector<char*> pointers = argumentPointers(argv);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  writeEnd.reset();  // the child holds its own copy; ours would keep the pipe from ending
  if (err != 0) {
    run.error = startFailure(argv[0], err);
    return run;
  }
  run.started = true;
  if (captureOutput) {
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(readEnd.fd, buffer, sizeof buffer);
      if (n > 0) {
        run.output.append(buffer, static_cast<size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
  }
  // Collected after the output is read: a program that fills the pipe would block, and waiting for
  // it first would hang both.
  run.exitCode = waitFor(pid);
  return run;
}

// Forks twice: the process in between exits at once, so the program is no child of this one and
// leaves no zombie here.
bool startDetachedProgram(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "No program to execute";
    return false;
  }
  // Everything the children need is made before fork: after it only async-signal-safe calls.
  std::vector<char*> pointers = argumentPointers(argv);
  Fd readEnd, writeEnd;
  int fds[2];
  const int devNull = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (devNull < 0 || ::pipe2(fds, O_CLOEXEC) != 0) {
    // The message is made before close, which could change errno.
    error = startFailure(argv[0], errno);
    if (devNull >= 0) ::close(devNull);
    return false;
  }
  readEnd.fd = fds[0];
  writeEnd.fd = fds[1];
  const pid_t intermediate = ::fork();
  if (intermediate == 0) {
    if (::fork() == 0) {
      ::setsid();  // not tied to the runtime's terminal or process group
      ::dup2(devNull, 0);
      ::execvp(pointers[0], pointers.data());
      const int err = errno;
      (void)!::write(fds[1], &err, sizeof err);  // the close-on-exec pipe carries the reason
      ::_exit(127);
    }
    ::_exit(0);
  }
  ::close(devNull);
  // While this end stays open, the read below could not see the pipe end.
  writeEnd.reset();
  if (intermediate < 0) {
    error = startFailure(argv[0], errno);
    return false;
  }
  waitFor(intermediate);
  int childError = 0;
  ssize_t n;
  // Blocks until the program replaces the child, which closes the pipe and gives 0 bytes, or until
  // an error number arrives.
  do {
    n = ::read(readEnd.fd, &childError, sizeof childError);
  } while (n < 0 && errno == EINTR);
  if (n == static_cast<ssize_t>(sizeof childError)) {
    error = startFailure(argv[0], childError);
    return false;
  }
  return true;
}

int startChild(const std::vector<std::string>& argv, std::string& error) {
  if (argv.empty() || argv[0].empty()) {
    error = "No program to execute";
    return -1;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> pointers = argumentPointers(argv);
  pid_t pid = -1;
  const int err = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) {
    error = startFailure(argv[0], err);
    return -1;
  }
  return pid;
}

// Also collects a child that has ended, which discards its exit status. The test for a positive
// number matters, as waitpid takes 0 and -1 to mean groups of children.
bool childRunning(int pid) {
  int status = 0;
  return pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0;
}

void stopChild(int pid) {
  // A child found running is not yet collected, so its number cannot have passed to another
  // process before the signal is sent.
  if (!childRunning(pid)) return;
  ::kill(pid, SIGTERM);
  waitFor(pid);
}

void waitForChild(int pid) {
  if (pid > 0) waitFor(pid);
}

bool programAvailable(std::string_view name) {
  if (name.empty()) return false;
  const std::string program(name);
  // A name with a slash is a path and is not searched for, as execvp does it.
  if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
  return anyOnPath(program, [](const std::string& file) { return ::access(file.c_str(), X_OK) == 0; });
}

}  // namespace ostrel::platform
