// Programs started from argument vectors: the command-line splitter, output capture, start
// failures, and no child left behind.

#include "ostrel/platform/Processes.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fstream>
#include <unistd.h>

#include "TestSupport.h"

namespace pf = ostrel::platform;
using ostrel::test::ScratchFolder;
using Words = std::vector<std::string>;

namespace {

// Children of this process that have ended but were never reaped.
int zombieChildren() {
  int count = 0;
  // Without a readable /proc this is null; the loop condition then ends at once and the count
  // stays 0.
  DIR* proc = ::opendir("/proc");
  while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
    // Entries that are no process mostly fail to open here and are skipped. The entry "." does
    // open, as /proc/./stat, but its third word is a number and so cannot equal "Z".
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string pid, name, state;
    long parent = 0;
    if (stat >> pid >> name >> state >> parent && parent == ::getpid() && state == "Z") ++count;
  }
  if (proc) ::closedir(proc);
  return count;
}

TEST(SplitCommandLine, QuotesAndBackslashes) {
  // Outside quotes a backslash takes the next character as it stands, and a backslash before a
  // newline removes both. Inside double quotes it is dropped before $, " and another backslash, so
  // \a keeps both characters. Inside single quotes it is plain text.
  const std::pair<const char*, Words> cases[] = {
      {"printf \"%s\\n\" \"a b\" c", {"printf", "%s\\n", "a b", "c"}},
      {"  echo\t\"; rm -rf ~\"  ", {"echo", "; rm -rf ~"}},
      {"a'b c'\"d\"e", {"ab cde"}},
      {"'' \"\" x", {"", "", "x"}},
      {"'\\n $HOME \"'", {"\\n $HOME \""}},
      {"\"\\$ \\\" \\\\ \\a\"", {"$ \" \\ \\a"}},
      {"a\\ b c\\'d \\\\", {"a b", "c'd", "\\"}},
      {"one\\\ntwo", {"onetwo"}},
      {"", {}},
      {" \n ", {}},
  };
  for (const auto& [line, words] : cases) EXPECT_EQ(pf::splitCommandLine(line), words) << line;
  // In the third case the last quote is escaped, so the string is still open. The result is
  // nullopt, which differs from the empty list a blank line gives.
  for (const char* unclosed : {"'abc", "\"abc", "\"a\\\"", "x 'y\" z"})
    EXPECT_EQ(pf::splitCommandLine(unclosed), std::nullopt) << unclosed;
}

TEST(SplitLines, AsAStringListTakesText) {
  EXPECT_EQ(pf::splitLines("a\r\nb\nc\rd"), (Words{"a", "b", "c", "d"}));
  // A break ends a line and does not start another, so the final one adds no empty word.
  EXPECT_EQ(pf::splitLines("a\n\nb\n"), (Words{"a", "", "b"}));
  EXPECT_EQ(pf::splitLines(""), Words{});
  EXPECT_EQ(pf::splitLines("\n"), Words{""});
}

TEST(RunProgram, LargeOutputArrivesWholeAndStdinIsEmpty) {
  // Ten MiB is far more than a pipe holds, so the child would block for good unless the output is
  // drained while it runs.
  const pf::ProgramRun big = pf::runProgram({"head", "-c", "10485760", "/dev/urandom"}, true);
  ASSERT_TRUE(big.started) << big.error;
  EXPECT_EQ(big.exitCode, 0);
  EXPECT_EQ(big.output.size(), 10485760u);
  // Without arguments cat copies its input until the end, so inherited input would show up here or
  // hang the test.
  const pf::ProgramRun cat = pf::runProgram({"cat"}, true);
  EXPECT_EQ(cat.exitCode, 0);
  EXPECT_EQ(cat.output, "");
  // The shell kills itself; death by a signal is reported as 128 plus its number, here 137.
  EXPECT_EQ(pf::runProgram({"sh", "-c", "kill -9 $$"}, true).exitCode, 128 + 9);
  EXPECT_EQ(zombieChildren(), 0);
}

TEST(RunProgram, StartFailuresAreReported) {
  const pf::ProgramRun missing = pf::runProgram({"no-such-program-for-ostrel"}, true);
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, "Failed to execute \"no-such-program-for-ostrel\": No such file or directory");
  ScratchFolder dir;
  ostrel::test::writeFile(dir.file("plain"), "not a program");
  EXPECT_FALSE(pf::runProgram({dir.file("plain")}, false).started);
  EXPECT_FALSE(pf::runProgram({}, false).started);
}

TEST(StartDetachedProgram, RunsOnItsOwnAndLeavesNoZombie) {
  ScratchFolder dir;
  std::string error;
  // The word after the script of sh -c becomes $0, so the path needs no quoting inside the script.
  ASSERT_TRUE(pf::startDetachedProgram({"sh", "-c", "echo done > \"$0\"", dir.file("out")}, error)) << error;
  // Waits up to 500 times 10 ms, 5 seconds. It looks for content because the shell creates the
  // file before echo fills it.
  for (int i = 0; i < 500 && ostrel::test::readFile(dir.file("out")).empty(); ++i) ::usleep(10000);
  EXPECT_EQ(ostrel::test::readFile(dir.file("out")), "done\n");
  EXPECT_FALSE(pf::startDetachedProgram({"no-such-program-for-ostrel"}, error));
  EXPECT_EQ(error, "Failed to execute \"no-such-program-for-ostrel\": No such file or directory");
  EXPECT_EQ(zombieChildren(), 0);
}

TEST(ProgramAvailable, SearchesPath) {
  EXPECT_TRUE(pf::programAvailable("sh"));
  EXPECT_TRUE(pf::programAvailable("/bin/sh"));
  EXPECT_FALSE(pf::programAvailable("no-such-program-for-ostrel"));
  EXPECT_FALSE(pf::programAvailable(""));
}

}  // namespace
