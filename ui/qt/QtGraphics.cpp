// Pictures as Qt images and the canvas's drawing calls as QPainter's.
//
// Rules that keep the pictures alike everywhere:
//  1. A picture is RGB32, or premultiplied ARGB32 when it was read with an alpha channel: the
//     two formats QPainter's raster operations (the pen modes) work on.
//  2. Drawing is aliased, as on the desktop library's canvas, so lines and figures hit the same
//     pixels on every machine; only text is smoothed.
//  3. Pictures count 96 dots per inch, so a font of 10 points is 13 pixels high, as on a screen.
#include "QtGraphics.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "QtDesktop.h"
#include "QtSupport.h"
#include "QtTheme.h"

namespace ostrel::ui {
namespace {

constexpr int kDotsPerMeter = 3780;  // 96 dots per inch
// What Qt may allocate to read one picture: the largest picture there may be.
constexpr int kReadLimitMegabytes = int(int64_t(kMaxImageSide) * kMaxImageSide * 4 / (1024 * 1024));

QImage newQImage(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage image(width, height, format);
  if (image.isNull()) return image;
  image.setDotsPerMeterX(kDotsPerMeter);
  image.setDotsPerMeterY(kDotsPerMeter);
  return image;
}

// The pixels a rectangle covers, whichever way its corners are given. Coordinates are held within
// a range far outside any picture first, so no width overflows.
QRect qrect(const TRect& r) {
  constexpr int kFar = 1 << 24;
  const int left = std::clamp(r.Left, -kFar, kFar), right = std::clamp(r.Right, -kFar, kFar);
  const int top = std::clamp(r.Top, -kFar, kFar), bottom = std::clamp(r.Bottom, -kFar, kFar);
  return QRect(std::min(left, right), std::min(top, bottom), std::abs(right - left), std::abs(bottom - top));
}

// The painter's composition for each pen mode (TPenMode order); pmNop draws nothing.
constexpr QPainter::CompositionMode kPenModes[] = {
    QPainter::RasterOp_ClearDestination,           // pmBlack
    QPainter::RasterOp_SetDestination,             // pmWhite
    QPainter::CompositionMode_Destination,         // pmNop
    QPainter::RasterOp_NotDestination,             // pmNot
    QPainter::CompositionMode_SourceOver,          // pmCopy
    QPainter::RasterOp_NotSource,                  // pmNotCopy
    QPainter::RasterOp_SourceOrNotDestination,     // pmMergePenNot
    QPainter::RasterOp_SourceAndNotDestination,    // pmMaskPenNot
    QPainter::RasterOp_NotSourceOrDestination,     // pmMergeNotPen
    QPainter::RasterOp_NotSourceAndDestination,    // pmMaskNotPen
    QPainter::RasterOp_SourceOrDestination,        // pmMerge
    QPainter::RasterOp_NotSourceAndNotDestination, // pmNotMerge
    QPainter::RasterOp_SourceAndDestination,       // pmMask
    QPainter::RasterOp_NotSourceOrNotDestination,  // pmNotMask
    QPainter::RasterOp_SourceXorDestination,       // pmXor
    QPainter::RasterOp_NotSourceXorDestination,    // pmNotXor
};

uint32_t bgrOf(QRgb rgb) { return uint32_t(qRed(rgb)) | uint32_t(qGreen(rgb)) << 8 | uint32_t(qBlue(rgb)) << 16; }
QRgb qrgbOf(uint32_t bgr) { return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)); }

// The angle of the ray from the centre of `r` through (x, y), in Qt's sixteenths of a degree
// counter-clockwise from three o'clock.
int rayAngle(const QRectF& r, int x, int y) {
  const double degrees = std::atan2(r.center().y() - y, x - r.center().x()) * 180.0 / M_PI;
  return int(std::lround(degrees * 16));
}

class QtRasterImage final : public RasterImage {
public:
  explicit QtRasterImage(QImage image) : image_(std::move(image)) {}

  const QImage& image() const { return image_; }

  int Width() const override { return image_.width(); }
  int Height() const override { return image_.height(); }
  std::unique_ptr<RasterImage> Clone() const override { return std::make_unique<QtRasterImage>(image_.copy()); }

