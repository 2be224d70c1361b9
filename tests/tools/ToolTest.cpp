// ostrel-tool's commands and the ostrel program over the real host, run as programs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using ostrel::test::ProgramRun;
using ostrel::test::readFile;
using ostrel::test::runProgram;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

// Puts the tool's path in front of the arguments. The display variables are removed so that the
// result does not depend on whether the suite runs on a desktop.
ProgramRun Tool(std::vector<std::string> args) {
  args.insert(args.begin(), OSTREL_TOOL);
  return runProgram(args, {}, {"DISPLAY", "WAYLAND_DISPLAY"});
}

ProgramRun Runtime(const std::string& script) {
  return runProgram({OSTREL_RUNTIME, script}, {}, {"DISPLAY", "WAYLAND_DISPLAY"});
}

// Runs "check" on sets of files and compares the exit status and the start of standard error,
// which covers how rows are counted under each kind of line break and which file name an error in
// an include carries.
TEST(ToolCheck, ReportsEveryMessageAsFileRowColumn) {
  ScratchFolder dir;
  writeFile(dir.file("good.pas"), "const K = 1;\nbegin end.\n");
  writeFile(dir.file("bad.pas"), "const K = 1;\nvar V: NoType;\n");
  writeFile(dir.file("lib.inc"), "\nconst A = ;\n");
  writeFile(dir.file("uses.pas"), "{$I lib.inc}\nbegin end.\n");
  // CR LF, a lone CR and a last line without a break end lines as LF does.
  writeFile(dir.file("crlf.pas"), "const K = 1;\r\nvar V: NoType;");
  writeFile(dir.file("cr.pas"), "const K = 1;\r\r  var V: NoType;\r");

  // `err` is the beginning of the expected text, so a case can leave out wording that it does not
  // fix. An empty one means that nothing may be printed.
  struct Case {
    std::vector<std::string> files;
    int exitCode;
    std::string err;
  };
  // Status 0 means no errors, 1 a script that does not compile, 2 a missing file or no file at
  // all. A good file after a bad one does not bring the status back to 0.
  const std::vector<Case> cases = {
      {{dir.file("good.pas")}, 0, ""},
      {{dir.file("bad.pas")}, 1, dir.file("bad.pas") + ":2:8: Error: Unknown type 'NoType'\n"},
      {{dir.file("uses.pas")}, 1, "lib.inc:2:11: Error: "},
      {{dir.file("crlf.pas")}, 1, dir.file("crlf.pas") + ":2:8: Error: Unknown type 'NoType'\n"},
      {{dir.file("cr.pas")}, 1, dir.file("cr.pas") + ":3:10: Error: Unknown type 'NoType'\n"},
      {{dir.file("bad.pas"), dir.file("good.pas")}, 1, dir.file("bad.pas") + ":2:8: Error: Unknown type 'NoType'\n"},
      {{dir.file("missing.pas")}, 2, "ostrel-tool: "},
      {{}, 2, "usage: "},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"check"};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProgramRun r = Tool(args);
    SCOPED_TRACE(r.err);
    EXPECT_EQ(r.exitCode, c.exitCode);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    // An empty prefix matches whatever was printed, so silence needs a check of its own.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST(ToolPack, ScriptFileRoundTripKeepsEveryLine) {
  ScratchFolder dir;
  // These lines could be mistaken for INI syntax: a section header, a comment, a Count key, an
  // empty line, and blanks at both ends of a line. Each has to come back as plain script text.
  const std::string source =
      "program p;\n"
      "\n"
      "  const Indented = 'a=b';   \n"
      "[NotASection]\n"
      "; not a comment either\n"
      "Count=3\n"
      "begin end.\n";
  writeFile(dir.file("p.pas"), source);
  ASSERT_EQ(Tool({"pack", dir.file("p.pas"), dir.file("p.ostr")}).exitCode, 0);
  ASSERT_EQ(Tool({"unpack", dir.file("p.ostr"), dir.file("back.pas")}).exitCode, 0);
  EXPECT_EQ(readFile(dir.file("back.pas")), source);

}

