/*
 * Starts Python peer servers for the network tests, runs scripts against them, and makes the
 * certificates and reads the files those tests need. A Peer spawns its server with standard output
 * on a pipe and blocks in the constructor until the port line arrives, so the port is known before
 * a script is run. Failures leave the port at zero with a reason in failure_, and nothing is
 * thrown for a peer that cannot be spawned.
 */
#include "NetPeers.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "RuntimeRun.h"
#include "TestSupport.h"

extern char** environ;

namespace ostrel::net::test {
namespace {

constexpr const char* kPython = "/usr/bin/python3";
// A peer that has not announced its port by then is taken as failed.
constexpr int kStartTimeoutMs = 10000;
constexpr uint64_t kInstructionLimit = 10'000'000;

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the pattern is not
  // expanded again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

Peer::Peer(const std::string& script, const std::vector<std::string>& arguments) {
  int out[2];
  // Close-on-exec keeps both pipe ends out of the children; the dup2 below gives the peer its one
  // writing end, as descriptor 1.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    failure_ = "no pipe";
    return;
  }
  std::vector<std::string> argv{kPython, std::string(OSTREL_NET_PEERS) + "/" + script};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> args;
  // These pointers refer into argv's strings, so argv must stay unchanged until the spawn.
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The servers' own logs would bury the test report.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = ::posix_spawn(&pid_, kPython, &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    // Keeps the destructor from signalling a process that was never started.
    pid_ = -1;
    ::close(out[0]);
    failure_ = "cannot start " + std::string(kPython);
    return;
  }
  std::string line;
  // The parent's writing end is closed by now, so a peer that exits early ends this loop at once
  // through end of file instead of the timeout.
  for (;;) {
    pollfd ready{out[0], POLLIN, 0};
    char c = 0;
    if (::poll(&ready, 1, kStartTimeoutMs) <= 0 || ::read(out[0], &c, 1) != 1) break;
    if (c == '\n') break;
    line += c;
  }
  ::close(out[0]);
  // "PORT 4711" yields 4711, the text behind the five-character prefix.
  if (line.rfind("PORT ", 0) == 0) port_ = std::stoi(line.substr(5));
  else failure_ = script + " did not start: '" + line + "'";
}

Peer::~Peer() {
  // Zero or a negative pid would make kill address a whole group of processes. The wait after the
  // kill reaps the child, so no zombie remains.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
}

bool pythonHas(const std::string& module) {
  return ostrel::test::runProgram({kPython, "-c", "import " + module}).exitCode == 0;
}

ScriptOutcome runScript(std::string source, int port, const std::string& folder) {
  replaceAll(source, "$PORT", std::to_string(port));
  replaceAll(source, "$DIR", folder);
  // Must outlive the run below, which reads the script from this folder.
  ostrel::test::ScratchFolder scripts;
  const std::string path = scripts.file("net.ostr");
  ostrel::test::writeFile(path, source);
  const conformance::RuntimeOutcome run = conformance::runOnRuntimeHost(path, kInstructionLimit);
  ScriptOutcome outcome;
  outcome.ok = run.Ok;
  outcome.output = run.Output;
  outcome.error = run.ErrorText;
  for (const std::string& e : run.Errors) outcome.error += e + "\n";
  return outcome;
}

bool makeCertificate(const std::string& folder, const std::string& names, std::string& cert, std::string& key) {
  cert = folder + "/cert.pem";
  key = folder + "/key.pem";
  const ostrel::test::ProgramRun run = ostrel::test::runProgram(
      {"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=ostrel test",
       "-addext", "subjectAltName=" + names, "-keyout", key, "-out", cert});
  return run.exitCode == 0 && std::filesystem::exists(cert);
}

std::vector<std::string> fileLines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace ostrel::net::test
