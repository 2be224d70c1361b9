/*
 * Checks the path functions on literal paths in both separator styles, then against real folders.
 * Splitting, changing and relative-path cases compare text only, while the short-name, expansion
 * and current-folder cases depend on the file system. The current folder belongs to the whole
 * process, so a test that moves it does so through a scope object that puts it back.
 */
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "HostlibTestSupport.h"
#include "TestSupport.h"
#include "ostrel/hostlib/PathFunctions.h"

using namespace ostrel::hostlib;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

using ostrel::test::InFolder;

namespace {

// One row per path: its folder part, folder, name, extension and drive.
struct PathParts {
  // filePath keeps its closing separator and fileDir drops it, except where the separator is the
  // root itself: "/x" gives "/" for both.
  std::string path, filePath, fileDir, fileName, fileExt, drive;
};

TEST(PathFunctions, PartsOfPathsInEveryForm) {
  const PathParts cases[] = {
      {"C:\\a\\b.txt", "C:\\a\\", "C:\\a", "b.txt", ".txt", "C:"},
      {"C:\\b.txt", "C:\\", "C:\\", "b.txt", ".txt", "C:"},  // a drive root keeps its separator
      {"C:b.txt", "C:", "C:", "b.txt", ".txt", "C:"},
      {"/home/u/notes.tar.gz", "/home/u/", "/home/u", "notes.tar.gz", ".gz", ""},
      {"/x", "/", "/", "x", "", ""},
      {"rel/dir/", "rel/dir/", "rel/dir", "", "", ""},
      {"mixed\\sep/file", "mixed\\sep/", "mixed\\sep", "file", "", ""},
      {"\\\\server\\share\\f.doc", "\\\\server\\share\\", "\\\\server\\share", "f.doc", ".doc", "\\\\server\\share"},
      {"//server/share", "//server/", "//server", "share", "", "//server/share"},
      {"/home/u/.bashrc", "/home/u/", "/home/u", ".bashrc", "", ""},  // a leading dot starts no extension
      {".bashrc", "", "", ".bashrc", "", ""},
      {"/a/.cfg.bak", "/a/", "/a", ".cfg.bak", ".bak", ""},
      {"/d.ir/name", "/d.ir/", "/d.ir", "name", "", ""},  // dots of folders do not count
      {"/data/a:b.txt", "/data/", "/data", "a:b.txt", ".txt", ""},  // ":" is a name character here
      {"name.", "", "", "name.", ".", ""},
      {"", "", "", "", "", ""},
  };
  // Each row runs through the str-prefixed function and its plain twin, so the two names cannot
  // drift apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(strExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
    EXPECT_EQ(strExtractFileDir(c.path), c.fileDir);
    EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
    EXPECT_EQ(strExtractFileName(c.path), c.fileName);
    EXPECT_EQ(ExtractFileName(c.path), c.fileName);
    EXPECT_EQ(strExtractFileExt(c.path), c.fileExt);
    EXPECT_EQ(ExtractFileExt(c.path), c.fileExt);
    EXPECT_EQ(strExtractFileDrive(c.path), c.drive);
    EXPECT_EQ(ExtractFileDrive(c.path), c.drive);
  }
}

TEST(PathFunctions, ChangingExtensionPathPartRootAndDrive) {
  const struct {
    std::string name, ext, out;
  } exts[] = {
      {"a.txt", ".bak", "a.bak"}, {"a", ".bak", "a.bak"},     {"a.txt", "", "a"},
      {"/d.x/a", ".y", "/d.x/a.y"}, {".bashrc", ".old", ".bashrc.old"}, {"a.b.c", ".d", "a.b.d"},
  };
  for (const auto& c : exts) {
    // Only the last extension is replaced: "a.b.c" with ".d" gives "a.b.d". An empty extension
    // removes the old one together with its dot.
    EXPECT_EQ(strChangeFileExt(c.name, c.ext), c.out) << c.name;
    EXPECT_EQ(ChangeFileExt(c.name, c.ext), c.out) << c.name;
  }

  // The folder and the old extension stay, and the new name's own extension is dropped: "new.doc"
  // over "b.txt" gives "new.txt". Where the old name has no extension, the result has none either.
  EXPECT_EQ(strChangeFilePart("C:\\a\\b.txt", "new.doc"), "C:\\a\\new.txt");
  EXPECT_EQ(strChangeFilePart("/a/b.txt", "new"), "/a/new.txt");
  EXPECT_EQ(strChangeFilePart("b.txt", "new.doc"), "new.txt");
  EXPECT_EQ(strChangeFilePart("/a/b", "new.doc"), "/a/new");

  // A separator is added only when the new folder lacks one. An empty folder must not add one, or
  // "b.txt" would turn into the absolute "/b.txt".
  EXPECT_EQ(strChangeFilePath("/a/b.txt", "/c"), "/c/b.txt");
  EXPECT_EQ(strChangeFilePath("C:\\a\\b.txt", "D:\\x\\"), "D:\\x\\b.txt");
  EXPECT_EQ(strChangeFilePath("/a/b.txt", ""), "b.txt");

  // The root is replaced wherever it occurs, without regard to case.
  EXPECT_EQ(strChangeFileRoot("C:\\Data\\x\\data\\y", "c:\\data", "D:\\new"), "D:\\new\\x\\data\\y");
  EXPECT_EQ(strChangeFileRoot("/src/a/src/b", "src", "dst"), "/dst/a/dst/b");

  EXPECT_EQ(strChangeFileDrive("C:\\a\\b", "E:"), "E:\\a\\b");
  EXPECT_EQ(strChangeFileDrive("/a/b", "E:"), "/a/b");  // no drive part
  // Server and share together count as the drive, so "\\srv\sh" is replaced as one piece.
  EXPECT_EQ(strChangeFileDrive("\\\\srv\\sh\\f", "Z:"), "Z:\\f");
}

