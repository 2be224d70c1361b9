// Files stored inside INI files: the exact layout written, the exact bytes given back, and the
// older text form that earlier versions stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "TestSupport.h"
#include "ostrel/storage/Base64.h"
#include "ostrel/storage/IniError.h"
#include "ostrel/storage/IniFunctions.h"

using namespace ostrel::storage;
using ostrel::test::readFile;
using ostrel::test::writeFile;

namespace fs = std::filesystem;

namespace {

class StoredFiles : public ::testing::Test {
protected:
  ostrel::test::ScratchFolder dir;
  const std::string ini = dir.file("store.ini");
  const std::string output = dir.file("out.bin");

  void SetUp() override { writeFile(ini, "[Info]\r\nMade=yes\r\n"); }
  // An INI file holding one section "Attachment_f.txt" with the given lines.
  void storedByHand(const std::string& lines) {
    writeFile(ini, "[Attachments]\r\nCount=1\r\n1=f.txt\r\n[Attachment_f.txt]\r\nOriginalFilename=f.txt\r\n" + lines);
  }
};

TEST_F(StoredFiles, AnyFileIsStoredInThisLayoutAndComesBackByteForByte) {
  const std::string bytes("\r\n  lead\0\xff\rtrail \n\n", 19);
  const std::string file = dir.file("f.bin");
  writeFile(file, bytes);
  iniWriteTextFile(ini, file);

  const std::string text = std::regex_replace(readFile(ini), std::regex("ID=\\{[0-9A-F-]{36}\\}"), "ID=<guid>");
  EXPECT_EQ(text, "[Info]\r\nMade=yes\r\n\r\n[Attachments]\r\nCount=1\r\n1=f.bin\r\n\r\n[Attachment_f.bin]\r\n"
                  "OriginalFilename=" + file + "\r\nID=<guid>\r\nContent=" + base64Encode(bytes) +
                  "\r\nSize=19\r\n\r\n");
  ASSERT_TRUE(iniReadTextFile(ini, "f.bin", output));
  EXPECT_EQ(readFile(output), bytes);
}

// Sections without a matching "Size" come back as text, as they always did: trimmed of
// surrounding blanks and control characters, ending in one CR LF.
TEST_F(StoredFiles, TheOlderTextFormComesBackAsItAlwaysDid) {
  const std::string text = "\r\n  first\r\nsecond  \r\n\r\n";
  struct Case {
    std::string sizeLine;
    std::string expected;
  } const cases[] = {
      {"", "first\r\nsecond\r\n"},                       // stored without a size
      {"Size=3\r\n", "first\r\nsecond\r\n"},             // a size that is not the content's
      {"Size=x22\r\n", "first\r\nsecond\r\n"},           // not a number
      {"Size=" + std::to_string(text.size()) + "\r\n", text},  // the exact form
  };
  for (const Case& c : cases) {
    storedByHand("ID=x\r\nContent=" + base64Encode(text) + "\r\n" + c.sizeLine);
    ASSERT_TRUE(iniReadTextFile(ini, "f.txt", output)) << c.sizeLine;
    EXPECT_EQ(readFile(output), c.expected) << c.sizeLine;
  }
  storedByHand("Content= \t\r\n");
  ASSERT_TRUE(iniReadTextFile(ini, "f.txt", output));
  EXPECT_EQ(readFile(output), "");
}

TEST_F(StoredFiles, NothingStoredLeavesTheOutputAlone) {
  writeFile(output, "keep");
  storedByHand("ID=x\r\n");  // a section without content
  EXPECT_FALSE(iniReadTextFile(ini, "f.txt", output));
  EXPECT_FALSE(iniReadTextFile(ini, "other.txt", output));
  EXPECT_FALSE(iniReadTextFile(dir.file("missing.ini"), "f.txt", output));
  EXPECT_EQ(readFile(output), "keep");
}

TEST_F(StoredFiles, NamesTheLayoutCannotCarryAreRefused) {
  const std::string before = readFile(ini);
  fs::create_directory(dir.file("line\nbreak"));
  for (const std::string name : {"a]b.txt", "a=b.txt", "a\nb.txt", "a\rb.txt", "line\nbreak/ok.txt"}) {
    writeFile(dir.file(name), "x");
    EXPECT_THROW(iniWriteTextFile(ini, dir.file(name)), IniError) << name;
  }
  EXPECT_EQ(readFile(ini), before);
}

}  // namespace
