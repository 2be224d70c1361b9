#include "QtTheme.h"

#include <QApplication>

#include "QtSupport.h"

namespace ostrel::ui {

QFont fontOf(const TFont& font) {
  QFont f(qs(font.Name()));
  if (font.Size() > 0) f.setPointSize(font.Size());
  else if (font.Height() != 0) f.setPixelSize(font.Height() < 0 ? -font.Height() : font.Height());
  const uint8_t style = font.Style();
  f.setBold(style & (1u << fsBold));
  f.setItalic(style & (1u << fsItalic));
  f.setUnderline(style & (1u << fsUnderline));
  f.setStrikeOut(style & (1u << fsStrikeOut));
  return f;
}

QColor colorOf(TColor color) {
  const uint32_t rgb = ColorToRGB(color);  // 0x00BBGGRR
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

bool ownColor(TColor color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0; }

QPalette paletteOf(const QWidget& widget, const TControl& control, QPalette::ColorRole background) {
  QPalette palette = QApplication::palette(&widget);
  if (const TColor text = control.Font().Color(); ownColor(text))
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(role, colorOf(text));
  if (ownColor(control.Color())) {
    palette.setColor(background, colorOf(control.Color()));
    if (background == QPalette::Window) palette.setColor(QPalette::Button, colorOf(control.Color()));
  }
  return palette;
}

}  // namespace ostrel::ui
