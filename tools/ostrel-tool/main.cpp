// ostrel-tool: commands for script authors.
//
//   ostrel-tool check FILE...          compile only; messages as FILE:ROW:COL: KIND: TEXT on stderr
//   ostrel-tool disasm FILE            compile and print the bytecode as assembler text
//   ostrel-tool run FILE               compile and run; the debug text's lines go to stdout at the end
//   ostrel-tool pack SOURCE SCRIPT     store a plain source file as the "Script" section of SCRIPT
//   ostrel-tool unpack SCRIPT SOURCE   write the "Script" lines of SCRIPT as a plain source file
//
// FILE is a script file (".ostr", an INI file) or a plain source file. Scripts compile with the
// runtime's own host functions, constants and options. Exit status: 0 success, 1 the script did
// not compile or run to its end, 2 wrong use or a file that cannot be read or written.
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "ScriptSource.h"
#include "ostrel/host/Runtime.h"
#include "ostrel/host/ScriptFileName.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/launcher/Launcher.h"
#include "ostrel/platform/System.h"
#include "ostrel/vm/Disassembler.h"

namespace {

using ostrel::host::TfrmRuntime;

constexpr int kOk = 0;
constexpr int kScriptFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kUsageText =
    "usage: ostrel-tool check FILE...\n"
    "       ostrel-tool disasm FILE\n"
    "       ostrel-tool run FILE\n"
    "       ostrel-tool pack SOURCE SCRIPT\n"
    "       ostrel-tool unpack SCRIPT SOURCE\n";

int usage() {
  std::fputs(kUsageText, stderr);
  return kUsage;
}

int fileError(const std::string& error) {
  std::fprintf(stderr, "ostrel-tool: %s\n", error.c_str());
  return kUsage;
}

// Points the host's script component at the script `path`.
void prepare(TfrmRuntime& form, const std::string& path) {
  ostrel::host::setScriptFileName(path);
  form.sysScript.MainFileName = path;
  form.ConfigFile = ostrel::launcher::configFilePath();
}

void printMessages(const TfrmRuntime& form, const std::string& path) {
  const ostrel::script::TPSScript& s = form.sysScript;
  for (std::size_t i = 0; i < s.MessageCount(); ++i) {
    const auto& m = s.Message(i);
    const std::string& file = m.ModuleName().empty() ? path : m.ModuleName();
    std::fprintf(stderr, "%s:%u:%u: %.*s: %s\n", file.c_str(), m.Row(), m.Col(), static_cast<int>(m.TypeWord().size()),
                 m.TypeWord().data(), m.ShortText().c_str());
  }
}

// kOk when the script compiled, kScriptFailed when it did not, kUsage when it cannot be read.
int compile(TfrmRuntime& form, const std::string& path) {
  // A large script is held once, as one text, instead of as lines and their joined copy.
  std::string text;
  if (std::string error; !ostrel::tool::readScriptText(path, text, error)) return fileError(error);
  prepare(form, path);
  const bool ok = form.sysScript.CompileText(std::move(text));
  printMessages(form, path);
  return ok ? kOk : kScriptFailed;
}

int check(std::span<char*> files) {
  if (files.empty()) return usage();
  int status = kOk;
  for (const char* file : files) {
    TfrmRuntime form;
    const int result = compile(form, file);
    if (result > status) status = result;
  }
  return status;
}

int disasm(const std::string& path) {
  TfrmRuntime form;
  if (const int result = compile(form, path); result != kOk) return result;
  std::string container;
  form.sysScript.Comp().GetOutput(container);
  const ostrel::vm::Disassembly d = ostrel::vm::disassemble(
      std::span(reinterpret_cast<const std::uint8_t*>(container.data()), container.size()));
  std::fwrite(d.Text.data(), 1, d.Text.size(), stdout);
  return d.Error ? kScriptFailed : kOk;
}

int run(const std::string& path) {
  TfrmRuntime form;
  std::vector<std::string> lines;
  if (std::string error; !ostrel::tool::readScriptLines(path, lines, error)) return fileError(error);
  prepare(form, path);
  const bool ok = form.RunScript(std::move(lines));
  if (!form.Messages.empty()) printMessages(form, path);
  if (const std::string error = form.RunTimeErrorLine(); !error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
  // One line per entry: on a terminal an LF after each reads better than the LF before each.
  for (const std::string& entry : ostrel::hostlib::debugEntries()) {
    std::fwrite(entry.data(), 1, entry.size(), stdout);
    std::fputc('\n', stdout);
  }
  return ok ? kOk : kScriptFailed;
}

int convert(const std::string& from, const std::string& to, bool pack) {
  if (ostrel::tool::sameFile(from, to)) return fileError(from + ": input and output are the same file");
  std::vector<std::string> lines;
  std::string error;
  bool ok;
  if (pack) {
    if (ostrel::launcher::hasScriptExtension(from)) return fileError(from + ": already a script file");
    ok = ostrel::tool::readScriptLines(from, lines, error) && ostrel::tool::writeScriptFile(to, lines, error);
  } else {
    ok = ostrel::tool::readScriptLines(from, lines, error) && ostrel::tool::writePlainFile(to, lines, error);
  }
  return ok ? kOk : fileError(error);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string command = argv[1];
  std::span<char*> args(argv + 2, static_cast<std::size_t>(argc - 2));
  // A compile of a large script builds tens of megabytes of small objects.
  if (command == "check" || command == "disasm" || command == "run") ostrel::platform::growHeapInLargePages(64u << 20);
  if (command == "check") return check(args);
  if (command == "disasm" && args.size() == 1) return disasm(args[0]);
  if (command == "run" && args.size() == 1) return run(args[0]);
  if (command == "pack" && args.size() == 2) return convert(args[0], args[1], true);
  if (command == "unpack" && args.size() == 2) return convert(args[0], args[1], false);
  if (command == "help" || command == "--help") {
    std::fputs(kUsageText, stdout);
    return kOk;
  }
  return usage();
}
