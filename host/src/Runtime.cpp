#include "ostrel/host/Runtime.h"

#include <unistd.h>

#include "ostrel/host/IncludeFiles.h"
#include "ostrel/host/RegistrationTable.h"
#include "ostrel/host/ScriptFileName.h"
#include "ostrel/hostlib/DebugText.h"

namespace ostrel::host {

std::string reportLine(const front::TPSPascalCompilerMessage& message) {
  std::string line = std::to_string(message.Row()) + "|" + std::to_string(message.Col()) + "| " + message.ShortText();
  if (dynamic_cast<const front::TPSPascalCompilerError*>(&message) != nullptr)
    line += " | Error";
  else if (dynamic_cast<const front::TPSPascalCompilerWarning*>(&message) != nullptr)
    line += " | Warning";
  else if (dynamic_cast<const front::TPSPascalCompilerHint*>(&message) != nullptr)
    line += " | Hint";
  line += '\n';
  return line;
}

TfrmRuntime::TfrmRuntime() {
  sysScript.CompilerOptions = front::kHostCompOptions;
  sysScript.UsePreProcessor = true;
  // In the order scripts rely on: classes, date utilities, library imports, data access, forms,
  // controls, standard controls, COM objects (those not listed are not built yet).
  sysScript.Plugins = {&classesPlugin_, &dateUtilsPlugin_, &dllPlugin_, &dbPlugin_, &comObjPlugin_};
  sysScript.OnCompile = [this](script::TPSScript& s) { sysScriptCompile(s); };
  sysScript.OnCompImport = [this](script::TPSScript& s, front::TPSPascalCompiler& c) { sysScriptCompImport(s, c); };
  sysScript.OnExecute = [this](script::TPSScript& s) { sysScriptExecute(s); };
  sysScript.OnAfterExecute = [this](script::TPSScript& s) { sysScriptAfterExecute(s); };
  sysScript.OnNeedFile = [this](script::TPSScript& s, const std::string& origin, std::string& name,
                                std::string& out) { return sysScriptNeedFile(s, origin, name, out); };
}

void TfrmRuntime::appendReport() {
  for (std::size_t i = 0; i < sysScript.MessageCount(); ++i) Messages += reportLine(sysScript.Message(i));
}

void TfrmRuntime::resolveMainFolder() {
  // Resolved once per main file name: the first include makes the script's folder current, which
  // must not move the folder that later includes and later runs see when the name is relative.
  if (mainFolder_.empty() || resolvedName_ != sysScript.MainFileName) {
    mainFolder_ = mainFolder(sysScript.MainFileName);
    resolvedName_ = sysScript.MainFileName;
  }
}

bool TfrmRuntime::RunScript(const std::vector<std::string>& lines) {
  sysScript.Script = lines;
  resolveMainFolder();

  const bool compiled = sysScript.Compile();
  hostlib::clearDebugBuffer();
  Messages.clear();
  if (!compiled) appendReport();

  // Run whatever the compile gave; after a failed compile nothing is loaded and this fails.
  const bool ran = sysScript.Execute();
  // The executor keeps a run that ended at an unhandled error paused; end it.
  if (sysScript.Exec().Status() == vm::stPaused) sysScript.Stop();
  Messages.clear();
  if (!ran) appendReport();
  return compiled && ran;
}

std::string TfrmRuntime::RunTimeErrorLine() const {
  const vm::TPSExec& exec = sysScript.Exec();
  if (exec.ExceptionCode() == vm::ErNoError) return {};
  const std::string& mainName = scriptFileName().empty() ? sysScript.MainFileName : scriptFileName();
  std::string line;
  front::TPSLineInfoResults where;
  if (sysScript.ErrorPosition(where)) {
    line = where.Name == sysScript.MainFileName ? mainName : where.Name;
    line += ":" + std::to_string(where.Row) + ":" + std::to_string(where.Col);
  } else {
    line = mainName;
  }
  return line + ": run-time error: " + exec.ExceptionText();
}

void TfrmRuntime::sysScriptCompile(script::TPSScript& sender) {
  registerHostFunctions(sender);
  // The script's handles on the host form and the application come with the forms plug-in; until
  // it registers their classes there is nothing to declare them as.
  front::TPSPascalCompiler& compiler = sender.Comp();
  if (compiler.FindType("TForm") != nullptr) compiler.AddUsedVariableN("Self", "TForm");
  if (compiler.FindType("TApplication") != nullptr) compiler.AddUsedVariableN("Application", "TApplication");
}

void TfrmRuntime::sysScriptCompImport(script::TPSScript&, front::TPSPascalCompiler& compiler) {
  registerFallbackTypes(compiler);
  registerHostConstants(compiler, ConstantContext{ConfigFile, scriptFileName(), sysScript.MainFileName});
}

void TfrmRuntime::sysScriptExecute(script::TPSScript&) {
  // Self and Application are bound to the host's form and application objects once the forms
  // plug-in declares them; no object of this build may be stored in a form variable.
}

void TfrmRuntime::sysScriptAfterExecute(script::TPSScript&) {
  // Image slots and the drawing brush, pen and font join with the image functions.
}

bool TfrmRuntime::sysScriptNeedFile(script::TPSScript&, const std::string&, std::string& fileName,
                                    std::string& output) {
  resolveMainFolder();
  // Relative paths of the running script are relative to the main script's folder from here on.
  if (::chdir(mainFolder_.c_str()) != 0) return false;
  return loadInclude(includePath(fileName, mainFolder_), output);
}

}  // namespace ostrel::host
