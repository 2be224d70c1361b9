// The contract between the runtime and its desktop module: one C entry point that takes the
// runtime's contract version and returns what the module provides (nullptr for another version):
// the presenter of modal runs (ModalRun.h), the widget set that draws controls (Controls.h) and
// the engine that holds the pixels of pictures (Graphics.h).
// Both sides are built from this tree by the same compiler, so these C++ interfaces cross the
// boundary as they are; the module calls back into the component layer through the symbols the
// runtime exports for it (cmake: ostrel_desktop_host).
#pragma once

namespace ostrel::ui {

class GraphicsEngine;
class ModalPresenter;
class Widgetset;

struct DesktopModule {
  ModalPresenter* presenter = nullptr;
  Widgetset* widgetset = nullptr;
  GraphicsEngine* graphics = nullptr;
};

inline constexpr const char* kDesktopModuleFile = "libostrel_desktop.so";
inline constexpr const char* kDesktopModuleEntry = "ostrel_desktop_module";
// Raised whenever the types the module sees change.
inline constexpr int kDesktopModuleVersion = 4;

using DesktopModuleEntry = const DesktopModule* (*)(int version);

}  // namespace ostrel::ui
