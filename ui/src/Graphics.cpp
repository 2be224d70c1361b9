/*
 * Keeps pictures as raster images made by the graphics engine, and draws on them. Graphics() loads
 * the engine on first need; TGraphic owns one image with its size and format and announces changes
 * through SetModified. TCanvas owns no pixels: it asks one callback for the surface when it draws
 * and reports the change through another. That lets TBitmap draw on its own image and
 * TControlCanvas on a buffer that follows the size of its control. Without a surface, drawing does
 * nothing and raises no error.
 */
#include "ostrel/ui/Graphics.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "ostrel/ui/Desktop.h"

namespace ostrel::ui {

namespace {

// Returns a reference to the pointer, so Graphics() and SetGraphicsEngine write the same variable.
// Being local, it is set up on first use, whatever the order of static initialisation.
GraphicsEngine*& installedEngine() {
  static GraphicsEngine* engine = nullptr;
  return engine;
}

struct FormatRow {
  const char* extension;
  const char* format;
  bool writable;
};

// The formats pictures are read and written in, by extension; GIF is read only, as the desktop
// library has it.
constexpr FormatRow kFormats[] = {
    {"bmp", "bmp", true},   {"dib", "bmp", true},   {"png", "png", true},   {"jpg", "jpeg", true},
    {"jpeg", "jpeg", true}, {"jpe", "jpeg", true},  {"jfif", "jpeg", true}, {"gif", "gif", false},
    {"ico", "ico", true},   {"cur", "cur", true},   {"tif", "tiff", true},  {"tiff", "tiff", true},
    {"ppm", "ppm", true},   {"pgm", "pgm", true},   {"pbm", "pbm", true},   {"pnm", "ppm", true},
    {"xpm", "xpm", true},
};

std::string lowerExtension(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  const size_t dot = fileName.rfind('.');
  // A dot before the last slash belongs to a directory: "/pics.old/cover" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = fileName.substr(dot + 1);
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast.
  for (char& ch : ext) ch = char(std::tolower(static_cast<unsigned char>(ch)));
  return ext;
}

}  // namespace

GraphicsEngine& Graphics() {
  // A failed load leaves the pointer null, so the next call asks again and throws again if there
  // is still no engine.
  if (installedEngine() == nullptr) {
    std::string error;
    installedEngine() = loadGraphicsEngine(error);
    if (installedEngine() == nullptr) throw EGraphicsError("Pictures are not available: " + error);
  }
  return *installedEngine();
}

// An engine set beforehand keeps Graphics() from loading the module; nullptr makes the next call
// load it. The engine is not owned here.
void SetGraphicsEngine(GraphicsEngine* engine) { installedEngine() = engine; }

// Gives the engine's format name, not the extension: "photo.JPG" gives "jpeg". "a.gif" gives "gif"
// for reading and throws for writing.
std::string FormatOfFile(const std::string& fileName, bool forWriting) {
  const std::string ext = lowerExtension(fileName);
  for (const FormatRow& row : kFormats) {
    if (ext != row.extension) continue;
    if (forWriting && !row.writable) throw EGraphicsError("Pictures cannot be written as ." + ext + ": " + fileName);
    return row.format;
  }
  throw EGraphicsError("Unknown picture extension (." + ext + "): " + fileName);
}

// Both sides are tested on their own, so with emptyAllowed a size of 0 x 40 passes.
void CheckImageSize(int width, int height, bool emptyAllowed) {
  const int least = emptyAllowed ? 0 : 1;
  if (width < least || height < least || width > kMaxImageSide || height > kMaxImageSide)
    throw EGraphicsError("Invalid picture size " + std::to_string(width) + " x " + std::to_string(height) + " (each side " +
                         std::to_string(least) + " to " + std::to_string(kMaxImageSide) + ")");
}

// ---- TGraphic -----------------------------------------------------------------------------------

TGraphic::TGraphic() = default;

TGraphic::~TGraphic() { NotifyObjectDestroyed(*this); }

void TGraphic::Assign(const TPersistent& source) {
  const auto* graphic = dynamic_cast<const TGraphic*>(&source);
  if (graphic == nullptr) return TPersistent::Assign(source);
  // Assigning a graphic to itself returns before Changed, so no handler hears of it.
  if (graphic == this) return;
  // The pixels are cloned, so drawing on one graphic does not show in the other. The handlers are
  // not copied.
  image_ = graphic->image_ ? graphic->image_->Clone() : nullptr;
  width_ = graphic->width_;
  height_ = graphic->height_;
  format_ = graphic->format_;
  Changed();
}

void TGraphic::SetSize(int width, int height) {
  CheckImageSize(width, height);
  if (width == width_ && height == height_) return;
  // When a zero side has passed the check, the image goes but the numbers are kept: 0 x 40 stays 0
  // x 40.
  if (width == 0 || height == 0) {
    image_.reset();
  } else if (image_) {
    if (!image_->SetSize(width, height))
      throw EGraphicsError("Not enough memory for a picture of " + std::to_string(width) + " x " + std::to_string(height));
  } else {
    image_ = Graphics().NewImage(width, height);
    if (!image_)
      throw EGraphicsError("Not enough memory for a picture of " + std::to_string(width) + " x " + std::to_string(height));
  }
  // Written only after the image has taken the size, so a throw above leaves the old numbers in
  // place.
  width_ = width;
  height_ = height;
  Changed();
}

// Clearing the flag is silent. Setting it notifies even if it was set already, first OnChange,
// then OnHostChange, through which the holder of the graphic, such as TPicture, hears of it.
void TGraphic::SetModified(bool modified) {
  modified_ = modified;
  if (!modified) return;
  if (OnChange) OnChange(*this);
  if (OnHostChange) OnHostChange();
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  const std::string format = FormatOfFile(fileName, false);
  std::string error;
  std::unique_ptr<RasterImage> image = Graphics().LoadImage(fileName, format, error);
  if (!image) throw EGraphicsError("Cannot read the picture " + fileName + ": " + error);
  // Set after the load has succeeded, so a failure keeps the old picture and format, and before
  // SetImage, whose change handlers may already ask for the format.
  format_ = format;
  SetImage(std::move(image));
}

void TGraphic::SaveToFile(const std::string& fileName, int quality) const {
  const std::string format = FormatOfFile(fileName, true);
  if (!image_) throw EGraphicsError("Cannot write an empty picture to " + fileName);
  std::string error;
  if (!image_->Save(fileName, format, quality, error))
    throw EGraphicsError("Cannot write the picture " + fileName + ": " + error);
}

void TGraphic::LoadFromStream(TStream& stream) {
  const int64_t size = stream.Size() - stream.Position();
  // Takes what is left from the current position: at 10 of 50 bytes, 40 are read. A position past
  // the end gives a negative size, which is clamped to nothing.
  std::string bytes(size_t(std::clamp<int64_t>(size, 0, kMaxMemoryStreamSize)), '\0');
  if (!bytes.empty()) stream.ReadBuffer(bytes, int32_t(bytes.size()));
  std::string error;
  std::unique_ptr<RasterImage> image = Graphics().DecodeImage(bytes, error);
  if (!image) throw EGraphicsError("Cannot read the picture from the stream: " + error);
  // The engine finds the format from the bytes and does not return it here, so a later
  // SaveToStream writes bmp.
  format_.clear();
  SetImage(std::move(image));
}

void TGraphic::SaveToStream(TStream& stream) const {
  if (!image_) throw EGraphicsError("Cannot write an empty picture to a stream");
  // A picture goes out in the format it was read in, if that is known and can be written: one
  // loaded from a png file is encoded as png, one from a gif file as bmp.
  const bool writable = !format_.empty() && format_ != "gif";
  // Encoded completely in memory first, so a failed encoding has written nothing to the stream.
  std::string bytes, error;
  if (!image_->Encode(writable ? format_ : "bmp", bytes, error))
    throw EGraphicsError("Cannot write the picture to the stream: " + error);
  stream.WriteBuffer(bytes);
}

// Takes over the image; nullptr leaves an empty graphic of size 0 x 0. The size is taken from the
// image itself, so the two agree.
void TGraphic::SetImage(std::unique_ptr<RasterImage> image) {
  image_ = std::move(image);
  width_ = image_ ? image_->Width() : 0;
  height_ = image_ ? image_->Height() : 0;
  Changed();
}

void TGraphic::Changed() { SetModified(true); }

// ---- TBitmap ------------------------------------------------------------------------------------

TBitmap::TBitmap()
    : canvas_(std::make_unique<TCanvas>([this] { return Image(); }, [this] { Changed(); })) {}

TBitmap::~TBitmap() = default;

// The bottom left pixel gives the colour: in a bitmap 32 high it is the one at 0, 31. An empty
// bitmap has no such pixel, so it gives clDefault.
TColor TBitmap::TransparentColor() const {
  if (Empty()) return clDefault;
  return Image()->Pixel(0, Height() - 1);
}

// ---- TPicture -----------------------------------------------------------------------------------

TPicture::TPicture() : bitmap_(std::make_unique<TBitmap>()) {
  // Looks at the picture's handler at the time of the change, since it may be assigned long after
  // this constructor.
  bitmap_->OnHostChange = [this] {
    if (OnHostChange) OnHostChange();
  };
}

TPicture::~TPicture() { NotifyObjectDestroyed(*this); }

void TPicture::Assign(const TPersistent& source) {
  // Copies into the bitmap already held, so pointers to it and the callback set in the constructor
  // stay good.
  if (const auto* picture = dynamic_cast<const TPicture*>(&source)) return bitmap_->Assign(*picture->bitmap_);
  if (const auto* graphic = dynamic_cast<const TGraphic*>(&source)) return bitmap_->Assign(*graphic);
  TPersistent::Assign(source);
}

// The caller keeps its bitmap, as only the contents are copied. nullptr empties the held bitmap
// but does not remove it.
void TPicture::SetBitmap(const TBitmap* bitmap) {
  if (bitmap == nullptr) {
    bitmap_->SetImage(nullptr);
    return;
  }
  bitmap_->Assign(*bitmap);
}

// ---- TCanvas ------------------------------------------------------------------------------------

TCanvas::TCanvas(std::function<RasterImage*()> surface, std::function<void()> changed)
    : surface_(std::move(surface)), changed_(std::move(changed)) {
  font_.SetColor(clBlack);
}

TCanvas::~TCanvas() { NotifyObjectDestroyed(*this); }

// The surface is fetched for every drawing, as the owner may have replaced or resized its image
// since the last one. The change is reported only after the drawing has returned, so neither a
// missing surface nor an exception is announced as one.
template <class Drawing>
void TCanvas::draw(Drawing&& drawOn) {
  RasterImage* image = surface_();
  if (image == nullptr) return;
  drawOn(*image);
  if (changed_) changed_();
}

TRect TCanvas::ClipRect() const {
  const RasterImage* image = surface_();
  return image != nullptr ? TRect{0, 0, image->Width(), image->Height()} : TRect{};
}

void TCanvas::LineTo(int x, int y) {
  draw([&](RasterImage& image) { image.Line(tools(), penPos_.X, penPos_.Y, x, y); });
  // The pen moves even when there is no surface to draw on.
  penPos_ = {x, y};
}

// The first two points span the bounds; the others depend on the kind. RoundRect passes only the
// third, and Rectangle and Ellipse pass zeros for both.
void TCanvas::figure(FigureKind kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  draw([&](RasterImage& image) { image.Figure(tools(), kind, TRect{x1, y1, x2, y2}, x3, y3, x4, y4); });
}

void TCanvas::Rectangle(int x1, int y1, int x2, int y2) { figure(FigureKind::Rectangle, x1, y1, x2, y2, 0, 0, 0, 0); }
void TCanvas::Ellipse(int x1, int y1, int x2, int y2) { figure(FigureKind::Ellipse, x1, y1, x2, y2, 0, 0, 0, 0); }
void TCanvas::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
  figure(FigureKind::RoundRect, x1, y1, x2, y2, x3, y3, 0, 0);
}
void TCanvas::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  figure(FigureKind::Arc, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TCanvas::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  figure(FigureKind::Chord, x1, y1, x2, y2, x3, y3, x4, y4);
}
void TCanvas::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  figure(FigureKind::Pie, x1, y1, x2, y2, x3, y3, x4, y4);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  if (points.empty()) return;
  draw([&](RasterImage& image) { image.Polygon(tools(), points.data(), int(points.size())); });
}

