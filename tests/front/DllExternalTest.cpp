// Library imports declared by scripts: the clause grammar, the exact import declaration, and the
// errors of clauses that cannot be read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "FrontTestSupport.h"
#include "ostrel/front/DllExternal.h"

namespace ostrel::front {
namespace {

struct ClauseCase {
  const char* clause;
  std::string expected;  // the import declaration, or the first message
};

// Declares `function MessageBoxA(h: Integer; var t: PChar): Integer; external '<clause>';` and gives
// the import declaration of the routine it made, or the first message.
std::string Import(const std::string& clause) {
  std::string decl = "(no routine)";
  const std::string script =
      "function MessageBoxA(h: Integer; var t: PChar): Integer; external '" + clause + "';\nbegin end.";
  const CompileResult r = CompileScript(script, [&](TPSPascalCompiler& c) {
    c.OnExternalProc = DllExternalProc;
    c.OnBeforeCleanup = [&](TPSPascalCompiler& cc) {
      if (cc.HasError()) return;
      // The routine becomes external procedure 1 at once, named by the script's routine.
      const TPSRegProc* reg = static_cast<TPSExternalProcedure&>(cc.GetProc(1)).RegProc;
      EXPECT_EQ(reg->Name.Name, "MESSAGEBOXA");
      EXPECT_EQ(cc.FindRegProc("MessageBoxA"), reg);
      decl = reg->ImportDecl;
    };
  });
  if (!r.Ok) return r.Messages.empty() ? "(no message)" : r.Messages.front();
  // Bound through its declaration, the procedure is written without a name.
  EXPECT_EQ(r.Lines("proc 1 external \"\" \"dll:").size(), 1u) << r.Disassembly;
  return decl;
}

std::string Dll(std::string_view library, std::string_view function, char convention, char delay, char altered) {
  std::string d = "dll:" + std::string(library);
  d.push_back('\0');
  d += function;
  d.push_back('\0');
  d += {convention, delay, altered};
  d += std::string("\x01\x00\x01", 3);  // result, value h, var t
  return d;
}

class LibraryImport : public ::testing::TestWithParam<ClauseCase> {};

TEST_P(LibraryImport, Clause) { EXPECT_EQ(Import(GetParam().clause), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Clauses, LibraryImport,
    ::testing::Values(
        ClauseCase{"MessageBoxA@user32.dll stdcall", Dll("user32.dll", "MessageBoxA", 3, 0, 0)},
        ClauseCase{"f@lib.so", Dll("lib.so", "f", 0, 0, 0)},
        ClauseCase{"f@\"lib.so\"", Dll("lib.so", "f", 0, 0, 0)},
        ClauseCase{"f@\"my lib.so\" cdecl delayload", Dll("my lib.so", "f", 2, 1, 0)},
        ClauseCase{"f@lib.so PASCAL LoadWithAlteredSearchPath DelayLoad", Dll("lib.so", "f", 1, 1, 1)},
        ClauseCase{"f@lib.so  register", Dll("lib.so", "f", 0, 0, 0)},
        ClauseCase{"a@b@lib.so stdcall", Dll("lib.so", "a@b", 3, 0, 0)},
        ClauseCase{"nolib", "[Error] (1:67): Invalid External"},
        ClauseCase{"f@lib.so fastcall", "[Error] (1:67): Invalid Calling Convention"},
        ClauseCase{"f@lib.so stdcall sometimes", "[Error] (1:67): Invalid External"},
        ClauseCase{"f@\"lib.so stdcall", "[Error] (1:67): Invalid External"}),
    [](const auto& info) { return CaseName(info.param.clause); });

TEST(LibraryImport, ClauseErrorsOfTheDeclaration) {
  const auto messages = [](const char* script, bool handler) {
    return CompileScript(script, [handler](TPSPascalCompiler& c) {
             if (handler) c.OnExternalProc = DllExternalProc;
           }).Messages;
  };
  using Strings = std::vector<std::string>;
  EXPECT_EQ(messages("procedure P; external 'f@lib';", false), Strings{"[Error] (1:14): Semicolon (';') expected"});
  EXPECT_EQ(messages("procedure P; external f;", true), Strings{"[Error] (1:23): String Expected"});
  EXPECT_EQ(messages("procedure P; external 'f@lib'", true), Strings{"[Error] (1:30): Semicolon (';') expected"});
  EXPECT_EQ(messages("procedure P; external 'f@lib'; procedure P; begin end;", true),
            Strings{"[Error] (1:42): Duplicate identifier 'P'"});
  EXPECT_EQ(CompileScript("procedure P; external 'x';",
                          [](TPSPascalCompiler& c) {
                            c.OnExternalProc = [](auto&...) { return std::unique_ptr<TPSRegProc>(); };
                          })
                .Messages,
            Strings{"[Error] (1:23): "});
}

}  // namespace
}  // namespace ostrel::front
