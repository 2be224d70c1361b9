/*
 * Opens the desktop shared library and hands what it provides to the component layer. Both loaders
 * share one cached attempt, so a failure is remembered with its message and not tried again.
 * loadDesktop also installs the presenter and the widget set, while loadGraphicsEngine only
 * returns the engine and installs neither.
 */
#include "ostrel/ui/Desktop.h"

#include <dlfcn.h>

#include <cstdlib>

#include "DesktopModule.h"
#include "ostrel/platform/Executable.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/ModalRun.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {

namespace {

std::string modulePath() {
  if (const char* path = std::getenv("OSTREL_DESKTOP_MODULE"); path != nullptr && *path != '\0') return path;
  std::string exe = platform::executablePath();
  const size_t slash = exe.rfind('/');
  // The slash stays in the directory part: /opt/app/run gives /opt/app/libostrel_desktop.so.
  // Without a slash the bare file name remains, which dlopen looks up on the library search path.
  return (slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) + kDesktopModuleFile;
}

struct Loaded {
  bool tried = false;
  const DesktopModule* module = nullptr;
  std::string error;
};

// Opens the module once; its presenter, its widget set and the toolkit live as long as the
// process, so it stays loaded.
const DesktopModule* openModule(std::string& error) {
  static Loaded loaded;
  if (!loaded.tried) {
    loaded.tried = true;
    const std::string path = modulePath();
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      const char* why = ::dlerror();
      loaded.error = why != nullptr ? why : path + ": cannot be loaded";
    } else if (auto entry = reinterpret_cast<DesktopModuleEntry>(::dlsym(module, kDesktopModuleEntry))) {
      loaded.module = entry(kDesktopModuleVersion);
      if (loaded.module == nullptr) loaded.error = path + ": the module is of another version";
    } else {
      loaded.error = path + ": not a desktop module";
    }
  }
  // Overwritten on every call: the remembered message after a failure, an empty string after a
  // success.
  error = loaded.error;
  return loaded.module;
}

}  // namespace

bool displayAvailable() {
  // A variable set to an empty string counts as unset. No connection is tried.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

bool loadDesktop(std::string& error) {
  static bool installed = false;
  const DesktopModule* desktop = openModule(error);
  // The flag keeps later calls from installing over a presenter or widget set that was set since.
  if (desktop != nullptr && !installed) {
    installed = true;
    setModalPresenter(desktop->presenter);
    SetWidgetset(desktop->widgetset);
    // Timers made before there was a widget set run on it from now on.
    for (TTimer* timer : Application().Timers()) timer->Updated();
  }
  return desktop != nullptr;
}

GraphicsEngine* loadGraphicsEngine(std::string& error) {
  const DesktopModule* desktop = openModule(error);
  return desktop != nullptr ? desktop->graphics : nullptr;
}

}  // namespace ostrel::ui
