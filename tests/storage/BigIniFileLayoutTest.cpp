// How INI text is read into sections and lines, and what a rewrite makes of it.
#include "IniFileFixture.h"

#include "ostrel/storage/BigIniFile.h"

using namespace ostrel::storage;
using ostrel::storage::test::IniFileTest;

namespace {

using IniLayout = IniFileTest;

// One write, then the whole file as the engine writes it back.
TEST_F(IniLayout, OneWriteRewritesTheWholeFile) {
  const struct {
    const char* file;  // nullptr: no file yet
    const char* section;
    const char* key;
    const char* value;
    const char* written;
  } cases[] = {
      {nullptr, "S", "k", "v", "[S]\r\nk=v\r\n\r\n"},
      // comment lines keep their place; blank lines and sections without lines are dropped
      {"[S]\n; c\na=1\n\nb=2\n[Empty]\n\n[T]\nt=1\n", "S", "a", "9",
       "[S]\r\n; c\r\na=9\r\nb=2\r\n\r\n[T]\r\nt=1\r\n\r\n"},
      // nothing after the end-of-text byte survives
      {"[S]\r\nk=v\x1A[T]\r\nt=1\r\n", "S", "n", "1", "[S]\r\nk=v\r\nn=1\r\n\r\n"},
      // lone CRs end lines
      {"[S]\rk=v\r", "S", "n", "1", "[S]\r\nk=v\r\nn=1\r\n\r\n"},
      // a file without headers keeps its lines ahead of the first section
      {"just text\nmore\n", "S", "k", "v", "just text\r\nmore\r\n[S]\r\nk=v\r\n\r\n"},
      // so does a byte-order mark, glued to the first header or not
      {"\xEF\xBB\xBF[S]\nk=v\n", "S", "k", "w", "\xEF\xBB\xBF[S]\r\nk=w\r\n\r\n"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(path);
    if (c.file) give(c.file);
    {
      TBigIniFile ini(path);
      ini.WriteString(c.section, c.key, c.value);
    }
    EXPECT_EQ(bytes(), c.written) << testing::PrintToString(std::string(c.file ? c.file : "<no file>"));
  }
}

TEST_F(IniLayout, NothingIsWrittenWithoutAChange) {
  { TBigIniFile ini(path); }
  EXPECT_FALSE(std::filesystem::exists(path));
  {
    TBigIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
    ini.DeleteKey("S", "k");  // creates S in memory only
    EXPECT_FALSE(ini.Modified());
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(IniLayout, ReadsLinesAsTheyStand) {
  const struct {
    const char* file;
    const char* section;
    const char* key;
    const char* value;  // nullptr: not found
  } cases[] = {
      {"[S]\nk=v\n", "S", "k", "v"},
      {"[S]\r\nk=v\r\n", "S", "k", "v"},
      {"[S]\rk=v\ra=b", "S", "a", "b"},          // a lone CR ends a line
      {"[S]\rk=v\ra=b", "S", "k", "v"},
      {"[S]\nk=v\x1A\nj=w\n", "S", "k", "v"},     // 0x1A ends the readable text
      {"[S]\nk=v\x1A\nj=w\n", "S", "j", nullptr},
      {"[S]\nKey =1\n", "S", "Key ", "1"},        // names are not trimmed
      {"[S]\nKey =1\n", "S", "Key", nullptr},
      {"[S]\n  Key=1\n", "S", "Key", nullptr},
      {"[S]\nKey = 1\n", "S", "Key ", " 1"},
      {"[S]\nk=a=b\n", "S", "k", "a=b"},          // the value runs from the first "="
      {"[S]\nk=\n", "S", "k", ""},
      {"[Sec]\nKEY=1\n", "sEC", "key", "1"},      // ASCII case does not matter
      {"[S]\nk=1\nk=2\n", "S", "k", "1"},         // the first entry wins
      {"[ Main ]\nk=1\n", " Main ", "k", "1"},
      {"[ Main ]\nk=1\n", "Main", "k", nullptr},
      {"[]\nk=1\n", "", "k", "1"},                // an empty section name
      {"[a[b]=c]\nk=1\n", "a[b]=c", "k", "1"},
      {"[S]\nk=1\n[T] \nt=2\n", "S", "t", "2"},   // "[T] " is not a header
      {"[S]\nk=1\n[T] \nt=2\n", "T", "t", nullptr},
      {"k=0\n[S]\nk=1\n", "S", "k", "1"},         // lines before the first header belong nowhere
      {"[S]\n; note\nk=1\n", "S", "; note", nullptr},
  };
  for (const auto& c : cases) {
    give(c.file);
    TBigIniFile ini(path);
    const std::string got = ini.ReadString(c.section, c.key, "<none>");
    EXPECT_EQ(got, c.value ? c.value : "<none>") << testing::PrintToString(std::string(c.file)) << " [" << c.section
                                                 << "] " << c.key;
  }
}

TEST_F(IniLayout, NewEntriesGoLastAndReplacedOnesKeepTheirPlace) {
  give("[A]\nKey=1\nz=2\n[B]\nb=1\n");
  {
    TBigIniFile ini(path);
    ini.WriteString("a", "KEY", "5");  // the key's spelling follows the latest write
    ini.WriteString("A", "new", "x");
    ini.WriteString("C", "c", "3");
  }
  EXPECT_EQ(bytes(), "[A]\r\nKEY=5\r\nz=2\r\nnew=x\r\n\r\n[B]\r\nb=1\r\n\r\n[C]\r\nc=3\r\n\r\n");
}

TEST_F(IniLayout, RepeatedSectionNamesKeepOnlyTheFirst) {
  give("[A]\nx=1\n[B]\nb=1\n[a]\ny=2\n[b]\nc=3\n");
  const std::string original = bytes();
  {
    TBigIniFile ini(path);
    EXPECT_EQ(ini.ReadString("A", "x", "d"), "1");
    EXPECT_EQ(ini.ReadString("A", "y", "d"), "d");
    EXPECT_EQ(ini.ReadString("b", "c", "d"), "d");
    StringList names;
    ini.ReadSections(names);
    EXPECT_EQ(names, (StringList{"A", "B"}));
    EXPECT_FALSE(ini.Modified());  // dropping them is not a change
  }
  EXPECT_EQ(bytes(), original);
  {
    TBigIniFile ini(path);
    ini.WriteString("B", "n", "1");
  }
  EXPECT_EQ(bytes(), "[A]\r\nx=1\r\n\r\n[B]\r\nb=1\r\nn=1\r\n\r\n");
}

TEST_F(IniLayout, ByteOrderMarkAndPreambleSurviveARewrite) {
  give("\xEF\xBB\xBF; generated file\n\n# keep me\n[S]\nk=v\n");
  {
    TBigIniFile ini(path);
    EXPECT_EQ(ini.ReadString("S", "k", "d"), "v");  // the mark does not hide the first header
    StringList all;
    ini.ReadAll(all);
    EXPECT_EQ(all, (StringList{"; generated file", "", "# keep me", "[S]", "k=v", ""}));
    ini.WriteString("S", "k", "w");
  }
  EXPECT_EQ(bytes(), "\xEF\xBB\xBF; generated file\r\n\r\n# keep me\r\n[S]\r\nk=w\r\n\r\n");
  {
    TBigIniFile ini(path);
    ini.EraseSection("S");
  }
  EXPECT_EQ(bytes(), "\xEF\xBB\xBF; generated file\r\n\r\n# keep me\r\n");
}

TEST_F(IniLayout, EmptyKeyErasesTheSectionAndAllEmptyOnlyFlushes) {
  give("[A]\na=1\n[B]\nb=1\n");
  {
    TBigIniFile ini(path);
    ini.WriteString("A", "", "anything");
    EXPECT_TRUE(ini.Modified());
    EXPECT_EQ(ini.ReadString("A", "a", "gone"), "gone");
    ini.WriteString("", "", "");  // flushes now
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(bytes(), "[B]\r\nb=1\r\n\r\n");
  }
}

TEST_F(IniLayout, SectionWhoseLastLineIsDeletedDisappears) {
  give("[A]\na=1\n[B]\nb=1\n");
  {
    TBigIniFile ini(path);
    ini.DeleteKey("A", "A");  // ASCII case does not matter
    StringList names;
    ini.ReadSections(names);
    EXPECT_EQ(names, (StringList{"A", "B"}));  // still there, empty, in memory
  }
  EXPECT_EQ(bytes(), "[B]\r\nb=1\r\n\r\n");
  TBigIniFile ini(path);
  StringList names;
  ini.ReadSections(names);
  EXPECT_EQ(names, StringList{"B"});
}

TEST_F(IniLayout, SectionAndEntryListings) {
  give("[S]\nb=2\n; note\na=1\n[E]\n[T]\nt=1\n");
  TBigIniFile ini(path);
  StringList names{"kept"};
  ini.ReadSection("s", names);
  EXPECT_EQ(names, (StringList{"kept", "b", "", "a"}));
  StringList lines{"kept"};
  ini.ReadSectionValues("S", lines);
  EXPECT_EQ(lines, (StringList{"kept", "b=2", "; note", "a=1"}));
  ini.ReadSection("missing", names);
  EXPECT_EQ(names.size(), 4u);
  StringList sections{"replaced"};
  ini.ReadSections(sections);
  EXPECT_EQ(sections, (StringList{"S", "E", "T"}));
  StringList all;
  ini.ReadAll(all);
  EXPECT_EQ(all, (StringList{"[S]", "b=2", "; note", "a=1", "", "[T]", "t=1", ""}));
}

TEST_F(IniLayout, FindItemResumesAtTheLastSectionFound) {
  give("[A]\na=1\n[B]\nb=1\n[C]\nc=1\n");
  TBigIniFile ini(path);
  EXPECT_EQ(ini.PrevSectionIndex(), 0);
  StringList* body = nullptr;
  EXPECT_EQ(ini.FindItem("c", "C", false, body), 0);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(*body, StringList{"c=1"});
  EXPECT_EQ(ini.PrevSectionIndex(), 2);
  EXPECT_EQ(ini.FindItem("A", "zz", false, body), -1);  // wraps around; key absent
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(ini.PrevSectionIndex(), 0);
  EXPECT_EQ(ini.FindItem("missing", "k", false, body), -1);
  EXPECT_EQ(body, nullptr);
  StringList* created = nullptr;
  EXPECT_EQ(ini.FindItem("D", "k", true, created), -1);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(ini.PrevSectionIndex(), 3);
  EXPECT_FALSE(ini.Modified());  // an empty section is no change
  for (int i = 0; i < 50; ++i) ini.WriteString("N" + std::to_string(i), "k", "v");
  StringList* again = nullptr;
  ini.FindItem("D", "k", false, again);
  EXPECT_EQ(again, created);  // earlier bodies stay where they were
}

TEST_F(IniLayout, EraseSectionKeepsLookupsWorking) {
  give("[A]\na=1\n[B]\nb=1\n[C]\nc=1\n");
  TBigIniFile ini(path);
  EXPECT_EQ(ini.ReadString("C", "c", "d"), "1");
  ini.EraseSection("c");
  EXPECT_TRUE(ini.Modified());
  EXPECT_EQ(ini.PrevSectionIndex(), 0);
  EXPECT_EQ(ini.ReadString("B", "b", "d"), "1");
  EXPECT_EQ(ini.ReadString("C", "c", "d"), "d");
  ini.EraseSection("missing");
  StringList names;
  ini.ReadSections(names);
  EXPECT_EQ(names, (StringList{"A", "B"}));
}

TEST_F(IniLayout, SetFileNameFlushesAndSwitches) {
  const std::string other = dir.file("other.ini");
  ostrel::test::writeFile(other, "[O]\no=1\n");
  TBigIniFile ini(path);
  ini.WriteString("S", "k", "v");
  ini.SetFileName(other);
  EXPECT_EQ(bytes(), "[S]\r\nk=v\r\n\r\n");
  EXPECT_EQ(ini.FileName(), other);
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
  EXPECT_EQ(ini.ReadString("O", "o", "d"), "1");
  ini.SetFileName("");
  EXPECT_EQ(ini.ReadString("O", "o", "d"), "d");
  ini.WriteString("X", "x", "1");
  EXPECT_NO_THROW(ini.UpdateFile());  // no file name: nothing to write
  EXPECT_FALSE(ini.Modified());
}

TEST_F(IniLayout, LoadFileAddsAnotherFilesSectionsFirstOneWins) {
  give("[A]\na=1\n");
  const std::string other = dir.file("other.ini");
  ostrel::test::writeFile(other, "stray\n[a]\na=2\nb=2\n[B]\nb=1\n");
  {
    TBigIniFile ini(path);
    ini.LoadFile(other);
    EXPECT_FALSE(ini.Modified());
    EXPECT_EQ(ini.ReadString("A", "a", "d"), "1");
    EXPECT_EQ(ini.ReadString("A", "b", "d"), "d");
    EXPECT_EQ(ini.ReadString("B", "b", "d"), "1");
    ini.WriteString("A", "a", "3");
  }
  EXPECT_EQ(bytes(), "[A]\r\na=3\r\n\r\n[B]\r\nb=1\r\n\r\n");
}

TEST_F(IniLayout, FolderInsteadOfFileReadsAsEmpty) {
  TBigIniFile ini(dir.path());
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "d");
}

}  // namespace
