// Graphics: pictures in memory (TGraphic, TBitmap, TPicture) and the canvas that draws on them
// or on a control (TCanvas).
//
// The pixels live in the desktop module (a Qt image), reached through RasterImage and the
// GraphicsEngine that makes them; the classes here keep what a script sets (pen, brush, font, pen
// position, copy mode) and pass it along with every drawing call. The module is loaded on the
// first picture made, with or without a display, so a script that draws nothing never loads Qt.
//
// Coordinates are pixels from the top-left corner. Rectangles exclude their right and bottom
// edges, as in the desktop library.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "ostrel/ui/Controls.h"
#include "ostrel/ui/Streams.h"

namespace ostrel::ui {

// A picture that cannot be made, read or written (no format for the extension, an unreadable
// file, a size out of range): the script sees the message as its run-time error.
class EGraphicsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A picture's sides are 1 to 16384 pixels (a zero size is an empty picture): the most a picture
// in memory may take is 16384 x 16384 x 4 bytes, so a mistyped size is an error, never an
// allocation that ends the process.
inline constexpr int kMaxImageSide = 16384;

#pragma pack(push, 1)
// The script's TRect: passed by value across the call bridge.
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};
#pragma pack(pop)

// What a figure of the canvas is.
enum class FigureKind : uint8_t { Rectangle, Ellipse, RoundRect, Arc, Chord, Pie };

// How a drawing call draws: the canvas's pen, brush and font.
struct DrawTools {
  const TPen& pen;
  const TBrush& brush;
  const TFont& font;
};

// One picture's pixels, made by the GraphicsEngine. Drawing outside the picture is clipped.
class RasterImage {
public:
  virtual ~RasterImage() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual std::unique_ptr<RasterImage> Clone() const = 0;
  // Keeps the pixels that still fit at their place; new ones are white. False when there is no
  // memory for the new size (the picture is unchanged).
  virtual bool SetSize(int width, int height) = 0;
  // 0x00BBGGRR, or -1 outside the picture.
  virtual int32_t Pixel(int x, int y) const = 0;
  // Ignored outside the picture.
  virtual void SetPixel(int x, int y, uint32_t rgb) = 0;

  virtual void Line(const DrawTools& tools, int x1, int y1, int x2, int y2) = 0;
  // A figure in `bounds`. Arc, Chord and Pie run counter-clockwise from the ray towards (x3, y3)
  // to the ray towards (x4, y4); a RoundRect's corners are ellipses x3 wide and y3 high.
  virtual void Figure(const DrawTools& tools, FigureKind kind, const TRect& bounds, int x3, int y3, int x4,
                      int y4) = 0;
  virtual void Polygon(const DrawTools& tools, const TPoint* points, int count) = 0;
  virtual void FillRect(const TBrush& brush, const TRect& rect) = 0;
  virtual void FrameRect(const TBrush& brush, const TRect& rect) = 0;
  // Text with its top-left corner at (x, y) in the font, on the brush's colour unless the brush
  // is clear.
  virtual void Text(const DrawTools& tools, int x, int y, const std::string& text) = 0;
  // Copies `from` of `source` onto `to`, scaled to fit; a rectangle whose right is left of its
  // left (or bottom above its top) mirrors the picture, pixel for pixel.
  virtual void Draw(const RasterImage& source, const TRect& from, const TRect& to) = 0;
  // Fills with the brush, from (x, y), the area of `rgb` (surface) or the area bounded by `rgb`
  // (border). Works along rows with a list of its own, never by recursion.
  virtual void FloodFill(int x, int y, uint32_t rgb, bool surface, const TBrush& brush) = 0;
  // Writes the picture as `format` (a name of FormatOfFile) to `path`, through a temporary
  // sibling renamed when complete; quality 0..100 or -1 for the format's default.
  virtual bool Save(const std::string& path, const std::string& format, int quality, std::string& error) const = 0;
  // The picture's file content in `format`, into `bytes`.
  virtual bool Encode(const std::string& format, std::string& bytes, std::string& error) const = 0;
};

