// Image slots: 256 numbered pictures (0 to 255) the img host functions create, load, draw on,
// copy, resize, flip and save, with one brush, pen and font shared by all drawing.
//
// A slot is empty or holds a picture, which may itself be empty (0 x 0) until something is put
// in it. Every function given an empty slot does nothing, except imgGetSize (-1, -1),
// imgDuplicateImage (which fills the destination) and imgFlip24 (an error). A slot number outside
// 0..255 is an error naming it, and so is a size outside 1..16384 for imgCreateBlank and
// imgResize. Pictures are read and written by the file name's extension (BMP, PNG, JPEG, GIF for
// reading, ICO, CUR, TIFF, PPM/PGM/PBM, XPM); an unknown extension or a file that cannot be read
// or written is an error. Errors reach the script as run-time exceptions.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::hostlib {

// An empty slot gets a new empty picture; an occupied one stays as it is.
void imgCreate(std::int32_t idx);
// The slot's picture becomes a bitmap of Wid x Hei pixels in the shared brush colour.
void imgCreateBlank(std::int32_t idx, std::int32_t Wid, std::int32_t Hei);
void imgFree(std::int32_t idx);
// The picture stretched onto w x h pixels.
void imgResize(std::int32_t idx, std::int32_t w, std::int32_t h);
void imgLoadFromFile(std::int32_t idx, const std::string& fname);
// In the extension's format; .jpg, .jpeg and .jpe (any case) as JPEG of quality 100, after which
// the slot's picture counts as a JPEG image. An empty picture writes nothing.
void imgSaveToFile(std::int32_t idx, const std::string& fname);
// Mirrors the picture left to right (Horiz), top to bottom (Vert) or both (half a turn), pixel for
// pixel; the result has no alpha channel. Neither flag leaves it unchanged.
void imgFlip24(std::int32_t idx, bool Horiz, bool Vert);
// 0, whatever the slots hold.
std::int32_t imgGetFree();
void imgGetSize(std::int32_t idx, std::int32_t& Wid, std::int32_t& Hei);

void imgSetBrushColor(std::int32_t clr);
void imgSetPenColor(std::int32_t clr);
// Font name, size in points and colour.
void imgSetFont(const std::string& fname, std::int32_t fontsize, std::int32_t fontColor);
void imgFontStyle(bool Bold, bool Italic, bool Underline);

// A line from (x, y) to (x2, y2) in the pen colour.
void imgDrawLine(std::int32_t idx, std::int32_t x, std::int32_t y, std::int32_t x2, std::int32_t y2);
// Text in the shared font, its top-left corner at (x, y), on the brush colour.
void imgDrawText(std::int32_t idx, std::int32_t x, std::int32_t y, const std::string& txt);
// The source picture, unscaled, at (x, y) of the destination; nothing unless both are occupied.
void imgDrawImage(std::int32_t DestIdx, std::int32_t SourceIDX, std::int32_t x, std::int32_t y);
// The destination becomes a copy of the source's picture (an empty picture for an empty source).
void imgDuplicateImage(std::int32_t DestIdx, std::int32_t SourceIDX);

// The host's compile: a fresh shared brush, pen and font.
void imgBeginRun();
// The host's after-execute and its end: every slot empty, the shared brush, pen and font gone.
void imgEndRun();

}  // namespace ostrel::hostlib
