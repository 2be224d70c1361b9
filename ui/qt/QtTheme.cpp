/*
 * Converts the component layer's fonts, colours, pens and brushes into Qt values and builds a
 * control's palette from them. The functions keep no state; pens, brushes and palettes all get
 * their colours through colorOf. Style numbers index fixed tables, and a number past the end draws
 * solid.
 */
#include "QtTheme.h"

#include <QApplication>

#include "QtSupport.h"

namespace ostrel::ui {

QFont fontOf(const TFont& font) {
  QFont f(qs(font.Name()));
  // A positive Size wins. Otherwise Height counts in pixels whatever its sign, so -16 and 16 both
  // give 16; with both 0 Qt's default size stays.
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
  // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255.
  return QColor(static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
}

QPen penOf(const TPen& pen) {
  if (pen.Style() == psClear) return Qt::NoPen;
  static constexpr Qt::PenStyle kStyles[] = {Qt::SolidLine,      Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                             Qt::DashDotDotLine, Qt::NoPen,    Qt::SolidLine};
  // Widths below 1 become 1, since Qt takes 0 as a cosmetic pen that ignores scaling.
  QPen qpen(colorOf(pen.Color()), std::max(1, pen.Width()));
  qpen.setStyle(pen.Style() < std::size(kStyles) ? kStyles[pen.Style()] : Qt::SolidLine);
  qpen.setJoinStyle(Qt::MiterJoin);
  return qpen;
}

QBrush brushOf(const TBrush& brush) {
  static constexpr Qt::BrushStyle kStyles[] = {Qt::SolidPattern, Qt::NoBrush,       Qt::HorPattern,   Qt::VerPattern,
                                               Qt::FDiagPattern, Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
  return QBrush(colorOf(brush.Color()), brush.Style() < std::size(kStyles) ? kStyles[brush.Style()] : Qt::SolidPattern);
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
