// Library imports: containers with "dll:" declarations calling the functions of a small shared
// library the tests build (TestDll.c): values of each kind crossing both ways, C struct layout,
// delay loading, unloading and reloading, errno, and declarations that do not bind.
#include <gtest/gtest.h>

#include <sstream>

#include "ExecTestSupport.h"
#include "ostrel/vm/DllImport.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

// The declaration of `function` in `library` (assembler text), cdecl.
std::string dll(std::string_view function, std::string_view modes, bool delay = false,
                std::string_view library = OSTREL_TEST_DLL) {
  std::string d = "dll:" + std::string(library) + "\\x00" + std::string(function) + "\\x00\\x02";
  d += delay ? "\\x01" : "\\x00";
  d += "\\x00";
  return d + std::string(modes);
}

// Types: 0 S32, 1 U8, 2 AnsiString, 3 Double, 4 Single, 5 S64, 6 Record {S32, Double, U8},
// 7 open array of S32, 8 UnicodeString, 9 PChar, 10 Variant.
constexpr const char* kTypes = R"(type 0 S32
type 1 U8
type 2 AnsiString
type 3 Double
type 4 Single
type 5 S64
type 6 Record 0 3 1
type 7 Array 0 export "!OPENARRAYOFS32"
type 8 UnicodeString
type 9 PChar
type 10 Variant
)";

// A program: the external procedures (one line each), a main procedure, and globals of the
// given types.
std::string program(const std::vector<std::string>& externals, std::string_view mainCode,
                    const std::vector<int>& globals) {
  std::ostringstream out;
  out << "main " << externals.size() << "\n" << kTypes;
  // A library function by its declaration, a built-in by its name.
  for (const std::string& e : externals) {
    if (e.starts_with("dll:")) out << "proc external \"\" \"" << e << "\"\n";
    else out << "proc external \"" << e << "\"\n";
  }
  out << "proc internal\n" << mainCode << "  Return\n";
  for (int g : globals) out << "var " << g << "\n";
  return out.str();
}

class DllImports : public ExecFixture {
protected:
  void SetUp() override {
    ExecFixture::SetUp();
    RegisterDllImports(exec);
  }
};

TEST_F(DllImports, ValuesOfEachKindCrossBothWays) {
  const std::vector<std::string> procs = {
      dll("tdAdd", "\\x01\\x00\\x00"),          // 0
      dll("tdLength", "\\x01\\x00"),            // 1
      dll("tdTwice", "\\x00\\x01"),             // 2
      dll("tdScale", "\\x01\\x00\\x00"),        // 3
      dll("tdIsPositive", "\\x01\\x00"),        // 4
      dll("tdGreeting", "\\x01"),               // 5
      dll("tdUtf16Length", "\\x01\\x00"),       // 6
      dll("tdLength", "\\x01\\x00"),            // 7 (the same function twice)
  };
  // G0 S32 21, G1 S32 result, G2 AnsiString, G3 Double, G4 Single, G5 Double result,
  // G6 S64, G7 U8 result, G8 AnsiString result, G9 UnicodeString, G10 S32, G11 S32, G12 PChar
  const std::string code = R"(
  Push 0:5
  Push G0
  PushVar G1
  Call 0
  Pop
  Pop
  Pop
  Push G2
  PushType 0
  Call 1
  Assign G10, L1
  Pop
  Pop
  PushVar G0
  Call 2
  Pop
  Push G4
  Push G3
  PushVar G5
  Call 3
  Pop
  Pop
  Pop
  Push G6
  PushVar G7
  Call 4
  Pop
  Pop
  PushVar G8
  Call 5
  Pop
  Push G9
  PushVar G11
  Call 6
  Pop
  Pop
  Push G12
  PushVar G13
  Call 7
  Pop
  Pop
)";
  Load(program(procs, code, {0, 0, 2, 3, 4, 3, 5, 1, 2, 8, 0, 0, 9, 0}));
  SetInt(0, 21);
  SetText(2, "h\xc3\xa9llo");
  writeReal(G(3)->value(), G(3)->Type, 2.0);
  writeReal(G(4)->value(), G(4)->Type, 1.5);
  SetInt(6, 5);
  writeUnicode(G(9)->value(), G(9)->Type, u"ab\u20ac");
  const Outcome o = Run();
  ASSERT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(1), 26);                 // tdAdd(21, 5), before tdTwice
  EXPECT_EQ(Int(10), 6);                 // bytes of the UTF-8 text
  EXPECT_EQ(Int(0), 42);                 // var parameter written back
  EXPECT_DOUBLE_EQ(Real(5), 3.0);        // double and float arguments, double result
  EXPECT_EQ(Int(7), 1);                  // 64-bit argument, 8-bit result
  EXPECT_EQ(Text(8), "hello from C");    // a char* result copied into the string
  EXPECT_EQ(Int(11), 3);                 // UTF-16 units
  EXPECT_EQ(Int(13), 0);                 // an empty PChar arrives as "", never NULL
  EXPECT_EQ(exec.CallStack().Count(), 0u);
}