  bool SetSize(int width, int height) override {
    QImage sized = newQImage(width, height, image_.format());
    if (sized.isNull()) return false;
    sized.fill(Qt::white);
    QPainter painter(&sized);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, image_);
    painter.end();
    image_ = std::move(sized);
    return true;
  }

  int32_t Pixel(int x, int y) const override {
    if (!image_.valid(x, y)) return -1;
    return int32_t(bgrOf(image_.pixel(x, y)));
  }

  void SetPixel(int x, int y, uint32_t rgb) override {
    if (image_.valid(x, y)) image_.setPixel(x, y, qrgbOf(rgb));
  }

  // As on the desktop library's canvas, a thin line stops short of its end point, so lines drawn
  // end to end (MoveTo, LineTo, LineTo, ...) touch each point once.
  void Line(const DrawTools& tools, int x1, int y1, int x2, int y2) override {
    if (x1 == x2 && y1 == y2) return;
    const bool thin = tools.pen.Width() <= 1;
    const bool keepEnd = thin && image_.valid(x2, y2);
    const QRgb end = keepEnd ? image_.pixel(x2, y2) : 0;
    paint(tools, [&](QPainter& painter) { painter.drawLine(x1, y1, x2, y2); });
    if (keepEnd) image_.setPixel(x2, y2, end);
  }

  void Figure(const DrawTools& tools, FigureKind kind, const TRect& bounds, int x3, int y3, int x4, int y4) override {
    const QRect r = qrect(bounds).adjusted(0, 0, -1, -1);  // the outline runs on the last pixels inside
    paint(tools, [&](QPainter& painter) {
      switch (kind) {
        case FigureKind::Rectangle: painter.drawRect(r); break;
        case FigureKind::Ellipse: painter.drawEllipse(r); break;
        case FigureKind::RoundRect: painter.drawRoundedRect(r, x3 / 2.0, y3 / 2.0); break;
        case FigureKind::Arc:
        case FigureKind::Chord:
        case FigureKind::Pie: {
          const int start = rayAngle(r, x3, y3);
          int span = rayAngle(r, x4, y4) - start;
          if (span <= 0) span += 360 * 16;  // counter-clockwise; the same ray twice is a full turn
          if (kind == FigureKind::Arc) painter.drawArc(r, start, span);
          else if (kind == FigureKind::Chord) painter.drawChord(r, start, span);
          else painter.drawPie(r, start, span);
          break;
        }
      }
    });
  }

  void Polygon(const DrawTools& tools, const TPoint* points, int count) override {
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i) polygon.setPoint(i, points[i].X, points[i].Y);
    paint(tools, [&](QPainter& painter) { painter.drawPolygon(polygon); });
  }

  void FillRect(const TBrush& brush, const TRect& rect) override {
    if (brush.Style() == bsClear) return;
    QPainter painter(&image_);
    painter.fillRect(qrect(rect), brushOf(brush));
  }

  void FrameRect(const TBrush& brush, const TRect& rect) override {
    if (brush.Style() == bsClear) return;
    const QRect r = qrect(rect);
    QPainter painter(&image_);
    const QBrush b = brushOf(brush);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), b);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), b);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), b);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), b);
  }

  void Text(const DrawTools& tools, int x, int y, const std::string& text) override {
    const QFont font = fontOf(tools.font);
    const QString str = qs(text);
    QPainter painter(&image_);
    painter.setFont(font);
    const QFontMetrics metrics(font, &image_);
    const QRect box(x, y, metrics.horizontalAdvance(str), metrics.height());
    if (tools.brush.Style() != bsClear) painter.fillRect(box, colorOf(tools.brush.Color()));
    painter.setPen(colorOf(tools.font.Color()));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, str);
  }

  void Draw(const RasterImage& source, const TRect& from, const TRect& to) override {
    const QImage& src = static_cast<const QtRasterImage&>(source).image_;
    const bool mirrorX = (from.Right < from.Left) != (to.Right < to.Left);
    const bool mirrorY = (from.Bottom < from.Top) != (to.Bottom < to.Top);
    const QRect part = qrect(from);
    const QRect target = qrect(to);
    if (part.isEmpty() || target.isEmpty()) return;
    QImage piece = src.copy(part);
    if (mirrorX || mirrorY) piece = piece.mirrored(mirrorX, mirrorY);
    QPainter painter(&image_);
    // Nearest pixels, as the desktop library stretches.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    if (piece.size() == target.size()) painter.drawImage(target.topLeft(), piece);
    else painter.drawImage(target, piece);
  }

  void FloodFill(int x, int y, uint32_t rgb, bool surface, const TBrush& brush) override {
    if (!image_.valid(x, y) || brush.Style() == bsClear) return;
    const int width = image_.width(), height = image_.height();
    const uint32_t target = rgb & 0xFFFFFF;
    // Rule 1: the pixels are 32-bit words; an opaque one is its colour as it is.
    auto colorAt = [&](int px, int py) {
      const QRgb value = reinterpret_cast<const QRgb*>(image_.constScanLine(py))[px];
      return qAlpha(value) == 255 ? bgrOf(value) : bgrOf(image_.pixel(px, py));
    };
    auto fills = [&](int px, int py) { return (colorAt(px, py) == target) == surface; };
    // Rows of the area, found with a list of seeds (no recursion) and marked as they are found.
    std::vector<bool> marked(size_t(width) * size_t(height));
    struct Run {
      int y, left, right;
    };
    std::vector<Run> runs;
    std::vector<QPoint> seeds{QPoint(x, y)};
    while (!seeds.empty()) {
      const QPoint seed = seeds.back();
      seeds.pop_back();
      const size_t row = size_t(seed.y()) * size_t(width);
      if (marked[row + size_t(seed.x())] || !fills(seed.x(), seed.y())) continue;
      int left = seed.x(), right = seed.x();
      while (left > 0 && !marked[row + size_t(left - 1)] && fills(left - 1, seed.y())) --left;
      while (right + 1 < width && !marked[row + size_t(right + 1)] && fills(right + 1, seed.y())) ++right;
      for (int i = left; i <= right; ++i) marked[row + size_t(i)] = true;
      runs.push_back({seed.y(), left, right});
      for (int next : {seed.y() - 1, seed.y() + 1}) {
        if (next < 0 || next >= height) continue;
        const size_t nextRow = size_t(next) * size_t(width);
        // One seed per stretch of the neighbouring row that is still to be filled.
        bool inStretch = false;
        for (int i = left; i <= right; ++i) {
          const bool open = !marked[nextRow + size_t(i)] && fills(i, next);
          if (open && !inStretch) seeds.emplace_back(i, next);
          inStretch = open;
        }
      }
    }
    QPainter painter(&image_);
    const QBrush b = brushOf(brush);
    for (const Run& run : runs) painter.fillRect(QRect(run.left, run.y, run.right - run.left + 1, 1), b);
  }

  bool Save(const std::string& path, const std::string& format, int quality, std::string& error) const override {
    QSaveFile file(qs(path));
    if (!file.open(QIODevice::WriteOnly)) {
      error = utf8(file.errorString());
      return false;
    }
    QImageWriter writer(&file, QByteArray::fromStdString(format));
    if (quality >= 0) writer.setQuality(quality);
    if (!writer.write(image_)) {
      error = utf8(writer.errorString());
      file.cancelWriting();
      return false;
    }
    if (!file.commit()) {
      error = utf8(file.errorString());
      return false;
    }
    return true;
  }

  bool Encode(const std::string& format, std::string& bytes, std::string& error) const override {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, QByteArray::fromStdString(format));
    if (!writer.write(image_)) {
      error = utf8(writer.errorString());
      return false;
    }
    bytes.assign(data.constData(), size_t(data.size()));
    return true;
  }

