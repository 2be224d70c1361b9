// TColorChart: a picture of colours to pick from. Each pixel's colour is a function of its
// position, computed the same way for drawing (by the widget set) and for picking (by the
// control's owner), so what the person clicks is what they saw.
#pragma once

#include <cstdint>

#include "ostrel/ui/Controls.h"

namespace ostrel::ui {

// The charts:
//   ccCircle   hue around the centre, saturation from the centre outwards, full brightness
//   ccWheel    hue around the centre, brightness from the centre (black) outwards
//   ccDiamond  hue from left to right, light (top, white) to dark (bottom, black), in a diamond
//   ccChart    hue from left to right; white at the top, full colour in the middle, black below
// Outside the circles and the diamond a chart shows `background`.
enum TColorChartKind : uint8_t { ccCircle, ccWheel, ccDiamond, ccChart };

// The colour (0x00BBGGRR) at (x, y) of a chart `width` x `height` pixels.
TColor ColorChartPixel(uint8_t chart, int x, int y, int width, int height, TColor background);

class TColorChart : public TGraphicControl {
public:
  explicit TColorChart(TComponent* owner);
  std::string ClassName() const override { return "TColorChart"; }
  WidgetKind Kind() const override { return WidgetKind::ColorChart; }
  uint8_t Chart() const { return chart_; }
  // EControlError for a kind out of range.
  void SetChart(uint8_t chart);
  // The colour at a point of the control.
  TColor PixelAt(int x, int y) const { return ColorChartPixel(chart_, x, y, Width(), Height(), Color()); }

private:
  uint8_t chart_ = ccCircle;
};

}  // namespace ostrel::ui
