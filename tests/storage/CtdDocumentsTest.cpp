// CTD documents: the exact bytes each kind is written back in, the private working copy, and the
// reading interface.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/CtdDocuments.h"
#include "ostrel/storage/FileError.h"

using namespace ostrel::storage;
using ostrel::test::readFile;
using ostrel::test::writeFile;

namespace fs = std::filesystem;

namespace {

// Each test gets its own temporary folder, so any working copy left behind can be seen. Members
// are destroyed in reverse order, so TMPDIR is restored before the scratch folder goes.
class CtdDocuments : public ::testing::Test {
protected:
  ostrel::test::ScratchFolder dir;
  const std::string temp = dir.file("tmp");
  std::optional<ostrel::test::ScopedEnv> tmpdir;

  void SetUp() override {
    fs::create_directory(temp);
    tmpdir.emplace("TMPDIR", temp);
  }
  // What the temporary folder holds: working copies must never stay.
  std::string tempListing() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(temp)) names += e.path().filename().string() + " ";
    return names;
  }
  // The result lands in the scratch folder, not in temp, so it never shows up in tempListing().
  std::string inflated(const std::string& path) const {
    fileDecompress(path, dir.file("inflated.ini"));
    return readFile(dir.file("inflated.ini"));
  }
  std::string compressed(const std::string& name, const std::string& text) const {
    writeFile(dir.file("plain.ini"), text);
    fileCompress(dir.file("plain.ini"), dir.file(name));
    return dir.file(name);
  }
};

const std::string kStart = "[Properties]\nTitle=T\n";
// The item keeps its leading blanks and its equals sign, and the empty line is stored as "2=", so
// Count still matches the number of lines.
const std::string kAfterAdd =
    "[Properties]\r\nTitle=T\r\n\r\n[Sections]\r\nCount=1\r\n1=Intro\r\n\r\n[Section_Intro]\r\nCount=2\r\n1=  a = b\r\n2=\r\n\r\n";

void addIntro(const std::string& document) {
  ostrel::ui::TStringList lines;
  lines.Add("  a = b");
  lines.Add("");
  ostrel::ui::TStringList* content = &lines;
  CTDAddSection(document, "Intro", content);
}

TEST_F(CtdDocuments, EachKindIsWrittenBackInItsOwnForm) {
  const std::string ctd = compressed("doc.CTD", kStart);
  addIntro(ctd);
  const std::string bytes = readFile(ctd);
  // Without this stop, substr would still work on a shorter file, but the comparison below would
  // not show that the size was the trouble.
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\x78\xDA");
  EXPECT_EQ(inflated(ctd), kAfterAdd);

  const std::string stxt = dir.file("doc.stxt");
  writeFile(stxt, kStart);
  addIntro(stxt);
  EXPECT_EQ(readFile(stxt), kAfterAdd);

  const std::string other = dir.file("doc.ini");
  writeFile(other, kStart);
  addIntro(other);
  // With another extension the document is left untouched, down to its bare line feeds, and a .ctd
  // file that does not exist is not created.
  EXPECT_EQ(readFile(other), kStart);
  addIntro(dir.file("new.ctd"));
  EXPECT_FALSE(fs::exists(dir.file("new.ctd")));
  EXPECT_EQ(tempListing(), "");
}

// The working copy has a name of its own: a link planted under the name a fixed scheme would
// use leads nowhere, and failures leave no copy behind.
TEST_F(CtdDocuments, TheWorkingCopyIsPrivateAndAlwaysRemoved) {
  const std::string victim = dir.file("victim.txt");
  writeFile(victim, "victim");
  fs::create_symlink(victim, temp + "/doc.~ctd");
  const std::string ctd = compressed("doc.ctd", kStart);
  CTDSetProperty(ctd, "Author", "A");
  EXPECT_EQ(readFile(victim), "victim");
  EXPECT_EQ(CTDReadProperty(ctd, "author"), "A");

  // The failed write must leave both content and mode as they were, so that a refusal does not
  // quietly make the file writable.
  ASSERT_EQ(::chmod(ctd.c_str(), 0444), 0);
  const std::string before = readFile(ctd);
  EXPECT_THROW(CTDSetProperty(ctd, "Author", "B"), FileError);
  EXPECT_EQ(readFile(ctd), before);
  struct stat st {};
  ASSERT_EQ(::stat(ctd.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);

  // Half a compressed stream cannot be unpacked in full. The error has to come before anything is
  // written back, or the remaining half would be lost too.
  writeFile(dir.file("cut.ctd"), before.substr(0, before.size() / 2));
  EXPECT_THROW(CTDSetProperty(dir.file("cut.ctd"), "Author", "B"), FileError);
  EXPECT_EQ(readFile(dir.file("cut.ctd")), before.substr(0, before.size() / 2));
  // Only the planted link is left. The blank at the end comes from tempListing(), which adds one
  // after each name.
  EXPECT_EQ(tempListing(), "doc.~ctd ");
}

TEST_F(CtdDocuments, TheReaderGivesEveryPartAndWritesNothing) {
  const std::string stxt = dir.file("doc.stxt");
  const std::string text =
      "[Sections]\r\nCount=3\r\n1=One\r\n3=Three\r\n[Section_One]\r\nCount=1\r\n1=[B]x[/B]\r\n"
      "[Properties]\r\nTitle=T\r\n[Properties_Notes]\r\nCount=2\r\n1=n1\r\n2=n2\r\n[Favorites]\r\nCount=1\r\n1=One\r\n";
  writeFile(stxt, text);
  // The mode and the byte comparison at the end together show that reading neither needs nor makes
  // a write.
  ASSERT_EQ(::chmod(stxt.c_str(), 0444), 0);
  CtdReader reader(stxt);
  EXPECT_EQ(reader.SectionNames(), (StringList{"One", "", "Three"}));  // a missing item reads empty
  EXPECT_EQ(reader.Section("one"), (StringList{"[B]x[/B]"}));
  // "Three" is listed but has no [Section_Three], which reads as an empty list and not as an
  // error.
  EXPECT_EQ(reader.Section("Three"), StringList{});
  EXPECT_EQ(reader.Property("TITLE"), "T");
  EXPECT_EQ(reader.Notes(), (StringList{"n1", "n2"}));
  EXPECT_EQ(reader.Bookmarks(), (StringList{"One"}));
  EXPECT_EQ(readFile(stxt), text);
  EXPECT_EQ(tempListing(), "");
  // A missing file also reads as an empty document.
  EXPECT_EQ(CtdReader(dir.file("missing.ctd")).SectionNames(), StringList{});
}

}  // namespace
