#pragma once

// The graphics objects (fonts, pens, brushes; the drawing classes declared only) and the control
// classes (TControl, TWinControl, ...) with their types and constants, as a plug-in of the script
// component: declared to the compiler in the first compile-time hook, bound to the compile's class
// importer in the first run-time hook. Forms and standard controls build on it (FormsPlugin.h,
// StdCtrlsPlugin.h). docs/desktop.md says what scripts get.

#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

struct ControlsImportOptions {
  bool EnableStreams = true;   // the drawing classes' stream members (with the classes plug-in's streams)
  bool EnableGraphics = true;  // fonts, pens, brushes and the drawing classes
  bool EnableControls = true;  // TControl, TWinControl, TGraphicControl, TCustomControl
};

class TPSImport_Controls : public script::TPSPlugin {
 public:
  ControlsImportOptions Options;

  void CompileImport1(script::TPSScript& script) override;
  void ExecImport1(script::TPSScript& script) override;
  bool NeededBy(const script::TPSScript& script) const override;
};

}  // namespace ostrel::bindings
