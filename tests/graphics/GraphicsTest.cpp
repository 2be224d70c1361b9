// Pictures drawn through the desktop module without a display: what the image slots and canvases
// draw against reference pictures, the bytes of the files they write, the picture reader fed
// truncated and damaged files, fills too large for any recursion, and the slots' life cycle.
//
// OSTREL_UPDATE_REFERENCE=1 writes the reference pictures instead of comparing with them (look at
// them before committing).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "ostrel/host/Runtime.h"
#include "ostrel/hostlib/ImageFunctions.h"
#include "ostrel/ui/Graphics.h"

namespace ui = ostrel::ui;
namespace hostlib = ostrel::hostlib;
namespace test = ostrel::test;

namespace {

constexpr int32_t kRed = 0x0000FF, kBlue = 0xFF0000, kYellow = 0x00FFFF, kLime = 0x00FF00, kBlack = 0;

std::string referencePath(const std::string& name) {
  return std::string(OSTREL_GRAPHICS_TEST_DIR) + "/reference/" + name;
}

class GraphicsTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ::setenv("OSTREL_DESKTOP_MODULE", OSTREL_BUILT_DESKTOP_MODULE, 0); }
  GraphicsTest() { hostlib::imgBeginRun(); }
  ~GraphicsTest() override { hostlib::imgEndRun(); }

  static std::unique_ptr<ui::TBitmap> load(const std::string& path) {
    auto bitmap = std::make_unique<ui::TBitmap>();
    bitmap->LoadFromFile(path);
    return bitmap;
  }

  // Compares `drawn` with the reference picture `name`: the same size, and every pixel within
  // `tolerance` on each channel but for at most `looseShare` of them (smoothed text edges may
  // differ between font renderers).
  static void expectLikeReference(const std::string& drawn, const std::string& name, int tolerance,
                                  double looseShare) {
    if (const char* update = std::getenv("OSTREL_UPDATE_REFERENCE"); update != nullptr && *update == '1') {
      test::writeFile(referencePath(name), test::readFile(drawn));
      GTEST_SKIP() << "wrote " << referencePath(name);
    }
    ui::TBitmap got;
    got.LoadFromFile(drawn);
    ui::TBitmap want;
    want.LoadFromFile(referencePath(name));
    ASSERT_EQ(got.Width(), want.Width());
    ASSERT_EQ(got.Height(), want.Height());
    int loose = 0;
    for (int y = 0; y < got.Height(); ++y)
      for (int x = 0; x < got.Width(); ++x) {
        const uint32_t a = uint32_t(got.Image()->Pixel(x, y)), b = uint32_t(want.Image()->Pixel(x, y));
        for (int shift : {0, 8, 16})
          if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) {
            ++loose;
            break;
          }
      }
    EXPECT_LE(loose, int(looseShare * got.Width() * got.Height())) << name << ": " << loose << " pixels differ";
  }

  test::ScratchFolder folder;
};

TEST_F(GraphicsTest, SlotDrawingMatchesItsReference) {
  hostlib::imgSetBrushColor(kYellow);
  hostlib::imgSetPenColor(kRed);
  hostlib::imgCreate(1);
  hostlib::imgCreateBlank(1, 40, 20);
  hostlib::imgDrawLine(1, 0, 0, 39, 19);
  hostlib::imgDrawLine(1, 0, 19, 39, 0);
  hostlib::imgSetFont("DejaVu Sans", 8, kBlue);
  hostlib::imgFontStyle(true, false, false);
  hostlib::imgDrawText(1, 2, 3, "Ab");
  const std::string file = folder.file("x.png");
  hostlib::imgSaveToFile(1, file);
  hostlib::imgCreate(2);
  hostlib::imgLoadFromFile(2, file);
  int32_t w = 0, h = 0;
  hostlib::imgGetSize(2, w, h);
  EXPECT_EQ(w, 40);
  EXPECT_EQ(h, 20);
  // The lines are aliased, their pixels exact; a line stops short of its end point.
  const auto drawn = load(file);
  EXPECT_EQ(drawn->Image()->Pixel(0, 0), kRed);
  EXPECT_EQ(drawn->Image()->Pixel(0, 19), kRed);
  EXPECT_EQ(drawn->Image()->Pixel(39, 19), kYellow);
  EXPECT_EQ(drawn->Image()->Pixel(39, 10), kYellow);
  expectLikeReference(file, "slot_drawing.png", 8, 0.03);
}

