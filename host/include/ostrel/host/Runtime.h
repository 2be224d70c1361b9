#pragma once

// TfrmRuntime: the runtime host. It carries the script component with its settings, answers the
// component's events (registration of the host's vocabulary, include files, binding of the
// script's predefined variables) and offers one operation, RunScript: compile the lines, run them,
// and leave the compiler's report in Messages. It has no window.

#include <string>
#include <vector>

#include "ostrel/bindings/ClassesPlugin.h"
#include "ostrel/bindings/ComObjPlugin.h"
#include "ostrel/bindings/ControlsPlugin.h"
#include "ostrel/bindings/DBPlugin.h"
#include "ostrel/bindings/DateUtilsPlugin.h"
#include "ostrel/bindings/FormsPlugin.h"
#include "ostrel/bindings/StdCtrlsPlugin.h"
#include "ostrel/front/CompilerMessages.h"
#include "ostrel/script/DllPlugin.h"
#include "ostrel/script/Script.h"
#include "ostrel/ui/Forms.h"

namespace ostrel::host {

// The host's own form, which scripts reach as `Self`: caption "RunTime", no border, centred on the
// screen, 290 x 95, never visible (showing it leaves it hidden, so it never loads the desktop
// module), with the components scripts find by name (dlgColor, dlgOPen, ..., sysScript, stsTray).
// The dialogs and the tray icon are plain components of those class names: nothing of them works
// yet. The application never makes it its main form, and releasing it (Close with caFree) only
// hides it: the host owns it for the whole run.
class RuntimeForm : public ui::TForm {
 public:
  RuntimeForm();
  ~RuntimeForm() override;
  std::string ClassName() const override { return "TfrmRuntime"; }
  void SetVisible(bool visible) override;
};

class TfrmRuntime {
  // The plug-ins, declared before the component that lists them so that they outlive it.
  bindings::TPSImport_Classes classesPlugin_;
  bindings::TPSImport_DateUtils dateUtilsPlugin_;
  script::TPSDllPlugin dllPlugin_;
  bindings::TPSImport_DB dbPlugin_;
  bindings::TPSImport_Forms formsPlugin_;
  bindings::TPSImport_Controls controlsPlugin_;
  bindings::TPSImport_StdCtrls stdCtrlsPlugin_;
  bindings::TPSImport_ComObj comObjPlugin_;
  // Outlives the component, whose end frees the script's objects (some of them owned by it).
  RuntimeForm form_;

 public:
  TfrmRuntime();
  // Empties the image slots, as the end of a run does.
  ~TfrmRuntime();
  TfrmRuntime(const TfrmRuntime&) = delete;
  TfrmRuntime& operator=(const TfrmRuntime&) = delete;

  // Compiles and runs `lines`. Afterwards Messages holds every compiler message when the compile
  // failed, the warnings and hints when a clean compile was followed by a failed run, and nothing
  // otherwise. True when the script compiled and ran to its end.
  bool RunScript(std::vector<std::string> lines);

  // The line that tells a user in a terminal or a log why the last run stopped:
  // "<file>:<row>:<col>: run-time error: <text>", the file being the script file (scr_Filename)
  // or the include the statement came from; without a known place "<file>: run-time error: <text>".
  // Empty when the last run did not stop at an error.
  std::string RunTimeErrorLine() const;

  script::TPSScript sysScript;
  ui::TForm& Form() { return form_; }
  std::string Messages;    // the report of the last RunScript
  std::string ConfigFile;  // the per-user configuration file, handed to scripts as scriptINI

 private:
  void sysScriptCompile(script::TPSScript& sender);
  void sysScriptCompImport(script::TPSScript& sender, front::TPSPascalCompiler& compiler);
  void sysScriptExecute(script::TPSScript& sender);
  void sysScriptAfterExecute(script::TPSScript& sender);
  bool sysScriptNeedFile(script::TPSScript& sender, const std::string& originFileName, std::string& fileName,
                         std::string& output);
  void appendReport();
  void resolveMainFolder();

  std::string mainFolder_;    // absolute, with a final "/"
  std::string resolvedName_;  // the main file name mainFolder_ was resolved for
};

// One report line: row "|" column "| " short text, the kind mark (" | Error", " | Warning" or
// " | Hint", from the message's class), then LF.
std::string reportLine(const front::TPSPascalCompilerMessage& message);

}  // namespace ostrel::host