private:
  // Draws with the pen, the brush and the pen mode (rule 2).
  template <class Drawing>
  void paint(const DrawTools& tools, Drawing&& draw) {
    const uint8_t mode = tools.pen.Mode() < std::size(kPenModes) ? tools.pen.Mode() : 4;
    if (kPenModes[mode] == QPainter::CompositionMode_Destination) return;
    QPainter painter(&image_);
    painter.setCompositionMode(kPenModes[mode]);
    painter.setPen(penOf(tools.pen));
    painter.setBrush(tools.brush.Style() == bsClear ? QBrush(Qt::NoBrush) : brushOf(tools.brush));
    draw(painter);
  }

  QImage image_;
};

class QtGraphicsEngine final : public GraphicsEngine {
public:
  std::unique_ptr<RasterImage> NewImage(int width, int height) override {
    ensureApplication();
    QImage image = newQImage(width, height);
    if (image.isNull()) return nullptr;
    image.fill(Qt::white);
    return std::make_unique<QtRasterImage>(std::move(image));
  }

  std::unique_ptr<RasterImage> LoadImage(const std::string& path, const std::string& format,
                                         std::string& error) override {
    QImageReader reader(qs(path), QByteArray::fromStdString(format));
    return read(reader, error);
  }

  std::unique_ptr<RasterImage> DecodeImage(const std::string& bytes, std::string& error) override {
    QByteArray data = QByteArray::fromStdString(bytes);
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return read(reader, error);
  }

  void TextExtent(const TFont& font, const std::string& text, int& width, int& height) override {
    ensureApplication();
    static const QImage device = newQImage(1, 1);
    const QFontMetrics metrics(fontOf(font), &device);
    width = metrics.horizontalAdvance(qs(text));
    height = metrics.height();
  }

private:
  // A picture read within the size limit (rule 1 for its format); a truncated or hostile file is
  // an error from the reader, never more.
  static std::unique_ptr<RasterImage> read(QImageReader& reader, std::string& error) {
    ensureApplication();
    // The readers complain about damaged files on standard error; the script gets the error.
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    struct Restore {
      QtMessageHandler handler;
      ~Restore() { qInstallMessageHandler(handler); }
    } restore{previous};
    QImageReader::setAllocationLimit(kReadLimitMegabytes);
    const QString tooLarge = QString("the picture is larger than %1 pixels on a side").arg(kMaxImageSide);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide)) {
      error = utf8(tooLarge);
      return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
      error = utf8(reader.errorString());
      return nullptr;
    }
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide) {
      error = utf8(tooLarge);
      return nullptr;
    }
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (image.isNull()) {
      error = "not enough memory";
      return nullptr;
    }
    image.setDotsPerMeterX(kDotsPerMeter);
    image.setDotsPerMeterY(kDotsPerMeter);
    return std::make_unique<QtRasterImage>(std::move(image));
  }
};

}  // namespace

const QImage& qimageOf(const RasterImage& image) { return static_cast<const QtRasterImage&>(image).image(); }

GraphicsEngine& qtGraphics() {
  static QtGraphicsEngine engine;
  return engine;
}

}  // namespace ostrel::ui
