/*
 * Computes the colour of a chart pixel from its position alone, with no stored image. The pixel's
 * centre is scaled to the chart's size, and the chart's shape decides which of hue, saturation,
 * value and shading the position sets.
 */
#include "ostrel/ui/ColorChart.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ostrel::ui {
namespace {

// Hue 0..1 (red, yellow, green, cyan, blue, magenta), saturation and value 0..1.
TColor fromHsv(double hue, double saturation, double value) {
  // The whole part is dropped, so negative hues wrap: -0.25 becomes 0.75 and then 4.5, which is
  // sector 4 with f = 0.5.
  hue = (hue - std::floor(hue)) * 6.0;
  // A tiny negative hue can round to exactly 6; it is held in sector 5 with f = 1, which gives the
  // same red as hue 0.
  const int sector = std::min(5, static_cast<int>(hue));
  const double f = hue - sector;
  const double p = value * (1 - saturation), q = value * (1 - saturation * f), t = value * (1 - saturation * (1 - f));
  double r = value, g = t, b = p;
  switch (sector) {
    case 1: r = q, g = value, b = p; break;
    case 2: r = p, g = value, b = t; break;
    case 3: r = p, g = q, b = value; break;
    case 4: r = t, g = p, b = value; break;
    case 5: r = value, g = p, b = q; break;
    default: break;
  }
  const auto byte = [](double v) { return static_cast<TColor>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return byte(r) | (byte(g) << 8) | (byte(b) << 16);
}

// Mixes towards white (amount < 0) or black (amount > 0), |amount| <= 1.
TColor shaded(TColor color, double amount) {
  TColor out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const double c = (color >> shift) & 0xFF;
    // For a channel of 100, amount -0.5 gives 177.5 and amount 0.5 gives 50.
    const double v = amount < 0 ? c + (255 - c) * -amount : c * (1 - amount);
    out |= static_cast<TColor>(std::lround(v)) << shift;
  }
  return out;
}

}  // namespace

TColor ColorChartPixel(uint8_t chart, int x, int y, int width, int height, TColor background) {
  if (width <= 0 || height <= 0 || x < 0 || y < 0 || x >= width || y >= height) return background;
  const double u = (x + 0.5) / width, v = (y + 0.5) / height;  // 0..1 across the chart
  const double dx = u * 2 - 1, dy = v * 2 - 1;                   // -1..1 from the centre
  const double radius = std::hypot(dx, dy);
  // Rows count downwards, so dy is negated to make the hue run anticlockwise from red at the
  // right.
  const double angle = std::atan2(-dy, dx) / (2 * std::numbers::pi);
  switch (chart) {
    case ccCircle: return radius <= 1 ? fromHsv(angle, radius, 1) : background;
    case ccWheel: return radius <= 1 ? fromHsv(angle, 1, radius) : background;
    // Across is hue and down is shade: near white at the top, the pure hue in the middle, near
    // black at the bottom.
    case ccDiamond: return std::abs(dx) + std::abs(dy) <= 1 ? shaded(fromHsv(u, 1, 1), dy) : background;
    default: return shaded(fromHsv(u, 1, 1), dy);
  }
}

TColorChart::TColorChart(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 256, 256); }

void TColorChart::SetChart(uint8_t chart) {
  if (chart > ccChart) throw EControlError("Chart out of range");
  chart_ = chart;
  Changed(Aspect::Options);
}

}  // namespace ostrel::ui
