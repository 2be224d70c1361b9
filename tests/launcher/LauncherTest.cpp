#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <regex>
#include <sys/stat.h>

#include "TestSupport.h"
#include "ostrel/launcher/Launcher.h"

namespace fs = std::filesystem;
namespace ln = ostrel::launcher;
using ostrel::test::ProgramRun;
using ostrel::test::readFile;
using ostrel::test::runProgram;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

// Every run gets its own temporary folder, home and report file, so nothing escapes the test.
class LauncherRun : public ::testing::Test {
protected:
  ScratchFolder dir;
  std::string runtime = OSTREL_RECORDING_RUNTIME;

  std::string tmp() const { return dir.file("tmp"); }
  std::string report() const { return dir.file("report"); }

  void SetUp() override {
    fs::create_directory(tmp());
    fs::create_directory(dir.file("home"));
  }

  ProgramRun run(const std::string& program, std::vector<std::string> args = {},
                 std::vector<std::string> env = {}) {
    args.insert(args.begin(), program);
    env.push_back("TMPDIR=" + tmp());
    env.push_back("HOME=" + dir.file("home"));
    env.push_back("XDG_CONFIG_HOME=" + dir.file("home/.config"));
    env.push_back("OSTREL_TEST_HOST_REPORT=" + report());
    return runProgram(args, env, {"OSTREL_ANSWERS", "OSTREL_TRANSCRIPT", "DISPLAY", "WAYLAND_DISPLAY"});
  }

  // A copy of the runtime with `payload` appended: what `cat runtime script > tool` makes.
  std::string bind(const std::string& name, const std::string& payload) {
    const std::string path = dir.file(name);
    writeFile(path, readFile(runtime) + payload);
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  size_t filesIn(const std::string& folder) const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
};

const std::string kTwoLineScript =
    "[Properties]\r\nTitle=Demo\r\n\r\n[Script]\r\nCount=2\r\n1=begin\r\n2=end.\r\n\r\n";

}  // namespace

TEST(ScriptExtension, AnyLetterCaseButNothingElse) {
  struct Case {
    const char* argument;
    bool accepted;
  } cases[] = {
      {"SCRIPT.OSTR", true}, {"x.Ostr", true}, {"/a/b.c/x.ostr", true}, {"C:\\dir\\x.ostr", true},
      {"x.ostr.bak", false}, {"x", false},     {"x.ost", false},        {"dir.ostr/x", false},
      {"dir.ostr\\x", false}, {"", false},     {".ostr", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ln::hasScriptExtension(c.argument), c.accepted) << c.argument;
}

TEST(RepairUtf8, KeepsWellFormedTextAndReplacesMalformedSequences) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80", "gr\xC3\xBC\xC3\x9F \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},                    // byte that never starts a sequence
      {"\xC3", "\xEF\xBF\xBD"},                              // cut short at the end
      {"\xE2\x82" "x", "\xEF\xBF\xBD" "x"},                  // cut short before ASCII
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},              // overlong "/"
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate
      {"\xF4\x90\x80\x80", std::string(12, 'R')},            // above U+10FFFF, see below
  };
  cases[7].out = "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD";
  for (const Case& c : cases) EXPECT_EQ(ln::repairUtf8(c.in), c.out) << c.in;
}