TEST_F(DllImports, RecordsAreCStructsByValueByReferenceAndAsResults) {
  const std::vector<std::string> procs = {
      dll("tdPointSum", "\\x01\\x00"),        // 0
      dll("tdPointMove", "\\x00\\x01\\x00"),  // 1
      dll("tdPointMake", "\\x01\\x00\\x00"),  // 2
  };
  // G0 record, G1 Double, G2 record result
  const std::string code = R"(
  Push G0
  PushVar G1
  Call 0
  Pop
  Pop
  Push 0:3
  PushVar G0
  Call 1
  Pop
  Pop
  Push 3:1.5
  Push 0:7
  PushVar G2
  Call 2
  Pop
  Pop
  Pop
)";
  Load(program(procs, code, {6, 3, 6}));
  const auto* rec = static_cast<const TPSTypeRec_Record*>(G(0)->Type);
  uint8_t* p = G(0)->value();
  store<int32_t>(p + rec->FieldOffsets[0], 1);
  store<double>(p + rec->FieldOffsets[1], 2.5);
  store<uint8_t>(p + rec->FieldOffsets[2], 1);
  ASSERT_EQ(rec->FieldOffsets[1], 4u);  // packed here; the C struct has padding after x
  const Outcome o = Run();
  ASSERT_TRUE(o.ok) << o;
  EXPECT_DOUBLE_EQ(Real(1), 4.5);
  EXPECT_EQ(load<int32_t>(p + rec->FieldOffsets[0]), 4);
  EXPECT_DOUBLE_EQ(load<double>(p + rec->FieldOffsets[1]), 5.0);
  EXPECT_EQ(load<uint8_t>(p + rec->FieldOffsets[2]), 0);
  const uint8_t* r = G(2)->value();
  EXPECT_EQ(load<int32_t>(r + rec->FieldOffsets[0]), 7);
  EXPECT_DOUBLE_EQ(load<double>(r + rec->FieldOffsets[1]), 1.5);
  EXPECT_EQ(load<uint8_t>(r + rec->FieldOffsets[2]), 1);
}

TEST_F(DllImports, AnOpenArrayPassesItsElementsAndHighestIndexAndGetsThemBack) {
  Load(program({dll("tdSum", "\\x01\\x00")}, R"(
  Push G0
  PushVar G1
  Call 0
  Pop
  Pop
)", {7, 5}));
  setArrayLength(G(0)->value(), G(0)->Type, 3);
  auto* block = load<ArrayBlock*>(G(0)->value());
  for (int i = 0; i < 3; ++i) store<int32_t>(block->data() + 4 * i, 5 + i);
  const Outcome o = Run();
  ASSERT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(1), 18);
  block = load<ArrayBlock*>(G(0)->value());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(load<int32_t>(block->data() + 4 * i), i);
}

TEST_F(DllImports, DllGetLastErrorReadsErrnoOfTheLastCall) {
  Load(program({dll("tdFail", "\\x01"), "DLLGETLASTERROR", dll("tdAdd", "\\x01\\x00\\x00")}, R"(
  PushVar G0
  Call 0
  Pop
  PushVar G1
  Call 1
  Pop
  Push 0:1
  Push 0:1
  PushVar G0
  Call 2
  Pop
  Pop
  Pop
  PushVar G2
  Call 1
  Pop
)", {0, 0, 0}));
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Int(1), 42);
  EXPECT_EQ(Int(2), 0);  // cleared before every call
}

