// The runtime host's RunScript: the report lines, include files next to the main script, and the
// debug text emptied after the compile.

#include "ostrel/host/Runtime.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "HostTestSupport.h"
#include "TestSupport.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/PathFunctions.h"

namespace ostrel::host {
namespace {

using Lines = std::vector<std::string>;
using test::KeepCurrentFolder;
using test::ZlibStream;

// A report line is row, column, text and kind, parted by bars and ended by a line feed. The
// messages are built by hand, so no compile is needed.
TEST(ReportLine, KindComesFromTheMessageClass) {
  struct Case {
    std::unique_ptr<front::TPSPascalCompilerMessage> message;
    const char* expected;
  };
  // Filled by push_back because each Case owns its message through a unique_ptr, which an
  // initializer list would have to copy.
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

// RunScript returns false here although the compile succeeded, and Messages holds compile messages
// only. An empty report is therefore no sign of success; the returned value has to be looked at as
// well.
TEST(RunScript, RunTimeErrorsFailTheRunButAreNotReported) {
  const std::vector<RunCase> cases = {
      {"run-time error after a clean compile", {"var i: Integer;", "begin", "  i := 0;", "  i := 1 div i;", "end."}, false, ""},
      {"a hint, then a run-time error: only the hint",
       {"procedure P;", "var Unused: Integer;", "begin end;", "var i: Integer;", "begin", "  i := 0;",
        "  i := 1 div i;", "end."},
       false,
       "2|5| Variable 'UNUSED' never used | Hint\n"},
      {"an exception the script raises itself", {"begin", "  RaiseException(erCustomError, 'stop');", "end."}, false, ""},
  };
  for (const RunCase& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmRuntime form;
    EXPECT_EQ(form.RunScript(c.lines), c.ok);
    EXPECT_EQ(form.Messages, c.messages);
    EXPECT_NE(form.sysScript.Exec().Status(), vm::stPaused) << "the failed run is ended";
  }
}

// Host functions reached through the registration table, their results seen in the debug text.
TEST(RunScript, HostFunctionsAnswerThroughTheTable) {
  struct Case {
    const char* statement;
    // Null for the one case whose text depends on what strExtractFileExt gives for a name that
    // only starts with a dot.
    const char* debugText;
  };
  // WriteLn puts a line feed before its entry, so each text starts with "\n". In the constants
  // case "\n" from stCR, "\r" from stLF and "\n\r" from stCRLF follow it.
  const Case cases[] = {
      {"WriteLn('a')", "\na"},
      {"begin debugWrite('a'); WriteLn('b') end", "\na\nb"},
      {"WriteLn(strCommaThousand(-123456))", "\n-123,456"},
      {"WriteLn(strStripChar('a-b-c', '-'))", "\nabc"},
      {"begin strParseURL('ftp://u:p@h:21/d/f', s1, s2, s3, s4, s5, s6); WriteLn(s1 + '|' + s2 + '|' + s3 + '|' + s4 + '|' + s5 + '|' + s6) end",
       "\nftp|u|p|h|21|/d/f"},
      {"WriteLn(stCR + stLF + stCRLF)", "\n\n\r\n\r"},
      {"WriteLn(ExtractFileExt('.bashrc') + '|' + strExtractFileExt('a.b.c'))", nullptr},
      {"if fileExists('/') = FileExistsUTF8('/') then WriteLn('same')", "\nsame"},
      {"WriteLn(IntToStr(Random(0)))", "\n0"},
      {"WriteLn(scr_Name + scr_Ext + '|' + scr_Log)", "\nrun.ostr.ostr|/s/run.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    TfrmRuntime form;
    // Must be set before the run, since the scr_ constants are made from it: "/s/run.ostr" gives
    // the name "run.ostr", the extension ".ostr" and the log "/s/run.log".
    form.sysScript.MainFileName = "/s/run.ostr";
    ASSERT_TRUE(form.RunScript({"var s1, s2, s3, s4, s5, s6: String;", "begin", c.statement, "end."})) << form.Messages;
    if (c.debugText != nullptr) {
      EXPECT_EQ(hostlib::debugBuffer(), c.debugText);
    } else {
      EXPECT_EQ(hostlib::debugBuffer(), "\n" + hostlib::strExtractFileExt(".bashrc") + "|.c");
    }
  }
}

// The buffer "\na" is an empty line followed by "a", and saving ends both with CR LF. The script
// saves the file itself, while its output is still in the buffer.
TEST(RunScript, DebugSaveWritesTheDebugTextWithCrLf) {
  ostrel::test::ScratchFolder dir;
  TfrmRuntime form;
  ASSERT_TRUE(form.RunScript({"begin", "WriteLn('a');", "debugSave('" + dir.file("out.txt") + "');", "end."}))
      << form.Messages;
  EXPECT_EQ(ostrel::test::readFile(dir.file("out.txt")), "\r\na\r\n");
}

TEST(RunScript, EachRunReplacesTheLastReport) {
  TfrmRuntime form;
  EXPECT_FALSE(form.RunScript({"var V: NoSuchType;"}));
  EXPECT_FALSE(form.Messages.empty());
  EXPECT_TRUE(form.RunScript({"begin end."}));
  EXPECT_EQ(form.Messages, "");
}

// The debug text does not belong to a form: it is written here before the form exists, and
// RunScript still empties it. Other tests rely on this when they compare the whole buffer without
// clearing it first.
TEST(RunScript, DebugTextIsEmptiedAfterTheCompile) {
  hostlib::debugWrite("left over from before");
  TfrmRuntime form;
  EXPECT_TRUE(form.RunScript({"begin end."}));
  EXPECT_EQ(hostlib::debugBuffer(), "");
}

// A script folder with a main script under a relative name.
class IncludeFixture : public ::testing::Test {
 protected:
  // The main file name is relative, so the current folder must be the scratch folder when the
  // first run starts. No main.ostr is written, as the script's lines go straight to RunScript.
  void SetUp() override {
    std::filesystem::create_directories(dir_.file("scripts"));
    std::filesystem::current_path(dir_.path());
    form_.sysScript.MainFileName = "scripts/main.ostr";
  }
  void Put(const std::string& name, const std::string& bytes) { ostrel::test::writeFile(dir_.file("scripts/" + name), bytes); }

  // The order matters: members are destroyed in reverse, so keep_, made before SetUp changes the
  // current folder, goes last, after form_ and dir_.
  KeepCurrentFolder keep_;
  ostrel::test::ScratchFolder dir_;
  TfrmRuntime form_;
};

// Once the current folder is "scripts", the relative "scripts/main.ostr" would lead to
// "scripts/scripts". Later includes and runs must still look in the first folder.
TEST_F(IncludeFixture, IncludesAreFoundNextToTheMainScriptEvenAfterTheFolderChanged) {
  Put("first.pas", "const A = 1;");
  Put("second.pas", "const B = 2;");
  // Quotes around the name are removed; the second include is still found after the first one
  // made the script folder current.
  EXPECT_TRUE(form_.RunScript({"{$I 'first.pas'}", "{$I \"second.pas\"}", "begin end."})) << form_.Messages;
  EXPECT_EQ(form_.Messages, "");
  // The system reports the current folder with symbolic links resolved, so the expected path is
  // made canonical too.
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir_.file("scripts")));
  // And on the next run too.
  EXPECT_TRUE(form_.RunScript({"{$I first.pas}", "begin end."})) << form_.Messages;
}

// B is 1 + 1, so the "2" shows that both lines of the inflated text were compiled. The capitals in
// the extension must not keep the file from being inflated.
TEST_F(IncludeFixture, DscIncludesAreInflated) {
  Put("lib.DSC", ZlibStream("const A = 1;\nconst B = A + 1;"));
  EXPECT_TRUE(form_.RunScript({"{$I lib.DSC}", "begin WriteLn(IntToStr(B)) end."})) << form_.Messages;
  EXPECT_EQ(form_.Messages, "");
  EXPECT_EQ(hostlib::debugBuffer(), "\n2");
}

// data.txt is in "scripts" while the run starts one folder above, so its bare name is found only
// if the change of folder lasts into the run.
TEST_F(IncludeFixture, TheRunningScriptSeesTheMainFolderAsCurrent) {
  Put("data.txt", "x");
  Put("first.pas", "const A = 1;");
  EXPECT_TRUE(form_.RunScript({"{$I first.pas}", "begin if fileExists('data.txt') then WriteLn('found') end."}))
      << form_.Messages;
  EXPECT_EQ(hostlib::debugBuffer(), "\nfound");
}

// Only the start and the end of the report are compared. A failed include is placed at its
// directive, 1|1, while an error in the included text has that text's own position: the ";" in
// "const A = ;" is its 11th character.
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
    // Without this check a report shorter than the expected end would wrap the unsigned
    // subtraction below and make substr throw.
    ASSERT_GE(form_.Messages.size(), c.expectedText.size());
    EXPECT_EQ(form_.Messages.substr(form_.Messages.size() - c.expectedText.size()), c.expectedText) << form_.Messages;
  }
}

