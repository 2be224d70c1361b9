#include "ostrel/host/Runtime.h"

#include <unistd.h>

#include <string>
#include <utility>

#include "ostrel/host/IncludeFiles.h"
#include "ostrel/host/RegistrationTable.h"
#include "ostrel/host/ScriptFileName.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/ImageFunctions.h"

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

namespace {

// A component the host form carries under the class name of what it stands for.
class HostComponent : public ui::TComponent {
 public:
  HostComponent(ui::TComponent* owner, std::string name, std::string className)
      : ui::TComponent(owner), className_(std::move(className)) {
    SetName(name);
  }
  std::string ClassName() const override { return className_; }

 private:
  std::string className_;
};

// The host form's components, in the order of its fields.
constexpr std::pair<const char*, const char*> kHostComponents[] = {
    {"dlgColor", "TColorDialog"},
    {"dlgOPen", "TOpenDialog"},
    {"PSDllPlugin1", "TPSDllPlugin"},
    {"PSImport_Classes1", "TPSImport_Classes"},
    {"PSImport_ComObj1", "TPSImport_ComObj"},
    {"PSImport_Controls1", "TPSImport_Controls"},
    {"PSImport_DateUtils1", "TPSImport_DateUtils"},
    {"PSImport_DB1", "TPSImport_DB"},
    {"PSImport_Forms1", "TPSImport_Forms"},
    {"PSImport_StdCtrls1", "TPSImport_StdCtrls"},
    {"dlgSave", "TSaveDialog"},
    {"dlgDir", "TSelectDirectoryDialog"},
    {"sysScript", "TPSScript"},
    {"stsTray", "TTrayIcon"},
};

}  // namespace

RuntimeForm::RuntimeForm() : ui::TForm(nullptr) {
  SetName("frmRuntime");
  SetText("RunTime");
  SetBorderStyle(ui::bsNone);
  SetPosition(ui::poScreenCenter);
  SetBounds(Left(), Top(), 290, 95);
  for (const auto& [name, className] : kHostComponents) new HostComponent(this, name, className);
  ui::Application().SetHostForm(this);
}

RuntimeForm::~RuntimeForm() = default;

// Hidden whenever it is shown.
void RuntimeForm::SetVisible(bool visible) {
  if (!visible) ui::TForm::SetVisible(false);
}

TfrmRuntime::TfrmRuntime() {
  sysScript.CompilerOptions = front::kHostCompOptions;
  sysScript.UsePreProcessor = true;
  // A script pays at start-up only for the library it names: most name a few dozen routines.
  sysScript.DeclareOnDemand = true;
  // In the order scripts rely on: classes, date utilities, library imports, data access, forms,
  // controls, standard controls, COM objects.
  sysScript.Plugins = {&classesPlugin_, &dateUtilsPlugin_, &dllPlugin_,       &dbPlugin_,
                       &formsPlugin_,   &controlsPlugin_,  &stdCtrlsPlugin_, &comObjPlugin_};
  // The data-access and visual classes descend from the string lists' classes, and some host
  // routines take a TStringList: whenever a script needs those, it needs these classes too.
  classesPlugin_.AlsoNeededBy = [this](const script::TPSScript& s) {
    return dbPlugin_.NeededBy(s) || formsPlugin_.NeededBy(s) || controlsPlugin_.NeededBy(s) ||
           stdCtrlsPlugin_.NeededBy(s) || namesRoutineUsing(s, bindings::ClassesNames());
  };
  sysScript.OnCompile = [this](script::TPSScript& s) { sysScriptCompile(s); };
  sysScript.OnCompImport = [this](script::TPSScript& s, front::TPSPascalCompiler& c) { sysScriptCompImport(s, c); };
  sysScript.OnExecute = [this](script::TPSScript& s) { sysScriptExecute(s); };
  sysScript.OnAfterExecute = [this](script::TPSScript& s) { sysScriptAfterExecute(s); };
  sysScript.OnNeedFile = [this](script::TPSScript& s, const std::string& origin, std::string& name,
                                std::string& out) { return sysScriptNeedFile(s, origin, name, out); };
}

TfrmRuntime::~TfrmRuntime() { hostlib::imgEndRun(); }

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

bool TfrmRuntime::RunScript(std::vector<std::string> lines) {
  sysScript.Script = std::move(lines);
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
  hostlib::imgBeginRun();
  registerHostFunctions(sender);
  // Declared as the forms plug-in's classes; without them (a plug-in switched off) not at all.
  front::TPSPascalCompiler& compiler = sender.Comp();
  if (compiler.FindType("TForm") != nullptr) compiler.AddUsedVariableN("Self", "TForm");
  if (compiler.FindType("TApplication") != nullptr) compiler.AddUsedVariableN("Application", "TApplication");
}

void TfrmRuntime::sysScriptCompImport(script::TPSScript& sender, front::TPSPascalCompiler& compiler) {
  registerFallbackTypes(compiler);
  registerHostConstants(sender, ConstantContext{ConfigFile, scriptFileName(), sysScript.MainFileName});
}

void TfrmRuntime::sysScriptExecute(script::TPSScript& sender) {
  // Fixed handles: the script may use these objects but not free them. The form's components are
  // registered first, so finding them by name gives the same fixed handles.
  vm::TPSRuntimeClassImporter& importer = sender.ClassImporter();
  if (importer.ClassOf<ui::TComponent>() != nullptr)
    for (int i = 0; i < form_.ComponentCount(); ++i) importer.HandleFor(form_.Components(i), vm::TPSObjectOwner::Fixed);
  if (importer.ClassOf<ui::TForm>() != nullptr)
    sender.SetVarToInstance("Self", importer.HandleFor<ui::TForm>(&form_, vm::TPSObjectOwner::Fixed));
  if (importer.ClassOf<ui::TApplication>() != nullptr)
    sender.SetVarToInstance("Application", importer.HandleFor(&ui::Application(), vm::TPSObjectOwner::Fixed));
}

void TfrmRuntime::sysScriptAfterExecute(script::TPSScript&) { hostlib::imgEndRun(); }

bool TfrmRuntime::sysScriptNeedFile(script::TPSScript&, const std::string&, std::string& fileName,
                                    std::string& output) {
  resolveMainFolder();
  // Relative paths of the running script are relative to the main script's folder from here on.
  if (::chdir(mainFolder_.c_str()) != 0) return false;
  return loadInclude(includePath(fileName, mainFolder_), output);
}

}  // namespace ostrel::host
