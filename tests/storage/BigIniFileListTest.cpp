// Numbered-key lists: "Count" plus the keys "1" ... "N".
#include "IniFileFixture.h"

#include "ostrel/storage/BigIniFile.h"
#include "ostrel/storage/IniError.h"

using namespace ostrel::storage;
using ostrel::storage::test::IniFileTest;

namespace {

using IniLists = IniFileTest;

TEST_F(IniLists, WriteListLayoutKeepsOtherLines) {
  give("[L]\nother=x\nCount=1\n1=old\n; note\n");
  {
    TBigIniFile ini(path);
    ini.WriteList("L", {"a", "b", "c"});
    ini.WriteList("New", {});
  }
  EXPECT_EQ(bytes(), "[L]\r\nother=x\r\nCount=3\r\n; note\r\n1=a\r\n2=b\r\n3=c\r\n\r\n[New]\r\nCount=0\r\n\r\n");
  {
    TBigIniFile ini(path);
    ini.WriteList("L", {"z"});  // the surplus numbered keys go
  }
  EXPECT_EQ(bytes(), "[L]\r\nother=x\r\nCount=1\r\n; note\r\n1=z\r\n\r\n[New]\r\nCount=0\r\n\r\n");
}

TEST_F(IniLists, WritingTheSameListLeavesTheFileAlone) {
  const StringList list{"first", "", "a=b", "last"};
  {
    TBigIniFile ini(path);
    ini.WriteString("L", "keep", "1");
    ini.WriteList("L", list);
  }
  const std::string written = bytes();
  makeOld();
  {
    TBigIniFile ini(path);
    ini.WriteList("L", list);
    EXPECT_FALSE(ini.Modified());
  }
  EXPECT_TRUE(stillOld());
  EXPECT_EQ(bytes(), written);

  // A list written by hand in another order is the same list, but not the same section.
  give("[L]\n1=first\nCount=1\n");
  makeOld();
  {
    TBigIniFile ini(path);
    ini.WriteList("L", {"first"});
    EXPECT_TRUE(ini.Modified());
  }
  EXPECT_FALSE(stillOld());
  EXPECT_EQ(bytes(), "[L]\r\nCount=1\r\n1=first\r\n\r\n");
}

TEST_F(IniLists, AnEarlierChangeStaysAChange) {
  give("[L]\nCount=1\n1=a\n");
  {
    TBigIniFile ini(path);
    ini.WriteString("Other", "k", "v");
    ini.WriteList("L", {"a"});
    EXPECT_TRUE(ini.Modified());
  }
  EXPECT_EQ(bytes(), "[L]\r\nCount=1\r\n1=a\r\n\r\n[Other]\r\nk=v\r\n\r\n");
}

TEST_F(IniLists, ReadListAppendsAndFillsGapsWithTheDefault) {
  give("[L]\nCount=4\n1=a\n3=c\n4=d\n03=not a list key\n[Empty]\nk=v\n[Neg]\nCount=-5\n1=x\n");
  TBigIniFile ini(path);
  StringList list{"kept"};
  ini.ReadList("L", list, "?");
  EXPECT_EQ(list, (StringList{"kept", "a", "?", "c", "d"}));
  StringList none;
  ini.ReadList("Empty", none, "?");
  ini.ReadList("Neg", none, "?");
  ini.ReadList("Missing", none, "?");
  EXPECT_TRUE(none.empty());
}

TEST_F(IniLists, DuplicateNumberedKeysBehaveLikeSingleKeyOperations) {
  // The first "1" is the list item; deleting the old list removes only that one, and the next
  // write of key 1 then replaces the duplicate in place.
  give("[L]\nCount=2\n1=a\n2=b\n1=dup\n");
  TBigIniFile ini(path);
  StringList list;
  ini.ReadList("L", list, "");
  EXPECT_EQ(list, (StringList{"a", "b"}));
  ini.WriteList("L", {"x", "y"});
  StringList lines;
  ini.ReadSectionValues("L", lines);
  EXPECT_EQ(lines, (StringList{"Count=2", "1=x", "2=y"}));
}

TEST_F(IniLists, HugeCountStopsAtTheHighestKeyPresent) {
  give("[L]\nCount=2147483647\n1=a\n3=c\n");
  TBigIniFile ini(path);
  StringList list;
  ini.ReadList("L", list, "-");
  EXPECT_EQ(list, (StringList{"a", "-", "c"}));
  ini.WriteList("L", {"x"});  // deleting an old list of that "Count" is no burden either
  StringList lines;
  ini.ReadSectionValues("L", lines);
  EXPECT_EQ(lines, (StringList{"Count=1", "1=x"}));
}

// A script's lines: the same text as ReadList's lines, but a run of missing keys is one entry of
// line breaks, so a "Count" far above the keys present costs nothing in proportion to it.
TEST_F(IniLists, ReadListLinesGivesReadListsTextWithGapsAsLineBreaks) {
  const auto joined = [](const StringList& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  };
  give("[L]\nCount=9\n1=a\n3=c\n7=g\n8=h\n1=dup\n[Late]\nCount=3\n3=c\n");
  TBigIniFile ini(path);
  for (const char* section : {"L", "Late", "Missing"}) {
    SCOPED_TRACE(section);
    StringList list;
    StringList lines;
    ini.ReadList(section, list, "");
    ini.ReadListLines(section, lines);
    EXPECT_EQ(joined(lines), joined(list));
  }
  StringList lines;
  ini.ReadListLines("L", lines);
  EXPECT_EQ(lines, (StringList{"a", "", "c", "\n\n", "g", "h"}));

  give("[Script]\nCount=16777216\n16777216=end.\n");
  TBigIniFile far(path);
  StringList script;
  far.ReadListLines("Script", script);
  ASSERT_EQ(script.size(), 2u);
  EXPECT_EQ(script[0], std::string(16777214, '\n'));
  EXPECT_EQ(script[1], "end.");
}

TEST_F(IniLists, ListsBeyondTheLimitAreAnError) {
  give("[L]\nCount=2147483647\n2147483647=far away\n");
  TBigIniFile ini(path);
  StringList list;
  EXPECT_THROW(ini.ReadList("L", list, ""), IniError);
  EXPECT_TRUE(list.empty());
}

TEST_F(IniLists, RefusedItemChangesNothing) {
  give("[L]\nCount=1\n1=a\n");
  const std::string original = bytes();
  {
    TBigIniFile ini(path);
    EXPECT_THROW(ini.WriteList("L", {"fine", "two\nlines"}), IniError);
    EXPECT_THROW(ini.WriteList("L\n", {"fine"}), IniError);
    EXPECT_FALSE(ini.Modified());
  }
  EXPECT_EQ(bytes(), original);
}

TEST_F(IniLists, LongListRoundTrip) {
  StringList list;
  for (int i = 0; i < 20000; ++i) list.push_back("line " + std::to_string(i));
  {
    TBigIniFile ini(path);
    ini.WriteList("Script", list);
  }
  TBigIniFile ini(path);
  StringList read;
  ini.ReadList("Script", read, "");
  EXPECT_EQ(read, list);
}

}  // namespace
