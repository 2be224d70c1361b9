// The contract between the runtime and its desktop module: one C entry point that takes the
// runtime's contract version and returns the module's presenter (nullptr for another version).
// Both sides are built from this tree by the same compiler, so the presenter's C++ interface
// (ModalRun.h) crosses the boundary as it is.
#pragma once

namespace ostrel::ui {

class ModalPresenter;

inline constexpr const char* kDesktopModuleFile = "libostrel_desktop.so";
inline constexpr const char* kDesktopModuleEntry = "ostrel_desktop_presenter";
// Raised whenever the types the presenter sees change.
inline constexpr int kDesktopModuleVersion = 1;

using DesktopModuleEntry = ModalPresenter* (*)(int version);

}  // namespace ostrel::ui
