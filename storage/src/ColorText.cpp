/*
 * Turns colours into text and back through one table of named values. Writing looks the value up
 * and falls back to a dollar sign with eight hexadecimal digits; reading tries the names first and
 * then hands the text to the integer parser. Both directions scan the same constant table from the
 * start, and a compile-time check keeps its values distinct. There is no changing state, so calls
 * may come in any order.
 */
#include "ostrel/storage/ColorText.h"

#include <array>
#include <cstdio>

#include "AsciiText.h"
#include "ostrel/storage/IntegerText.h"

namespace ostrel::storage {
namespace {

// Takes unsigned bits so that values with the top bit set, such as 0x80000005, can be written in
// the table as they are.
constexpr TColor color(std::uint32_t bits) { return static_cast<TColor>(bits); }

// Red sits in the lowest byte and blue in the third, so clRed is 0x0000FF and clBlue 0xFF0000.
// Values from 0x80000000 up stand for system colours by index, not for a mix of red, green and
// blue.
constexpr std::array<NamedColor, 52> kNamedColors{{
    {"clBlack", color(0x000000)},
    {"clMaroon", color(0x000080)},
    {"clGreen", color(0x008000)},
    {"clOlive", color(0x008080)},
    {"clNavy", color(0x800000)},
    {"clPurple", color(0x800080)},
    {"clTeal", color(0x808000)},
    {"clGray", color(0x808080)},
    {"clSilver", color(0xC0C0C0)},
    {"clRed", color(0x0000FF)},
    {"clLime", color(0x00FF00)},
    {"clYellow", color(0x00FFFF)},
    {"clBlue", color(0xFF0000)},
    {"clFuchsia", color(0xFF00FF)},
    {"clAqua", color(0xFFFF00)},
    {"clWhite", color(0xFFFFFF)},
    {"clMoneyGreen", color(0xC0DCC0)},
    {"clSkyBlue", color(0xF0CAA6)},
    {"clCream", color(0xF0FBFF)},
    {"clMedGray", color(0xA4A0A0)},
    {"clNone", color(0x1FFFFFFF)},
    {"clDefault", color(0x20000000)},
    {"clScrollBar", color(0x80000000)},
    {"clBackground", color(0x80000001)},
    {"clActiveCaption", color(0x80000002)},
    {"clInactiveCaption", color(0x80000003)},
    {"clMenu", color(0x80000004)},
    {"clMenuBar", color(0x8000001E)},
    {"clMenuHighlight", color(0x8000001D)},
    {"clMenuText", color(0x80000007)},
    {"clWindow", color(0x80000005)},
    {"clWindowFrame", color(0x80000006)},
    {"clWindowText", color(0x80000008)},
    {"clCaptionText", color(0x80000009)},
    {"clActiveBorder", color(0x8000000A)},
    {"clInactiveBorder", color(0x8000000B)},
    {"clAppWorkspace", color(0x8000000C)},
    {"clHighlight", color(0x8000000D)},
    {"clHighlightText", color(0x8000000E)},
    {"clBtnFace", color(0x8000000F)},
    {"clBtnShadow", color(0x80000010)},
    {"clGrayText", color(0x80000011)},
    {"clBtnText", color(0x80000012)},
    {"clInactiveCaptionText", color(0x80000013)},
    {"clBtnHighlight", color(0x80000014)},
    {"cl3DDkShadow", color(0x80000015)},
    {"cl3DLight", color(0x80000016)},
    {"clInfoText", color(0x80000017)},
    {"clInfoBk", color(0x80000018)},
    {"clHotLight", color(0x8000001A)},
    {"clGradientActiveCaption", color(0x8000001B)},
    {"clGradientInactiveCaption", color(0x8000001C)},
}};

// Each value has one name, so writing a colour and reading it back gives the same value.
constexpr bool valuesUnique() {
  for (size_t i = 0; i < kNamedColors.size(); ++i)
    for (size_t j = i + 1; j < kNamedColors.size(); ++j)
      if (kNamedColors[i].Value == kNamedColors[j].Value) return false;
  return true;
}
// Adding a second name for an existing value stops the build here.
static_assert(valuesUnique());

}  // namespace

// The span refers to static storage, so it stays valid for the whole run, and it keeps the table's
// order.
std::span<const NamedColor> namedColors() { return kNamedColors; }

std::string colorToText(TColor value) {
  for (const NamedColor& entry : kNamedColors)
    if (entry.Value == value) return std::string(entry.Name);
  char text[16];
  // The digits are padded to eight, so an unnamed 0x123456 becomes "$00123456"; with the
  // terminator that takes 10 of the 16 bytes.
  std::snprintf(text, sizeof text, "$%08X", static_cast<unsigned>(static_cast<std::uint32_t>(value)));
  return text;
}

// Text that is neither a known name nor an integer gives whatever the parser returns for it, so
// the caller must check the optional.
std::optional<TColor> colorFromText(std::string_view text) {
  for (const NamedColor& entry : kNamedColors)
    if (sameTextAscii(entry.Name, text)) return entry.Value;
  return parseIntegerText(text);
}

}  // namespace ostrel::storage
