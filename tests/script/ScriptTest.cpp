// The script component: hook order, registrations that start afresh on every compile, compile
// failures of every origin, and what Execute, Stop and the variable calls do in each state.

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ostrel/script/Script.h"

namespace ostrel::script {
namespace {

using Strings = std::vector<std::string>;

// A host class to register with the importer; the tests use its type and address, not its content.
struct Thing {
  int value = 0;
};

// Both functions have the same signature, so a test can drop one registration and keep the other.
// They are registered but not called by the scripts here.
int32_t HostAnswer() { return 42; }
int32_t HostOther() { return 7; }

// A plug-in that records every hook it sees under its own name.
class RecordingPlugin : public TPSPlugin {
 public:
  // The log is held by reference so that several plug-ins and event handlers can append to one
  // sequence; it must outlive the plug-in.
  RecordingPlugin(std::string name, Strings& log) : name_(std::move(name)), log_(log) {}
  void CompOnUses(TPSScript&) override { log_.push_back(name_ + ".CompOnUses"); }
  void ExecOnUses(TPSScript&) override { log_.push_back(name_ + ".ExecOnUses"); }
  void CompileImport1(TPSScript&) override { log_.push_back(name_ + ".CompileImport1"); }
  void CompileImport2(TPSScript&) override { log_.push_back(name_ + ".CompileImport2"); }
  void ExecImport1(TPSScript&) override { log_.push_back(name_ + ".ExecImport1"); }
  void ExecImport2(TPSScript&) override { log_.push_back(name_ + ".ExecImport2"); }

