/*
 * Exercises the platform layer against the real system: temporary files, file replacement, system
 * queries, ELF image sizes and shell folders. The file tests work in a ScratchFolder and look at
 * the folder afterwards, because a leftover or missing entry is as much a failure as wrong
 * contents. ScopedEnv changes an environment variable for one scope, and std::nullopt unsets it.
 * Several tests change state of the whole process, such as the environment or the file-size limit,
 * and put it back before they end, so they must not run in parallel threads.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TestSupport.h"
#include "ostrel/platform/Executable.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/ShellFolders.h"
#include "ostrel/platform/System.h"
#include "ostrel/platform/TempFiles.h"

namespace pf = ostrel::platform;
using ostrel::test::readFile;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

mode_t modeOf(const std::string& path) {
  // lstat describes a link itself rather than its target, which the symbolic link test relies on.
  // The result also holds the file type bits, so callers mask it with 0777 to compare permissions.
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

// The iterator also yields names that start with a dot, so hidden temporary siblings are counted.
size_t entriesIn(const std::string& folder) {
  size_t n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

// Runs `write` with a file-size limit of 16 bytes, so a longer write fails half-way as on a full
// disk, even for root (SIGXFSZ ignored meanwhile); what `write` returns.
bool withFileSizeLimit(const std::function<bool()>& write) {
  // By default SIGXFSZ kills the process; once it is ignored, the write returns an error instead.
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered. The hard limit stays, so an unprivileged process can raise the
  // soft one again afterwards.
  small.rlim_cur = 16;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // The limit applies to every file this process writes, so callers only do the write in here and
  // check its result after the limit is lifted.
  const bool ok = write();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, oldHandler);
  return ok;
}

}  // namespace

TEST(TempFolder, FollowsTmpdirAndEndsWithSlash) {
  ScratchFolder dir;
  {
    ScopedEnv env("TMPDIR", dir.path());
    EXPECT_EQ(pf::tempFolder(), dir.path() + "/");
  }
  // A TMPDIR that names no existing folder counts as if it were unset, and both cases give /tmp/.
  ScopedEnv missing("TMPDIR", dir.path() + "/does-not-exist");
  EXPECT_EQ(pf::tempFolder(), "/tmp/");
  ScopedEnv unset("TMPDIR", std::nullopt);
  EXPECT_EQ(pf::tempFolder(), "/tmp/");
}

TEST(TempFile, CreatedPrivateUniqueAndRemovedAtScopeEnd) {
  ScratchFolder dir;
  ScopedEnv env("TMPDIR", dir.path());
  // Declared outside the block because the paths are compared, and the folder is inspected, around
  // the lifetime of the TempFile objects.
  std::string error, first, second;
  {
    auto a = pf::TempFile::create("tool", ".~scr", error);
    auto b = pf::TempFile::create("tool", ".~scr", error);
    ASSERT_TRUE(a.valid() && b.valid()) << error;
    first = a.path();
    second = b.path();
    EXPECT_NE(first, second);
    EXPECT_EQ(first.rfind(dir.path() + "/tool{", 0), 0u) << first;
    EXPECT_EQ(modeOf(first) & 0777, 0600u);
    // Moving hands over the file, so the source becomes invalid and the path stays the same.
    auto moved = std::move(a);
    EXPECT_FALSE(a.valid());
    EXPECT_EQ(moved.path(), first);
  }
  // Both files are gone, the moved one included.
  EXPECT_EQ(entriesIn(dir.path()), 0u);
}

TEST(TempFile, ExclusiveCreationRefusesExistingNamesAndLinks) {
  ScratchFolder dir;
  std::string error;
  writeFile(dir.file("taken"), "keep");
  EXPECT_FALSE(pf::createExclusiveFile(dir.file("taken"), error));
  EXPECT_NE(error.find("taken"), std::string::npos);
  // The link dangles on purpose: creation without the exclusive flag would follow it and create
  // "victim".
  ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("link").c_str()), 0);
  EXPECT_FALSE(pf::createExclusiveFile(dir.file("link"), error));
  EXPECT_FALSE(std::filesystem::exists(dir.file("victim")));
  EXPECT_EQ(readFile(dir.file("taken")), "keep");
}

TEST(TempFile, ExclusiveCreationWritesTheContentsOrLeavesNothing) {
  ScratchFolder dir;
  std::string error;
  ASSERT_TRUE(pf::createExclusiveFile(dir.file("script.~scr"), error, "[Script]\r\nCount=0\r\n")) << error;
  EXPECT_EQ(readFile(dir.file("script.~scr")), "[Script]\r\nCount=0\r\n");
  EXPECT_EQ(modeOf(dir.file("script.~scr")) & 0777, 0600u);

  // A disk that fills up half-way: the reason, and no half-written file left behind.
  const bool ok =
      withFileSizeLimit([&] { return pf::createExclusiveFile(dir.file("big.~scr"), error, std::string(4096, 'x')); });
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find("big.~scr"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(dir.file("big.~scr")));
}

TEST(System, GuidsAreBracedUpperCaseVersion4AndDistinct) {
  // The 4 that opens the third group is the version; 8, 9, A or B at the start of the fourth is
  // the variant.
  const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\})");
  std::set<std::string> seen;
  for (int i = 0; i < 64; ++i) {
    std::string guid = pf::newGuidText();
    // 32 digits, 4 hyphens and 2 braces make 38.
    EXPECT_EQ(guid.size(), 38u);
    EXPECT_TRUE(std::regex_match(guid, form)) << guid;
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 64u);
}

TEST(System, TickCountNeverGoesBackwards) {
  auto a = pf::tickCountMs();
  ::usleep(2000);
  // The sleep lasts at least 2 ms, so even with both readings cut to whole milliseconds they
  // differ by 1 or more.
  auto b = pf::tickCountMs();
  EXPECT_GE(b, a + 1);
}

TEST(System, UserAndComputerNamesAreKnown) {
  EXPECT_FALSE(pf::userName().empty());
  // Zero filling and the length passed, one less than the buffer, keep the name terminated even if
  // it is cut.
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  EXPECT_EQ(pf::computerName(), host);
}

// The kernel's flags of the mapping that holds `address` ("" when none does).
std::string mappingFlags(const void* address) {
  std::ifstream smaps("/proc/self/smaps");
  const auto at = reinterpret_cast<std::uintptr_t>(address);
  bool inside = false;
  for (std::string line; std::getline(smaps, line);) {
    std::uintptr_t from = 0, to = 0;
    // A mapping starts with a line such as "7f00-7f80 rw-p", followed by its attribute lines.
    // Requiring the hyphen before the first space tells the two kinds apart.
    if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(' ') > line.find('-')) {
      // The end address is exclusive. The flag stays set over the attribute lines until the next
      // mapping starts, so the VmFlags line found belongs to the right one.
      inside = from <= at && at < to;
    } else if (inside && line.rfind("VmFlags:", 0) == 0) {
      return line;
    }
  }
  return "";
}

TEST(System, AGrownHeapIsMarkedForHugePages) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own heap";
#endif
  // The kernel lists all modes and brackets the active one, as in "always [madvise] never", so
  // only "[never]" rules the test out.
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  std::getline(setting, modes);
  if (modes.empty() || modes.find("[never]") != std::string::npos) GTEST_SKIP() << "no transparent huge pages";
  pf::growHeapInLargePages(16u << 20);
  // A block of several megabytes now comes from the heap, past its first large-page boundary.
  auto* block = static_cast<char*>(std::malloc(6u << 20));
  ASSERT_NE(block, nullptr);
  // The address probed lies 4 MiB into the 6 MiB block, away from the heap's start. The flags are
  // read before the free, which may give the memory back and remove the mapping.
  const std::string flags = mappingFlags(block + (4u << 20));
  std::free(block);
  // "hg" is the kernel's mark for a mapping advised to use huge pages; the leading space makes it
  // match the start of a flag.
  EXPECT_NE(flags.find(" hg"), std::string::npos) << flags;
}

TEST(ReplaceFileContents, CreatesAndReplacesKeepingModeAndLeavingNoSibling) {
  ScratchFolder dir;
  std::string error;
  const std::string path = dir.file("a.ini");
  ASSERT_TRUE(pf::replaceFileContents(path, "one", error)) << error;
  EXPECT_EQ(readFile(path), "one");
  ::chmod(path.c_str(), 0640);
  // The second write meets an existing file whose mode differs from that of a private temporary
  // one, so 0640 survives only if it is carried over.
  ASSERT_TRUE(pf::replaceFileContents(path, "two", error)) << error;
  EXPECT_EQ(readFile(path), "two");
  EXPECT_EQ(modeOf(path) & 0777, 0640u);
  EXPECT_EQ(entriesIn(dir.path()), 1u);
  // Script paths may use backslashes.
  ASSERT_TRUE(pf::replaceFileContents(dir.path() + "\\b.ini", "b", error)) << error;
  EXPECT_EQ(readFile(dir.file("b.ini")), "b");
}

TEST(ReplaceFileContents, KeepsSymbolicLinksAndReplacesTheirTarget) {
  ScratchFolder dir;
  std::string error;
  writeFile(dir.file("real.ini"), "old");
  // The target is relative and is resolved against the link's folder, not the working directory.
  ASSERT_EQ(::symlink("real.ini", dir.file("link.ini").c_str()), 0);
  ASSERT_TRUE(pf::replaceFileContents(dir.file("link.ini"), "new", error)) << error;
  // Renaming a new file over the link would have turned it into a regular file and left real.ini
  // old.
  EXPECT_TRUE(S_ISLNK(modeOf(dir.file("link.ini"))));
  EXPECT_EQ(readFile(dir.file("real.ini")), "new");
}

TEST(ReplaceFileContents, FailedWriteLeavesTheOldFileAndNoSibling) {
  // A file-size limit makes the write fail half-way, as a full disk would, even for root.
  ScratchFolder dir;
  std::string error;
  writeFile(dir.file("a.ini"), "old");
  // The old text is 3 bytes and the new one 4096, so the write breaks off at 16. Old contents and
  // a single entry show that the failed attempt touched only a sibling, which was then removed.
  bool ok = withFileSizeLimit([&] { return pf::replaceFileContents(dir.file("a.ini"), std::string(4096, 'x'), error); });
  EXPECT_FALSE(ok);
  EXPECT_EQ(readFile(dir.file("a.ini")), "old");
  EXPECT_NE(error.find("a.ini"), std::string::npos) << error;
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(ReplaceFileContents, AReadOnlyFileIsRefusedAndLeftAsItWas) {
  ScratchFolder dir;
  std::string error;
  writeFile(dir.file("a.ini"), "old");
  ASSERT_EQ(::chmod(dir.file("a.ini").c_str(), 0444), 0);
  // The folder is writable, so the system would permit a rename over this file; the refusal has to
  // respect the file's own mode.
  EXPECT_FALSE(pf::replaceFileContents(dir.file("a.ini"), "new", error));
  EXPECT_EQ(error, dir.file("a.ini") + ": Permission denied");
  EXPECT_EQ(readFile(dir.file("a.ini")), "old");
  EXPECT_EQ(modeOf(dir.file("a.ini")) & 0777, 0444u);
  EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(ReplaceFileContents, AFileWithSeveralHardLinksStaysOneFile) {
  ScratchFolder dir;
  std::string error;
  // The old text is longer than the new one, so leftover bytes at the end would show up in the
  // comparison.
  writeFile(dir.file("a.ini"), "a much longer old text");
  ASSERT_EQ(::link(dir.file("a.ini").c_str(), dir.file("b.ini").c_str()), 0);
  ASSERT_TRUE(pf::replaceFileContents(dir.file("a.ini"), "new", error)) << error;
  EXPECT_EQ(readFile(dir.file("a.ini")), "new");
  // A rename would give a.ini a new inode and leave b.ini with the old text. Equal contents and a
  // link count of 2 prove that the shared inode was rewritten.
  EXPECT_EQ(readFile(dir.file("b.ini")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("b.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_nlink, 2u);
  EXPECT_EQ(entriesIn(dir.path()), 2u) << "no sibling left";
}

// A killed writer leaves its temporary sibling behind; the next write of the same file removes
// it, but not the sibling of a writer still at work (it holds a lock on it) nor anything else.
TEST(ReplaceFileContents, RemovesSiblingsThatAKilledWriterLeft) {
  ScratchFolder dir;
  std::string error;
  // The pattern is a dot, the file's name, 20 upper-case hexadecimal digits and ".tmp".
  const std::vector<std::string> abandoned = {".a.ini.0123456789ABCDEF0123.tmp", ".a.ini.FEDCBA98765432100000.tmp"};
  // Each name misses the pattern in one way: too few digits, another file's name, lower-case
  // digits, no leading dot.
  const std::vector<std::string> kept = {".a.ini.0123.tmp", ".b.ini.0123456789ABCDEF0123.tmp",
                                         ".a.ini.0123456789abcdef0123.tmp", "a.ini.0123456789ABCDEF0123.tmp"};
  for (const auto& name : abandoned) writeFile(dir.file(name), "half");
  for (const auto& name : kept) writeFile(dir.file(name), "other");
  const std::string live = ".a.ini.00000000000000000000.tmp";
  writeFile(dir.file(live), "in progress");
  const int liveFd = ::open(dir.file(live).c_str(), O_RDONLY);
  ASSERT_GE(liveFd, 0);
  // A flock lock belongs to the open file description, so it also blocks a second open of the file
  // within this same process. The descriptor has to stay open until the replacement is done, since
  // closing it drops the lock.
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

  ASSERT_TRUE(pf::replaceFileContents(dir.file("a.ini"), "new", error)) << error;
  ::close(liveFd);
  EXPECT_EQ(readFile(dir.file("a.ini")), "new");
  for (const auto& name : abandoned) EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  for (const auto& name : kept) EXPECT_TRUE(std::filesystem::exists(dir.file(name))) << name;
  EXPECT_TRUE(std::filesystem::exists(dir.file(live)));
}

TEST(ReplaceFileContents, MissingFolderOrFolderTargetFails) {
  ScratchFolder dir;
  std::string error;
  EXPECT_FALSE(pf::replaceFileContents(dir.file("no/such/a.ini"), "x", error));
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
  std::filesystem::create_directory(dir.file("sub"));
  // An existing folder is never replaced by a file.
  EXPECT_FALSE(pf::replaceFileContents(dir.file("sub"), "x", error));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("sub")));
}

TEST(Files, ReadWholeFileAndFolders) {
  ScratchFolder dir;
  std::string bytes, error;
  // The explicit length keeps the zero byte and what follows it; a plain literal would end at "a".
  writeFile(dir.file("f"), std::string("a\0b", 3));
  ASSERT_TRUE(pf::readWholeFile(dir.file("f"), bytes, error));
  EXPECT_EQ(bytes, std::string("a\0b", 3));
  EXPECT_FALSE(pf::readWholeFile(dir.file("missing"), bytes, error));
  // A folder can be opened for reading on Linux, yet it has no bytes to read, so it must be
  // reported as a failure.
  EXPECT_FALSE(pf::readWholeFile(dir.path(), bytes, error));
  EXPECT_TRUE(pf::isRegularFile(dir.file("f")));
  EXPECT_FALSE(pf::isRegularFile(dir.path()));
  ASSERT_TRUE(pf::createFolders(dir.file("x/y/z")));
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("x/y/z")));
  EXPECT_TRUE(pf::createFolders(dir.file("x/y/z")));  // already there
  EXPECT_FALSE(pf::createFolders(dir.file("f/sub")));  // a file is in the way
}

TEST(Executable, PathIsThisTestProgram) {
  std::string path = pf::executablePath();
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(path[0], '/');
  EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
}

TEST(ElfImageEnd, IsTheFileSizeOfAPlainExecutableAndIgnoresAppendedBytes) {
  const std::string self = pf::executablePath();
  const std::string bytes = readFile(self);
  // The end is worked out from the headers, so it equals the file size only while nothing is
  // appended to this test program.
  auto end = pf::elfImageEnd(bytes);
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(*end, bytes.size());
  // Appended script text must not move the end, since that is where such text begins.
  EXPECT_EQ(pf::elfImageEnd(bytes + "[Script]\r\nCount=0\r\n"), end);
  EXPECT_EQ(pf::elfImageEndOfFile(self), end);
}

TEST(ElfImageEnd, RejectsMalformedHeadersWithoutReadingOutOfBounds) {
  const std::string bytes = readFile(pf::executablePath());
  EXPECT_FALSE(pf::elfImageEnd(""));
  EXPECT_FALSE(pf::elfImageEnd("MZ not an ELF file at all"));
  // Both ELF header sizes, 52 and 64 bytes, exceed 40.
  EXPECT_FALSE(pf::elfImageEnd(bytes.substr(0, 40)));  // header cut short
  // Tables that point past the end of the text are refused, not followed.
  for (size_t cut : {size_t(64), size_t(100), bytes.size() / 2}) {
    auto end = pf::elfImageEnd(bytes.substr(0, cut));
    if (end) {
      EXPECT_LE(*end, bytes.size());
    }
  }
  std::string bad = bytes;
  // Byte 4 holds the ELF class, where 1 means 32-bit and 2 means 64-bit.
  bad[4] = 7;  // neither 32- nor 64-bit
  EXPECT_FALSE(pf::elfImageEnd(bad));
}

TEST(ShellFolders, FollowTheXdgConventions) {
  ScratchFolder home;
  ScopedEnv h("HOME", home.path());
  {
    ScopedEnv cfg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(pf::shellFolder("AppData"), home.path() + "/.config");
    // Folder names are matched without regard to case.
    EXPECT_EQ(pf::shellFolder("appdata"), home.path() + "/.config");
  }
  {
    // The XDG convention requires absolute paths, so a relative value is ignored and the default
    // applies.
    ScopedEnv cfg("XDG_CONFIG_HOME", "relative/ignored");
    EXPECT_EQ(pf::shellFolder("AppData"), home.path() + "/.config");
  }
  ScopedEnv cfg("XDG_CONFIG_HOME", home.file("cfg/"));
  // The trailing slash is dropped, and the folder need not exist yet.
  EXPECT_EQ(pf::shellFolder("AppData"), home.file("cfg"));
  std::filesystem::create_directory(home.file("cfg"));
  // This file is looked up in the configuration folder. It covers a $HOME entry, an absolute one,
  // and a comment line to skip; pictures are left out so that the default below is used.
  writeFile(home.file("cfg/user-dirs.dirs"),
            "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
            "XDG_MUSIC_DIR=\"/srv/music\"\n");
  EXPECT_EQ(pf::shellFolder("Desktop"), home.file("Schreibtisch"));
  EXPECT_EQ(pf::shellFolder("My Music"), "/srv/music");
  EXPECT_EQ(pf::shellFolder("My Pictures"), home.file("Pictures"));
  EXPECT_EQ(pf::shellFolder("Startup"), home.file(".config/autostart"));
  // An unknown name gives an empty text rather than a guess.
  EXPECT_EQ(pf::shellFolder("No Such Folder"), "");
}

TEST(ShellFolders, WithoutHomeVariableUseThePasswordDatabase) {
  ScopedEnv h("HOME", std::nullopt);
  ScopedEnv cfg("XDG_CONFIG_HOME", std::nullopt);
  std::string appData = pf::shellFolder("AppData");
  ASSERT_FALSE(appData.empty());
  EXPECT_EQ(appData[0], '/');
  // Both calls must find the same home folder without the variable.
  EXPECT_EQ(appData, pf::homeFolder() + "/.config");
  EXPECT_NE(pf::homeFolder(), "");
}
