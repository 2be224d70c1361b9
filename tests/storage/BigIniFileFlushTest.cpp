// When the file is written, and what a failed read or write leaves behind.
#include "FileSizeLimit.h"
#include "IniFileFixture.h"

#include <unistd.h>

#include "ostrel/storage/BigIniFile.h"
#include "ostrel/storage/IniError.h"

using namespace ostrel::storage;
using ostrel::storage::test::FileSizeLimit;
using ostrel::storage::test::IniFileTest;

namespace {

using IniFlush = IniFileTest;

TEST_F(IniFlush, UnchangedContentIsNotRewritten) {
  // The bare \n endings matter: a rewrite uses \r\n, so the byte comparison would reveal one even
  // if the content were the same.
  give("[S]\nk=v\n; c\n[T]\nt=1\n");
  const std::string original = bytes();
  makeOld();
  {
    TBigIniFile ini(path);
    ini.WriteString("S", "k", "v");  // identical line
    // The number is written as "1", which gives the line t=1 that is already there.
    ini.WriteInteger("T", "t", 1);
    ini.DeleteKey("S", "missing");
    ini.EraseSection("Missing");
    ini.DeleteKey("Missing", "k");  // creates an empty section in memory, which is never written
    StringList all;
    ini.ReadAll(all);
    EXPECT_FALSE(ini.Modified());
    // Neither this call nor the destructor after it has anything to write.
    ini.UpdateFile();
  }
  EXPECT_TRUE(stillOld());
  EXPECT_EQ(bytes(), original);
  {
    TBigIniFile ini(path);
    ini.WriteString("S", "K", "v");  // same value, but the key's spelling changes: a change
  }
  EXPECT_FALSE(stillOld());
  // One change normalises the whole file: \r\n endings and a blank line after each section, with
  // the comment kept in its place.
  EXPECT_EQ(bytes(), "[S]\r\nK=v\r\n; c\r\n\r\n[T]\r\nt=1\r\n\r\n");
}

TEST_F(IniFlush, UpdateFileWritesAndClearsModified) {
  TBigIniFile ini(path);
  ini.WriteString("S", "k", "v");
  EXPECT_TRUE(ini.Modified());
  std::string error;
  // This overload reports through its result and the error text, where the one without an argument
  // throws IniError.
  EXPECT_TRUE(ini.UpdateFile(error)) << error;
  EXPECT_FALSE(ini.Modified());
  EXPECT_EQ(bytes(), "[S]\r\nk=v\r\n\r\n");
}

TEST_F(IniFlush, MissingFolderIsReportedAndNothingIsCreated) {
  const std::string target = dir.file("no/such/folder/test.ini");
  TBigIniFile ini(target);
  ini.WriteString("S", "k", "v");
  try {
    ini.UpdateFile();
    FAIL() << "no error";
  } catch (const IniError& e) {
    EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
  }
  // A failed flush must not clear the flag, or the later attempt would find nothing to write.
  EXPECT_TRUE(ini.Modified());  // the changes are still pending
  std::string error;
  EXPECT_FALSE(ini.UpdateFile(error));
  EXPECT_NE(error.find("test.ini"), std::string::npos) << error;
  // Not even the first missing folder of the path may be made.
  EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
}

TEST_F(IniFlush, FailedWriteLeavesTheOldFileIntact) {
  give("[S]\nk=old\n");
  const std::string original = bytes();
  TBigIniFile ini(path);
  // 4096 bytes are far beyond the limit of 16 set below, so the new content cannot be written in
  // full.
  ini.WriteString("S", "k", std::string(4096, 'x'));
  bool ok = true;
  std::string error;
  {
    FileSizeLimit limit(16);
    // The outcome is stored and checked after the block, so that no test output is produced while
    // the limit holds.
    ok = ini.UpdateFile(error);
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(bytes(), original);
  // The folder must hold the INI file alone; a partly written temporary file would make the count
  // 2.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);  // no leftovers
  // Once the cause is gone, the pending changes can still be written.
  EXPECT_TRUE(ini.UpdateFile(error)) << error;
  EXPECT_EQ(bytes(), "[S]\r\nk=" + std::string(4096, 'x') + "\r\n\r\n");
}

TEST_F(IniFlush, ReadOnlyFolderIsReportedAndTheFileKept) {
  if (::geteuid() == 0) GTEST_SKIP() << "folder permissions do not bind root";
  give("[S]\nk=old\n");
  const std::string original = bytes();
  // The owner can still look up and read the file, but can create nothing in the folder.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  TBigIniFile ini(path);
  ini.WriteString("S", "k", "new");
  EXPECT_THROW(ini.UpdateFile(), IniError);
  // Restored before the folder is used again; the expectation above is not fatal, so this line is
  // reached even if it fails.
  std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(bytes(), original);
}

TEST_F(IniFlush, DestructorFlushesButNeverThrows) {
  {
    TBigIniFile ini(path);
    ini.WriteString("S", "k", "v");
  }
  EXPECT_EQ(bytes(), "[S]\r\nk=v\r\n\r\n");
  // The destructor cannot report the failed flush, so the change is lost silently here. An
  // exception escaping from it would end the process, as destructors are noexcept by default.
  EXPECT_NO_THROW({
    TBigIniFile ini(dir.file("missing/folder.ini"));
    ini.WriteString("S", "k", "v");
  });
}

TEST_F(IniFlush, SetFileNameKeepsTheOldFileWhenItsFlushFails) {
  const std::string target = dir.file("missing/a.ini");
  TBigIniFile ini(target);
  ini.WriteString("S", "k", "v");
  // The flush to the old name comes first. When it throws, the switch has not happened, so name,
  // content and pending change are as before.
  EXPECT_THROW(ini.SetFileName(path), IniError);
  EXPECT_EQ(ini.FileName(), target);
  EXPECT_EQ(ini.ReadString("S", "k", "d"), "v");
  EXPECT_TRUE(ini.Modified());
}

TEST_F(IniFlush, UnreadableFileIsAnErrorAndNeverOverwritten) {
  if (::geteuid() == 0) GTEST_SKIP() << "file permissions do not bind root";
  give("[S]\nk=v\n");
  // The file stays writable, so its permissions would not stop a rewrite; the refusal to load it
  // has to.
  std::filesystem::permissions(path, std::filesystem::perms::owner_write);
  EXPECT_THROW(TBigIniFile ini(path), IniError);
  TBigIniFile ini("");
  EXPECT_THROW(ini.SetFileName(path), IniError);
  EXPECT_EQ(ini.FileName(), "");
  // The name is still empty, so this change stays in memory and the flush writes no file. Had the
  // failed switch kept the new name, the flush would replace the unread content.
  ini.WriteString("S", "other", "x");
  ini.UpdateFile();
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  EXPECT_EQ(bytes(), "[S]\nk=v\n");
}

TEST_F(IniFlush, WritesThroughASymbolicLink) {
  const std::string real = dir.file("real.ini");
  ostrel::test::writeFile(real, "[S]\nk=old\n");
  std::filesystem::create_symlink(real, path);
  {
    TBigIniFile ini(path);
    ini.WriteString("S", "k", "new");
  }
  // Renaming a new file onto the link's own path would have turned it into a regular file and left
  // the target old.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(ostrel::test::readFile(real), "[S]\r\nk=new\r\n\r\n");
}

}  // namespace
