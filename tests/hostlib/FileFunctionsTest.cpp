/*
 * Tests the file functions on real files: existence, copying, deleting, renaming, size, packed
 * dates, the log, reading text, temp files and fileList. Links, pipes and folders are mixed in
 * with plain files, because many of the rules concern what does not count as a file. The
 * FileListTest fixture builds the same layout anew for each of its tests. Checks that depend on a
 * denied permission are left out for root, and a folder whose mode was changed gets usable rights
 * back before its test ends.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "HostlibTestSupport.h"
#include "TestSupport.h"
#include "ostrel/hostlib/FileFunctions.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/platform/FormatSettings.h"

using namespace ostrel::hostlib;
using ostrel::test::readFile;
using ostrel::test::ScopedEnv;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;
using ostrel::ui::TStringList;
using Items = std::vector<std::string>;

using ostrel::test::itemsOf;

namespace {

// Sets the access time to the same moment. A failed ASSERT leaves just this helper, not the test
// that called it.
void setModificationTime(const std::string& path, std::time_t seconds, long nanoseconds = 0) {
  const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Returns the full timespec, so that a test can compare nanoseconds as well. Links are followed.
timespec modificationTime(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mtim;
}

// Takes the calendar numbers as people write them; struct tm counts years from 1900 and months
// from 0. The result depends on the machine's time zone, and it has to, because fileAge packs
// local time: the expected fields are then the same in every zone.
std::time_t localTime(int year, int month, int day, int hour, int minute, int second) {
  tm t {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Lets mktime find out whether summer time applies. With 0, a July date would come out an hour
  // off in zones that have it.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

TEST(FileFunctions, ExistenceCountsFilesNotFolders) {
  ScratchFolder dir;
  writeFile(dir.file("f"), "x");
  ::symlink(dir.file("f").c_str(), dir.file("link").c_str());
  ::symlink(dir.file("gone").c_str(), dir.file("dangling").c_str());
  ::mkdir(dir.file("sub").c_str(), 0777);
  // A link counts by its target: "link" leads to a file and exists, "dangling" leads nowhere and
  // does not. Both functions are held to the same table.
  const struct {
    std::string path;
    bool exists;
  } cases[] = {{dir.file("f"), true},     {dir.path() + "\\f", true},   {dir.file("link"), true},
               {dir.file("dangling"), false}, {dir.file("sub"), false}, {dir.file("none"), false},
               {"", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(FileExistsUTF8(c.path), c.exists) << c.path;
    EXPECT_EQ(fileExists(c.path), c.exists) << c.path;
  }
}

TEST(FileFunctions, CopyOverwritesInBothModesAndKeepsTheTimeOnRequest) {
  ScratchFolder dir;
  const std::string src = dir.file("src.bin"), dst = dir.file("dst.bin");
  std::string big(300000, '\0');
  // 7 and 256 share no factor, so the bytes run through all 256 values, zero included. A copy that
  // stopped at a zero byte or mixed up blocks would be noticed.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  writeFile(src, big);
  // The odd nanoseconds catch a copy that carries over whole seconds only.
  setModificationTime(src, 1000000000, 123456789);
  for (bool preserve : {false, true}) {
    // Writing the destination anew in each round keeps the second one from passing on the content
    // left by the first.
    writeFile(dst, "a much longer old content that must not survive the copy at all...........");
    ASSERT_TRUE(fileCopy(src, dst, preserve));
    EXPECT_EQ(readFile(dst), big);
    const timespec t = modificationTime(dst);
    if (preserve) {
      EXPECT_EQ(t.tv_sec, 1000000000);
      EXPECT_EQ(t.tv_nsec, 123456789);
    } else {
      EXPECT_NE(t.tv_sec, 1000000000);
    }
  }
  EXPECT_TRUE(fileCopy(dir.path() + "\\src.bin", dir.path() + "\\new.bin", false));
  EXPECT_EQ(readFile(dir.file("new.bin")), big);
}

TEST(FileFunctions, CopyRefusesItselfAndOtherImpossibleCopies) {
  ScratchFolder dir;
  const std::string src = dir.file("src.txt");
  writeFile(src, "precious");
  ::link(src.c_str(), dir.file("hard").c_str());
  ::symlink(src.c_str(), dir.file("soft").c_str());
  ::mkdir(dir.file("folder").c_str(), 0777);
  ::mkfifo(dir.file("fifo").c_str(), 0600);
  // Opening a pipe blocks until somebody opens its other end, so fileCopy has to recognise both
  // pipe cases without such a wait. The cases with "hard" and "soft" can't be told by comparing
  // names; it takes the identity of the file.
  const struct {
    std::string from, to;
  } refused[] = {
      {src, src},                                // the same name
      {src, dir.path() + "/./src.txt"},          // another spelling
      {src, dir.file("hard")},                   // a second name of the same file
      {dir.file("soft"), src},                   // through a link
      {src, dir.file("soft")},
      {dir.file("missing"), dir.file("out")},    // no source
      {dir.file("folder"), dir.file("out")},     // a folder is not a file
      {dir.file("fifo"), dir.file("out")},       // neither is a pipe (and it must not hang)
      {src, dir.file("folder")},                 // nor can a folder be overwritten
      {src, dir.file("no/such/dir/out")},        // the destination's folder must exist
      {src, dir.file("fifo")},
  };
  for (const auto& c : refused) EXPECT_FALSE(fileCopy(c.from, c.to, true)) << c.from << " -> " << c.to;
  // A copy onto itself that cut the destination first would leave the source empty.
  EXPECT_EQ(readFile(src), "precious");
  // Three refused cases name "out" as destination; none of them may have created it.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out")));
}

TEST(FileFunctions, DeleteAndRename) {
  ScratchFolder dir;
  writeFile(dir.file("a"), "1");
  writeFile(dir.file("b"), "2");
  ::mkdir(dir.file("sub").c_str(), 0777);
  ::symlink(dir.file("b").c_str(), dir.file("link").c_str());

  EXPECT_TRUE(fileDelete(dir.file("link")));  // the link goes, its target stays
  EXPECT_TRUE(std::filesystem::exists(dir.file("b")));
  // Folders are refused here, although fileRename further down accepts them.
  EXPECT_FALSE(fileDelete(dir.file("sub")));
  EXPECT_FALSE(fileDelete(dir.file("missing")));

  // The POSIX rename call would silently replace "b", so the refusal has to come from fileRename
  // itself.
  EXPECT_FALSE(fileRename(dir.file("a"), dir.file("b")));  // an existing name is not replaced
  EXPECT_EQ(readFile(dir.file("b")), "2");
  EXPECT_TRUE(fileRename(dir.file("a"), dir.path() + "\\c"));
  EXPECT_EQ(readFile(dir.file("c")), "1");
  EXPECT_TRUE(fileRename(dir.file("sub"), dir.file("sub2")));  // folders too
  EXPECT_FALSE(fileRename(dir.file("missing"), dir.file("x")));
  EXPECT_FALSE(fileRename("", dir.file("x")));
  EXPECT_TRUE(fileDelete(dir.file("c")));
}

TEST(FileFunctions, SizeIsMinusOneForNothingAndSaturatesAbove2GiB) {
  ScratchFolder dir;
  writeFile(dir.file("five"), "12345");
  writeFile(dir.file("empty"), "");
  EXPECT_EQ(fileSize(dir.file("five")), 5);
  EXPECT_EQ(fileSize(dir.file("empty")), 0);
  EXPECT_EQ(fileSize(dir.file("missing")), -1);
  // A folder gives the same -1 as a missing file.
  EXPECT_EQ(fileSize(dir.path()), -1);
  // A sparse file of 5 GiB takes no room but reports its full size.
  const int fd = ::open(dir.file("huge").c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // The LL matters: 5 << 30 does not fit into a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, 5LL << 30), 0);
  ::close(fd);
  // The size is 5368709120 bytes. Cut down to 32 bits it would read as 1 GiB, a believable but
  // wrong number, so the result stops at the largest value instead.
  EXPECT_EQ(fileSize(dir.file("huge")), INT32_MAX);
  if (::geteuid() != 0) {  // root reads anything
    ::chmod(dir.file("five").c_str(), 0);
    // A file that is there but can't be read raises, which keeps it apart from the -1 for a
    // missing one.
    EXPECT_THROW(fileSize(dir.file("five")), ScriptError);
  }
}

TEST(FileFunctions, AgeIsThePackedLocalTimeAndReadsBack) {
  ScratchFolder dir;
  const std::string f = dir.file("f");
  writeFile(f, "x");
  setModificationTime(f, localTime(2021, 7, 15, 13, 45, 31));
  // From the top, the pattern holds the years since 1980, month, day, hour, minute and half the
  // seconds. For this file that is 41, 7, 15, 13, 45 and 15, as 31 / 2 drops the odd second.
  const std::int32_t age = fileAge(f);
  // 2021-07-15 13:45:30 (seconds count in steps of two)
  const std::uint32_t expected = (41u << 25) | (7u << 21) | (15u << 16) | (13u << 11) | (45u << 5) | 15u;
  EXPECT_EQ(static_cast<std::uint32_t>(age), expected);
  const double back = FileDateTodateTime(age);
  EXPECT_EQ(back, ostrel::platform::encodeDate(2021, 7, 15).value() + ostrel::platform::encodeTime(13, 45, 30, 0).value());

  setModificationTime(f, localTime(1975, 5, 5, 5, 5, 5));  // before the packed range: its first moment
  // Year field 0, month 1, day 1 and no time: 1980-01-01 00:00.
  EXPECT_EQ(fileAge(f), (1 << 21) | (1 << 16));
  setModificationTime(f, localTime(2050, 1, 2, 3, 4, 6));  // the top bit of the pattern is set
  // 2050 gives 70 in the year field, and 70 << 25 reaches bit 31, so the signed result is
  // negative. Callers can't take each negative age for a failure; it is exactly -1 that means no
  // file.
  EXPECT_EQ(static_cast<std::uint32_t>(fileAge(f)), (70u << 25) | (1u << 21) | (2u << 16) | (3u << 11) | (4u << 5) | 3u);
  EXPECT_EQ(fileAge(dir.file("missing")), -1);
  EXPECT_EQ(fileAge(dir.path()), -1);
}

TEST(FileFunctions, FileDateOfNoRealDateRaises) {
  const std::int32_t january1 = (1 << 21) | (1 << 16);
  // The third last value adds hour 24 to a valid day, the one after it minute 60, and (2 << 21) |
  // (30 << 16) is 30 February 1980. So each field is checked against its own range, and the day
  // against its month.
  for (std::int32_t bad : {-1, 0, 1 << 21 /* day 0 */, (13 << 21) | (1 << 16), (2 << 21) | (30 << 16),
                           january1 | (24 << 11), january1 | (60 << 5), january1 | 30 /* 60 seconds */})
    EXPECT_THROW(FileDateTodateTime(bad), ScriptError) << bad;
  // The same bits as january1 are accepted on their own, so the last three refusals above are due
  // to the time field added.
  EXPECT_EQ(FileDateTodateTime((1 << 21) | (1 << 16)), ostrel::platform::encodeDate(1980, 1, 1).value());
}