TEST(ToolPack, APackedScriptRunsInTheRuntime) {
  ScratchFolder dir;
  // The last line has no line break and still counts, which makes four lines.
  writeFile(dir.file("p.pas"), "program p;\r\nconst K = 'x=y';\r\n\r\nbegin end.");
  ASSERT_EQ(Tool({"pack", dir.file("p.pas"), dir.file("p.ostr")}).exitCode, 0);
  EXPECT_EQ(readFile(dir.file("p.ostr")), "[Script]\r\nCount=4\r\n1=program p;\r\n2=const K = 'x=y';\r\n3=\r\n4=begin end.\r\n\r\n");
  EXPECT_EQ(Tool({"check", dir.file("p.ostr")}).exitCode, 0);
  const ProgramRun run = Runtime(dir.file("p.ostr"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
}

// Packing into an existing script file replaces the lines of its [Script] section and leaves
// [Properties] in place.
TEST(ToolPack, RepackingKeepsTheScriptFilesOtherSections) {
  ScratchFolder dir;
  writeFile(dir.file("s.ostr"), "[Properties]\r\nTitle=Kept\r\n[Script]\r\nCount=1\r\n1=old\r\n");
  writeFile(dir.file("new.pas"), "begin end.\n");
  ASSERT_EQ(Tool({"pack", dir.file("new.pas"), dir.file("s.ostr")}).exitCode, 0);
  const std::string packed = readFile(dir.file("s.ostr"));
  EXPECT_NE(packed.find("Title=Kept"), std::string::npos);
  EXPECT_NE(packed.find("1=begin end."), std::string::npos);
  EXPECT_EQ(packed.find("1=old"), std::string::npos);
}

TEST(ToolPack, RefusesToOverwriteItsInput) {
  ScratchFolder dir;
  writeFile(dir.file("s.ostr"), "[Script]\r\nCount=1\r\n1=begin end.\r\n");
  writeFile(dir.file("p.pas"), "begin end.\n");
  // The link gives the same file a second name, so comparing the two paths as text would not
  // notice that input and output are one file.
  ASSERT_EQ(::symlink(dir.file("p.pas").c_str(), dir.file("link.pas").c_str()), 0);
  struct Case {
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {{"unpack", dir.file("s.ostr"), dir.file("s.ostr")}},
      {{"pack", dir.file("p.pas"), dir.file("link.pas")}},
      {{"pack", dir.file("s.ostr"), dir.file("other.ostr")}},  // already a script file
  };
  // Every refusal ends with status 2, and the checks after the loop confirm that neither input was
  // changed.
  for (const Case& c : cases) {
    const ProgramRun r = Tool(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.args[1] << " " << c.args[2];
  }
  EXPECT_EQ(readFile(dir.file("s.ostr")), "[Script]\r\nCount=1\r\n1=begin end.\r\n");
  EXPECT_EQ(readFile(dir.file("p.pas")), "begin end.\n");
}

// A script that compiles gives a listing on standard output and status 0. One that does not gives
// only the error on standard error, with no partial listing, and status 1.
TEST(ToolDisasm, PrintsTheCompiledContainer) {
  ScratchFolder dir;
  writeFile(dir.file("p.pas"), "var V: Integer;\nbegin end.\n");
  const ProgramRun good = Tool({"disasm", dir.file("p.pas")});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_FALSE(good.out.empty());
  EXPECT_EQ(good.out.find("; error"), std::string::npos) << good.out;

  writeFile(dir.file("bad.pas"), "var V: NoType;\n");
  const ProgramRun bad = Tool({"disasm", dir.file("bad.pas")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("Unknown type 'NoType'"), std::string::npos);
}

TEST(ToolRun, PrintsTheDebugTextAndReportsRunTimeErrors) {
  ScratchFolder dir;
  writeFile(dir.file("hello.pas"), "begin\n  WriteLn('Hello');\n  WriteLn(strUpperCase('abc'));\nend.\n");
  const ProgramRun hello = Tool({"run", dir.file("hello.pas")});
  EXPECT_EQ(hello.exitCode, 0) << hello.err;
  EXPECT_EQ(hello.out, "Hello\nABC\n");

  // The division fails at run time because i is 0 by then. The text printed before it must still
  // reach standard output.
  writeFile(dir.file("fails.pas"), "var i: Integer;\nbegin\n  WriteLn('before');\n  i := 0;\n  i := 1 div i;\nend.\n");
  const ProgramRun fails = Tool({"run", dir.file("fails.pas")});
  EXPECT_EQ(fails.exitCode, 1);
  EXPECT_EQ(fails.out, "before\n");
  EXPECT_EQ(fails.err, dir.file("fails.pas") + ":5:3: run-time error: divide by Zero\n");
}

// "run" reports a compile error in the same form and with the same status as "check", and a script
// that succeeds leaves standard error empty.
TEST(ToolRun, ExitStatusAndMessages) {
  ScratchFolder dir;
  writeFile(dir.file("good.pas"), "begin end.\n");
  writeFile(dir.file("bad.pas"), "var V: NoType;\n");
  const ProgramRun good = Tool({"run", dir.file("good.pas")});
  EXPECT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(good.err, "");
  const ProgramRun bad = Tool({"run", dir.file("bad.pas")});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_EQ(bad.err, dir.file("bad.pas") + ":1:8: Error: Unknown type 'NoType'\n");
}

TEST(Runtime, RunsTheExampleAndReportsCompileErrorsOnStandardError) {
  // Without a display the example's greeting goes to standard error.
  const ostrel::test::ScopedEnv noDisplay{"DISPLAY", std::nullopt};
  const ostrel::test::ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
  const ProgramRun hello = Runtime(std::string(OSTREL_EXAMPLES) + "/hello.ostr");
  EXPECT_EQ(hello.exitCode, 0) << hello.err;
  EXPECT_EQ(hello.err, "Hello From Ostrel!\n");
  // The same example run by the tool: its debug text goes to standard output, which the tool
  // prints and the test compares in full.
  const ProgramRun shown = Tool({"run", std::string(OSTREL_EXAMPLES) + "/hello.ostr"});
  EXPECT_EQ(shown.exitCode, 0) << shown.err;
  EXPECT_EQ(shown.out,
            "Hello From Ostrel\nSquares: 1 4 9 16 25\nWords in the greeting: 3\nA big number: 1,234,567\n");

  ScratchFolder dir;
  writeFile(dir.file("bad.ostr"), "[Script]\r\nCount=2\r\n1=const K = 1;\r\n2=var V: NoType;\r\n");
  const ProgramRun bad = Runtime(dir.file("bad.ostr"));
  EXPECT_EQ(bad.exitCode, 1);
  // The runtime writes a compile error as row|column| text. The row counts script lines, not lines
  // of the file: the line stored under key 2 is the fourth line of bad.ostr.
  EXPECT_NE(bad.err.find("2|8| Unknown type 'NoType' | Error"), std::string::npos) << bad.err;

}

// A run that stops at a run-time error says so in one line on standard error: where (the script
// file, or the include the statement came from) and what.
TEST(Runtime, ARunTimeErrorIsOneLineOnStandardError) {
  ScratchFolder dir;
  // The column is counted from after "2=". In "begin i := 0; i := 1 div i;" the second assignment
  // starts at column 15, which gives the 2:15 expected below.
  writeFile(dir.file("fails.ostr"), "[Script]\r\nCount=3\r\n1=var i: Integer;\r\n2=begin i := 0; i := 1 div i;\r\n3=end.\r\n");
  writeFile(dir.file("lib.inc"), "procedure Fail;\nbegin\n  RaiseException(erCustomError, 'from the include');\nend;\n");
  writeFile(dir.file("uses.ostr"), "[Script]\r\nCount=2\r\n1={$I lib.inc}\r\n2=begin Fail; end.\r\n");
  // An exception that the script handles itself leaves no message and status 0.
  writeFile(dir.file("caught.ostr"), "[Script]\r\nCount=1\r\n1=begin try RaiseException(erCustomError, 'x'); except end; end.\r\n");
  struct Case {
    std::string script;
    int exitCode;
    std::string err;
  };
  const Case cases[] = {
      {"fails.ostr", 1, dir.file("fails.ostr") + ":2:15: run-time error: divide by Zero\n"},
      {"uses.ostr", 1, "lib.inc:3:3: run-time error: from the include\n"},
      {"caught.ostr", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    const ProgramRun run = Runtime(dir.file(c.script));
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(run.err, c.err);
  }
}

// The runtime under a limit on its address space (in bytes), as `ulimit -v` sets it.
ProgramRun LimitedRuntime(const std::string& script, long long addressSpace) {
  // prlimit sets the limit on itself and then turns into the runtime, so the exit code and signal
  // collected are the runtime's own.
  return runProgram({"/usr/bin/prlimit", "--as=" + std::to_string(addressSpace), OSTREL_RUNTIME, script}, {},
                    {"DISPLAY", "WAYLAND_DISPLAY"});
}

// A "Count" far above the keys present costs memory for the keys, not for the count: the 54-byte
// file below once needed over a gigabyte.
TEST(Runtime, AHugeCountOfScriptLinesCostsLittle) {
  if (ostrel::test::kAddressSanitizer) GTEST_SKIP() << "an address-space limit cannot work with the sanitizer";
  ScratchFolder dir;
  // Only the last of the 16,777,216 lines has a key. Even 32 bytes for each line would come to
  // about 537 million bytes, more than the limit of 400 million allows.
  writeFile(dir.file("far.ostr"), "[Script]\r\nCount=16777216\r\n16777216=begin WriteLn('x') end.\r\n");
  const ProgramRun run = LimitedRuntime(dir.file("far.ostr"), 400'000'000);
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, "");
}

// A script that fills the memory with objects ends at "Out Of Memory"; freeing its objects
// afterwards must not need memory of its own (an exception out of a destructor aborts).
TEST(Runtime, RunningOutOfMemoryEndsTheRunWithTheError) {
  if (ostrel::test::kAddressSanitizer) GTEST_SKIP() << "an address-space limit cannot work with the sanitizer";
  ScratchFolder dir;
  // The loop creates lists without ever freeing one, so the run can end only when memory is used
  // up.
  writeFile(dir.file("fill.ostr"),
            "[Script]\r\nCount=3\r\n1=var L: TStringList;\r\n"
            "2=begin while True do begin L := TStringList.Create; L.Add('item'); end;\r\n3=end.\r\n");
  const ProgramRun run = LimitedRuntime(dir.file("fill.ostr"), 300'000'000);
  // An abort would show up here as a signal, so 0 together with status 1 means that the runtime
  // ended by itself after reporting the error.
  EXPECT_EQ(run.signal, 0);
  EXPECT_EQ(run.exitCode, 1);
  // Only the row is compared, because the allocation that fails may belong to any statement of the
  // loop. The ":2:" is passed as part of the file name just to build the expected prefix.
  EXPECT_EQ(run.err.substr(0, dir.file("fill.ostr:2:").size()), dir.file("fill.ostr:2:")) << run.err;
  EXPECT_NE(run.err.find(": run-time error: Out Of Memory\n"), std::string::npos) << run.err;
}

// Only a regular file is read as a script: a folder, a FIFO or a loop of links is refused with the
// reason (status 2, as for an unreadable file) instead of running as an empty script or waiting
// for a writer. `timeout` only keeps a blocked program from holding up the suite.
TEST(Runtime, OnlyARegularFileIsReadAsAScript) {
  ScratchFolder dir;
  ASSERT_EQ(::mkdir(dir.file("folder.ostr").c_str(), 0700), 0);
  // Opening a FIFO for reading normally waits until someone opens it for writing, and nobody does
  // here.
  ASSERT_EQ(::mkfifo(dir.file("fifo.ostr").c_str(), 0600), 0);
  // The link names itself, so following it never reaches a file and the system gives up with the
  // error expected below.
  ASSERT_EQ(::symlink("loop.ostr", dir.file("loop.ostr").c_str()), 0);
  struct Case {
    std::string name;
    std::string reason;
  };
  const Case cases[] = {
      {"folder.ostr", ": is a folder"},
      {"fifo.ostr", ": not a regular file"},
      {"loop.ostr", ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The runtime and the tool's "check" and "run" must refuse each path in the same way.
    for (const auto& command : {std::vector<std::string>{OSTREL_RUNTIME, dir.file(c.name)},
                                std::vector<std::string>{OSTREL_TOOL, "check", dir.file(c.name)},
                                std::vector<std::string>{OSTREL_TOOL, "run", dir.file(c.name)}}) {
      // If the 60 seconds run out, timeout returns 124, so a program that hangs fails the
      // comparison with 2.
      std::vector<std::string> args = {"/usr/bin/timeout", "60"};
      args.insert(args.end(), command.begin(), command.end());
      const ProgramRun run = runProgram(args, {}, {"DISPLAY", "WAYLAND_DISPLAY"});
      EXPECT_EQ(run.exitCode, 2) << command[0] << " " << command[1];
      EXPECT_NE(run.err.find(dir.file(c.name) + c.reason), std::string::npos) << run.err;
    }
  }
}

// The example writes to both streams. They are captured separately, so the test fixes the text of
// each but not the order between them.
TEST(Runtime, RunsTheCtdExample) {
  const ProgramRun run = Tool({"run", std::string(OSTREL_EXAMPLES) + "/ctd.ostr"});
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out,
            "Field notes by A. Walker\nNotes: Kept by the river. Two days so far.\nMonday\n"
            "Rain all morning; the river rose a hand's width.\nTuesday\nClear skies. Counted eleven herons.\n");
  EXPECT_EQ(run.err, "Field notes: 2 sections, bookmark \"Tuesday\"\n");
}

// Attaching a file to a compressed script file and extracting it again leaves the script as it
// was: unpacked, it runs as before, and the file comes back byte for byte.
TEST(Runtime, AScriptRunsTheSameAfterAFileIsAttachedAndExtracted) {
  ScratchFolder dir;
  const std::string source = "[Script]\r\nCount=3\r\n1=begin\r\n2=  WriteLn('  spaced = kept  ' + #9 + 'x');\r\n3=end.\r\n";
  writeFile(dir.file("script.ostr"), "[Properties]\r\nTitle=T\r\n" + source);
  // The explicit length keeps the zero bytes, at which the string would otherwise end.
  const std::string picture("\x89PNG\r\n\x1a\n\0\0 tail \n", 18);
  writeFile(dir.file("pic.png"), picture);
  // The steps work on a compressed copy, so script.ostr stays as it was for the comparison. The
  // file is extracted under a new name, which keeps pic.png from standing in for the result.
  // iniDecompress returns the path of a file that the script copies and then deletes.
  writeFile(dir.file("attach.pas"),
            "var Temp: String;\nbegin\n  SetCurrentDir('" + dir.path() + "');\n"
            "  fileCopy('script.ostr', 'work.ini', False);\n"
            "  iniCompress('packed.ostr', 'work.ini');\n"
            "  sysAttachToScript('packed.ostr', 'pic.png');\n"
            "  sysExtractFileFromScript('packed.ostr', 'pic.png', 'pic.out');\n"
            "  Temp := iniDecompress('packed.ostr');\n"
            "  fileCopy(Temp, 'again.ostr', False);\n"
            "  fileDelete(Temp);\nend.\n");
  const ProgramRun attach = Tool({"run", dir.file("attach.pas")});
  ASSERT_EQ(attach.exitCode, 0) << attach.err;
  EXPECT_EQ(readFile(dir.file("pic.out")), picture);
  // Searches for the [Script] section as one piece, since other sections stand next to it in the
  // file.
  EXPECT_NE(readFile(dir.file("again.ostr")).find(source), std::string::npos) << readFile(dir.file("again.ostr"));

  const ProgramRun before = Tool({"run", dir.file("script.ostr")});
  const ProgramRun after = Tool({"run", dir.file("again.ostr")});
  EXPECT_EQ(before.exitCode, 0) << before.err;
  EXPECT_EQ(after.exitCode, 0) << after.err;
  EXPECT_EQ(after.out, "  spaced = kept  \tx\n");
  // Comparing the two runs shows that the attachment changed nothing in what the script does.
  EXPECT_EQ(after.out, before.out);
}

// A bound runtime reads the files stored in its own script (the temporary ".~scr" copy of its
// payload) and refuses to attach to it, with a warning.
TEST(Runtime, ABoundRuntimeReadsItsOwnAttachmentsAndNeverWritesThem) {
  ScratchFolder dir;
  const std::string out = dir.file("out.txt");
  // The script first extracts its stored file to out.txt and then tries to attach that file to
  // itself. The Content value decodes to the 14 bytes that Size states, so they come back exactly,
  // CR LF and final blank included.
  const std::string payload =
      "[Script]\r\nCount=4\r\n1=begin\r\n"
      "2=  sysExtractFileFromScript(scr_Path + scr_Name, 'data.txt', '" + out + "');\r\n"
      "3=  sysAttachToScript(scr_Path + scr_Name, '" + out + "');\r\n4=end.\r\n"
      "[Attachments]\r\nCount=1\r\n1=data.txt\r\n[Attachment_data.txt]\r\nOriginalFilename=data.txt\r\n"
      "ID={00000000-0000-0000-0000-000000000000}\r\nContent=ICB0d28NCmxpbmVzIAo=\r\nSize=14\r\n";
  const std::string tool = dir.file("tool");
  // A bound runtime is the program's own bytes with the script text appended.
  const std::string bound = readFile(OSTREL_RUNTIME) + payload;
  writeFile(tool, bound);
  // writeFile creates an ordinary file, which cannot be started until it has execute permission.
  ASSERT_EQ(::chmod(tool.c_str(), 0755), 0);
  const std::string transcript = dir.file("transcript.jsonl");
  // No script is named on the command line, so what runs is the appended one. The variable tells
  // the run where to write the transcript that is read below.
  const ProgramRun run = runProgram({tool}, {"OSTREL_TRANSCRIPT=" + transcript}, {"DISPLAY", "WAYLAND_DISPLAY"});
  // The refused attachment is only a warning, so the script runs to its end and the status stays
  // 0.
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(readFile(out), "  two\r\nlines \n");
  EXPECT_NE(readFile(transcript).find("Cannot attach files to a bound runtime!"), std::string::npos) << readFile(transcript);
  // Nobody sees the warning form without a display: its text goes to standard error.
  EXPECT_NE(run.err.find(": Cannot attach files to a bound runtime!\n"), std::string::npos) << run.err;
  // Compares the whole program file, so a change to either the runtime's bytes or the appended
  // script would be noticed.
  EXPECT_EQ(readFile(tool), bound);
}

}  // namespace
