// The runtime program with a stand-in for the runtime host, so the launcher can be tested as a
// real executable (bound copies included) before the script engine exists.
//
// The stand-in appends what the launcher hands over to the file named by OSTREL_TEST_HOST_REPORT
// and acts on a few script lines:
//   "fail compile"  -> Messages holds "[Error] main(1:1): compile failed", RunScript fails
//   "fail run"      -> RunScript fails without messages
//   "ask"           -> shows a Yes/No message box
//   "throw"         -> RunScript throws
//   "signal N"      -> the process sends itself signal N
#include <sys/stat.h>

#include <csignal>

#include <fstream>
#include <stdexcept>

#include "ostrel/launcher/Launcher.h"
#include "ostrel/ui/MessageBox.h"

namespace {

class RecordingHost : public ostrel::launcher::ScriptHost {
public:
  RecordingHost() { record("host created"); }
  ~RecordingHost() override { record("host released"); }

  void setScriptFileName(const std::string& path) override { record("ScriptFileName=" + path); }
  void setMainFileName(const std::string& path) override { mainFile_ = path; record("MainFileName=" + path); }
  void setConfigFile(const std::string& path) override { record("ConfigFile=" + path); }

  bool RunScript(std::vector<std::string> lines) override {
    struct stat st {};
    if (::stat(mainFile_.c_str(), &st) == 0)
      record("main file mode=" + std::to_string(st.st_mode & 0777));
    else
      record("main file missing");
    record("lines=" + std::to_string(lines.size()));
    bool ok = true;
    for (const std::string& line : lines) {
      record("line:" + line);
      if (line == "fail compile") {
        messages_ = "[Error] main(1:1): compile failed";
        ok = false;
      } else if (line == "fail run") {
        ok = false;
      } else if (line == "ask") {
        record("asked=" + std::to_string(ostrel::ui::messageBox("Go on?", "Question", ostrel::ui::kMbYesNo)));
      } else if (line == "throw") {
        throw std::runtime_error("host failed");
      } else if (line.starts_with("signal ")) {
        std::raise(std::stoi(line.substr(7)));
      }
    }
    return ok;
  }

  std::string Messages() const override { return messages_; }

private:
  static void record(const std::string& line) {
    const char* report = std::getenv("OSTREL_TEST_HOST_REPORT");
    if (!report) return;
    std::ofstream(report, std::ios::app) << line << "\n";
  }

  std::string mainFile_;
  std::string messages_;
};

}  // namespace

int main(int argc, char** argv) {
  return ostrel::launcher::runLauncher(argc, argv, [] { return std::make_unique<RecordingHost>(); });
}
