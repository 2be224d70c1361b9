// The desktop side: everything drawn on a screen goes through a module of its own, built over Qt
// and loaded on first use, so that a script that shows nothing starts without Qt and runs
// without a display.
//
// The module is libostrel_desktop.so beside the running program, or the file OSTREL_DESKTOP_MODULE
// names. It gives the modal-run entry point its presenter (ModalRun.h), and pictures their
// pixels (Graphics.h), with or without a display.
#pragma once

#include <string>

namespace ostrel::ui {

// Whether there is a display to show things on (DISPLAY or WAYLAND_DISPLAY set).
bool displayAvailable();

// Loads the desktop module once and installs its presenter; later calls give the first call's
// outcome. False, with the reason in `error`, when the module cannot be loaded.
bool loadDesktop(std::string& error);

class GraphicsEngine;
// Loads the desktop module once, display or not, for its pictures alone: the presenter and the
// widget set are installed by loadDesktop only. nullptr, with the reason, when it cannot be loaded.
GraphicsEngine* loadGraphicsEngine(std::string& error);

}  // namespace ostrel::ui