TEST(FileFunctions, LogPutsTheNewestEntryFirst) {
  ScratchFolder dir;
  const std::string log = dir.file("app.log");
  fileLog(log, "first");
  fileLog(log, "second");
  const std::string text = readFile(log);
  // regex_match has to cover the whole file, so nothing may stand before, between or after the two
  // entries. The time is optional in the pattern: an entry with a bare date passes too.
  const std::regex form("([0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})? - second)\r\n"
                        "([0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9]{2}:[0-9]{2}:[0-9]{2})? - first)\r\n");
  EXPECT_TRUE(std::regex_match(text, form)) << text;

  // The last line has no line break here but must have one after the rewrite, as the pattern below
  // demands.
  writeFile(log, "old one\nold two");  // foreign line breaks are rewritten as CR LF
  fileLog(log, "x");
  EXPECT_TRUE(std::regex_search(readFile(log), std::regex(" - x\r\nold one\r\nold two\r\n$")));
  EXPECT_THROW(fileLog(dir.file("no/such/dir/log"), "x"), ScriptError);
}

TEST(FileFunctions, FileToStringEndsEveryLineWithCrLf) {
  ScratchFolder dir;
  // Three kinds of line end in one file: LF, CR LF and none at all.
  writeFile(dir.file("t"), "a\nb\r\nc");
  EXPECT_EQ(strFileToString(dir.file("t")), "a\r\nb\r\nc\r\n");
  writeFile(dir.file("empty"), "");
  EXPECT_EQ(strFileToString(dir.file("empty")), "");
  // An empty and a missing file give the same result; the function raises only where a file exists
  // but can't be read.
  EXPECT_EQ(strFileToString(dir.file("missing")), "");
  if (::geteuid() != 0) {
    ::chmod(dir.file("t").c_str(), 0);
    EXPECT_THROW(strFileToString(dir.file("t")), ScriptError);
  }
}

