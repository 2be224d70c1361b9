/*
 * Checks that joinCommaText quotes only where needed and that splitCommaText restores each list it
 * wrote. Text typed by hand is tested apart, because the reader accepts looser forms than the
 * writer makes.
 */
#include <gtest/gtest.h>

#include "ostrel/storage/CommaText.h"

using namespace ostrel::storage;

namespace {

TEST(CommaText, QuotesOnlyItemsThatNeedIt) {
  // A lone empty item needs quotes, or it would give the same text as an empty list. With two or
  // more items the commas already show the empty ones.
  const struct {
    StringList items;
    const char* text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a"}, "a"},
      {{"a", "b"}, "a,b"},
      {{"a b"}, "\"a b\""},
      {{"x\"y"}, "\"x\"\"y\""},
      {{"a,b"}, "\"a,b\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"a", "", "b"}, "a,,b"},
      {{"", ""}, ","},
      {{"a", ""}, "a,"},
  };
  for (const auto& c : cases) EXPECT_EQ(joinCommaText(c.items), c.text);
}

TEST(CommaText, EveryWrittenListReadsBack) {
  const StringList lists[] = {
      {},
      {""},
      {"a b"},
      {"x\"y"},
      {"a,b"},
      {"", ""},
      {"", "", ""},
      {"a", ""},
      {"", "a"},
      {"", "a b", "x\"y", "a,b", ""},
      {"\"", "\"\"", " ", "\t", ","},
      {"plain", "C:\\path with space\\f.txt", "50%"},
  };
  for (const StringList& list : lists) {
    const std::string text = joinCommaText(list);
    EXPECT_EQ(splitCommaText(text), list) << text;
  }
}

TEST(CommaText, ReadsHandWrittenText) {
  // Blanks separate items as commas do, yet two commas in a row enclose an empty item. A closing
  // quote ends its item even with no separator after it.
  const struct {
    const char* text;
    StringList items;
  } cases[] = {
      {"", {}},
      {"   ", {}},
      {"a b", {"a", "b"}},
      {" a , b ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},  // the comma is not the very last character
      {"\"a, b\" c", {"a, b", "c"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"unterminated, text", {"unterminated, text"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"a\"b", {"a\"b"}},  // a quote inside a bare item is an ordinary character
      {"a\r\nb", {"a", "b"}},
  };
  for (const auto& c : cases) EXPECT_EQ(splitCommaText(c.text), c.items) << c.text;
}

}  // namespace