void TCanvas::FillRect(const TRect& rect) {
  draw([&](RasterImage& image) { image.FillRect(brush_, rect); });
}

void TCanvas::FrameRect(const TRect& rect) {
  draw([&](RasterImage& image) { image.FrameRect(brush_, rect); });
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  draw([&](RasterImage& image) { image.Text(tools(), x, y, text); });
  // The pen moves to the right end of the text at the same y: text 35 wide drawn at 10, 20 leaves
  // it at 45, 20.
  penPos_ = {x + TextWidth(text), y};
}

int TCanvas::TextWidth(const std::string& text) {
  int width = 0, height = 0;
  Graphics().TextExtent(font_, text, width, height);
  return width;
}

int TCanvas::TextHeight(const std::string& text) {
  int width = 0, height = 0;
  Graphics().TextExtent(font_, text, width, height);
  return height;
}

void TCanvas::Draw(int x, int y, const TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  // Drawn at its own size: a graphic of 32 x 16 at 10, 20 fills the rectangle 10, 20, 42, 36.
  const int w = graphic->Width(), h = graphic->Height();
  draw([&](RasterImage& image) { image.Draw(*graphic->Image(), TRect{0, 0, w, h}, TRect{x, y, x + w, y + h}); });
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic* graphic) {
  if (graphic == nullptr || graphic->Empty()) return;
  draw([&](RasterImage& image) {
    image.Draw(*graphic->Image(), TRect{0, 0, graphic->Width(), graphic->Height()}, rect);
  });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& from) {
  RasterImage* sourceImage = source.surface_();
  if (sourceImage == nullptr) return;
  // Copying a canvas onto itself reads the pixels as they were before.
  std::unique_ptr<RasterImage> copy;
  // The clone is held by a local that lives past the drawing below, which uses it through the
  // plain pointer.
  if (&source == this) {
    copy = sourceImage->Clone();
    sourceImage = copy.get();
  }
  draw([&](RasterImage& image) { image.Draw(*sourceImage, from, dest); });
}