TEST(FileFunctions, TempPathAndUnpredictableTempFiles) {
  ScratchFolder dir;
  // Points the temp path at the scratch folder, so the returned names have a known beginning. The
  // value has no final slash; strGetTempPath adds it.
  ScopedEnv env("TMPDIR", dir.path());
  EXPECT_EQ(strGetTempPath(), dir.path() + "/");

  const std::string a = strMakeTempFile(".dat"), b = strMakeTempFile(".dat");
  // The folder's path goes into the pattern as plain text, so its special characters get a
  // backslash first: "a.b" becomes "a\.b".
  const std::regex form(std::regex_replace(dir.path(), std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)") +
                        "/~[0-9A-F]{32}\\.dat");
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_NE(a, b);
  EXPECT_FALSE(std::filesystem::exists(a));  // the returned name is not created...
  // Swaps the four characters of ".dat" for ".tmp". The file that reserves the name lies under
  // this second name, so a caller has two paths to clean up.
  const std::string tmp = a.substr(0, a.size() - 4) + ".tmp";
  ASSERT_TRUE(std::filesystem::exists(tmp));  // ...the .tmp file is, privately
  struct stat st {};
  // lstat, so that a link in this place would be seen as one and fail the regular-file check.
  ASSERT_EQ(::lstat(tmp.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(strMakeTempFile(".tmp").substr(0, dir.path().size() + 2), dir.path() + "/~");

  ::chmod(dir.path().c_str(), 0500);
  // The folder is now without write permission, which does not stop root.
  if (::geteuid() != 0) {
    EXPECT_THROW(strMakeTempFile(".x"), ScriptError);
  }
  ::chmod(dir.path().c_str(), 0700);
}

// ----- fileList -------------------------------------------------------------------------------------

class FileListTest : public testing::Test {
protected:
  void SetUp() override {
    // mkdir creates one level at a time, so "sub" must come before "sub/deep". Folder.txt is a
    // folder that fits the filter "*.txt" by name, as does the pipe made below.
    for (const char* folder : {"sub", "sub/deep", "Folder.txt", ".hidden"}) ::mkdir(dir.file(folder).c_str(), 0777);
    for (const char* file : {"a.txt", "b.TXT", "c.log", "d.tx", "noext", "e.txt.bak", ".dot.txt", "sub/f.txt",
                             "sub/deep/g.log", ".hidden/h.txt", "Folder.txt/i.txt"})
      writeFile(dir.file(file), "x");
    ::symlink(dir.file("sub").c_str(), dir.file("linked-folder").c_str());
    ::symlink(dir.file("a.txt").c_str(), dir.file("linked.txt").c_str());
    ::mkfifo(dir.file("pipe.txt").c_str(), 0600);
  }

  // Returns the paths relative to the scratch folder by cutting its path and one slash from each
  // item. A folder passed in must therefore lie inside it. fileList gets the pointer by reference,
  // hence the separate variable.
  Items run(const std::string& filter, bool recurse, const std::string& folder = "") {
    TStringList list;
    TStringList* ref = &list;
    EXPECT_TRUE(fileList(folder.empty() ? dir.path() : folder, filter, ref, recurse));
    Items out;
    for (const auto& item : itemsOf(list)) out.push_back(item.substr(dir.path().size() + 1));
    return out;
  }

  // GoogleTest creates a new fixture object for each test, so no test sees changes made by
  // another.
  ScratchFolder dir;
};

TEST_F(FileListTest, FiltersWithoutCaseAndNeverListsFolders) {
  // Order counts in the comparison: capitals come before small letters, so "Folder.txt/i.txt"
  // precedes "a.txt". "*.*" also finds "noext", which has no dot. The link to a file is listed,
  // while the pipe, hidden entries and whatever lies behind the linked folder appear in no case.
  const struct {
    std::string filter;
    bool recurse;
    Items found;
  } cases[] = {
      {"*.txt;*.log", false, {"a.txt", "b.TXT", "c.log", "linked.txt"}},
      {"*.*", false, {"a.txt", "b.TXT", "c.log", "d.tx", "e.txt.bak", "linked.txt", "noext"}},
      {"*", false, {"a.txt", "b.TXT", "c.log", "d.tx", "e.txt.bak", "linked.txt", "noext"}},
      {"*.txt;*.log", true,
       {"Folder.txt/i.txt", "a.txt", "b.TXT", "c.log", "linked.txt", "sub/deep/g.log", "sub/f.txt"}},
      {"*.LOG", true, {"c.log", "sub/deep/g.log"}},
      {".txt, .log", false, {"a.txt", "b.TXT", "c.log", "linked.txt"}},  // bare extensions
      {"?.tx", false, {"d.tx"}},
      {"noext", false, {"noext"}},
      {"", false, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(run(c.filter, c.recurse), c.found) << c.filter << " " << c.recurse;
}

TEST_F(FileListTest, AppendsBackslashFormsAndCreatesAMissingList) {
  TStringList list;
  // Present before the call, to show that fileList appends and doesn't clear the list.
  list.Add("kept");
  TStringList* ref = &list;
  ASSERT_TRUE(fileList(dir.path() + "\\sub\\", "*.txt", ref, false));
  EXPECT_EQ(itemsOf(list), (Items{"kept", dir.path() + "/sub/f.txt"}));

  TStringList* none = nullptr;
  ASSERT_TRUE(fileList(dir.file("sub"), "*.log", none, true));
  ASSERT_NE(none, nullptr);
  // The list created for a null pointer belongs to the caller, who has to delete it.
  std::unique_ptr<TStringList> owned(none);
  EXPECT_EQ(itemsOf(*owned), Items{dir.path() + "/sub/deep/g.log"});

  TStringList empty;
  ref = &empty;
  EXPECT_TRUE(fileList(dir.file("missing"), "*.*", ref, true));  // nothing there: nothing listed
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(FileListTest, AFailureGivesTheListBackAsItWas) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  TStringList list;
  // Earlier content makes the restoring visible: an empty list would look right even if it had
  // just been cleared.
  list.SetTextStr("one\ntwo");
  TStringList* ref = &list;
  ::chmod(dir.path().c_str(), 0300);  // the folder itself cannot be read
  EXPECT_FALSE(fileList(dir.path(), "*.*", ref, true));
  ::chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(itemsOf(list), (Items{"one", "two"}));

  // An unreadable sub-folder is skipped; the rest is listed.
  ::chmod(dir.file("sub").c_str(), 0);
  // The whole branch below "sub" is missing from the result, "sub/deep/g.log" included, yet run
  // still expects fileList to return true.
  EXPECT_EQ(run("*.log", true), Items{"c.log"});
  ::chmod(dir.file("sub").c_str(), 0700);

  // A sorted list refusing a duplicate part way gets its old content back.
  TStringList sorted;
  sorted.SetSorted(true);
  sorted.SetDuplicates(ostrel::ui::dupError);
  // The folder holds c.log as well, so listing it offers this very path a second time and the list
  // refuses it.
  sorted.Add(dir.path() + "/c.log");
  sorted.Add("z");
  ref = &sorted;
  EXPECT_FALSE(fileList(dir.path(), "*.*", ref, false));
  EXPECT_EQ(itemsOf(sorted), (Items{dir.path() + "/c.log", "z"}));
}

}  // namespace
