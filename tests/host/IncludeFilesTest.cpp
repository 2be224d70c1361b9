// Include files: the path a script's include names, and the unpacking of ".dsc" includes.

#include "ostrel/host/IncludeFiles.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "HostTestSupport.h"
#include "TestSupport.h"

namespace ostrel::host {
namespace {

using test::KeepCurrentFolder;
using test::ZlibStream;

TEST(IncludePath, RelativeNamesAreFoundInTheMainFolder) {
  struct Case {
    const char* written;
    const char* expected;
  };
  // The result is checked as text: every quote goes, even the one inside "it's.pas", backslashes
  // become slashes, and ".." is folded away, so "../shared/inc.pas" under /scripts/main/ gives
  // /scripts/shared/inc.pas. An absolute name ignores the main folder.
  const Case cases[] = {
      {"inc.pas", "/scripts/main/inc.pas"},
      {"'inc.pas'", "/scripts/main/inc.pas"},
      {"\"inc.pas\"", "/scripts/main/inc.pas"},
      {"it's.pas", "/scripts/main/its.pas"},
      {"lib\\inc.pas", "/scripts/main/lib/inc.pas"},
      {"../shared/inc.pas", "/scripts/shared/inc.pas"},
      {"/abs/inc.pas", "/abs/inc.pas"},
      {"'/abs/inc.pas'", "/abs/inc.pas"},
  };
  for (const Case& c : cases) EXPECT_EQ(includePath(c.written, "/scripts/main/"), c.expected) << c.written;
}

TEST(MainFolder, ResolvedToAnAbsoluteFolderOnce) {
  // The current folder belongs to the whole process, so the change below would leak into later
  // tests if it were not restored.
  KeepCurrentFolder keep;
  ostrel::test::ScratchFolder dir;
  std::filesystem::create_directories(dir.file("sub"));
  std::filesystem::current_path(dir.path());
  // Read back from the system instead of taken from dir.path(), as the two spellings can differ
  // when a symbolic link is on the way.
  const std::string base = std::filesystem::current_path().string() + "/";
  EXPECT_EQ(mainFolder("sub/main.ostr"), base + "sub/");
  EXPECT_EQ(mainFolder("sub\\main.ostr"), base + "sub/");
  EXPECT_EQ(mainFolder("./sub/../sub/main.ostr"), base + "sub/");
  EXPECT_EQ(mainFolder("main.ostr"), base);
  EXPECT_EQ(mainFolder("/opt/x/main.ostr"), "/opt/x/");
}

TEST(DscInclude, InflatedTextGetsCrLfAfterEveryLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // CR LF, a lone LF and a lone CR each count as one line end. A last line without an end gets
  // one, an end already there adds no empty line, and empty text stays empty.
  const Case cases[] = {
      {"", ""},
      {"one", "one\r\n"},
      {"a\r\nb", "a\r\nb\r\n"},
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\rb\r", "a\r\nb\r\n"},
      {"a\n\nb", "a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(inflateDscInclude(ZlibStream(c.text), "x.dsc"), c.expected) << c.text;
}

TEST(DscInclude, AnythingButOneCompleteStreamIsRefused) {
  const std::string good = ZlibStream("const K = 1;");
  // A zlib stream ends in a four-byte checksum, so dropping three bytes leaves all the data intact
  // and only the check incomplete.
  const std::string cases[] = {
      "",
      "const K = 1;",                       // plain text
      good.substr(0, good.size() - 3),      // cut inside the checksum
      good.substr(0, good.size() / 2),      // cut inside the data
      good + "tail",                        // bytes after the stream
      std::string("\x78\x9c") + "garbage",  // a header, then no deflate data
  };
  for (const std::string& bytes : cases) {
    try {
      inflateDscInclude(bytes, "broken.dsc");
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
    } catch (const EIncludeError& e) {
      EXPECT_NE(std::string(e.what()).find("broken.dsc"), std::string::npos);
    }
  }
}

TEST(LoadInclude, DscFilesAreInflatedOthersHandedOverByteForByte) {
  ostrel::test::ScratchFolder dir;
  // The length of 8 is needed: without it the string would end at the NUL, after 4 characters.
  const std::string raw = std::string("a\r\nb\0c\rd", 8);
  ostrel::test::writeFile(dir.file("plain.pas"), raw);
  ostrel::test::writeFile(dir.file("packed.DSC"), ZlibStream("x\ny"));
  // Here ".dsc" is not the last extension, so the compressed bytes must come back as they are.
  ostrel::test::writeFile(dir.file("fake.dsc.pas"), ZlibStream("x"));

  std::string out;
  ASSERT_TRUE(loadInclude(dir.file("plain.pas"), out));
  EXPECT_EQ(out, raw);
  ASSERT_TRUE(loadInclude(dir.file("packed.DSC"), out));
  EXPECT_EQ(out, "x\r\ny\r\n");
  ASSERT_TRUE(loadInclude(dir.file("fake.dsc.pas"), out));
  EXPECT_EQ(out, ZlibStream("x"));

  // A marker value, to show that a failed load leaves the caller's string alone.
  out = "untouched";
  EXPECT_FALSE(loadInclude(dir.file("missing.pas"), out));
  EXPECT_FALSE(loadInclude(dir.path(), out)) << "a folder is no include file";
  EXPECT_EQ(out, "untouched");
}

}  // namespace
}  // namespace ostrel::host