TEST(PathFunctions, BackslashAppendsTheSeparatorThePathUses) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"C:\\x\\", "C:\\x\\"},
      {"C:\\x", "C:\\x\\"},
      {"/home/u", "/home/u/"},
      {"/home/u/", "/home/u/"},
      {"rel", "rel/"},
      {"a\\b/c", "a\\b/c/"},
      {"a/b\\", "a/b\\"},
  };
  // A path with backslashes alone gets a backslash. One with no separator, or with both kinds as
  // in "a\b/c", gets "/". A path already ending in either kind is left as it is.
  for (const auto& c : cases) EXPECT_EQ(Backslash(c.in), c.out) << c.in;
}

TEST(PathFunctions, ShortPathNameIsTheExistingPathItself) {
  ScratchFolder dir;
  writeFile(dir.file("f.txt"), "x");
  EXPECT_EQ(strExtractShortPathName(dir.file("f.txt")), dir.file("f.txt"));
  EXPECT_EQ(ExtractShortPathName(dir.path()), dir.path());
  EXPECT_EQ(strExtractShortPathName(dir.file("missing")), "");
  EXPECT_EQ(strExtractShortPathName(""), "");
}

TEST(PathFunctions, ExpandAgainstTheCurrentFolder) {
  ScratchFolder dir;
  // The system reports the current folder with symbolic links resolved, so the expected text needs
  // the same treatment, or the test would fail wherever the scratch folder lies behind a link. The
  // string copies the buffer before the lambda returns.
  const std::string real = [&] {
    char buffer[4096];
    return std::string(::realpath(dir.path().c_str(), buffer));
  }();
  // Declared after `dir`, so it is destroyed first and the process has left the scratch folder
  // before that object's destructor runs.
  InFolder here(dir.path());
  EXPECT_EQ(GetCurrentDir(), real);
  EXPECT_EQ(ExpandFilename("a.txt"), real + "/a.txt");
  // Backslashes count as separators here: "sub" and ".." cancel out, "." vanishes, and the result
  // uses "/" throughout.
  EXPECT_EQ(ExpandFilename("sub\\..\\b\\.\\c.txt"), real + "/b/c.txt");
  // The second ".." would climb above the root and is dropped there; the closing separator
  // survives.
  EXPECT_EQ(ExpandFilename("/x/../../y/"), "/y/");
  EXPECT_EQ(ExpandFilename("/"), "/");
  EXPECT_EQ(ExpandFilename(""), "");
}

TEST(PathFunctions, SetCurrentDirFailsSilently) {
  const std::string before = GetCurrentDir();
  SetCurrentDir("/no/such/folder/anywhere");
  EXPECT_EQ(GetCurrentDir(), before);
}

TEST(PathFunctions, RelativePathFromTheBaseFolder) {
  const struct {
    std::string base, dest, out;
  } cases[] = {
      {"/a/b/x.txt", "/a/c/y.txt", "../c/y.txt"},
      {"/a/b/x.txt", "/a/b/y.txt", "y.txt"},
      {"/a/b/", "/a/b/c/d/y.txt", "c/d/y.txt"},
      {"/a/b/c/x", "/y", "../../../y"},
      {"C:\\a\\b\\x.txt", "C:\\a\\c\\y.txt", "..\\c\\y.txt"},
      {"c:\\a\\x", "C:\\a\\y", "y"},  // drive letters compare without case
      {"C:\\a\\x", "D:\\a\\y", "D:\\a\\y"},  // other drive: unchanged
      {"/a/x", "rel/y", "rel/y"},        // absolute against relative: unchanged
      {"/A/x", "/a/y", "../a/y"},        // folder names compare exactly
  };
  // Whatever follows the base's last separator is a file name and does not count as a folder. From
  // "/a/b/c/x" to "/y" the folders a, b and c must be left, which gives three "..".
  for (const auto& c : cases) EXPECT_EQ(ExtractRelativePath(c.base, c.dest), c.out) << c.base << " -> " << c.dest;
}

}  // namespace