 private:
  std::string name_;
  Strings& log_;
};

// Asks the executor whether a host routine is registered, by trying to bind a fresh record to it.
// The name has to be in upper case, since that is the form in which registrations are kept.
bool Binds(TPSScript& s, const std::string& upperName, const std::string& modes) {
  vm::TPSExternalProcRec proc;
  proc.Name = upperName;
  proc.Declaration = modes;
  return s.Exec().BindExternal(proc);
}

// Used as the text behind failed assertions; the streamed part runs only when the assertion fails,
// so it costs nothing otherwise.
std::string Messages(const TPSScript& s) {
  std::string out;
  for (std::size_t i = 0; i < s.MessageCount(); ++i) out += s.Message(i).FullText() + "\n";
  return out;
}

TEST(ScriptComponent, HooksAndEventsRunInTheirOrder) {
  Strings log;
  RecordingPlugin a("A", log), b("B", log);
  TPSScript s;
  // The list holds plain pointers. The log and both plug-ins are declared before the component, so
  // they are destroyed after it.
  s.Plugins = {&a, &b};
  s.Script = {"begin end."};
  s.OnExecImport = [&](TPSScript&, vm::TPSExec&, vm::TPSRuntimeClassImporter&) { log.push_back("OnExecImport"); };
  s.OnCompImport = [&](TPSScript&, front::TPSPascalCompiler&) { log.push_back("OnCompImport"); };
  s.OnCompile = [&](TPSScript&) { log.push_back("OnCompile"); };
  s.OnExecute = [&](TPSScript&) { log.push_back("OnExecute"); };
  s.OnAfterExecute = [&](TPSScript&) { log.push_back("OnAfterExecute"); };

  ASSERT_TRUE(s.Compile()) << Messages(s);
  ASSERT_TRUE(s.Execute());
  // The executor's imports come before the compiler's, and for each hook A runs before B. Each
  // import event sits between the first and second import hook of its side. OnCompile closes the
  // compile, and the last two entries come from Execute.
  const Strings expected = {"A.ExecImport1",    "B.ExecImport1",    "OnExecImport",   "A.ExecImport2",
                            "B.ExecImport2",    "A.ExecOnUses",     "B.ExecOnUses",   "A.CompOnUses",
                            "B.CompOnUses",     "A.CompileImport1", "B.CompileImport1", "OnCompImport",
                            "A.CompileImport2", "B.CompileImport2", "OnCompile",      "OnExecute",
                            "OnAfterExecute"};
  // Comparing the whole list also catches a hook that runs twice or one that is not expected.
  EXPECT_EQ(log, expected);
}

TEST(ScriptComponent, EveryCompileStartsFromTheBuiltinsOnly) {
  TPSScript s;
  s.Script = {"begin end."};
  // Captured by reference, so changing it later alters what the next compile of the same component
  // registers.
  bool registerAnswer = true;
  s.OnCompile = [&](TPSScript& sender) {
    if (registerAnswer) {
      EXPECT_TRUE(sender.AddFunction<&HostAnswer>("function HostAnswer: Integer;"));
    }
    EXPECT_TRUE(sender.AddFunction<&HostOther>("function HostOther: Integer;"));
  };
  // Registering the same names again on a second compile is no duplicate.
  ASSERT_TRUE(s.Compile()) << Messages(s);
  ASSERT_TRUE(s.Compile()) << Messages(s);
  EXPECT_TRUE(Binds(s, "HOSTANSWER", std::string(1, '\1')));
  // The parsed upper-case name binds; the written spelling is not kept.
  EXPECT_FALSE(Binds(s, "HostAnswer", std::string(1, '\1')));

  registerAnswer = false;
  ASSERT_TRUE(s.Compile()) << Messages(s);
  // Two earlier compiles registered this name and the third did not, so it can be gone only if
  // registrations are cleared and not merged.
  EXPECT_FALSE(Binds(s, "HOSTANSWER", std::string(1, '\1')));
  EXPECT_TRUE(Binds(s, "HOSTOTHER", std::string(1, '\1')));
  EXPECT_TRUE(Binds(s, "INTTOSTR", "")) << "the built-ins are registered again";
}

TEST(ScriptComponent, AddFunctionOutsideACompileDoesNothing) {
  TPSScript s;
  // Outside a compile the call reports false and does not raise, unlike the malformed declaration
  // in the next test.
  EXPECT_FALSE(s.AddFunction<&HostAnswer>("function HostAnswer: Integer;"));
  EXPECT_FALSE(Binds(s, "HOSTANSWER", std::string(1, '\1')));

  // Also not after a compile that failed: the component knows no compile runs.
  s.Script = {"begin x end."};
  // x is not declared, which is enough to make the compile fail.
  ASSERT_FALSE(s.Compile());
  // The mark of a running compile has to be cleared on the failure path too; if it stayed set, the
  // AddFunction below would be let through.
  EXPECT_FALSE(s.Compiling());
  EXPECT_FALSE(s.AddFunction<&HostAnswer>("function HostAnswer: Integer;"));
  EXPECT_FALSE(Binds(s, "HOSTANSWER", std::string(1, '\1')));
}

TEST(ScriptComponent, AMalformedDeclarationEndsTheCompileWithItsRegistrationError) {
  TPSScript s;
  s.Script = {"begin end."};
  bool laterRowReached = false;
  s.OnCompile = [&](TPSScript& sender) {
    // The result type is missing after the colon. The call must leave by an exception, which skips
    // the next line and which Compile turns into a message and a false result.
    sender.AddFunction<&HostAnswer>("function HostAnswer: ;");
    laterRowReached = true;
  };
  ASSERT_FALSE(s.Compile());
  EXPECT_FALSE(laterRowReached);
  ASSERT_GE(s.MessageCount(), 1u);
  // The declaration is appended as written, which is why "function" stands there twice.
  EXPECT_EQ(s.Message(0).ShortText(), "Unable to register function function HostAnswer: ;");
  EXPECT_FALSE(Binds(s, "HOSTANSWER", std::string(1, '\1')));
}

struct FailureCase {
  const char* name;
  Strings script;
  // File names mapped to the text that OnNeedFile hands out; a name that is absent counts as not
  // found.
  std::map<std::string, std::string> includes;
  // Compared as a prefix, so the rows fix the file and mostly the position but not the wording
  // after it.
  std::string expected;  // first message, full text
};

TEST(ScriptComponent, CompileFailuresOfEveryOriginAreMessagesAtTheirPlace) {
  // Positions are line and column, both counted from 1. In "begin x end." on the second line the x
  // is at column 7, giving 2:7. In the include, y stands on its third line after two blanks,
  // giving 3:3 in that file's own count. The last row stops at the bracket and leaves the position
  // open.
  const std::vector<FailureCase> cases = {
      {"compiler error in the main file", {"program p;", "begin x end."}, {}, "[Error] main.ostr(2:7): "},
      {"compiler error inside an include",
       {"program p;", "{$I lib.inc}", "begin end."},
       {{"lib.inc", "procedure q;\nbegin\n  y\nend;"}},
       "[Error] lib.inc(3:3): "},
      {"missing include", {"{$I nothere.inc}", "begin end."}, {}, "[Error] main.ostr(1:1): "},
      {"unclosed conditional", {"{$IFDEF X}", "begin end."}, {}, "[Error] main.ostr("},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    TPSScript s;
    s.UsePreProcessor = true;
    s.MainFileName = "main.ostr";
    s.Script = c.script;
    s.OnNeedFile = [&](TPSScript&, const std::string&, std::string& fileName, std::string& output) {
      auto it = c.includes.find(fileName);
      // With no OnFindUnknownFile set, false here makes the include a missing file.
      if (it == c.includes.end()) return false;
      output = it->second;
      return true;
    };
    ASSERT_FALSE(s.Compile());
    ASSERT_GE(s.MessageCount(), 1u);
    // substr cuts at the end of a shorter message, so such a message compares unequal and does not
    // raise.
    EXPECT_EQ(s.Message(0).FullText().substr(0, c.expected.size()), c.expected) << Messages(s);
    EXPECT_FALSE(s.Execute());
  }
}

TEST(ScriptComponent, ANeedFileHandlerThatThrowsFailsTheCompileWithItsText) {
  TPSScript s;
  s.UsePreProcessor = true;
  s.MainFileName = "main.ostr";
  s.Script = {"{$I broken.dsc}", "begin end."};
  // The return type is spelled out because a body that only throws would be deduced as void, which
  // does not fit a handler returning bool.
  s.OnNeedFile = [](TPSScript&, const std::string&, std::string&, std::string&) -> bool {
    throw std::runtime_error("broken.dsc is not a zlib stream");
  };
  ASSERT_FALSE(s.Compile());
  // Exactly one message: the exception must not be followed by a second one about the missing
  // include.
  ASSERT_EQ(s.MessageCount(), 1u);
  EXPECT_NE(s.Message(0).ShortText().find("broken.dsc is not a zlib stream"), std::string::npos)
      << Messages(s);
}

TEST(ScriptComponent, FindUnknownFileIsAskedWhenNeedFileFindsNothing) {
  TPSScript s;
  s.UsePreProcessor = true;
  s.MainFileName = "main.ostr";
  s.Script = {"{$I a.inc}", "begin end."};
  Strings asked;
  s.OnNeedFile = [&](TPSScript&, const std::string&, std::string& name, std::string&) {
    asked.push_back("need " + name);
    // Returning false passes the question on to OnFindUnknownFile.
    return false;
  };
  s.OnFindUnknownFile = [&](TPSScript&, const std::string& origin, std::string& name, std::string& out) {
    asked.push_back("unknown " + name + " from " + origin);
    // This text takes the place of the include, so it has to be valid ahead of "begin".
    out = "const K = 1;";
    return true;
  };
  ASSERT_TRUE(s.Compile()) << Messages(s);
  // Each handler is asked once, and the origin is the file that holds the include.
  EXPECT_EQ(asked, (Strings{"need a.inc", "unknown a.inc from main.ostr"}));
}

TEST(ScriptComponent, DefinesReachThePreprocessor) {
  TPSScript s;
  s.UsePreProcessor = true;
  s.MainFileName = "main.ostr";
  // The second line would break the compile, so success depends on GOOD being defined and the
  // block being skipped.
  s.Script = {"{$IFNDEF GOOD}", "this is no pascal", "{$ENDIF}", "begin end."};
  EXPECT_FALSE(s.Compile());
  // Set on the same component after a failed compile: the next compile must pick up the new
  // defines and not suffer from the earlier failure.
  s.Defines = {"GOOD"};
  EXPECT_TRUE(s.Compile()) << Messages(s);
}

TEST(ScriptComponent, ExecuteRunsOnlyWhatASuccessfulCompileLoaded) {
  TPSScript s;
  EXPECT_FALSE(s.Execute()) << "nothing compiled";
  s.Script = {"begin end."};
  ASSERT_TRUE(s.Compile());
  EXPECT_TRUE(s.Execute());
  EXPECT_TRUE(s.Execute()) << "the loaded script runs again";
  s.Script = {"begin x end."};
  ASSERT_FALSE(s.Compile());
  EXPECT_FALSE(s.Execute()) << "a failed compile discards what was loaded";
}

TEST(ScriptComponent, DeferredLoadHappensInExecute) {
  TPSScript s;
  s.DeferLoad = true;
  s.Script = {"begin end."};
  ASSERT_TRUE(s.Compile());
  // The compile succeeded, yet the executor holds nothing until Execute loads it.
  EXPECT_EQ(s.Exec().Status(), vm::stNotLoaded);
  EXPECT_TRUE(s.Execute());
  EXPECT_NE(s.Exec().Status(), vm::stNotLoaded);
}

TEST(ScriptComponent, StopAndExecuteRefuseInTheWrongState) {
  TPSScript s;
  try {
    s.Stop();
    // Records the failure without leaving the test, so the second half still runs.
    ADD_FAILURE() << "Stop when idle must raise";
  } catch (const EPSScriptException& e) {
    EXPECT_STREQ(e.what(), "Not running");
  }

  s.Script = {"begin end."};
  ASSERT_TRUE(s.Compile());
  std::string refusal;
  bool stopped = false;
  // Called while the script runs. On the first call the nested Execute raises, which fills
  // refusal, and then Stop ends the run. Should another call follow, the filled refusal makes it
  // return early, so neither step is repeated.
  s.OnLine = [&](TPSScript& sender) {
    if (!refusal.empty()) return;
    try {
      sender.Execute();
    } catch (const EPSScriptException& e) {
      refusal = e.what();
    }
    sender.Stop();
    stopped = true;
  };
  // The result is left unchecked; what counts is what the handler saw and that the component is
  // idle afterwards.
  s.Execute();
  EXPECT_EQ(refusal, "Script engine already running");
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(s.Running());
}

TEST(ScriptComponent, SetVarToInstanceFillsOnlyExportedClassVariables) {
  TPSScript s;
  s.Script = {"var Local: Integer;", "begin end."};
  // The class has to be known on both sides under one name: to the compiler for declaring
  // variables, and to the importer for tying the name to the host type.
  s.OnCompImport = [](TPSScript&, front::TPSPascalCompiler& c) { c.AddClassN(nullptr, "TObject"); };
  s.OnExecImport = [](TPSScript&, vm::TPSExec&, vm::TPSRuntimeClassImporter& importer) {
    importer.Add<Thing>("TObject");
  };
  // Host variables are the exported ones; the script's own globals are not.
  s.OnCompile = [](TPSScript& sender) {
    // OnCompile runs after OnCompImport, so TObject is already known when this variable is
    // declared with it.
    sender.Comp().AddUsedVariableN("Form", "TObject");
    sender.Comp().AddUsedVariableN("Count", "Integer");
  };
  ASSERT_TRUE(s.Compile()) << Messages(s);

  Thing thing;
  // The variable stores this handle, and ObjectOf leads from it back to the object. The test does
  // not assume that the handle equals the object's address.
  void* const instance = s.ClassImporter().HandleFor(&thing);
  // Set as "form" and fetched as "FORM": variable names ignore case.
  EXPECT_TRUE(s.SetVarToInstance("form", instance));
  vm::Slot* form = s.GetVariable("FORM");
  ASSERT_NE(form, nullptr);
  void* stored = nullptr;
  // The slot offers raw storage, so the pointer is copied out as bytes.
  std::memcpy(&stored, form->value(), sizeof stored);
  EXPECT_EQ(stored, instance);
  EXPECT_EQ(s.ClassImporter().ObjectOf<Thing>(stored), &thing);

  vm::Slot* count = s.GetVariable("Count");
  ASSERT_NE(count, nullptr);
  // The value is read before the call, so the check does not depend on what a new variable starts
  // with.
  std::int32_t before = 0;
  std::memcpy(&before, count->value(), sizeof before);
  // True says that the variable was found, not that anything was stored in it.
  EXPECT_TRUE(s.SetVarToInstance("Count", instance)) << "the variable exists";
  std::int32_t after = -1;
  std::memcpy(&after, count->value(), sizeof after);
  EXPECT_EQ(after, before) << "a variable of another type is left unchanged";

  // Screen does not exist at all, while Local exists in the script but is not exported; both give
  // false.
  EXPECT_FALSE(s.SetVarToInstance("Screen", instance));
  EXPECT_FALSE(s.SetVarToInstance("Local", instance));
}

TEST(ScriptComponent, EveryCompileGetsANewClassImporter) {
  TPSScript s;
  s.Script = {"begin end."};
  bool addThing = true;
  s.OnExecImport = [&](TPSScript&, vm::TPSExec& exec, vm::TPSRuntimeClassImporter& importer) {
    if (addThing) importer.Add<Thing>("TThing");
    EXPECT_EQ(&exec, &s.Exec());
  };
  ASSERT_TRUE(s.Compile());
  EXPECT_NE(s.ClassImporter().FindClass("tthing"), nullptr);
  addThing = false;
  ASSERT_TRUE(s.Compile());
  // The class was added in the first compile only, so finding it here would mean that the old
  // importer was still in use.
  EXPECT_EQ(s.ClassImporter().FindClass("TThing"), nullptr);
}

TEST(ScriptComponent, VerifyProcCanVetoAScriptRoutine) {
  TPSScript s;
  s.Script = {"procedure Forbidden; begin end;", "begin end."};
  // The veto goes through the error reference, as the handler returns nothing. The script is
  // otherwise valid, so nothing else makes the compile fail.
  s.OnVerifyProc = [](TPSScript&, front::TPSInternalProcedure&, const std::string&, bool& error) {
    error = true;
  };
  EXPECT_FALSE(s.Compile());
  EXPECT_GE(s.MessageCount(), 1u);
}

TEST(ScriptComponent, OtherUnitsThanTheStandardOneAreRefused) {
  TPSScript s;
  s.Script = {"program p;", "uses Foo;", "begin end."};
  EXPECT_FALSE(s.Compile());
  ASSERT_GE(s.MessageCount(), 1u);
}

}  // namespace
}  // namespace ostrel::script
