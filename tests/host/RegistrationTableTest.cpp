// The registration table: its rows as scripts know them, that every row with a routine compiles
// and binds, that aliases share one routine, and the constants' values.

#include "ostrel/host/RegistrationTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "ostrel/host/Runtime.h"
#include "ostrel/host/ScriptFileName.h"

namespace ostrel::host {
namespace {

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// The routine name a declaration string declares.
std::string DeclaredName(std::string_view declaration) {
  const std::size_t space = declaration.find(' ');
  std::size_t end = space + 1;
  while (end < declaration.size() && declaration[end] != '(' && declaration[end] != ' ' &&
         declaration[end] != ':' && declaration[end] != ';')
    ++end;
  return std::string(declaration.substr(space + 1, end - space - 1));
}

TEST(RegistrationTable, EachRowDeclaresItsOwnName) {
  std::set<std::string> names;
  for (const HostFunctionRow& row : hostFunctionTable()) {
    EXPECT_EQ(DeclaredName(row.declaration), row.name);
    names.insert(Upper(row.name));
  }
  EXPECT_EQ(names.size(), hostFunctionTable().size() - 1) << "only DateTimeToStr is declared twice";
}

// Captures the parameter-mode string the compiler made for every registered row, then checks that
// the executor binds each under that string, as loading a script that calls it would.
TEST(RegistrationTable, EveryRowWithARoutineCompilesAndBinds) {
  TfrmRuntime form;
  form.sysScript.DeclareOnDemand = false;  // every row, named by the script or not
  std::map<std::string, std::string> modes;
  form.sysScript.Comp().OnBeforeCleanup = [&](front::TPSPascalCompiler& c) {
    for (const HostFunctionRow& row : hostFunctionTable()) {
      if (const front::TPSRegProc* proc = c.FindRegProc(row.name)) modes[Upper(row.name)] = proc->ImportDecl;
    }
  };
  form.sysScript.Script = {"begin end."};
  ASSERT_TRUE(form.sysScript.Compile()) << form.sysScript.Message(0).FullText();

  std::size_t bound = 0;
  for (const HostFunctionRow& row : hostFunctionTable()) {
    SCOPED_TRACE(row.declaration);
    const auto it = modes.find(Upper(row.name));
    if (row.bind == nullptr) {
      EXPECT_EQ(it, modes.end()) << "a row without a routine is not declared";
      continue;
    }
    ASSERT_NE(it, modes.end());
    vm::TPSExternalProcRec proc;
    proc.Name = Upper(row.name);
    proc.Declaration = it->second;
    EXPECT_TRUE(form.sysScript.Exec().BindExternal(proc)) << "modes do not match the routine";
    ++bound;
  }
  EXPECT_GT(bound, 0u);
}

// Every name scripts can use at the top (types, classes, enumerated values, constants, routines,
// variables) of the whole library, as a compile that declares everything has them.
std::set<std::string> LibraryNames() {
  TfrmRuntime form;
  form.sysScript.DeclareOnDemand = false;
  std::set<std::string> names;
  form.sysScript.Comp().OnBeforeCleanup = [&](front::TPSPascalCompiler& c) {
    const auto add = [&](const front::TPSName& name) {
      if (!name.Name.empty() && name.Name[0] != '!') names.insert(name.OriginalName);
    };
    for (std::size_t i = 0; i < c.TypeCount(); ++i) add(c.GetType(i).Name);
    for (std::size_t i = 0; i < c.RegProcCount(); ++i) add(c.GetRegProc(i).Name);
    for (std::size_t i = 0; i < c.ConstCount(); ++i) add(c.GetConstant(i).Name);
    for (std::size_t i = 0; i < c.VarCount(); ++i) add(c.GetVar(i).Name);
  };
  form.sysScript.Script = {"begin end."};
  EXPECT_TRUE(form.sysScript.Compile());
  return names;
}

// The runtime declares only what a script's text names; whatever a script names must be there as
// if everything were declared, in any letter case.
TEST(RegistrationTable, ANameIsDeclaredWheneverTheScriptNamesIt) {
  const std::set<std::string> names = LibraryNames();
  ASSERT_GT(names.size(), 1000u);
  TfrmRuntime form;
  ASSERT_TRUE(form.sysScript.DeclareOnDemand);
  std::string looking;
  bool found = false;
  form.sysScript.Comp().OnBeforeCleanup = [&](front::TPSPascalCompiler& c) {
    found = c.FindTypeEntry(looking) != nullptr || c.FindRegProc(looking) != nullptr ||
            c.FindConstant(looking) != nullptr || c.FindVar(looking) >= 0;
  };
  std::vector<std::string> missing;
  for (const std::string& name : names) {
    looking = name;
    found = false;
    // Named once, in a comment and in another letter case: the text holds the word, no more.
    form.sysScript.Script = {"{ " + Upper(name) + " }", "begin end."};
    ASSERT_TRUE(form.sysScript.Compile()) << name;
    if (!found) missing.push_back(name);
  }
  EXPECT_TRUE(missing.empty()) << missing.size() << " names not declared, the first: " << missing.front();

  // A script that names nothing of the library's gets none of it but the basics.
  looking = "TForm";
  form.sysScript.Script = {"begin end."};
  ASSERT_TRUE(form.sysScript.Compile());
  EXPECT_FALSE(found);
}

TEST(RegistrationTable, AliasesShareOneRoutine) {
  const std::vector<std::pair<std::string, std::string>> aliases = {
      {"WriteLn", "debugWrite"},           {"ColorToStr", "strColorToStr"},
      {"StrToColor", "strStrToColor"},     {"ChangeFileExt", "strChangeFileExt"},
      {"ExtractFilePath", "strExtractFilePath"}, {"ExtractShortPathName", "strExtractShortPathName"},
      {"ExtractFileDir", "strExtractFileDir"},   {"ExtractFileName", "strExtractFileName"},
      {"ExtractFileExt", "strExtractFileExt"},   {"ExtractFileDrive", "strExtractFileDrive"},
      {"fileExists", "FileExistsUTF8"},     {"ShowMessage", "dlgMessage"},
      {"DateTimeToStr", "DateTimeToStr"},
  };
  std::map<std::string, std::vector<script::TPSHostBinder>> binders;
  for (const HostFunctionRow& row : hostFunctionTable()) binders[std::string(row.name)].push_back(row.bind);
  for (const auto& [alias, original] : aliases) {
    SCOPED_TRACE(alias);
    ASSERT_TRUE(binders.count(alias) && binders.count(original));
    for (script::TPSHostBinder b : binders[alias]) EXPECT_EQ(b, binders[original].front());
  }
}

TEST(RegistrationTable, ConstantTextsFollowTheMainFileName) {
  const ConstantContext context{"/home/u/.config/Kelvor/Kelvor.cfg", "/x/run.ostr", "/tmp/dir/tool.~scr"};
  const std::map<std::string, std::string> expected = {
      {"stCRLF", "\n\r"},
      {"stCR", "\n"},
      {"stLF", "\r"},
      {"scriptINI", "/home/u/.config/Kelvor/Kelvor.cfg"},
      {"scr_Filename", "/x/run.ostr"},
      {"scr_Path", "/tmp/dir/"},
      {"scr_Name", "tool.~scr"},
      {"scr_Ext", ".~scr"},
      {"scr_INI", "/tmp/dir/tool.ini"},
      {"scr_Log", "/tmp/dir/tool.log"},
  };
  for (const HostConstantRow& row : hostConstantTable()) {
    const auto it = expected.find(std::string(row.name));
    if (it != expected.end()) {
      EXPECT_EQ(constantText(row, context), it->second) << row.name;
    }
  }
  const ConstantContext bare{"", "", "noext"};
  for (const HostConstantRow& row : hostConstantTable()) {
    const std::map<std::string, std::string> bareExpected = {
        {"scr_INI", "noext.ini"}, {"scr_Log", "noext.log"}, {"scr_Path", ""}, {"scr_Ext", ""}, {"scr_Name", "noext"}};
    const auto it = bareExpected.find(std::string(row.name));
    if (it != bareExpected.end()) {
      EXPECT_EQ(constantText(row, bare), it->second) << row.name;
    }
  }
}

TEST(RegistrationTable, ConstantsReachScriptsWithTheirTypesAndValues) {
  TfrmRuntime form;
  form.ConfigFile = "/cfg/Kelvor.cfg";
  form.sysScript.DeclareOnDemand = false;  // every constant, named by the script or not
  form.sysScript.MainFileName = "/s/demo.ostr";
  setScriptFileName("/s/demo.ostr");
  std::map<std::string, front::TPSConstData> seen;
  form.sysScript.Comp().OnBeforeCleanup = [&](front::TPSPascalCompiler& c) {
    for (const HostConstantRow& row : hostConstantTable())
      if (const front::TPSConstant* k = c.FindConstant(row.name)) seen[std::string(row.name)] = k->Value;
  };
  // A constant expression over host constants compiles: the names and types are right.
  form.sysScript.Script = {"const Both = stCR + stLF; Big = wp_Fill * 2; Half = math_PI / 2;", "begin end."};
  ASSERT_TRUE(form.sysScript.Compile()) << form.sysScript.Message(0).FullText();
  ASSERT_EQ(seen.size(), hostConstantTable().size());
  for (const HostConstantRow& row : hostConstantTable()) {
    SCOPED_TRACE(row.name);
    const front::TPSConstData& v = seen[std::string(row.name)];
    switch (row.source) {
      case ConstantValue::Integer: EXPECT_EQ(v.Int, row.integer); break;
      case ConstantValue::Real: EXPECT_DOUBLE_EQ(v.Real, 3.14159265359); break;
      default:
        EXPECT_EQ(v.Str, constantText(row, {"/cfg/Kelvor.cfg", "/s/demo.ostr", "/s/demo.ostr"}));
    }
  }
  EXPECT_EQ(seen["scr_Log"].Str, "/s/demo.log");
  setScriptFileName("");
}

// What a compile gives that anyone can observe: its messages and the container it made. Without
// the visual plug-ins: with them every compile that declares everything also has the host form's
// variables Self and Application, which a script that does not name them never gets.
std::string CompileResult(bool declareOnDemand, const std::string& mainFile, const std::string& text) {
  TfrmRuntime form;
  std::erase_if(form.sysScript.Plugins, [](const script::TPSPlugin* plugin) {
    return dynamic_cast<const bindings::TPSImport_Forms*>(plugin) != nullptr;
  });
  form.sysScript.DeclareOnDemand = declareOnDemand;
  form.sysScript.DeferLoad = true;
  form.sysScript.MainFileName = mainFile;
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  form.sysScript.Script = lines;
  std::string result = form.sysScript.Compile() ? "compiled\n" : "failed\n";
  for (std::size_t i = 0; i < form.sysScript.MessageCount(); ++i) result += form.sysScript.Message(i).FullText() + "\n";
  std::string container;
  if (form.sysScript.Comp().GetOutput(container)) result += container;
  return result;
}

// Declaring only what a script names changes nothing a script can see: every runtime script of the
// conformance suite, and scripts that lean on what the compiler calls by itself or that name the
// library only through a keyword or a host routine, compile to the same messages and the same
// bytes either way.
TEST(RegistrationTable, DeclaringOnDemandChangesNoCompile) {
  std::vector<std::pair<std::string, std::string>> scripts = {
      {"empty", "begin end."},
      {"string index", "var s: string; begin s := 'ab'; s[1] := 'x'; WriteLn(s[2]); end."},
      {"variant index", "var v: Variant; begin v := 1; v[0] := v[1]; end."},
      {"for in", "var s: string; c: Char; begin s := 'ab'; for c in s do WriteLn(c); end."},
      {"assigned", "var i: Integer; begin if Assigned(nil) then i := MaxInt; end."},
      {"sets", "type TE = (a, b); TS = set of TE; var s: TS; begin Include(s, a); s := s + [b]; end."},
      {"array length", "var a: array of Integer; begin SetLength(a, 3); a[2] := Length(a); end."},
      {"on unknown class", "begin try except on E: Unknown do WriteLn('x'); end; end."},
      {"on exception", "begin try except on E: Exception do WriteLn(E.Message); end; end."},
      {"raise again", "begin try except raise; end; end."},
      {"raise a number", "begin raise 5; end."},
      {"dispatch", "var d: IDispatch; begin d.Foo := 1; end."},
      {"list routine only", "var l; begin listCreate(l); end."},
      {"list routine", "begin listCreate(nil); end."},
      {"form", "begin Self.Caption := 'x'; end."},
      {"unknown", "begin Foo; end."},
  };
  for (const auto& entry : std::filesystem::directory_iterator(OSTREL_RUNTIME_SCRIPTS_DIR)) {
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    scripts.emplace_back(entry.path().string(), text.str());
  }
  // Include files are looked for from the script's folder, which a compile makes current.
  const std::filesystem::path saved = std::filesystem::current_path();
  for (const auto& [name, text] : scripts) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CompileResult(true, name, text), CompileResult(false, name, text));
  }
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace ostrel::host
