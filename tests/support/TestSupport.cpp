/*
 * Gives tests their scratch folders, temporary environment changes, whole-file reads and writes,
 * and a way to run a program and collect its result. The two classes undo their effect in the
 * destructor, so cleanup also happens when a test leaves early. runProgram builds on the rest: it
 * captures the child's output in files of a ScratchFolder and reads them back with readFile once
 * the child has ended.
 */
#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ostrel::test {

// mkdtemp replaces the six X characters in place, which is why the pattern is a writable string
// and is copied to path_ only afterwards.
ScratchFolder::ScratchFolder() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/ostrel-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

// The error_code overloads keep filesystem errors from being thrown out of the destructor. A
// folder gets its permissions before the iterator steps into it.
ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them writable so removal succeeds.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored))
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
  // The old value is copied before the change, since setenv may invalidate the pointer. A variable
  // that was not set leaves old_ empty, and the destructor then unsets it.
  if (const char* old = std::getenv(name_.c_str())) old_ = old;
  if (value)
    ::setenv(name_.c_str(), value->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

ScopedEnv::~ScopedEnv() {
  if (old_)
    ::setenv(name_.c_str(), old_->c_str(), 1);
  else
    ::unsetenv(name_.c_str());
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + path);
}

ProgramRun runProgram(const std::vector<std::string>& argv, const std::vector<std::string>& setEnv,
                      const std::vector<std::string>& unsetEnv) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    // Whole names are compared, so replacing DISPLAY leaves a variable such as DISPLAY_X alone.
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& s : setEnv) replaced |= s.substr(0, s.find('=')) == name;
    for (const std::string& u : unsetEnv) replaced |= u == name;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), setEnv.begin(), setEnv.end());
  // These arrays point into the strings of env and argCopy, which must stay unchanged until the
  // program is started.
  std::vector<char*> envp, args;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> argCopy = argv;
  for (auto& a : argCopy) args.push_back(a.data());
  args.push_back(nullptr);

  // Files, unlike pipes, cannot fill up and block the child while this process only waits for it.
  ScratchFolder capture;
  const std::string outPath = capture.file("out"), errPath = capture.file("err");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t all;
  sigfillset(&all);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  // The path is used as given, without a search of PATH. Failure comes back as the return value,
  // not in errno.
  int rc = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + argv[0]);
  int status = 0;
  // A signal arriving here may interrupt the wait, which is then simply repeated.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ProgramRun run;
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.out = readFile(outPath);
  run.err = readFile(errPath);
  return run;
}

}  // namespace ostrel::test
