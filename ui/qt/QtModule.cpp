// The desktop module's entry point: built as libostrel_desktop.so and loaded by the runtime on
// first use (Desktop.h), so only scripts that show something pay for Qt.
#include "../src/DesktopModule.h"
#include "QtDesktop.h"

extern "C" __attribute__((visibility("default"))) const ostrel::ui::DesktopModule* ostrel_desktop_module(int version) {
  if (version != ostrel::ui::kDesktopModuleVersion) return nullptr;
  static const ostrel::ui::DesktopModule module{&ostrel::ui::qtPresenter(), &ostrel::ui::qtWidgetset(),
                                                       &ostrel::ui::qtGraphics()};
  return &module;
}
