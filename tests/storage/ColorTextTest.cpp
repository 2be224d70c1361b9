/*
 * Checks the conversion between colour values and their stored text in both directions. The named
 * colours are walked through the library's own table, while fixed cases cover the hex form used
 * for values without a name and the integer text accepted on reading.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "ostrel/storage/ColorText.h"

using namespace ostrel::storage;

namespace {

constexpr TColor bits(std::uint32_t value) { return static_cast<TColor>(value); }

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

TEST(ColorText, EveryNamedColourWritesItsNameAndReadsBack) {
  ASSERT_EQ(namedColors().size(), 52u);
  std::set<std::string> names;
  for (const NamedColor& entry : namedColors()) {
    // Reading ignores case, so names are compared in upper case: two that differ only in case
    // would be ambiguous.
    EXPECT_TRUE(names.insert(upper(entry.Name)).second) << entry.Name;
    // This also proves the values distinct, since a value shared by two entries could write only
    // one of their names.
    EXPECT_EQ(colorToText(entry.Value), entry.Name);
    EXPECT_EQ(colorFromText(entry.Name), entry.Value) << entry.Name;
    EXPECT_EQ(colorFromText(upper(entry.Name)), entry.Value) << entry.Name;
  }
  EXPECT_EQ(colorFromText("clred"), bits(0x0000FF));
  EXPECT_EQ(colorFromText("clInfoBk"), bits(0x80000018));
  EXPECT_EQ(colorFromText("CLNONE"), bits(0x1FFFFFFF));
}

TEST(ColorText, UnnamedColoursUseEightHexDigitsThatReadBack) {
  const struct {
    TColor value;
    const char* text;
  } cases[] = {
      {bits(0x000080FF), "$000080FF"},
      {bits(0x80000019), "$80000019"},  // a system colour without a name
      {bits(0xFF000000), "$FF000000"},
      {bits(0x00ABCDEF), "$00ABCDEF"},
      {bits(0x00000001), "$00000001"},
      {-1, "$FFFFFFFF"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colorToText(c.value), c.text);
    EXPECT_EQ(colorFromText(c.text), c.value) << c.text;
  }
}

TEST(ColorText, ReadsIntegerTextButNotOtherText) {
  EXPECT_EQ(colorFromText("255"), bits(0xFF));
  EXPECT_EQ(colorFromText("0xFF00"), bits(0xFF00));
  EXPECT_EQ(colorFromText(" $10"), bits(0x10));
  // A leading blank is accepted before a number, as in " $10", but not before a name.
  for (const char* text : {"", "red", " clRed", "clRed ", "cl", "$1 "})
    EXPECT_FALSE(colorFromText(text).has_value()) << '"' << text << '"';
}

}  // namespace
