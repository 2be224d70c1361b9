// The component layer's fonts and colours as Qt's.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPen>

#include "ostrel/ui/Controls.h"

namespace ostrel::ui {

QFont fontOf(const TFont& font);
// The colour itself; system colours as the desktop library's fixed light palette gives them.
QColor colorOf(TColor color);
// A pen or brush as the desktop library draws it (a clear pen draws nothing).
QPen penOf(const TPen& pen);
QBrush brushOf(const TBrush& brush);
// Whether a control's colour is its own rather than one the style chooses (clDefault, clNone and
// the system colours are left to the style, so controls look like the rest of the desktop).
bool ownColor(TColor color);
// The style's palette for `widget`, with the control's own text and background colours.
QPalette paletteOf(const QWidget& widget, const TControl& control, QPalette::ColorRole background);

}  // namespace ostrel::ui