TEST_F(DllImports, UnloadDllMakesTheNextCallLoadTheLibraryAgain) {
  // Two functions of the one library: one handle serves both, so unloading it really unloads
  // the library, and its counter starts again.
  const std::string text = program(
      {dll("tdNext", "\\x01"), dll("tdNext", "\\x01", true), "UNLOADDLL"},
      "  PushVar G0\n  Call 0\n  Pop\n"
      "  PushVar G1\n  Call 1\n  Pop\n"
      "  Push 2:\"" OSTREL_TEST_DLL "\"\n  Call 2\n  Pop\n"
      "  PushVar G2\n  Call 1\n  Pop\n"
      "  PushVar G3\n  Call 0\n  Pop\n",
      {0, 0, 0, 0});
  Load(text);
  const Outcome o = Run();
  ASSERT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 1);
  EXPECT_EQ(Int(1), 2);
  EXPECT_EQ(Int(2), 1);
  EXPECT_EQ(Int(3), 2);
  // Unloading the executor releases the library too: a new load starts from 1 again.
  exec.Unload();
  Load(text);
  ASSERT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 1);
}

TEST_F(DllImports, AMissingDelayLoadedFunctionFailsOnlyWhenCalled) {
  struct Case {
    const char* name;
    std::string decl;
  };
  const Case cases[] = {
      {"MissingLibrary", dll("tdAdd", "\\x01", true, "libostrel-no-such-library.so")},
      {"MissingFunction", dll("tdNoSuchFunction", "\\x01", true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(program({c.decl}, "  Assign G0, 0:1\n  PushVar G1\n  Call 0\n  Pop\n  Assign G0, 0:2\n", {0, 0}));
    const Outcome o = Run();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.code, erCouldNotCallProc);
    EXPECT_EQ(o.text, "Could not call proc");
    EXPECT_EQ(Int(0), 1);
  }
}

TEST_F(DllImports, DeclarationsThatDoNotBindFailTheLoad) {
  struct Case {
    const char* name;
    std::string decl;
  };
  const std::string lib = OSTREL_TEST_DLL;
  const Case cases[] = {
      {"MissingLibrary", dll("tdAdd", "\\x01", false, "libostrel-no-such-library.so")},
      {"MissingFunction", dll("tdNoSuchFunction", "\\x01")},
      {"NoFunctionName", "dll:" + lib + "\\x00\\x00\\x02\\x00\\x00\\x01"},
      {"NoLibraryName", "dll:\\x00tdAdd\\x00\\x02\\x00\\x00\\x01"},
      {"NoSecondZero", "dll:" + lib + "\\x00tdAdd"},
      {"FlagsCutShort", "dll:" + lib + "\\x00tdAdd\\x00\\x02\\x00"},
      {"NoModeString", "dll:" + lib + "\\x00tdAdd\\x00\\x02\\x00\\x00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = program({c.decl}, "", {});
    EXPECT_FALSE(exec.LoadContainer(test::assembled(text)));
    EXPECT_EQ(exec.ExceptionCode(), erCannotImport);
    EXPECT_EQ(exec.Status(), stNotLoaded);
  }
}

TEST_F(DllImports, ArgumentsThatCannotCrossFailTheCall) {
  struct Case {
    const char* name;
    std::string decl;
    const char* code;
  };
  const Case cases[] = {
      // A variant has no C form.
      {"VariantArgument", dll("tdLength", "\\x01\\x00"), "  Push G1\n  PushVar G0\n  Call 0\n  Pop\n  Pop\n"},
      // A var string cannot be handed back by the library.
      {"VarString", dll("tdTwice", "\\x00\\x01"), "  PushVar G2\n  Call 0\n  Pop\n"},
      // A var parameter that is not a by-reference slot.
      {"VarByValue", dll("tdTwice", "\\x00\\x01"), "  Push G0\n  Call 0\n  Pop\n"},
      // Fewer slots than the declaration has parameters.
      {"MissingParameters", dll("tdAdd", "\\x01\\x00\\x00"), "  PushVar G0\n  Call 0\n  Pop\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Load(program({c.decl}, c.code, {0, 10, 2}));
    const Outcome o = Run();
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.code, erCouldNotCallProc) << o;
  }
}

}  // namespace
}  // namespace ostrel::vm