class GraphicsEngine {
public:
  virtual ~GraphicsEngine() = default;
  // A white picture, or nullptr when there is no memory for it.
  virtual std::unique_ptr<RasterImage> NewImage(int width, int height) = 0;
  // Reads `path` as `format`; nullptr and the reason on failure.
  virtual std::unique_ptr<RasterImage> LoadImage(const std::string& path, const std::string& format,
                                                 std::string& error) = 0;
  // Reads a picture's file content, its format told by the content; nullptr and the reason on
  // failure.
  virtual std::unique_ptr<RasterImage> DecodeImage(const std::string& bytes, std::string& error) = 0;
  // The size of `text` in `font`.
  virtual void TextExtent(const TFont& font, const std::string& text, int& width, int& height) = 0;
};

// The desktop module's engine, loaded on first use (with or without a display); EGraphicsError
// when the module cannot be loaded.
GraphicsEngine& Graphics();
// For the module and for tests: installs an engine (not owned).
void SetGraphicsEngine(GraphicsEngine* engine);

// The format a file name's extension names, lower case ("bmp", "png", "jpeg", "gif", "ico",
// "cur", "tiff", "ppm", "pgm", "pbm", "xpm"); EGraphicsError for an extension with none, or, when
// writing, for a format that can only be read (GIF).
std::string FormatOfFile(const std::string& fileName, bool forWriting);

// Checks a picture size a script asked for (EGraphicsError naming it when out of range); 0 on a
// side (an empty picture) only when `emptyAllowed`.
void CheckImageSize(int width, int height, bool emptyAllowed = true);

class TCanvas;

// A picture in memory, read from and written to files by their extension. Empty when it has no
// pixels (0 x 0).
class TGraphic : public TPersistent {
public:
  TGraphic();
  ~TGraphic() override;
  std::string ClassName() const override { return "TGraphic"; }
  void Assign(const TPersistent& source) override;

  // Width and Height are kept as set; the picture has pixels once neither is 0.
  bool Empty() const { return image_ == nullptr; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  // The pixels that still fit stay; a size of 0 on either side empties the picture.
  void SetSize(int width, int height);
  bool Modified() const { return modified_; }
  void SetModified(bool modified);

  void LoadFromFile(const std::string& fileName);
  // In the format the extension names; `quality` for JPEG (-1: the format's default).
  void SaveToFile(const std::string& fileName, int quality = -1) const;
  // The rest of the stream is a picture file (its format told by its content); SaveToStream
  // writes one in the picture's format (BMP for a new picture or a read-only format).
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;
  // The format the picture was read as, or that it was last converted to ("" for a new one).
  const std::string& Format() const { return format_; }
  void SetFormat(std::string format) { format_ = std::move(format); }

  // The pixels, nullptr when empty.
  RasterImage* Image() const { return image_.get(); }
  void SetImage(std::unique_ptr<RasterImage> image);
  // Drawing or loading changed the picture: Modified, then OnChange and OnHostChange.
  void Changed();

  // The script's handler and the host's (a control showing the picture): both hear every change.
  std::function<void(TGraphic& sender)> OnChange;
  std::function<void()> OnHostChange;

private:
  std::unique_ptr<RasterImage> image_;
  int width_ = 0, height_ = 0;
  std::string format_;
  bool modified_ = false;
};

// A graphic with a canvas to draw on.
class TBitmap : public TGraphic {
public:
  TBitmap();
  ~TBitmap() override;
  std::string ClassName() const override { return "TBitmap"; }
  TCanvas& Canvas() { return *canvas_; }
  bool Monochrome = false;
  bool IgnorePalette = false;
  // The colour of the bottom-left pixel, as the desktop library takes it (clDefault when empty).
  TColor TransparentColor() const;

private:
  std::unique_ptr<TCanvas> canvas_;
};

// Holds one graphic, which it makes a bitmap when asked for one.
class TPicture : public TPersistent {
public:
  TPicture();
  ~TPicture() override;
  std::string ClassName() const override { return "TPicture"; }
  void Assign(const TPersistent& source) override;
  TBitmap& Bitmap() { return *bitmap_; }
  void SetBitmap(const TBitmap* bitmap);
  TGraphic& Graphic() { return *bitmap_; }
  bool Empty() const { return bitmap_->Empty(); }
  int Width() const { return bitmap_->Width(); }
  int Height() const { return bitmap_->Height(); }
  void LoadFromFile(const std::string& fileName) { bitmap_->LoadFromFile(fileName); }
  void SaveToFile(const std::string& fileName, int quality = -1) const { bitmap_->SaveToFile(fileName, quality); }
  // Heard after every change of the picture (a control redraws).
  std::function<void()> OnHostChange;

private:
  std::unique_ptr<TBitmap> bitmap_;
};

// Draws with its pen, brush and font on a picture: a bitmap's, or the one a control shows.
class TCanvas : public TPersistent {
public:
  // `surface` gives the picture to draw on (nullptr: nothing to draw on, drawing is skipped);
  // `changed` is told after each drawing call.
  TCanvas(std::function<RasterImage*()> surface, std::function<void()> changed);
  ~TCanvas() override;
  std::string ClassName() const override { return "TCanvas"; }

