// Typed values (integers, booleans, colours, comma text) and the writes the engine refuses.
#include "IniFileFixture.h"

#include <climits>

#include "ostrel/storage/BigIniFile.h"
#include "ostrel/storage/IniError.h"
#include "ostrel/storage/IntegerText.h"

using namespace ostrel::storage;
using ostrel::storage::test::IniFileTest;

namespace {

using IniValues = IniFileTest;

// Text that is no 32-bit integer gives the default, -99, which no entry spells, so a fallback
// cannot pass for a parsed number. A leading blank is skipped, but a trailing one spoils the text.
// $FFFFFFFF fits in 32 bits and reads as the pattern of -1, while $100000000 needs 33 and falls
// back.
TEST_F(IniValues, IntegersAndBooleans) {
  give(
      "[N]\nhex=$1F\ncx=0x1F\nCX=0X1f\nx=x10\noct=&17\nbin=%101\nneg=-$10\nlead= 12\ntrail=12 \n"
      "abc=12abc\nempty=\nbig=2147483648\nwide=$100000000\npattern=$FFFFFFFF\n"
      "[B]\ntwo=2\nminus=-1\nff=$FF\nzero=0\nword=true\n");
  TBigIniFile ini(path);
  const struct {
    const char* key;
    std::int32_t value;
  } cases[] = {
      {"hex", 31},   {"cx", 31},       {"CX", 31},        {"x", 16},      {"oct", 15},
      {"bin", 5},    {"neg", -16},     {"lead", 12},      {"trail", -99}, {"abc", -99},
      {"empty", -99}, {"missing", -99}, {"big", -99},     {"wide", -99},  {"pattern", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(ini.ReadInteger("N", c.key, -99), c.value) << c.key;

  EXPECT_TRUE(ini.ReadBool("B", "two", false));
  EXPECT_TRUE(ini.ReadBool("B", "minus", false));
  EXPECT_TRUE(ini.ReadBool("B", "ff", false));
  EXPECT_FALSE(ini.ReadBool("B", "zero", true));
  // Text that is not an integer gives the default. One call alone could not tell that from reading
  // the word as true, so both defaults are tried.
  EXPECT_TRUE(ini.ReadBool("B", "word", true));
  EXPECT_FALSE(ini.ReadBool("B", "word", false));
  EXPECT_TRUE(ini.ReadBool("B", "missing", true));

  ini.WriteInteger("W", "min", INT_MIN);
  ini.WriteInteger("W", "zero", 0);
  ini.WriteBool("W", "yes", true);
  ini.WriteBool("W", "no", false);
  StringList lines;
  ini.ReadSectionValues("W", lines);
  EXPECT_EQ(lines, (StringList{"min=-2147483648", "zero=0", "yes=1", "no=0"}));
  // The magnitude of INT_MIN, 2147483648, is one above INT_MAX, so the sign has to count in the
  // range check.
  EXPECT_EQ(ini.ReadInteger("W", "min", 0), INT_MIN);
}

TEST_F(IniValues, ColoursWriteNamesOrHexAndReadBack) {
  // None of these values is 0, the default passed when reading back, so a failed lookup cannot
  // look like a match.
  const TColor values[] = {0x0000FF, static_cast<TColor>(0x80000018u), static_cast<TColor>(0x80000019u),
                           static_cast<TColor>(0xFF000000u), 0x000080FF, 0x1FFFFFFF, -1};
  {
    // Changes reach the file by the time this object is gone, so the scope has to close before
    // bytes() looks.
    TBigIniFile ini(path);
    for (size_t i = 0; i < std::size(values); ++i) ini.WriteColor("C", std::to_string(i), values[i]);
  }
  EXPECT_EQ(bytes(),
            "[C]\r\n0=clRed\r\n1=clInfoBk\r\n2=$80000019\r\n3=$FF000000\r\n4=$000080FF\r\n5=clNone\r\n"
            "6=$FFFFFFFF\r\n\r\n");
  TBigIniFile ini(path);
  for (size_t i = 0; i < std::size(values); ++i) EXPECT_EQ(ini.ReadColor("C", std::to_string(i), 0), values[i]);
}

TEST_F(IniValues, ColourTextIsReadLeniently) {
  give("[C]\nlower=clwindow\nnum=255\nhex=0xFF00\nbad=reddish\nempty=\n");
  TBigIniFile ini(path);
  EXPECT_EQ(ini.ReadColor("C", "lower", 0), static_cast<TColor>(0x80000005u));
  EXPECT_EQ(ini.ReadColor("C", "num", 0), 255);
  EXPECT_EQ(ini.ReadColor("C", "hex", 0), 0xFF00);
  EXPECT_EQ(ini.ReadColor("C", "missing", static_cast<TColor>(0x80000019u)), static_cast<TColor>(0x80000019u));
  try {
    ini.ReadColor("C", "bad", 0);
    FAIL() << "no error";
  } catch (const ConvertError& e) {
    EXPECT_STREQ(e.what(), "\"reddish\" is an invalid integer");
  }
  // An empty value is still a value, so it throws instead of giving the default as a missing key
  // does. ReadInteger differs: it returns its default for both.
  EXPECT_THROW(ini.ReadColor("C", "empty", 0), ConvertError);
}

TEST_F(IniValues, CommaTextListsRoundTripThroughTheFile) {
  // An empty list is stored as empty text and a list of one empty item as two quotes, which keeps
  // them apart on reading.
  const StringList lists[] = {{}, {""}, {"a b"}, {"x\"y"}, {"a,b"}, {"", "a b", "x\"y", "a,b", "plain", ""}};
  {
    TBigIniFile ini(path);
    for (size_t i = 0; i < std::size(lists); ++i) ini.WriteCSV("L", std::to_string(i), lists[i]);
  }
  TBigIniFile ini(path);
  for (size_t i = 0; i < std::size(lists); ++i) {
    // The old item must vanish: ReadCSV replaces the list, where ReadList appends to it.
    StringList read{"old content"};
    ini.ReadCSV("L", std::to_string(i), read);
    EXPECT_EQ(read, lists[i]) << i;
  }
  StringList absent{"old content"};
  ini.ReadCSV("L", "missing", absent);
  EXPECT_TRUE(absent.empty());
}

TEST_F(IniValues, WritesThatWouldReadBackDifferentlyAreRefused) {
  give("[S]\nk=v\n");
  const std::string original = bytes();
  // Key "a=b" with value "v" would give the line a=b=v, which reads as key a with value b=v; "[a"
  // with "b]" would give [a=b], a section header. The split literal keeps the first letters of
  // "after" out of the hex escape.
  const struct {
    const char* section;
    const char* key;
    std::string value;
  } cases[] = {
      {"S", "a=b", "v"},          {"S", "a\nb", "v"},       {"S", "a\rb", "v"},
      {"S", "k", "line\nbreak"},  {"S", "k", "line\rbreak"}, {"S\nT", "k", "v"},
      {"S\r", "k", "v"},          {"S", "a\x1A", "v"},      {"S", "k", "before\x1A" "after"},
      {"S\x1A", "k", "v"},        {"S", "[a", "b]"},
  };
  {
    TBigIniFile ini(path);
    for (const auto& c : cases) {
      EXPECT_THROW(ini.WriteString(c.section, c.key, c.value), IniError)
          << testing::PrintToString(std::string(c.section)) << testing::PrintToString(std::string(c.key));
    }
    EXPECT_THROW(ini.WriteCSV("S", "list", StringList{"two\nlines"}), IniError);
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "v");
    StringList sections;
    ini.ReadSections(sections);
    EXPECT_EQ(sections, StringList{"S"});  // a refused write creates no section either
  }
  EXPECT_EQ(bytes(), original);

  try {
    TBigIniFile ini(path);
    ini.WriteString("S", "a=b", "v");
    FAIL() << "no error";
  } catch (const IniError& e) {
    EXPECT_NE(std::string(e.what()).find("\"a=b\""), std::string::npos) << e.what();
  }
}

TEST_F(IniValues, UnusualButFaithfulLinesAreStored) {
  // Near misses of the refused writes: [a=b has no closing bracket and a]=[b] does not start with
  // an opening one, so neither is a header. A value may hold an equals sign because the first one
  // in the line ends the key.
  const struct {
    const char* section;
    const char* key;
    const char* value;
  } cases[] = {
      {"a]b", "k", "v"}, {"[x]", "k", "v"}, {"S", "[a", "b"}, {"S", "a]", "[b]"}, {"S", "k", "a=b"},
      {"S", " spaced ", " v "}, {"S", ";c", "v"}, {"", "k", "in the nameless section"},
  };
  {
    TBigIniFile ini(path);
    for (const auto& c : cases) ini.WriteString(c.section, c.key, c.value);
  }
  TBigIniFile ini(path);
  for (const auto& c : cases) EXPECT_EQ(ini.ReadString(c.section, c.key, "<none>"), c.value) << c.section << " " << c.key;
}

}  // namespace
