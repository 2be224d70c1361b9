// The desktop's standard dialogs for the modal runs of their kinds: message boxes, input boxes,
// open and save dialogs, the folder dialog and the colour dialog, all Qt's own widget-based ones
// so they look and behave alike on every desktop and under the offscreen platform.
#pragma once

#include <optional>

#include "ostrel/ui/ModalRun.h"

namespace ostrel::ui {

// The answer of a request of one of those kinds; nullopt for any other kind.
std::optional<ModalAnswer> presentStandardDialog(const ModalRequest& request);

}  // namespace ostrel::ui