TEST_F(GraphicsTest, CanvasFiguresMatchTheirReference) {
  ui::TBitmap bitmap;
  bitmap.SetSize(120, 60);
  ui::TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(kBlack);
  canvas.Brush().SetColor(kLime);
  canvas.Rectangle(2, 2, 30, 20);
  canvas.Ellipse(34, 2, 62, 20);
  canvas.RoundRect(66, 2, 94, 20, 10, 10);
  canvas.Pie(96, 2, 118, 24, 118, 13, 107, 2);
  canvas.Brush().SetColor(kYellow);
  canvas.Chord(2, 24, 30, 44, 30, 34, 2, 34);
  canvas.Arc(34, 24, 62, 44, 62, 34, 34, 34);
  canvas.Pen().SetStyle(ui::psDash);
  canvas.Polygon({{66, 44}, {80, 24}, {94, 44}});
  canvas.Pen().SetStyle(ui::psSolid);
  canvas.Pen().SetWidth(3);
  canvas.MoveTo(96, 30);
  canvas.LineTo(118, 44);
  canvas.Brush().SetStyle(ui::bsDiagCross);
  canvas.Brush().SetColor(kBlue);
  canvas.FillRect(ui::TRect{2, 46, 40, 58});
  canvas.Brush().SetStyle(ui::bsClear);
  canvas.Font().SetName("DejaVu Sans");
  canvas.Font().SetSize(8);
  canvas.Font().SetColor(kRed);
  canvas.TextOut(44, 46, "Text");
  const std::string file = folder.file("figures.png");
  bitmap.SaveToFile(file);
  expectLikeReference(file, "canvas_figures.png", 8, 0.01);
}

// The quantisation tables of a JPEG file: all ones at quality 100.
std::vector<int> quantisation(const std::string& bytes) {
  std::vector<int> values;
  for (size_t i = 2; i + 4 < bytes.size();) {
    if (uint8_t(bytes[i]) != 0xFF) break;
    const uint8_t marker = uint8_t(bytes[i + 1]);
    const size_t length = size_t(uint8_t(bytes[i + 2])) << 8 | uint8_t(bytes[i + 3]);
    if (marker == 0xDB)  // 8-bit tables: a byte of precision and id, then 64 values, per table
      for (size_t t = i + 4; t + 65 <= i + 2 + length; t += 65)
        for (size_t k = 1; k <= 64; ++k) values.push_back(uint8_t(bytes[t + k]));
    if (marker == 0xDA) break;  // the image data begins
    i += 2 + length;
  }
  return values;
}

TEST_F(GraphicsTest, JpegNamesInAnyCaseWriteJpegOfQuality100) {
  hostlib::imgCreate(1);
  hostlib::imgCreateBlank(1, 16, 16);
  for (const char* name : {"PIC.JPG", "b.jpeg", "c.JpE"}) {
    hostlib::imgSaveToFile(1, folder.file(name));
    const std::string bytes = test::readFile(folder.file(name));
    ASSERT_GE(bytes.size(), 3u) << name;
    EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << name;
    const std::vector<int> tables = quantisation(bytes);
    ASSERT_FALSE(tables.empty()) << name;
    EXPECT_TRUE(std::all_of(tables.begin(), tables.end(), [](int v) { return v == 1; })) << name;
  }
  // Any other JPEG name is written at the format's own quality.
  hostlib::imgSaveToFile(1, folder.file("d.jfif"));
  const std::vector<int> tables = quantisation(test::readFile(folder.file("d.jfif")));
  EXPECT_FALSE(std::all_of(tables.begin(), tables.end(), [](int v) { return v == 1; }));
}

