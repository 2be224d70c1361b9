#pragma once

// Forms (TForm, TScrollBox, TControlScrollBar), the application object and menus (TMainMenu,
// TPopupMenu, TMenuItem, NewMenu, NewItem, ShortCutToText, ...) as a plug-in of the script
// component. It builds on the controls plug-in (ControlsPlugin.h), which may come after it in the
// plug-in list, so it registers in the second compile-time and run-time hooks. docs/desktop.md
// says what scripts get.

#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

struct FormsImportOptions {
  bool EnableForms = true;  // forms, scroll boxes and the application
  bool EnableMenus = true;  // menus, menu items and the menu routines
};

class TPSImport_Forms : public script::TPSPlugin {
 public:
  FormsImportOptions Options;

  void CompileImport2(script::TPSScript& script) override;
  void ExecImport2(script::TPSScript& script) override;
  bool NeededBy(const script::TPSScript& script) const override;
};

}  // namespace ostrel::bindings
