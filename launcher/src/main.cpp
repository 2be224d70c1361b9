// The runtime program: the launcher over the real runtime host.
#include <memory>

#include "ostrel/host/Runtime.h"
#include "ostrel/host/ScriptFileName.h"
#include "ostrel/launcher/Launcher.h"

namespace {

class RuntimeHost final : public ostrel::launcher::ScriptHost {
 public:
  void setScriptFileName(const std::string& path) override { ostrel::host::setScriptFileName(path); }
  // The path goes both to the form's sysScript and to ostrel::host. In a bound run it names the
  // temporary script file, while setScriptFileName receives the executable.
  void setMainFileName(const std::string& path) override {
    form_.sysScript.MainFileName = path;
    ostrel::host::setScriptTextFileName(path);
  }
  void setConfigFile(const std::string& path) override { form_.ConfigFile = path; }
  bool RunScript(std::vector<std::string> lines) override { return form_.RunScript(std::move(lines)); }
  std::string Messages() const override { return form_.Messages; }
  std::string RunTimeError() const override { return form_.RunTimeErrorLine(); }

 private:
  ostrel::host::TfrmRuntime form_;
};

}  // namespace

int main(int argc, char** argv) {
  // The launcher calls this factory only after its file checks pass, so a refused argument or
  // unreadable script never constructs the form.
  return ostrel::launcher::runLauncher(argc, argv, [] { return std::make_unique<RuntimeHost>(); });
}