// A red GIF of 2 x 2 pixels: the toolkit reads GIF but does not write it.
const std::string kGif(
    "\x47\x49\x46\x38\x39\x61\x02\x00\x02\x00\xF0\x00\x00\xFF\x00\x00\x00\x00\x00\x21\xF9\x04"
    "\x00\x00\x00\x00\x00\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02\x02\x84\x51\x00\x3B",
    43);

TEST_F(GraphicsTest, TruncatedAndDamagedPicturesAreErrorsNeverCrashes) {
  // The corpus: a picture in each format the runtime reads, written by the runtime itself.
  ui::TBitmap source;
  source.SetSize(24, 16);
  source.Canvas().Brush().SetColor(kLime);
  source.Canvas().Ellipse(0, 0, 24, 16);
  test::writeFile(folder.file("whole.gif"), kGif);
  std::vector<std::pair<std::string, std::string>> corpus{{"gif", kGif}};
  for (const char* ext : {"bmp", "png", "jpg", "ico", "cur", "tif", "ppm", "pgm", "pbm", "xpm"}) {
    const std::string file = folder.file(std::string("whole.") + ext);
    source.SaveToFile(file);
    corpus.emplace_back(ext, test::readFile(file));
  }
  std::mt19937 random(21);  // fixed: the same damage on every run
  int read = 0, refused = 0;
  for (const auto& [ext, bytes] : corpus) {
    ui::TBitmap whole;
    whole.LoadFromFile(folder.file("whole." + ext));
    EXPECT_FALSE(whole.Empty()) << ext;
    std::vector<std::string> damaged;
    for (size_t cut = 0; cut < bytes.size(); cut += std::max<size_t>(1, bytes.size() / 24)) damaged.push_back(bytes.substr(0, cut));
    for (int i = 0; i < 24; ++i) {
      std::string flipped = bytes;
      for (int k = 0; k < 4; ++k) flipped[random() % flipped.size()] = char(random());
      damaged.push_back(flipped);
    }
    for (const std::string& sample : damaged) {
      const std::string file = folder.file("damaged." + ext);
      test::writeFile(file, sample);
      ui::TBitmap bitmap;
      try {
        bitmap.LoadFromFile(file);
        EXPECT_FALSE(bitmap.Empty());
        EXPECT_LE(bitmap.Width(), ui::kMaxImageSide);
        ++read;
      } catch (const ui::EGraphicsError&) {
        ++refused;
      }
    }
  }
  // Both outcomes were seen: the corpus exercised the readers' error paths.
  EXPECT_GT(refused, 0);
  EXPECT_GT(read, 0);
}

TEST_F(GraphicsTest, FloodFillOfALargeCombNeedsNoRecursion) {
  // Teeth of one pixel between walls: a recursive fill would go millions of calls deep.
  constexpr int kSide = 4000;
  ui::TBitmap bitmap;
  bitmap.SetSize(kSide, kSide);
  ui::TCanvas& canvas = bitmap.Canvas();
  canvas.Pen().SetColor(kBlack);
  for (int x = 1; x < kSide; x += 2) {
    canvas.MoveTo(x, x % 4 == 1 ? 0 : 1);
    canvas.LineTo(x, x % 4 == 1 ? kSide - 1 : kSide);
  }
  canvas.Brush().SetColor(kRed);
  canvas.FloodFill(0, 0, kBlack, 0);
  EXPECT_EQ(bitmap.Image()->Pixel(0, kSide - 1), kRed);
  EXPECT_EQ(bitmap.Image()->Pixel(kSide - 2, 0), kRed);
  EXPECT_EQ(bitmap.Image()->Pixel(1, 5), kBlack);
}

TEST_F(GraphicsTest, EverySlotIsEmptyAfterARun) {
  ostrel::host::TfrmRuntime form;
  ASSERT_TRUE(form.RunScript({"begin", "  imgCreate(3);", "  imgCreateBlank(3, 5, 5);", "  imgSetPenColor(clRed);", "end."}));
  int32_t w = 0, h = 0;
  hostlib::imgGetSize(3, w, h);
  EXPECT_EQ(w, -1);
  EXPECT_EQ(h, -1);
}

}  // namespace
