// Macro strings with a fixed clock: the order of the steps, the date and time shapes, the
// script's names and properties, and the bound runtime reading its properties from its payload.

#include "ostrel/host/MacroStrings.h"

#include <gtest/gtest.h>

#include <regex>

#include "TestSupport.h"
#include "ostrel/platform/FormatSettings.h"

namespace ostrel::host {
namespace {

using test::ScopedEnv;
using test::ScratchFolder;
using test::writeFile;

// 2024-03-05 (a Tuesday) 09:07:03.
double fixedMoment() { return *platform::encodeDate(2024, 3, 5) + *platform::encodeTime(9, 7, 3, 0); }

MacroContext contextFor(const std::string& script, const std::string& properties = {}) {
  return MacroContext{script, properties, [] { return fixedMoment(); }};
}

// Every expansion reads the shell folders from the registry store: a store of the test's own.
class MacroStrings : public ::testing::Test {
protected:
  ScratchFolder dir;
  ScopedEnv registry{"OSTREL_REGISTRY", dir.file("registry.db")};
};

TEST_F(MacroStrings, DateAndTimeShapes) {
  const MacroContext context = contextFor("/work/job.ostr");
  const std::pair<const char*, const char*> cases[] = {
      {"{YEAR}{Month}{day}", "20240305"},
      {"{yearmonthday}|{daymonthyear}", "05032024|05032024"},
      {"{hourmin} {hourminute} {hour}:{minute}:{second}", "0907 0907 09:07:03"},
      {"{stamp}", "2024-03-05 09-07-03"},
      {"{datetime}|{date}|{time}", "2024-03-05 09:07:03|2024-03-05|09:07:03"},
      {"{dayofweek}", "Tuesday"},
      {"a{comma}b{semicolon}c{at}d{perc}", "a,b;c@d%"},
      {"{unknown} {day", "{unknown} {day"},
      {"no brace } here", "no brace } here"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(expandMacros(text, context), expected) << text;
}

TEST_F(MacroStrings, ScriptNames) {
  const MacroContext context = contextFor("/work/job.ostr");
  EXPECT_EQ(expandMacros("{script}|{scriptpath}|{scriptname}|{scriptext}", context),
            "/work/job.ostr|/work/|job.ostr|.ostr");
  EXPECT_EQ(expandMacros("{scriptini} {scriptlog}", context), "/work/job.ini /work/job.log");
  EXPECT_EQ(expandMacros("[{scriptext}]", contextFor("/work/job")), "[]");
}

TEST_F(MacroStrings, GuidIsSharedWithinOneCallOnly) {
  const MacroContext context = contextFor("");
  const std::string first = expandMacros("{GUID} {guid}", context);
  ASSERT_TRUE(std::regex_match(first, std::regex(R"((\{[0-9A-F-]{36}\}) \1)"))) << first;
  EXPECT_NE(expandMacros("{GUID}", context), first.substr(0, 38));
}

TEST_F(MacroStrings, FoldersEndWithSlashAndEmptyOnesStayEmpty) {
  ScopedEnv windir("WINDIR", std::nullopt);
  ScopedEnv tmp("TMPDIR", dir.path());
  ScopedEnv config("XDG_CONFIG_HOME", dir.path() + "/config");
  const MacroContext context = contextFor("");
  EXPECT_EQ(expandMacros("[{windir}][{sysdrive}][{sd}]", context), "[][][]");
  EXPECT_EQ(expandMacros("{tempdir}|{appdata}", context), dir.path() + "/|" + dir.path() + "/config/");
  EXPECT_TRUE(std::regex_match(expandMacros("{tempfile}", context), std::regex(dir.path() + "/[0-9]+\\.tmp")));
}

TEST_F(MacroStrings, PropertiesComeFromTheScriptTextAndAreExpandedLater) {
  const std::string script = dir.file("job.ostr");
  writeFile(script,
            "[Properties]\r\nTitle=Report{comma} daily\r\nAuthor=Ann\r\nTags={script}\r\n"
            "[Properties_Notes]\r\nCount=2\r\n1=first\r\n2=second\r\n[Script]\r\nCount=0\r\n");
  const MacroContext plain = contextFor(script, script);
  // "{comma}" in a title turns into "," later; "{script}" in a value comes too late for its step.
  EXPECT_EQ(expandMacros("{script_title}|{SCRIPT_AUTHOR}|[{script_email}]|{script_tags}", plain),
            "Report, daily|Ann|[]|{script}");
  EXPECT_EQ(expandMacros("{script_notes}", plain), "first\r\nsecond\r\n");

  // A bound runtime: {script} names the executable, whose bytes are no INI text; the properties
  // come from the copy of the payload.
  const std::string exe = dir.file("tool");
  writeFile(exe, std::string("\x7f" "ELF\x1a[Properties]\nTitle=wrong\n", 26));
  EXPECT_EQ(expandMacros("{scriptname}: {script_title}", contextFor(exe, script)), "tool: Report, daily");

  // Without the file the property tokens stay in the text.
  EXPECT_EQ(expandMacros("{script_title}{script_notes}", contextFor(dir.file("gone.ostr"), dir.file("gone.ostr"))),
            "{script_title}{script_notes}");
}

}  // namespace
}  // namespace ostrel::host