// Only a fillStyle of 1 gives true for the engine's flag; other numbers give false.
void TCanvas::FloodFill(int x, int y, TColor color, int fillStyle) {
  draw([&](RasterImage& image) { image.FloodFill(x, y, ColorToRGB(color), fillStyle == 1, brush_); });
}

TColor TCanvas::Pixel(int x, int y) {
  const RasterImage* image = surface_();
  // -1 tells the caller that there is no surface.
  return image != nullptr ? image->Pixel(x, y) : -1;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
  RasterImage* image = surface_();
  // Tested here and not left to draw, which would report a change for a point outside the image.
  if (image == nullptr || x < 0 || y < 0 || x >= image->Width() || y >= image->Height()) return;
  image->SetPixel(x, y, ColorToRGB(color));
  if (changed_) changed_();
}

// ---- TControlCanvas -------------------------------------------------------------------------------

TControlCanvas::TControlCanvas(TControl& control)
    : TCanvas([this] { return Surface(); }, [this] { drawn(); }), control_(control) {
  // Font and colour are taken from the control once, at creation; drawing code may change them
  // afterwards without touching the control.
  Font().Assign(control.Font());
  Brush().SetColor(control.Color());
}

RasterImage* TControlCanvas::Surface() {
  // Clamped before the comparison below. A client area wider than kMaxImageSide would otherwise
  // differ from its buffer on every call and be made anew, losing what was drawn.
  const int width = std::clamp(control_.ClientWidth(), 0, kMaxImageSide);
  const int height = std::clamp(control_.ClientHeight(), 0, kMaxImageSide);
  if (width == 0 || height == 0) return nullptr;
  if (!surface_ || surface_->Width() != width || surface_->Height() != height) {
    // A change of size starts a fresh buffer filled with the background; the old drawing is not
    // carried over.
    surface_ = Graphics().NewImage(width, height);
    if (!surface_) throw EGraphicsError("Not enough memory for the canvas of " + control_.Name());
    clear();
  }
  return surface_.get();
}

