#pragma once

// The standard controls (labels, edits, memos, buttons, check and radio buttons, list and combo
// boxes, scroll bars, group boxes), the extended controls (shapes, images, paint boxes, bevels,
// timers, panels, notebooks, headers, radio groups) and the glyph buttons, as a plug-in of the
// script component. It builds on the controls and forms plug-ins, so it registers in the second
// compile-time and run-time hooks. docs/desktop.md says what scripts get.

#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

struct StdCtrlsImportOptions {
  bool EnableExtCtrls = true;  // the extended controls; the standard ones are always registered
  bool EnableButtons = true;   // TSpeedButton and TBitBtn
};

class TPSImport_StdCtrls : public script::TPSPlugin {
 public:
  StdCtrlsImportOptions Options;

  void CompileImport2(script::TPSScript& script) override;
  void ExecImport2(script::TPSScript& script) override;
  bool NeededBy(const script::TPSScript& script) const override;
};

}  // namespace ostrel::bindings
