// The three things the desktop module gives the runtime (DesktopModule.h).
#pragma once

namespace ostrel::ui {

class GraphicsEngine;
class ModalPresenter;
class Widgetset;

// Modal runs shown as Qt dialogs.
ModalPresenter& qtPresenter();
// Controls drawn by Qt widgets.
Widgetset& qtWidgetset();
// Pictures held as Qt images, drawn with QPainter (no display needed).
GraphicsEngine& qtGraphics();

}  // namespace ostrel::ui