// The plug-ins the host carries: library imports declared by the script, and the stream classes.
TEST(RunScript, PluginsGiveLibraryImportsAndClasses) {
  struct Case {
    const char* name;
    Lines script;
    const char* debugText;
  };
  const Case cases[] = {
      {"library function",
       {"function strlen(s: PChar): Integer; external 'strlen@libc.so.6 cdecl';",
        "begin WriteLn(IntToStr(strlen('hello'))) end."},
       "\n5"},
      {"stream class",
       {"var S: TStringStream;", "begin S := TStringStream.Create('abc'); WriteLn(IntToStr(S.Size)); S.Free end."},
       "\n3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmRuntime form;
    ASSERT_TRUE(form.RunScript(c.script)) << form.Messages;
    EXPECT_EQ(hostlib::debugBuffer(), c.debugText);
  }
}

// A delay-loaded function of a library that does not exist fails only when it is called.
TEST(RunScript, AMissingDelayLoadedLibraryFailsOnlyAtTheCall) {
  TfrmRuntime form;
  EXPECT_FALSE(form.RunScript({"function f: Integer; external 'f@libostrel-missing.so cdecl delayload';",
                               "begin WriteLn('before'); f; WriteLn('after') end."}));
  // "before" got out, so compiling and loading succeeded; the failed call then ended the script
  // ahead of "after".
  EXPECT_EQ(hostlib::debugBuffer(), "\nbefore");
}

}  // namespace
}  // namespace ostrel::host
