// The string list and stream bindings: the declarations a compile sees, and the run-time members
// reached through assembled containers with the compiler's "class:" member procedures.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../vm/ClassTestSupport.h"
#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/front/CompileTimeClasses.h"
#include "ostrel/front/Compiler.h"
#include "ostrel/ui/Streams.h"
#include "ostrel/ui/Strings.h"
#include "ostrel/vm/Assembler.h"
#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/HostFunction.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/ValueAccess.h"

namespace ostrel::bindings {
namespace {

using namespace ostrel::vm;
using test::callWith;
using test::method;
using test::propRead;
using test::propWrite;

// ---- Compile time ---------------------------------------------------------------------------------------

TEST(ClassesCompileTime, DeclaresTheClassesWithTheirAncestryAndMembers) {
  // The class table is inspected inside OnUses, on the compiler that is passed in, right after
  // registration. The `checked` flag makes the test fail if the hook never gets to the end of its
  // checks.
  front::TPSPascalCompiler compiler;
  bool checked = false;
  compiler.OnUses = [&](front::TPSPascalCompiler& c, const std::string& unit) {
    if (unit != "SYSTEM") return true;
    RegisterClassesCompileTime(c);
    front::TPSCompileTimeClass* list = c.FindClass("TStringList");
    EXPECT_NE(list, nullptr);
    // The lambda returns bool, so ASSERT macros, which return void, cannot be used here. Leaving
    // early keeps `checked` false.
    if (list == nullptr) return true;
    std::vector<std::string> chain;
    // Names are stored in upper case, although FindClass was asked for "TStringList".
    for (const front::TPSCompileTimeClass* k = list; k != nullptr; k = k->Parent) chain.push_back(k->Name.Name);
    EXPECT_EQ(chain, (std::vector<std::string>{"TSTRINGLIST", "TSTRINGS", "TPERSISTENT", "TOBJECT"}));
    // Members of the class and its ancestors; the default property of string lists.
    for (const char* member : {"SORTED", "FIND", "ADD", "COUNT", "ASSIGN", "FREE", "CREATE", "LOADFROMSTREAM"})
      EXPECT_NE(list->FindItem(member), nullptr) << member;
    EXPECT_NE(list->DefaultProperty(), nullptr);
    if (list->DefaultProperty() != nullptr) {
      EXPECT_EQ(list->DefaultProperty()->Name.Name, "STRINGS");
    }
    // FindItem returns the general item type; the cast relies on COUNT being registered as a
    // property.
    auto* count = static_cast<front::TPSDelphiClassItemProperty*>(list->FindItem("COUNT"));
    EXPECT_EQ(count->Access, front::TPSPropertyAccess::ReadOnly);
    auto* file = c.FindClass("TFileStream");
    EXPECT_NE(file, nullptr);
    if (file != nullptr) {
      EXPECT_EQ(file->Parent->Name.Name, "THANDLESTREAM");
    }
    checked = true;
    return true;
  };
  compiler.Compile("begin end.");
  EXPECT_TRUE(checked);
  // Any message at all counts as a failure, even if the compile succeeded.
  for (size_t i = 0; i < compiler.MsgCount(); ++i) ADD_FAILURE() << compiler.Msg(i).FullText();
}

TEST(ClassesCompileTime, StreamsCanBeLeftOut) {
  front::TPSPascalCompiler compiler;
  bool checked = false;
  compiler.OnUses = [&](front::TPSPascalCompiler& c, const std::string& unit) {
    if (unit != "SYSTEM") return true;
    // The false option leaves out the stream classes and also the string list members that take a
    // stream, since their parameter type would be unknown.
    RegisterClassesCompileTime(c, ClassesImportOptions{false});
    EXPECT_EQ(c.FindClass("TStream"), nullptr);
    EXPECT_NE(c.FindClass("TStringList"), nullptr);
    EXPECT_EQ(c.FindClass("TStringList")->FindItem("LOADFROMSTREAM"), nullptr);
    checked = true;
    return true;
  };
  compiler.Compile("begin end.");
  EXPECT_TRUE(checked);
}

// ---- Run time -------------------------------------------------------------------------------------------

const std::string kResult = "\x01";
// The first byte says whether there is a result, and one byte follows for each parameter. The
// length is given explicitly because the string would otherwise end at the first zero byte.
const std::string kOneValue("\x00\x00", 2);
const std::string kFunctionOfOne("\x01\x00", 2);

// Types: 0 S32, 1 U32, 2 AnsiString, 3 TOBJECT, 4 TSTRINGLIST, 5 TMEMORYSTREAM, 6 TPERSISTENT,
// 7 Boolean, 8 TSTRINGS. Globals: G0 and G1 string lists, G2 and G3 Integer, G4 string, G5 a
// memory stream, G6 a persistent, G7 an object.
std::string program(const std::vector<std::string>& externals, std::string_view body) {
  // The header carries the number of externals, so it has to agree with the procedures appended
  // below. Test bodies use the type numbers as literals: "Push 1:4" is a U32 holding 4, the number
  // of TSTRINGLIST.
  std::string r = "main " + std::to_string(externals.size()) + R"(
type 0 S32
type 1 U32
type 2 AnsiString
type 3 Class "TOBJECT"
type 4 Class "TSTRINGLIST"
type 5 Class "TMEMORYSTREAM"
type 6 Class "TPERSISTENT"
type 7 U8 export "BOOLEAN"
type 8 Class "TSTRINGS"
)";
  r += test::procsAndMain(externals, body);
  // The nth number is the type of global n. Bodies and the accessors below address globals by
  // position, so new ones belong at the end.
  for (int t : {4, 4, 0, 0, 2, 5, 6, 3}) r += "var " + std::to_string(t) + "\n";
  return r;
}

class ClassesRuntime : public testing::Test {
protected:
  // The classes are registered and the importer attached before Run loads a container, whose class
  // types and "class:" procedures are resolved through them.
  void SetUp() override {
    RegisterClassesRuntime(importer);
    importer.AttachTo(exec);
  }
  // Unloads while both the executor and the importer still exist; the members are destroyed only
  // after TearDown.
  void TearDown() override { exec.Unload(); }

