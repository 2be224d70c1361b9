/*
 * Keeps a table of numbered picture slots and draws, scales, mirrors, loads and saves their
 * contents. Drawing settings are not kept per slot: one brush, pen and font serve all of them, and
 * the drawing functions copy what they need onto the slot's canvas at each call. A slot must be
 * filled by imgCreate or imgDuplicateImage before the other functions can work on it. imgBeginRun
 * renews the drawing tools, and imgEndRun empties the table and drops them.
 */
#include "ostrel/hostlib/ImageFunctions.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

#include "AsciiText.h"
#include "ostrel/ui/Graphics.h"

namespace ostrel::hostlib {
namespace {

constexpr int kSlotCount = 256;

// A null picture pointer marks an empty slot, which differs from a slot whose picture holds no
// image yet.
struct ImageSlots {
  std::array<std::unique_ptr<ui::TPicture>, kSlotCount> pictures;
  std::unique_ptr<ui::TBrush> brush;
  std::unique_ptr<ui::TPen> pen;
  std::unique_ptr<ui::TFont> font;
};

// Never destroyed: the run's end empties it, and pictures must not be released during static
// destruction, after the component layer they tell of their end.
ImageSlots& slots() {
  static auto* table = new ImageSlots;
  return *table;
}

template <class T>
T& shared(std::unique_ptr<T>& object) {
  // Made on first use, so setting a colour works even before imgBeginRun or after imgEndRun.
  if (!object) object = std::make_unique<T>();
  return *object;
}
ui::TBrush& brush() { return shared(slots().brush); }
ui::TPen& pen() { return shared(slots().pen); }
ui::TFont& font() { return shared(slots().font); }

// Returns the owning pointer by reference, so callers can fill or empty the slot. Every index
// passes this check: -1 and 256 raise, even where an empty slot would be ignored.
std::unique_ptr<ui::TPicture>& slot(std::int32_t idx) {
  if (idx < 0 || idx >= kSlotCount)
    throw std::runtime_error("Image slot " + std::to_string(idx) + " is out of range (0 to 255)");
  return slots().pictures[size_t(idx)];
}

// The picture in an occupied slot, nullptr for an empty one.
ui::TPicture* picture(std::int32_t idx) { return slot(idx).get(); }

// The slot's bitmap canvas with the shared brush and pen colours (and the font for text).
ui::TCanvas& drawingCanvas(ui::TPicture& picture) {
  ui::TCanvas& canvas = picture.Bitmap().Canvas();
  // Only the colours are copied; the canvas keeps its own brush style and other pen settings.
  canvas.Brush().SetColor(brush().Color());
  canvas.Pen().SetColor(pen().Color());
  return canvas;
}

}  // namespace

void imgCreate(std::int32_t idx) {
  std::unique_ptr<ui::TPicture>& s = slot(idx);
  // An occupied slot keeps its picture, so calling this again loses nothing.
  if (!s) s = std::make_unique<ui::TPicture>();
}

void imgCreateBlank(std::int32_t idx, std::int32_t Wid, std::int32_t Hei) {
  ui::TPicture* p = picture(idx);
  if (p == nullptr) return;
  // Comes before the old image is dropped, so if the check raises, the picture is unchanged.
  ui::CheckImageSize(Wid, Hei, false);
  ui::TBitmap& bitmap = p->Bitmap();
  ui::TCanvas& canvas = drawingCanvas(*p);
  // The old image and its format go first, so the new size starts from an empty bitmap rather than
  // from the former content.
  bitmap.SetImage(nullptr);
  bitmap.SetFormat("");
  bitmap.SetSize(Wid, Hei);
  // Fills the area with the brush colour that drawingCanvas has just set.
  canvas.FillRect(ui::TRect{0, 0, Wid, Hei});
}

void imgFree(std::int32_t idx) { slot(idx).reset(); }

void imgResize(std::int32_t idx, std::int32_t w, std::int32_t h) {
  ui::TPicture* p = picture(idx);
  if (p == nullptr) return;
  ui::CheckImageSize(w, h, false);
  ui::TBitmap& bitmap = p->Bitmap();
  // With no image there is nothing to scale, so only the size is set.
  if (bitmap.Empty()) return bitmap.SetSize(w, h);
  std::unique_ptr<ui::RasterImage> resized = ui::Graphics().NewImage(w, h);
  if (!resized) throw std::runtime_error("Not enough memory for a picture of " + std::to_string(w) + " x " + std::to_string(h));
  // The scaled copy is drawn into a separate image and swapped in afterwards; if the drawing
  // raises, the slot still holds the old one.
  resized->Draw(*bitmap.Image(), ui::TRect{0, 0, bitmap.Width(), bitmap.Height()}, ui::TRect{0, 0, w, h});
  bitmap.SetImage(std::move(resized));
}

void imgLoadFromFile(std::int32_t idx, const std::string& fname) {
  if (ui::TPicture* p = picture(idx)) p->LoadFromFile(fname);
}

void imgSaveToFile(std::int32_t idx, const std::string& fname) {
  ui::TPicture* p = picture(idx);
  if (p == nullptr || p->Empty()) return;
  // Without a dot rfind gives npos, which min turns into the name's length, so the extension is
  // empty. "a.JPG" gives ".jpg", and a dot in a folder name alone gives text with a slash in it,
  // which matches none of the cases below.
  const std::string ext = asciiLower(fname.substr(std::min(fname.size(), fname.rfind('.'))));
  if (ext == ".jpg" || ext == ".jpeg" || ext == ".jpe") {
    // This changes the picture in the slot too, not just the file written from it.
    p->Bitmap().SetFormat("jpeg");
    p->SaveToFile(fname, 100);
  } else {
    p->SaveToFile(fname);
  }
}

void imgFlip24(std::int32_t idx, bool Horiz, bool Vert) {
  ui::TPicture* p = picture(idx);
  // Here an empty slot is an error, whereas imgResize and the drawing functions ignore it.
  if (p == nullptr) throw std::runtime_error("imgFlip24: image slot " + std::to_string(idx) + " is empty");
  ui::TBitmap& bitmap = p->Bitmap();
  if (bitmap.Empty() || (!Horiz && !Vert)) return;
  const int w = bitmap.Width(), h = bitmap.Height();
  std::unique_ptr<ui::RasterImage> flipped = ui::Graphics().NewImage(w, h);
  if (!flipped) throw std::runtime_error("Not enough memory for a picture of " + std::to_string(w) + " x " + std::to_string(h));
  // A reversed source rectangle mirrors that way.
  const ui::TRect from{Horiz ? w : 0, Vert ? h : 0, Horiz ? 0 : w, Vert ? 0 : h};
  // For a 100 x 50 picture flipped horizontally, the source rectangle is {100, 0, 0, 50} and the
  // target {0, 0, 100, 50}.
  flipped->Draw(*bitmap.Image(), from, ui::TRect{0, 0, w, h});
  bitmap.SetImage(std::move(flipped));
}

std::int32_t imgGetFree() { return 0; }

void imgGetSize(std::int32_t idx, std::int32_t& Wid, std::int32_t& Hei) {
  const ui::TPicture* p = picture(idx);
  // -1 in both values tells an empty slot from a picture.
  Wid = p != nullptr ? p->Width() : -1;
  Hei = p != nullptr ? p->Height() : -1;
}

// Only stored here; it reaches a canvas at the next drawing call, so earlier drawings keep their
// colours.
void imgSetBrushColor(std::int32_t clr) { brush().SetColor(clr); }

void imgSetPenColor(std::int32_t clr) { pen().SetColor(clr); }

void imgSetFont(const std::string& fname, std::int32_t fontsize, std::int32_t fontColor) {
  ui::TFont& f = font();
  f.SetName(fname);
  f.SetSize(fontsize);
  f.SetColor(fontColor);
}

void imgFontStyle(bool Bold, bool Italic, bool Underline) {
  ui::TFont& f = font();
  // Strike-out has no parameter here, so its bit is carried over. The other three are set afresh:
  // Bold alone also clears italic and underline.
  const uint8_t kept = f.Style() & uint8_t(1u << ui::fsStrikeOut);
  f.SetStyle(uint8_t(kept | (Bold ? 1u << ui::fsBold : 0u) | (Italic ? 1u << ui::fsItalic : 0u) |
                     (Underline ? 1u << ui::fsUnderline : 0u)));
}

void imgDrawLine(std::int32_t idx, std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2) {
  ui::TPicture* p = picture(idx);
  if (p == nullptr) return;
  ui::TCanvas& canvas = drawingCanvas(*p);
  canvas.MoveTo(x, y);
  canvas.LineTo(x2, y2);
}

void imgDrawText(std::int32_t idx, std::int32_t x, std::int32_t y, const std::string& txt) {
  ui::TPicture* p = picture(idx);
  if (p == nullptr) return;
  ui::TCanvas& canvas = drawingCanvas(*p);
  // drawingCanvas leaves out the font and the brush style, so both are set here, where text needs
  // them.
  canvas.Font().Assign(font());
  canvas.Brush().SetStyle(ui::bsSolid);
  canvas.TextOut(x, y, txt);
}

void imgDrawImage(std::int32_t DestIdx, std::int32_t SourceIDX, std::int32_t x, std::int32_t y) {
  ui::TPicture* dest = picture(DestIdx);
  ui::TPicture* source = picture(SourceIDX);
  // Both indexes were checked above, so one out of range raises even when the other slot is empty.
  if (dest == nullptr || source == nullptr) return;
  drawingCanvas(*dest).Draw(x, y, &source->Graphic());
}

void imgDuplicateImage(std::int32_t DestIdx, std::int32_t SourceIDX) {
  std::unique_ptr<ui::TPicture>& dest = slot(DestIdx);
  const ui::TPicture* source = picture(SourceIDX);
  if (!dest) dest = std::make_unique<ui::TPicture>();
  else dest->SetBitmap(nullptr);
  // The target has been emptied by now, so copying from an empty slot leaves a picture without an
  // image rather than an empty slot.
  if (source == nullptr) return;
  try {
    dest->Assign(*source);
  } catch (const std::exception&) {
    // Left empty: a picture that cannot be copied (no memory for it) is no error here.
  }
}

// Gives the run default tools in place of any left from before. The pictures are not touched;
// clearing them is up to imgEndRun.
void imgBeginRun() {
  ImageSlots& s = slots();
  s.brush = std::make_unique<ui::TBrush>();
  s.pen = std::make_unique<ui::TPen>();
  s.font = std::make_unique<ui::TFont>();
}

void imgEndRun() {
  ImageSlots& s = slots();
  for (auto& picture : s.pictures) picture.reset();
  s.brush.reset();
  s.pen.reset();
  s.font.reset();
}

}  // namespace ostrel::hostlib
