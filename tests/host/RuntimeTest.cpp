// The runtime host's RunScript: the report lines, include files next to the main script, and the
// debug text emptied after the compile.

#include "ostrel/host/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "HostTestSupport.h"
#include "TestSupport.h"
#include "ostrel/hostlib/DebugText.h"

namespace ostrel::host {
namespace {

using Lines = std::vector<std::string>;
using test::KeepCurrentFolder;
using test::ZlibStream;

TEST(ReportLine, KindComesFromTheMessageClass) {
  struct Case {
    std::unique_ptr<front::TPSPascalCompilerMessage> message;
    const char* expected;
  };
  std::vector<Case> cases;
  cases.push_back({std::make_unique<front::TPSPascalCompilerError>("m", front::TPSPascalCompilerErrorType::ecSyntaxError),
                   "3|5| Syntax error | Error\n"});
  cases.push_back({std::make_unique<front::TPSPascalCompilerWarning>(
                       "m", front::TPSPascalCompilerWarningType::ewIsNotNeeded, "x"),
                   "3|5| x is not needed | Warning\n"});
  cases.push_back({std::make_unique<front::TPSPascalCompilerHint>("m", front::TPSPascalCompilerHintType::ehVariableNotUsed, "v"),
                   "3|5| Variable 'v' never used | Hint\n"});
  // A text that names another kind does not change the message's own kind.
  cases.push_back({std::make_unique<front::TPSPascalCompilerHint>("m", front::TPSPascalCompilerHintType::ehCustomHint,
                                                                  "[Error] looks bad"),
                   "3|5| [Error] looks bad | Hint\n"});
  cases.push_back({std::make_unique<front::TPSPascalCompilerError>("m", front::TPSPascalCompilerErrorType::ecCustomError,
                                                                   "see [Warning] below"),
                   "3|5| see [Warning] below | Error\n"});
  for (Case& c : cases) {
    c.message->SetCustomPos(0, 3, 5);
    EXPECT_EQ(reportLine(*c.message), c.expected);
  }
}

struct RunCase {
  const char* name;
  Lines lines;
  bool ok;
  const char* messages;
};

TEST(RunScript, ReportLinesInCompilerOrder) {
  const std::vector<RunCase> cases = {
      {"empty script", {}, true, ""},
      {"empty main block", {"begin end."}, true, ""},
      {"declarations only, no begin", {"const K = 1;", "var V: Integer;"}, true, ""},
      {"one error", {"var V: NoSuchType;"}, false, "1|8| Unknown type 'NoSuchType' | Error\n"},
      {"a hint then an error",
       {"procedure P;", "var Unused: Integer;", "begin end;", "var V: NoSuchType;"},
       false,
       "2|5| Variable 'UNUSED' never used | Hint\n4|8| Unknown type 'NoSuchType' | Error\n"},
      {"a hint of a clean compile is not reported",
       {"procedure P;", "var Unused: Integer;", "begin end;", "begin end."},
       true,
       ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmRuntime form;
    EXPECT_EQ(form.RunScript(c.lines), c.ok);
    EXPECT_EQ(form.Messages, c.messages);
  }
}

TEST(RunScript, EachRunReplacesTheLastReport) {
  TfrmRuntime form;
  EXPECT_FALSE(form.RunScript({"var V: NoSuchType;"}));
  EXPECT_FALSE(form.Messages.empty());
  EXPECT_TRUE(form.RunScript({"begin end."}));
  EXPECT_EQ(form.Messages, "");
}

TEST(RunScript, DebugTextIsEmptiedAfterTheCompile) {
  hostlib::debugWrite("left over from before");
  TfrmRuntime form;
  EXPECT_TRUE(form.RunScript({"begin end."}));
  EXPECT_EQ(hostlib::debugBuffer(), "");
}

// A script folder with a main script under a relative name.
class IncludeFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("scripts"));
    std::filesystem::current_path(dir_.path());
    form_.sysScript.MainFileName = "scripts/main.ostr";
  }
  void Put(const std::string& name, const std::string& bytes) { ostrel::test::writeFile(dir_.file("scripts/" + name), bytes); }

  KeepCurrentFolder keep_;
  ostrel::test::ScratchFolder dir_;
  TfrmRuntime form_;
};

TEST_F(IncludeFixture, IncludesAreFoundNextToTheMainScriptEvenAfterTheFolderChanged) {
  Put("first.pas", "const A = 1;");
  Put("second.pas", "const B = 2;");
  // Quotes around the name are removed; the second include is still found after the first one
  // made the script folder current.
  EXPECT_TRUE(form_.RunScript({"{$I 'first.pas'}", "{$I \"second.pas\"}", "begin end."})) << form_.Messages;
  EXPECT_EQ(form_.Messages, "");
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_.file("scripts")));
  // And on the next run too.
  EXPECT_TRUE(form_.RunScript({"{$I first.pas}", "begin end."})) << form_.Messages;
}

TEST_F(IncludeFixture, DscIncludesAreInflated) {
  Put("lib.DSC", ZlibStream("const A = 1;\nconst B = A + 1;"));
  EXPECT_TRUE(form_.RunScript({"{$I lib.DSC}", "const C = B;", "begin end."})) << form_.Messages;
  EXPECT_EQ(form_.Messages, "");
}

TEST_F(IncludeFixture, FailingIncludesAreCompileErrors) {
  struct Case {
    const char* name;
    std::string include;
    std::string expectedStart;
    std::string expectedText;
  };
  Put("broken.dsc", "const A = 1;");
  Put("bad.pas", "const A = ;");
  const Case cases[] = {
      {"missing file", "{$I nothere.pas}", "1|1| ", " | Error\n"},
      {"corrupt .dsc", "{$I broken.dsc}", "1|1| ", "is not a valid compressed file | Error\n"},
      {"error inside an include", "{$I bad.pas}", "1|11| ", " | Error\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(form_.RunScript({c.include, "begin end."}));
    EXPECT_EQ(form_.Messages.substr(0, c.expectedStart.size()), c.expectedStart) << form_.Messages;
    ASSERT_GE(form_.Messages.size(), c.expectedText.size());
    EXPECT_EQ(form_.Messages.substr(form_.Messages.size() - c.expectedText.size()), c.expectedText) << form_.Messages;
  }
}

}  // namespace
}  // namespace ostrel::host