TEST_F(LauncherRun, FileCaseHandsTheScriptLinesToTheHost) {
  writeFile(dir.file("demo.OSTR"), "[Script]\r\nCount=3\r\n1=begin\r\n3=end.\r\n[Other]\r\n1=x\r\n");
  ProgramRun r = run(runtime, {dir.file("demo.OSTR"), "extra", "args"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string config = dir.file("home/.config/Kelvor/Kelvor.cfg");
  EXPECT_EQ(readFile(report()), "host created\n"
                                "ScriptFileName=" + dir.file("demo.OSTR") + "\n"
                                "ConfigFile=" + config + "\n"
                                "MainFileName=" + dir.file("demo.OSTR") + "\n"
                                "main file mode=" + std::to_string(static_cast<unsigned>(fs::status(dir.file("demo.OSTR")).permissions() & fs::perms::all)) + "\n"
                                "lines=3\nline:begin\nline:\nline:end.\n"
                                "host released\n");
  // Only the configuration folder is created, never the file; the script file is not rewritten.
  EXPECT_TRUE(fs::is_directory(dir.file("home/.config/Kelvor")));
  EXPECT_FALSE(fs::exists(config));
  EXPECT_EQ(readFile(dir.file("demo.OSTR")), "[Script]\r\nCount=3\r\n1=begin\r\n3=end.\r\n[Other]\r\n1=x\r\n");
}

TEST_F(LauncherRun, FileCaseRepairsMalformedUtf8) {
  writeFile(dir.file("u.ostr"), "[Script]\r\nCount=1\r\n1=s := '\xE4';\r\n");
  ProgramRun r = run(runtime, {dir.file("u.ostr")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(readFile(report()).find("line:s := '\xEF\xBF\xBD';\n"), std::string::npos);
}

TEST_F(LauncherRun, OtherArgumentsEndSilentlyTouchingNothing) {
  writeFile(dir.file("x.ostr.bak"), kTwoLineScript);
  writeFile(dir.file("x"), kTwoLineScript);
  for (const std::string& argument : {dir.file("x.ostr.bak"), dir.file("x"), std::string("")}) {
    ProgramRun r = run(runtime, {argument});
    EXPECT_EQ(r.exitCode, 0) << argument;
    EXPECT_EQ(r.out + r.err, "") << argument;
  }
  EXPECT_FALSE(fs::exists(report()));
  EXPECT_FALSE(fs::exists(dir.file("home/.config")));
  EXPECT_EQ(filesIn(tmp()), 0u);
}

TEST_F(LauncherRun, MissingScriptFileRunsAnEmptyScriptAndCreatesNothing) {
  ProgramRun r = run(runtime, {dir.file("missing.ostr")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(readFile(report()).find("lines=0\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.file("missing.ostr")));
}

TEST_F(LauncherRun, CompileMessagesAreShownOnceAndTheStatusSaysFailure) {
  writeFile(dir.file("bad.ostr"), "[Script]\r\nCount=1\r\n1=fail compile\r\n");
  ProgramRun r = run(runtime, {dir.file("bad.ostr")});
  EXPECT_EQ(r.exitCode, ln::kExitScriptFailed);
  EXPECT_EQ(r.err, "Ostrel: [Error] main(1:1): compile failed\n");

  writeFile(dir.file("stops.ostr"), "[Script]\r\nCount=1\r\n1=fail run\r\n");
  r = run(runtime, {dir.file("stops.ostr")});
  EXPECT_EQ(r.exitCode, ln::kExitScriptFailed);
  EXPECT_EQ(r.err, "");
}

TEST_F(LauncherRun, PlainRuntimeWithoutArgumentsSaysNothingWasPassedOnce) {
  ProgramRun r = run(runtime);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.err, "Ostrel: " + std::string(ln::kNothingPassed) + "\n");
  EXPECT_FALSE(fs::exists(report()));

  // With the message box answered through the answer file, it is recorded exactly once.
  writeFile(dir.file("answers"), "press OK\n");
  r = run(runtime, {}, {"OSTREL_ANSWERS=" + dir.file("answers"), "OSTREL_TRANSCRIPT=" + dir.file("t")});
  EXPECT_EQ(r.exitCode, 0);
  const std::string transcript = readFile(dir.file("t"));
  EXPECT_EQ(std::count(transcript.begin(), transcript.end(), '\n'), 1);
  EXPECT_NE(transcript.find("\"text\":\"Nothing passed, neither is anything attached to the runtime!\""),
            std::string::npos);
}

TEST_F(LauncherRun, BoundRuntimeRunsItsPayloadFromAPrivateTempFileThenRemovesIt) {
  const std::string tool = bind("tool", kTwoLineScript);
  ProgramRun r = run(tool);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::string log = readFile(report());
  // MainFileName: <tmp>/tool<ticks>{GUID}.~scr; ScriptFileName: the executable.
  const std::regex mainName("MainFileName=" + tmp() + "/tool[0-9]+\\{[0-9A-F-]{36}\\}\\.~scr\n");
  EXPECT_TRUE(std::regex_search(log, mainName)) << log;
  EXPECT_NE(log.find("ScriptFileName=" + tool + "\n"), std::string::npos);
  EXPECT_NE(log.find("main file mode=384\n"), std::string::npos) << log;  // 0600
  EXPECT_NE(log.find("lines=2\nline:begin\nline:end.\n"), std::string::npos);
  EXPECT_EQ(filesIn(tmp()), 0u);
}

TEST_F(LauncherRun, BoundPayloadKeepsALastLineWithoutLineBreakAndAnyLineEnding) {
  const std::string tool = bind("tool2", "[Script]\nCount=2\r1=first\r\n2=last");
  ProgramRun r = run(tool);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(readFile(report()).find("lines=2\nline:first\nline:last\n"), std::string::npos);

  // One byte of payload is a script file without a "Script" section: an empty script.
  fs::remove(report());
  r = run(bind("tool3", "x"));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(readFile(report()).find("lines=0\n"), std::string::npos);
}

// A run stopped from outside removes the temporary script file too, and the process still ends
// by that signal, as whoever sent it expects.
TEST_F(LauncherRun, BoundTempFileIsRemovedWhenASignalStopsTheRun) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(signal);
    ProgramRun r = run(bind("tool", "[Script]\r\nCount=1\r\n1=signal " + std::to_string(signal) + "\r\n"));
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(filesIn(tmp()), 0u);
  }
}

TEST_F(LauncherRun, BoundTempFileIsRemovedWhenTheRunFails) {
  for (const char* line : {"fail compile", "fail run", "throw"}) {
    ProgramRun r = run(bind("tool", std::string("[Script]\r\nCount=1\r\n1=") + line + "\r\n"));
    EXPECT_NE(r.exitCode, 0) << line;
    EXPECT_EQ(filesIn(tmp()), 0u) << line;
  }
}

TEST_F(LauncherRun, BoundRuntimeWithAnArgumentRunsThatFileOrEndsSilently) {
  const std::string tool = bind("tool", kTwoLineScript);
  writeFile(dir.file("other.ostr"), "[Script]\r\nCount=1\r\n1=other\r\n");
  ProgramRun r = run(tool, {dir.file("other.ostr")});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(readFile(report()).find("lines=1\nline:other\n"), std::string::npos);
  fs::remove(report());
  r = run(tool, {"notes.txt"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out + r.err, "");
  EXPECT_FALSE(fs::exists(report()));
}

TEST_F(LauncherRun, ModalRunWithoutAnswerLeftFailsTheRun) {
  writeFile(dir.file("ask.ostr"), "[Script]\r\nCount=2\r\n1=ask\r\n2=ask\r\n");
  writeFile(dir.file("answers"), "press Yes\n");
  ProgramRun r = run(runtime, {dir.file("ask.ostr")}, {"OSTREL_ANSWERS=" + dir.file("answers")});
  EXPECT_EQ(r.exitCode, ln::kExitScriptFailed);
  EXPECT_NE(readFile(report()).find("asked=6\n"), std::string::npos);
  EXPECT_NE(r.err.find("no step left"), std::string::npos);
}

TEST_F(LauncherRun, ConfigFileFallsBackToTheXdgDefault) {
  writeFile(dir.file("a.ostr"), kTwoLineScript);
  ProgramRun r = runProgram({runtime, dir.file("a.ostr")},
                            {"TMPDIR=" + tmp(), "HOME=" + dir.file("home"), "XDG_CONFIG_HOME=relative",
                             "OSTREL_TEST_HOST_REPORT=" + report()});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(readFile(report()).find("ConfigFile=" + dir.file("home/.config/Kelvor/Kelvor.cfg") + "\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists("relative"));
}
