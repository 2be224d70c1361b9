#include "RuntimeRun.h"

#include <cstdlib>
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

}  // namespace

RuntimeOutcome runOnRuntimeHost(const std::filesystem::path& script, uint64_t instructionLimit) {
  // Scripts that draw find the desktop module this suite was built with.
  ::setenv("OSTREL_DESKTOP_MODULE", OSTREL_BUILT_DESKTOP_MODULE, 0);
  RuntimeOutcome out;
  const std::filesystem::path saved = std::filesystem::current_path();
  {
    test::ScratchFolder folder;
    const std::string copy = folder.file(script.filename().string());
    const std::string text = test::readFile(script.string());
    test::writeFile(copy, text);
    // The run starts in the script's folder, so the files it makes by relative names are its own.
    std::filesystem::current_path(folder.path());
    // Its registry is its own, and documents and programs it opens are recorded, not opened.
    test::ScopedEnv registry{"OSTREL_REGISTRY", folder.file("registry.db")};
    test::ScopedEnv transcript{"OSTREL_TRANSCRIPT", folder.file("transcript.jsonl")};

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
    out.Output = hostlib::debugEntries();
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
