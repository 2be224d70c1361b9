// The two things the desktop module gives the runtime (DesktopModule.h).
#pragma once

namespace ostrel::ui {

class ModalPresenter;
class Widgetset;

// Modal runs shown as Qt dialogs.
ModalPresenter& qtPresenter();
// Controls drawn by Qt widgets.
Widgetset& qtWidgetset();

}  // namespace ostrel::ui
