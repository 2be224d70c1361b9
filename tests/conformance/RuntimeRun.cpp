#include "RuntimeRun.h"

#include <sstream>

#include "TestSupport.h"
#include "ostrel/host/Runtime.h"
#include "ostrel/hostlib/DebugText.h"

namespace ostrel::conformance {
namespace {

std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// Each debug write starts a new line: the text is LF + line, LF + line, ...
std::vector<std::string> debugLines(const std::string& text) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::size_t start = text.front() == '\n' ? 1 : 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

}  // namespace

RuntimeOutcome runOnRuntimeHost(const std::filesystem::path& script, uint64_t instructionLimit) {
  RuntimeOutcome out;
  const std::filesystem::path saved = std::filesystem::current_path();
  {
    test::ScratchFolder folder;
    const std::string copy = folder.file(script.filename().string());
    const std::string text = test::readFile(script.string());
    test::writeFile(copy, text);
    // The run starts in the script's folder, so the files it makes by relative names are its own.
    std::filesystem::current_path(folder.path());

    host::TfrmRuntime form;
    form.sysScript.MainFileName = copy;
    uint64_t executed = 0;
    form.sysScript.OnLine = [&](script::TPSScript& s) {
      if (++executed > instructionLimit) {
        out.HitInstructionLimit = true;
        s.Stop();
      }
    };
    out.Ok = form.RunScript(split(text)) && !out.HitInstructionLimit;
    for (std::size_t i = 0; i < form.sysScript.MessageCount(); ++i) {
      const front::TPSPascalCompilerMessage& m = form.sysScript.Message(i);
      const std::string_view kind = m.TypeWord();
      auto& list = kind == "Error" ? out.Errors : kind == "Warning" ? out.Warnings : out.Hints;
      list.push_back(std::to_string(m.Row()) + ":" + std::to_string(m.Col()) + ": " + m.ShortText());
    }
    out.Compiled = out.Errors.empty();
    out.Output = debugLines(hostlib::debugBuffer());
    if (out.HitInstructionLimit) {
      out.ErrorText = "stopped after " + std::to_string(instructionLimit) + " instructions";
    } else if (out.Compiled && !out.Ok) {
      out.ErrorText = form.sysScript.Exec().ExceptionText();
    }
  }
  std::filesystem::current_path(saved);
  return out;
}

}  // namespace ostrel::conformance
