// The predefined unit: the fixed start of every container's type table, and the shapes of the
// predefined routines, constants and interfaces.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompilerTestSupport.h"

namespace ostrel::front {
namespace {

using Strings = std::vector<std::string>;

// The raw string begins right after its opening bracket and ends with a line break after type 28,
// so it can be joined straight into a listing. Nothing in it is an escape: the "\x00" of type 15
// is four plain characters, as the listing prints them. Several kinds occur more than once, such
// as U32 at 1, 10 and 26, so a type is told apart by its number and not by its kind.
const char* const kTypeTable = R"(type 0 Pointer
type 1 U32
type 2 Variant
type 3 PChar
type 4 Currency
type 5 Extended
type 6 Double
type 7 Single
type 8 S64
type 9 AnsiString
type 10 U32
type 11 S32
type 12 S16
type 13 U16
type 14 S8
type 15 ProcPtr "\x00"
type 16 AnsiString
type 17 AnsiString
type 18 AnsiString
type 19 AnsiString
type 20 UnicodeString
type 21 WideString
type 22 WideChar
type 23 Char
type 24 U8
type 25 U16
type 26 U32
type 27 U8 export "BOOLEAN"
type 28 U8
)";

// Puts a line break after each line, the last one too, because kTypeTable ends with one. An empty
// list gives an empty string.
std::string Joined(const Strings& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(PredefinedUnit, EveryContainerStartsWithTheSameTypeTable) {
  const CompileResult r = CompileScript("begin end.");
  ASSERT_TRUE(r.Ok);
  // The whole listing is compared, so one extra type, variable or routine fails the test. An empty
  // script still yields one routine, number 0, which the "main 0" line refers to.
  EXPECT_EQ(r.Disassembly, std::string("; Ostrel bytecode container\nversion 23\nmain 0\n") + kTypeTable +
                               "proc 0 internal export \"!MAIN\" \"-1\"\n     0  Return\n");
  // The same prefix whatever else a script declares, and a second compile starts afresh.
  TPSPascalCompiler compiler;
  compiler.CompilerOptions = kHostCompOptions;
  // Both rounds use the same compiler object. If the first round left its record behind, the
  // second would list a further type or number the record differently.
  for (int i = 0; i < 2; ++i) {
    const CompileResult again = RunCompile(compiler, "type R = record a: Int64; end; var r: R; begin end.");
    ASSERT_TRUE(again.Ok);
    const Strings types = again.Lines("type ");
    // Entries 0 to 28 must be the fixed table, and what follows must be exactly one line, so the
    // script's own types start at 29.
    EXPECT_EQ(Joined(Strings(types.begin(), types.begin() + 29)), kTypeTable);
    EXPECT_EQ(Strings(types.begin() + 29, types.end()), Strings{"type 29 Record 8"});
  }
}

TEST(PredefinedUnit, LinksNameTheirTargetsAndUnusedTypesStayOut) {
  const CompileResult r =
      CompileScript("var i: Integer; c: Cardinal; t: TVarType; s: tbtString; n: NativeString; begin end.");
  ASSERT_TRUE(r.Ok);
  EXPECT_EQ(r.Lines("type ").size(), 29u);
  // Each variable line gives the variable's number and then its type's number in the table.
  // Integer leads to 11 (S32), Cardinal to 10 (U32) and TVarType to 13 (U16). The two strings show
  // why the number matters: tbtString is 9 and NativeString is 17, though both entries are
  // AnsiString.
  EXPECT_EQ(r.Lines("var "), (Strings{"var 0 11", "var 1 10", "var 2 13", "var 3 9", "var 4 17"}));
  const CompileResult v = CompileScript("var a: TVariantArray; begin end.");
  // TVariantArray is known without a declaration but is not among the first 29 entries; it gets
  // number 29 once a variable uses it. The 2 is the number of Variant in the table.
  EXPECT_EQ(v.Lines("type 29"), (Strings{"type 29 Array 2"}));
}

TEST(PredefinedUnit, RoutinesHaveTheirParameterModes) {
  struct Case {
    const char* name;
    // One leading byte, 1 for a function and 0 for a procedure, then one byte for each parameter,
    // 1 where the routine takes a variable to write to. PI is a function without parameters and so
    // has the single byte 1; SETLENGTH is 0, 1, 0.
    std::string modes;
  };
  // The lengths are spelled out because the modes contain zero bytes. Built from the literal
  // alone, "\x00\x01\x00" would stop at its first byte and give an empty string.
  const std::vector<Case> cases = {
      {"!ASSIGNED", std::string("\x01\x00", 2)},
      {"!NOTIFICATIONVARIANTSET", std::string("\x00\x00\x00", 3)},
      {"!NOTIFICATIONVARIANTGET", std::string("\x01\x00", 2)},
      {"GETARRAYLENGTH", std::string("\x01\x01", 2)},
      {"SETARRAYLENGTH", std::string("\x00\x01\x00", 3)},
      {"LENGTH", std::string("\x01\x00", 2)},
      {"SETLENGTH", std::string("\x00\x01\x00", 3)},
      {"INC", std::string("\x00\x01", 2)},
      {"INCLUDE", std::string("\x00\x01\x00", 3)},
      {"EXCLUDE", std::string("\x00\x01\x00", 3)},
      {"SIZEOF", std::string("\x01\x00", 2)},
      {"DELETE", std::string("\x00\x01\x00\x00", 4)},
      {"INSERT", std::string("\x00\x00\x01\x00", 4)},
      {"STRGET", std::string("\x01\x01\x00", 3)},
      {"VARARRAYSET", std::string("\x00\x00\x00\x01", 4)},
      {"PI", std::string("\x01", 1)},
      {"RAISELASTEXCEPTION", std::string("\x00", 1)},
      {"IDISPATCHINVOKE", std::string("\x01\x00\x00\x00\x00", 5)},
  };
  CompileScript("begin end.", [&](TPSPascalCompiler& compiler) {
    // The tables are looked at from inside the compile, through this callback, and the pointers
    // found there are used only within it.
    compiler.OnBeforeCleanup = [&](TPSPascalCompiler& c) {
      for (const Case& k : cases) {
        const TPSRegProc* p = c.FindRegProc(k.name);
        // Stops before a null pointer is read. ASSERT_NE returns from this lambda alone, so a
        // missing routine also skips the checks after the loop, while the compile itself goes on.
        ASSERT_NE(p, nullptr) << k.name;
        EXPECT_EQ(p->ImportDecl, k.modes) << k.name;
        EXPECT_TRUE(p->ExportName) << k.name;
      }
      // The internal routines are reachable only under names a script cannot write.
      EXPECT_EQ(c.FindRegProc("ASSIGNED"), nullptr);
      EXPECT_EQ(c.FindRegProc("_T"), nullptr);
      // Special-argument routines take any type where the header cannot say one.
      const TPSRegProc* include = c.FindRegProc("INCLUDE");
      EXPECT_EQ(include->Decl.Params[0].Name.OriginalName, "s");
      EXPECT_EQ(include->Decl.Params[0].Type, nullptr);
      EXPECT_EQ(include->Decl.Params[1].Name.OriginalName, "x");
      // Compares pointers, so it must be the very type object that the name finds. A different
      // type of the same kind would not pass.
      EXPECT_EQ(c.FindRegProc("SETLENGTH")->Decl.Params[1].Type, c.FindType("LongInt"));
      EXPECT_EQ(c.FindRegProc("LENGTH")->Decl.Params[0].Type, nullptr);
      EXPECT_EQ(c.FindRegProc("VARTYPE")->Decl.Result, c.FindType("Word"));
      // The fourth parameter, matching the five mode bytes of this routine: one for the result and
      // four for parameters. Its type has a name that starts with an exclamation mark, which
      // begins no token, so a script cannot refer to it.
      const TPSType* par = c.FindRegProc("IDISPATCHINVOKE")->Decl.Params[3].Type;
      EXPECT_EQ(par->Name.Name, "!OPENARRAYOFVARIANT");
      EXPECT_TRUE(par->ExportName);
      EXPECT_EQ(c.FindRegProc("COPY")->Decl.Result, c.Predefined().AnyString);
    };
  });
}

TEST(PredefinedUnit, ConstantsEnumerationsAndInterfaces) {
  CompileScript("begin end.", [&](TPSPascalCompiler& compiler) {
    compiler.OnBeforeCleanup = [&](TPSPascalCompiler& c) {
      EXPECT_EQ(c.FindConstant("varByRef")->Value.Int, 0x4000);
      EXPECT_EQ(c.FindConstant("varString")->Value.Type, c.FindType("Word"));
      EXPECT_EQ(c.FindConstant("True")->Value.Type, c.DefaultBooleanType());
      EXPECT_EQ(c.FindConstant("False")->Value.Int, 0);

      const auto* exception = static_cast<const TPSEnumType*>(c.FindType("TIFException"));
      // The cast above is unchecked, so the kind is confirmed here before HighValue, which belongs
      // to the enumeration type, is read.
      ASSERT_EQ(exception->BaseType(), btEnum);
      // HighValue is the number of the last member, not a count: 24 is also the value of
      // erCustomError below.
      EXPECT_EQ(exception->HighValue, 24u);
      EXPECT_TRUE(exception->ExportName);
      EXPECT_EQ(c.FindConstant("erCustomError")->Value.Int, 24);
      EXPECT_EQ(c.FindConstant("ErDivideByZero")->Value.Int, 15);
      EXPECT_EQ(static_cast<const TPSEnumType*>(c.FindType("LongBool"))->HighValue, 0x7FFFFFFFu);
      EXPECT_FALSE(c.FindType("LongBool")->ExportName);

      TPSInterface* unknown = c.FindInterface("IUnknown");
      TPSInterface* iinterface = c.FindInterface("IInterface");
      TPSInterface* dispatch = c.FindInterface("IDispatch");
      EXPECT_EQ(unknown->Guid, iinterface->Guid);
      EXPECT_EQ(unknown->MethodCount(), 3u);
      EXPECT_EQ(iinterface->MethodCount(), 3u);
      EXPECT_EQ(dispatch->Parent, unknown);
      // MethodCount leaves out the parent's methods: IDispatch has 4 of its own and 3 from
      // IUnknown, which are counted separately.
      EXPECT_EQ(dispatch->MethodCount(), 4u);
      EXPECT_EQ(dispatch->InheritedMethodCount(), 3u);
      EXPECT_TRUE(dispatch->Type().ExportName);
      EXPECT_FALSE(unknown->Type().ExportName);
    };
  });
  const CompileResult r = CompileScript("var d: IDispatch; u: IUnknown; begin end.");
  ASSERT_TRUE(r.Ok);
  const Strings types = r.Lines("type ");
  // Numbers follow the order of the variables, so IDispatch gets 29 and its parent IUnknown 30.
  // Only the first line carries an export name, in step with the ExportName flags checked above.
  EXPECT_EQ(Strings(types.begin() + 29, types.end()),
            (Strings{"type 29 Interface 0004020000000000c000000000000046 export \"IDISPATCH\"",
                     "type 30 Interface 0000000000000000c000000000000046"}));
}

}  // namespace
}  // namespace ostrel::front