void TControlCanvas::clear() {
  // A brush of its own, so the program's brush does not colour the background. Filling surface_
  // directly also bypasses drawn(), so clearing does not invalidate the control.
  TBrush background;
  background.SetColor(control_.Color());
  surface_->FillRect(background, TRect{0, 0, surface_->Width(), surface_->Height()});
}

RasterImage* TControlCanvas::Paint() {
  if (Surface() == nullptr) return nullptr;
  // What was drawn outside a paint is kept for this one, and the control paints over it. The flag
  // is then reset, so the next paint starts from a clean background unless something is drawn in
  // between.
  if (!drawnOutsidePaint_) clear();
  drawnOutsidePaint_ = false;
  painting_ = true;
  try {
    control_.Paint();
  } catch (...) {
    // Left set, the flag would make drawn() ignore all later drawing outside a paint.
    painting_ = false;
    throw;
  }
  painting_ = false;
  // Read again after painting, because a size changed by the control's Paint makes Surface()
  // replace the buffer.
  return surface_.get();
}

void TControlCanvas::drawn() {
  // Drawing done by Paint itself must not invalidate the control, or each paint would ask for
  // another.
  if (painting_) return;
  drawnOutsidePaint_ = true;
  control_.Invalidate();
}

}  // namespace ostrel::ui
