// Exact values of the list, text and colour dialogs: where the HTML viewer's links and pictures
// lead, the colour texts, the names a colour setting may have, and the colour charts.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "ostrel/dialogs/ColorPicker.h"
#include "ostrel/dialogs/HtmlLinks.h"
#include "ostrel/ui/ColorChart.h"

namespace dialogs = ostrel::dialogs;
namespace ui = ostrel::ui;
using dialogs::LinkKind;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

TEST(HtmlLinks, AreDecidedByTheirParsedScheme) {
  const struct {
    const char* href;
    LinkKind kind;
    const char* target;
  } cases[] = {
      {"http://example.org/", LinkKind::Desktop, "http://example.org/"},
      {" HTTPS://example.org/a?b#c ", LinkKind::Desktop, "HTTPS://example.org/a?b#c"},
      {"mailto:someone@example.org", LinkKind::Desktop, "mailto:someone@example.org"},
      // Text that merely contains a scheme is a relative path with a query.
      {"foo.html?http:", LinkKind::Local, "/site/docs/foo.html"},
      {"sub/page.html#top", LinkKind::Local, "/site/docs/sub/page.html"},
      {"..\\up%20here.html", LinkKind::Local, "/site/up here.html"},
      {"/etc/hosts", LinkKind::Local, "/etc/hosts"},
      {"file:///tmp/a%20b.html", LinkKind::Local, "/tmp/a b.html"},
      {"file://localhost/tmp/x.txt", LinkKind::Local, "/tmp/x.txt"},
      {"file://server/share/x.txt", LinkKind::Refused, ""},
      {"#section", LinkKind::InPage, "#section"},
      {"javascript:alert(1)", LinkKind::Refused, ""},
      {"ftp://example.org/f", LinkKind::Refused, ""},
      {"data:text/html,<b>x</b>", LinkKind::Refused, ""},
      {"?http:", LinkKind::Refused, ""},
  };
  for (const auto& c : cases) {
    const dialogs::LinkTarget link = dialogs::resolveLink(c.href, "/site/docs");
    EXPECT_EQ(link.kind, c.kind) << c.href;
    EXPECT_EQ(link.target, c.target) << c.href;
  }
}

TEST(HtmlLinks, PicturesAreLocalFilesThatExist) {
  ScratchFolder dir;
  writeFile(dir.path() + "/pic.png", "x");
  EXPECT_EQ(dialogs::resolveImage("pic.png", dir.path()), dir.path() + "/pic.png");
  EXPECT_EQ(dialogs::resolveImage(".\\pic.png", dir.path()), dir.path() + "/pic.png");
  EXPECT_EQ(dialogs::resolveImage("file://" + dir.path() + "/pic.png", "/elsewhere"), dir.path() + "/pic.png");
  EXPECT_EQ(dialogs::resolveImage("gone.png", dir.path()), "");
  EXPECT_EQ(dialogs::resolveImage("http://example.org/pic.png", dir.path()), "");
  EXPECT_TRUE(dialogs::isHtmlFile("/a/B.HTM"));
  EXPECT_FALSE(dialogs::isHtmlFile("/a/b.html.txt"));
}

TEST(ColorPicker, HtmlTextOfColours) {
  EXPECT_EQ(dialogs::htmlColorText(0x0000FF), "#FF0000");
  EXPECT_EQ(dialogs::htmlColorText(0x123456), "#563412");
  EXPECT_EQ(dialogs::htmlColorText(ui::clBtnFace), "#F0F0F0");  // a system colour, resolved
  EXPECT_EQ(dialogs::htmlColorText(ui::clNone), "");
}

TEST(ColorPicker, SettingNamesThatWouldBreakTheFileAreRefused) {
  EXPECT_TRUE(dialogs::validColorSetName("Sky at dusk"));
  for (const char* name : {"", "   ", "\t", "a]b", "[x", "x]"}) EXPECT_FALSE(dialogs::validColorSetName(name)) << name;
}

TEST(ColorChart, PixelsOfTheCharts) {
  const ui::TColor grey = 0xA3A3A3;
  // Circle: white in the middle, pure hues at the rim, the background outside.
  EXPECT_EQ(ui::ColorChartPixel(ui::ccCircle, 127, 127, 255, 255, grey), 0xFFFFFF);
  EXPECT_EQ(ui::ColorChartPixel(ui::ccCircle, 0, 0, 255, 255, grey), grey);
  EXPECT_EQ(ui::ColorChartPixel(ui::ccCircle, 254, 127, 255, 255, grey) & 0xFF, 0xFF);  // red at angle 0
  // Wheel: black in the middle.
  EXPECT_EQ(ui::ColorChartPixel(ui::ccWheel, 127, 127, 255, 255, grey), 0x000000);
  // Chart: full hue on the middle row, white at the top, black at the bottom (within rounding).
  EXPECT_EQ(ui::ColorChartPixel(ui::ccChart, 0, 127, 255, 255, grey), 0x0003FF);
  EXPECT_GE(ui::ColorChartPixel(ui::ccChart, 100, 0, 255, 255, grey) & 0xFF, 0xFC);
  EXPECT_LE(ui::ColorChartPixel(ui::ccChart, 100, 254, 255, 255, grey) & 0xFF, 0x03);
  // Diamond: the background in its corners.
  EXPECT_EQ(ui::ColorChartPixel(ui::ccDiamond, 0, 0, 255, 255, grey), grey);
  EXPECT_EQ(ui::ColorChartPixel(ui::ccCircle, 300, 10, 255, 255, grey), grey);  // outside the chart
}

}  // namespace
