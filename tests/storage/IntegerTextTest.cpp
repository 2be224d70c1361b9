/*
 * Checks the parser that turns decimal, hex, octal and binary text into a 32-bit integer.
 * parseIntegerText reports bad text as an empty result, while integerFromText throws an error
 * naming it; the tables here fix which texts are accepted and which are not.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "ostrel/storage/IntegerText.h"

using namespace ostrel::storage;

namespace {

struct Case {
  const char* text;
  std::int32_t value;
};

TEST(IntegerText, ReadsEveryBaseAndSign) {
  // The prefix sets the base: &17 is 1 * 8 + 7 = 15 and %101 is 4 + 1 = 5.
  const Case cases[] = {
      {"0", 0},          {"12", 12},          {" 12", 12},       {"\t 12", 12},
      {"+7", 7},         {"-7", -7},          {"-0", 0},         {"007", 7},
      {"$1F", 31},       {"$1f", 31},         {"0x1F", 31},      {"0X1f", 31},
      {"x10", 16},       {"X10", 16},         {"&17", 15},       {"%101", 5},
      {"-$10", -16},     {"+$10", 16},        {"-0x10", -16},    {"  -&10", -8},
      {"2147483647", INT_MAX},                {"-2147483648", INT_MIN},
      {"$7FFFFFFF", INT_MAX},
      // Exactly 32 bits read as a two's-complement pattern, so written colour text reads back.
      {"$FFFFFFFF", -1}, {"0xFFFFFFFF", -1},
      {"$80000019", static_cast<std::int32_t>(0x80000019u)},
      {"$FF000000", static_cast<std::int32_t>(0xFF000000u)},
      {"-$80000000", INT_MIN},
      {"&37777777777", -1},
      {"%11111111111111111111111111111111", -1},
      {"$00000000000000FF", 255},  // leading zeros do not count as width
  };
  for (const Case& c : cases) {
    auto value = parseIntegerText(c.text);
    // Stops before the dereference below, which is undefined on an empty optional.
    ASSERT_TRUE(value.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(*value, c.value) << '"' << c.text << '"';
  }
}

TEST(IntegerText, RejectsMalformedAndOverflowingText) {
  // The limit depends on the base. Decimal text must fit the signed range, so 2147483648 fails,
  // while prefixed text may fill 32 bits. &40000000000 is 2 to the power 32, one more than the
  // accepted &37777777777.
  const char* rejected[] = {
      "",    " ",    "-",    "+",     "$",     "0x",   "x",     "&",      "%",
      "12 ", "12\t", "12abc", "1.5",  "1e3",   "- 5",  "--5",   "+-5",    "$-5",
      "0x-5", "&8",  "%2",   "$G",    "0xx1",  "$ 1",  "12\r\n",
      "2147483648", "-2147483649", "99999999999999999999",
      "$100000000", "0x1FFFFFFFF", "&40000000000", "%100000000000000000000000000000000",
  };
  for (const char* text : rejected) EXPECT_FALSE(parseIntegerText(text).has_value()) << '"' << text << '"';
}

TEST(IntegerText, ConversionErrorNamesTheText) {
  EXPECT_EQ(integerFromText("$10"), 16);
  try {
    integerFromText("abc");
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "\"abc\" is an invalid integer");
  }
}

}  // namespace
