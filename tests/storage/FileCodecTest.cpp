// What the file codecs leave behind when writing fails, what the command-line tools make of our
// gzip files, and the folder links an archive may not write through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/FileError.h"
#include "ostrel/storage/ZipArchive.h"

using namespace ostrel::storage;
using ostrel::storage::test::FileSizeLimit;
using ostrel::test::readFile;
using ostrel::test::writeFile;

namespace fs = std::filesystem;

namespace {

class FileCodecs : public ::testing::Test {
protected:
  ostrel::test::ScratchFolder dir;
  void SetUp() override { fs::current_path(dir.path()); }
  void TearDown() override { fs::current_path("/"); }

  // Text that compresses, of the given size.
  static std::string text(size_t size) {
    std::string t;
    for (size_t i = 0; t.size() < size; ++i) t += std::to_string(i * 7919 % 100003) + ",";
    t.resize(size);
    return t;
  }
  // The names in the scratch folder, hidden ones included.
  std::string listing() const {
    std::string names;
    for (const auto& e : fs::directory_iterator(dir.path())) names += e.path().filename().string() + " ";
    return names;
  }
};

TEST_F(FileCodecs, AFullDiskLeavesTheOutputAsItWas) {
  writeFile("big.txt", text(200000));
  fileCompress("big.txt", "big.z");
  {
    writeFile("out.txt", "old");
    FileSizeLimit limit(1000);
    EXPECT_THROW(fileDecompress("big.z", "out.txt"), FileError);
  }
  EXPECT_EQ(readFile("out.txt"), "old");
  EXPECT_EQ(listing().find(".out.txt."), std::string::npos) << listing();
}

TEST_F(FileCodecs, GzipFilesAreWhatGzipReads) {
  const std::string content = text(300000);
  writeFile("g.txt", content);
  fileGZipCompress("g.txt");
  const ostrel::test::ProgramRun run = ostrel::test::runProgram({"/bin/gzip", "-dc", "g.txt.gz"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(run.out == content);
  EXPECT_EQ(readFile("g.txt"), content);  // the source stays
  // Given the name without ".gz", the ".gz" file is read; the folder becomes the current one.
  fs::remove("g.txt");
  fs::current_path("/");
  fileGZipDecompress(dir.file("g.txt"));
  EXPECT_EQ(fs::current_path(), fs::path(dir.path()));
  EXPECT_TRUE(readFile("g.txt") == content);
}

TEST_F(FileCodecs, ExtractionNeverWritesThroughALink) {
  fs::create_directories("src/sub");
  writeFile("src/sub/b.txt", "b");
  writeFile("src/a.txt", "a");
  ostrel::ui::TStringList* names = new ostrel::ui::TStringList;
  names->Add("a.txt");
  names->Add("sub/b.txt");
  fileZipList(dir.file("x.zip"), dir.file("src"), names);
  delete names;
  fs::current_path(dir.path());

  // A folder on the way that is a link: refused, nothing lands where it leads.
  fs::create_directories("elsewhere");
  fs::create_directories("out1");
  fs::create_directory_symlink(dir.file("elsewhere"), "out1/sub");
  EXPECT_THROW(fileUnzipAllToPath("x.zip", "out1"), FileError);
  EXPECT_FALSE(fs::exists("elsewhere/b.txt"));

  // A link standing where a file goes is replaced by the file; its target is left alone.
  fs::create_directories("out2");
  writeFile("target.txt", "keep");
  fs::create_symlink(dir.file("target.txt"), "out2/a.txt");
  fileUnzipAllToPath("x.zip", "out2");
  EXPECT_FALSE(fs::is_symlink("out2/a.txt"));
  EXPECT_EQ(readFile("out2/a.txt"), "a");
  EXPECT_EQ(readFile("out2/sub/b.txt"), "b");
  EXPECT_EQ(readFile("target.txt"), "keep");
}

TEST_F(FileCodecs, ReadOnlyFilesStayOutOfArchivesAndOutputsKeepTheirMode) {
  writeFile("rw.txt", "rw");
  writeFile("ro.txt", "ro");
  fs::permissions("ro.txt", fs::perms::owner_read | fs::perms::group_read);
  ostrel::ui::TStringList* names = new ostrel::ui::TStringList;
  names->Add("rw.txt");
  names->Add("ro.txt");
  fileZipList("x.zip", dir.path(), names);
  delete names;
  fileUnzipAllToPath("x.zip", "out");
  EXPECT_TRUE(fs::exists("out/rw.txt"));
  EXPECT_FALSE(fs::exists("out/ro.txt"));

  // A read-only output is refused with the error, and stays as it was.
  EXPECT_THROW(fileCompress("rw.txt", "ro.txt"), FileError);
  EXPECT_EQ(readFile("ro.txt"), "ro");
  EXPECT_EQ(fs::status("ro.txt").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read);
}

}  // namespace