  TPen& Pen() { return pen_; }
  TBrush& Brush() { return brush_; }
  TFont& Font() { return font_; }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint pos) { penPos_ = pos; }
  uint8_t CopyMode = 0;
  // The area drawing reaches: the whole picture.
  TRect ClipRect() const;

  void MoveTo(int x, int y) { penPos_ = {x, y}; }
  void LineTo(int x, int y);
  void Rectangle(int x1, int y1, int x2, int y2);
  void Ellipse(int x1, int y1, int x2, int y2);
  void RoundRect(int x1, int y1, int x2, int y2, int x3, int y3);
  void Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  void Polygon(const std::vector<TPoint>& points);
  void FillRect(const TRect& rect);
  void FrameRect(const TRect& rect);
  // The pen moves to the text's right end.
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  int TextHeight(const std::string& text);
  void Draw(int x, int y, const TGraphic* graphic);
  void StretchDraw(const TRect& rect, const TGraphic* graphic);
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& from);
  // FillStyle 0 fills up to the border of `color`, 1 the surface of `color`.
  void FloodFill(int x, int y, TColor color, int fillStyle);
  // -1 outside the picture; writes outside it are ignored.
  TColor Pixel(int x, int y);
  void SetPixel(int x, int y, TColor color);
  void Refresh() {}

private:
  DrawTools tools() const { return DrawTools{pen_, brush_, font_}; }
  // The picture and the change after drawing on it.
  template <class Drawing>
  void draw(Drawing&& drawOn);
  void figure(FigureKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);

  std::function<RasterImage*()> surface_;
  std::function<void()> changed_;
  TPen pen_;
  TBrush brush_;
  TFont font_;
  TPoint penPos_;
};

// The canvas of a control: a picture of the control's client size that OnPaint draws on and the
// widget set shows (forms, paint boxes), or that only measures text (labels, lists). What a script
// draws outside OnPaint stays until the paint after next, so it is seen, as on the desktop.
class TControlCanvas : public TCanvas {
public:
  explicit TControlCanvas(TControl& control);
  // The picture, made or sized to the control's client area; nullptr while that area is empty.
  RasterImage* Surface();
  // For the widget set when the control is to be drawn: clears the picture to the control's
  // colour (unless the script drew on it since the last paint), fires OnPaint and returns the
  // picture to show (nullptr: nothing).
  RasterImage* Paint();

private:
  void drawn();
  // Fills the picture with the control's colour.
  void clear();

  TControl& control_;
  std::unique_ptr<RasterImage> surface_;
  bool painting_ = false;
  bool drawnOutsidePaint_ = false;
};

}  // namespace ostrel::ui
