// Peers of the network tests: Python servers on 127.0.0.1 that the tests start and stop, and
// scripts run on the runtime host against them.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace ostrel::net::test {

// A peer program from tests/net/peers/, run by the system's Python; it announces its port as
// "PORT n" on its first output line. Stopped at scope end.
class Peer {
public:
  Peer(const std::string& script, const std::vector<std::string>& arguments);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  const std::string& failure() const { return failure_; }

private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string failure_;
};

// The Python the peers need ("" when it is missing) and whether it has `module`.
bool pythonHas(const std::string& module);

// The outcome of a script run on the runtime host.
struct ScriptOutcome {
  bool ok = false;
  std::vector<std::string> output;  // the debug text's entries
  std::string error;                // the unhandled run-time error, or the compile errors
};

// Runs `source` with every "$PORT" replaced by `port` and every "$DIR" by `folder`.
ScriptOutcome runScript(std::string source, int port, const std::string& folder);

// A self-signed certificate and its key for `names` (subject alternative names such as
// "IP:127.0.0.1"), made by the openssl tool into `folder`. False when the tool fails.
bool makeCertificate(const std::string& folder, const std::string& names, std::string& cert, std::string& key);

// The lines of a text file.
std::vector<std::string> fileLines(const std::string& path);

}  // namespace ostrel::net::test