  // Assembly and load faults are recorded as test failures, while the run's own outcome is
  // returned, so tests of refused calls can expect false. It can be used again on the same
  // executor after Unload.
  bool Run(const std::vector<std::string>& externals, std::string_view body) {
    const Assembly a = assemble(program(externals, body));
    EXPECT_TRUE(a.Ok) << a.Line << ": " << a.Error;
    EXPECT_TRUE(exec.LoadContainer(a.Bytes)) << exec.ExceptionText();
    return exec.Run();
  }
  // The accessors below read the globals of the loaded container, so use them after Run and before
  // Unload.
  Slot* G(size_t i) { return exec.GlobalVarSlot(i); }
  int64_t Int(size_t i) { return readInteger(G(i)->value(), G(i)->Type); }
  std::string Text(size_t i) { return readAnsi(G(i)->value(), G(i)->Type); }
  void* Object(size_t i) { return load<void*>(G(i)->value()); }
  template <class T>
  T* As(size_t i) {
    return importer.ObjectOf<T>(Object(i));
  }

  // The importer goes first: it detaches from the executor.
  TPSExec exec;
  TPSRuntimeClassImporter importer;
};

// TStringList.Create as the compiler emits it: TObject's constructor with the class type number.
const std::string kCreate = method("TOBJECT", "CREATE", kResult);

TEST_F(ClassesRuntime, AStringListMadeByTheScriptIsSortedAndFreedWithIt) {
  // callWith's first argument is an index into the externals list. Arguments are pushed last to
  // first, then the object, then the variable for the result. For the constructor, the class type
  // number takes the object's place.
  const bool ok = Run({kCreate, method("TSTRINGS", "ADD", kFunctionOfOne), propWrite("TSTRINGLIST", "SORTED"),
                       propRead("TSTRINGS", "STRINGS", 1), propRead("TSTRINGS", "COUNT"), propRead("TSTRINGS", "TEXT")},
                      callWith(0, {"Push 1:4", "PushVar G0"}) + callWith(1, {"Push 2:\"pear\"", "Push G0", "PushVar G2"}) +
                          callWith(1, {"Push 2:\"apple\"", "Push G0", "PushVar G2"}) + callWith(2, {"Push 7:1", "Push G0"}) +
                          callWith(3, {"Push 0:0", "Push G0", "PushVar G4"}) + callWith(4, {"Push G0", "PushVar G3"}));
  ASSERT_TRUE(ok) << exec.ExceptionText();
  // "pear" was added first and Sorted set only afterwards, so "apple" at index 0 shows that
  // switching it on sorts the lines already there.
  EXPECT_EQ(Text(4), "apple");
  EXPECT_EQ(Int(3), 2);
  ASSERT_NE(As<ui::TStringList>(0), nullptr);
  EXPECT_TRUE(As<ui::TStringList>(0)->Sorted());
  // The script never frees the list. Because the script owns it, Unload has to destroy it, which
  // brings the object count to zero.
  EXPECT_EQ(importer.Objects().Find(Object(0))->Owner, TPSObjectOwner::Script);
  exec.Unload();
  EXPECT_EQ(importer.Objects().Count(), 0u);
}

TEST_F(ClassesRuntime, AssignIsResolvedByTheObjectsClass) {
  // Assign is bound on TPERSISTENT only, yet it is called on string lists. G0 becomes "a,b"
  // through CommaText and G1 receives its lines, so the call must reach the list's own override.
  const std::vector<std::string> procs = {kCreate, method("TPERSISTENT", "ASSIGN", kOneValue),
                                          propWrite("TSTRINGS", "COMMATEXT"), propRead("TSTRINGS", "TEXT")};
  const bool ok = Run(procs, callWith(0, {"Push 1:4", "PushVar G0"}) + callWith(0, {"Push 1:4", "PushVar G1"}) +
                                 callWith(2, {"Push 2:\"a,b\"", "Push G0"}) + callWith(1, {"Push G0", "Push G1"}) +
                                 callWith(3, {"Push G1", "PushVar G4"}));
  ASSERT_TRUE(ok) << exec.ExceptionText();
  EXPECT_EQ(Text(4), "a\r\nb\r\n");
  exec.Unload();
  // A plain TPersistent has nothing to assign to.
  EXPECT_FALSE(Run(procs, callWith(0, {"Push 1:6", "PushVar G6"}) + callWith(0, {"Push 1:4", "PushVar G0"}) +
                              callWith(1, {"Push G0", "Push G6"})));
  // The same procedure fails when the target is a bare TPersistent, and the exception raised by
  // the host surfaces as a custom error with its text kept.
  EXPECT_EQ(exec.ExceptionCode(), erCustomError);
  EXPECT_EQ(exec.ExceptionText(), "Cannot assign to a TPersistent");
}

TEST_F(ClassesRuntime, AbstractStringsAreNotBuilt) {
  // Type 8 is TSTRINGS. The constructor call itself fails, and the count below is taken without an
  // Unload, so it shows that no half-built object was registered.
  EXPECT_FALSE(Run({kCreate}, callWith(0, {"Push 1:8", "PushVar G0"})));
  EXPECT_EQ(exec.ExceptionCode(), erCouldNotCallProc);
  EXPECT_EQ(importer.Objects().Count(), 0u);
}

TEST_F(ClassesRuntime, ListObjectsHoldTheScriptsObjectValues) {
  // The object from G7 goes into the list with "x", is read back from Objects[0] into G7 and is
  // then searched for. An index of 0 in G3 means the value survived the round trip as the same
  // object.
  const bool ok = Run({kCreate, method("TSTRINGS", "ADDOBJECT", std::string("\x01\x00\x00", 3)),
                       propRead("TSTRINGS", "OBJECTS", 1), method("TSTRINGS", "INDEXOFOBJECT", kFunctionOfOne)},
                      callWith(0, {"Push 1:4", "PushVar G0"}) + callWith(0, {"Push 1:3", "PushVar G7"}) +
                          callWith(1, {"Push G7", "Push 2:\"x\"", "Push G0", "PushVar G2"}) +
                          callWith(2, {"Push 0:0", "Push G0", "PushVar G7"}) +
                          callWith(3, {"Push G7", "Push G0", "PushVar G3"}));
  ASSERT_TRUE(ok) << exec.ExceptionText();
  EXPECT_EQ(Int(2), 0);
  EXPECT_EQ(Int(3), 0);
  // The pointer read back must still be one the importer knows; otherwise the script could not use
  // it in later calls.
  EXPECT_NE(importer.Objects().Find(Object(7)), nullptr);
}

TEST_F(ClassesRuntime, StreamsWriteNoMoreThanTheBufferHolds) {
  // Write takes the buffer and then the count, so the count is pushed first. Position is set back
  // to 0 before the list loads, because writing left it at the end of the data.
  const std::vector<std::string> procs = {kCreate, method("TSTREAM", "WRITE", std::string("\x01\x00\x00", 3)),
                                          propRead("TSTREAM", "SIZE"), propWrite("TSTREAM", "POSITION"),
                                          method("TSTRINGS", "LOADFROMSTREAM", kOneValue), propRead("TSTRINGS", "COUNT")};
  const bool ok = Run(procs, callWith(0, {"Push 1:5", "PushVar G5"}) +
                                 // Count 100 for 4 bytes: only the 4 are written.
                                 callWith(1, {"Push 0:100", "Push 2:\"a\\x0db\\x0d\"", "Push G5", "PushVar G2"}) +
                                 callWith(2, {"Push G5", "PushVar G3"}) + callWith(3, {"Push 0:0", "Push G5"}) +
                                 callWith(0, {"Push 1:4", "PushVar G0"}) + callWith(4, {"Push G5", "Push G0"}) +
                                 callWith(5, {"Push G0", "PushVar G2"}));
  ASSERT_TRUE(ok) << exec.ExceptionText();
  // Size shows that 4 bytes were stored although 100 were asked for.
  EXPECT_EQ(Int(3), 4);
  // G2 first received Write's result and was then overwritten by Count, so this checks the lines:
  // "a" and "b", each ended by a lone CR.
  EXPECT_EQ(Int(2), 2);
}

TEST_F(ClassesRuntime, AStreamWhereAStringListIsExpectedIsRefused) {
  // G5 holds a memory stream and is copied to G7, which is typed TOBJECT. The declared type
  // therefore says nothing about the mismatch, and the check has to look at the object's actual
  // class when Count is read.
  EXPECT_FALSE(Run({kCreate, propRead("TSTRINGS", "COUNT")},
                   callWith(0, {"Push 1:5", "PushVar G5"}) + "  Assign G7, G5\n" + callWith(1, {"Push G7", "PushVar G2"})));
  EXPECT_EQ(exec.ExceptionCode(), erCustomError);
  EXPECT_EQ(exec.ExceptionText(), "Cannot cast an object");
}

// ---- Compiled scripts -----------------------------------------------------------------------------------

std::vector<std::string> reported;
// Bound as a template argument and so without any context of its own, which is why the log is a
// namespace variable. Each case has to clear it first.
void report(const std::string& s) { reported.push_back(s); }

// One script with its expected outcome. The reports are compared even if the run fails, so
// `expected` then lists what was reported before the error.
struct ScriptCase {
  const char* name;
  const char* script;
  std::vector<std::string> expected;  // what the script reports, in order
  const char* error;                  // the run's error text, nullptr for none
};

TEST(ClassesScripts, CompiledScriptsUseTheBoundClasses) {
  // Several scripts leave objects unfreed on purpose, and others free them; the count after Unload
  // must be zero either way. In the CopyFrom case a count of 0 copies the whole source, hence size
  // 3.
  const ScriptCase cases[] = {
      {"constructor, properties, Free",
       "var S: TStringStream; begin S := TStringStream.Create('hello'); Report(IntToStr(S.Size));"
       " S.Position := 2; Report(IntToStr(S.Position)); S.Free; end.",
       {"5", "2"},
       nullptr},
      {"object given to another member",
       "var S: TStringStream; T: TStringStream; begin S := TStringStream.Create('abc');"
       " T := TStringStream.Create(''); T.CopyFrom(S, 0); Report(IntToStr(T.Size)); end.",
       {"3"},
       nullptr},
      {"constructor declared by an ancestor builds the class named",
       "var L: TStringList; begin L := TStringList.Create; L.Add('b'); L.Add('a'); L.Sort;"
       " Report(L.Strings[0] + IntToStr(L.Count)); L.Free; end.",
       {"a2"},
       nullptr},
      {"conversion to an ancestor class",
       "var O: TObject; begin O := TStringStream.Create('abcd'); Report(IntToStr(TStream(O).Size)); end.",
       {"4"},
       nullptr},
      {"conversion to an unrelated class",
       "var O: TObject; begin O := TStringStream.Create('abcd'); Report('made'); Report(IntToStr(TStrings(O).Count)); end.",
       {"made"},
       "Cannot cast an object"},
      {"freed object used again",
       "var S: TStringStream; begin S := TStringStream.Create('x'); S.Free; Report('freed');"
       " Report(IntToStr(S.Size)); end.",
       {"freed"},
       "Object was freed or is unknown"},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.name);
    reported.clear();
    front::TPSPascalCompiler compiler;
    // Report is declared to the compiler here and bound to the executor under the same name
    // further down; the two have to match for the call to resolve.
    compiler.OnUses = [](front::TPSPascalCompiler& comp, const std::string& unit) {
      if (unit != "SYSTEM") return true;
      RegisterClassesCompileTime(comp);
      comp.AddDelphiFunction("procedure Report(const S: string)");
      return true;
    };
    const bool compiled = compiler.Compile(c.script);
    // Messages are listed before the assertion on `compiled`, so a failed compile shows its
    // reasons before the test stops. A failed ASSERT ends the whole test, including the cases
    // still to come.
    for (size_t i = 0; i < compiler.MsgCount(); ++i) ADD_FAILURE() << compiler.Msg(i).FullText();
    ASSERT_TRUE(compiled);
    std::string container;
    ASSERT_TRUE(compiler.GetOutput(container));

    // Each case gets a new executor and importer, so objects and error state do not carry over. As
    // in the fixture, the importer is declared second and is therefore destroyed first.
    TPSExec exec;
    TPSRuntimeClassImporter importer;
    RegisterClassesRuntime(importer);
    importer.AttachTo(exec);
    RegisterHostFunction<&report>(exec, "Report");
    ASSERT_TRUE(exec.LoadContainer(container)) << exec.ExceptionText();
    const bool ok = exec.Run();
    EXPECT_EQ(reported, c.expected);
    // Without an expected error the run must succeed; otherwise it must fail with exactly this
    // text.
    if (c.error == nullptr) {
      EXPECT_TRUE(ok) << exec.ExceptionText();
    } else {
      EXPECT_FALSE(ok);
      EXPECT_EQ(exec.ExceptionText(), c.error);
    }
    // Unload comes before the count because objects the script still owns are released there.
    exec.Unload();
    EXPECT_EQ(importer.Objects().Count(), 0u);
  }
}

}  // namespace
}  // namespace ostrel::bindings
