/*
 * Turns the text of an external clause, a function name and a library joined by '@' with optional
 * words after them, into a procedure record for import. DllExternalProc cuts the text into its
 * parts, checks the words that Words splits off, and only then builds the record, so a bad clause
 * leaves nothing half made. Every failure goes through Fail, which records the error and gives the
 * null result. What the clause said ends up packed into the one string ImportDecl.
 */
#include "ostrel/front/DllExternal.h"

#include <vector>

#include "TextScan.h"

namespace ostrel::front {

namespace {

std::unique_ptr<TPSRegProc> Fail(TPSPascalCompiler& compiler, const char* text) {
  compiler.MakeError({}, TPSPascalCompilerErrorType::ecCustomError, text);
  return nullptr;
}

// Only spaces separate words, and a run of them yields no empty word. Upper-casing here is what
// lets the caller compare keywords without regard to case.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ') {
      ++pos;
      continue;
    }
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    words.push_back(UpperCased(text.substr(pos, end - pos)));
    pos = end;
  }
  return words;
}

}  // namespace

std::unique_ptr<TPSRegProc> DllExternalProc(TPSPascalCompiler& compiler, const TPSParametersDecl& decl,
                                            const std::string& name, const std::string& clause) {
  const std::size_t at = clause.rfind('@');
  if (at == std::string::npos) return Fail(compiler, kInvalidExternalText);
  const std::string function = clause.substr(0, at);
  const std::string_view libraryPart = std::string_view(clause).substr(at + 1);

  std::string library;
  std::string_view rest;
  // An empty library part also ends here, which keeps front() below from reading an empty view.
  if (libraryPart.find(' ') == std::string_view::npos) {
    library = libraryPart;
  } else if (libraryPart.front() == '"') {
    const std::size_t close = libraryPart.find('"', 1);
    if (close == std::string_view::npos) return Fail(compiler, kInvalidExternalText);
    // The quotes stay on for now and are removed once the words are checked.
    library = libraryPart.substr(0, close + 1);
    rest = libraryPart.substr(close + 1);
  } else {
    const std::size_t space = libraryPart.find(' ');
    library = libraryPart.substr(0, space);
    rest = libraryPart.substr(space + 1);
  }

  std::uint8_t convention = cdRegister;
  bool delayLoad = false;
  bool alteredSearchPath = false;
  const std::vector<std::string> words = Words(rest);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 0) {
      static constexpr const char* kConventions[] = {"REGISTER", "PASCAL", "CDECL", "STDCALL"};
      bool known = false;
      for (std::uint8_t c = 0; c < 4; ++c) {
        if (words[i] == kConventions[c]) {
          // The index in the table is the stored code, so its order matters: STDCALL gives 3.
          convention = c;
          known = true;
        }
      }
      if (!known) return Fail(compiler, kInvalidCallingConventionText);
    } else if (words[i] == "DELAYLOAD") {
      delayLoad = true;
    } else if (words[i] == "LOADWITHALTEREDSEARCHPATH") {
      alteredSearchPath = true;
    } else {
      return Fail(compiler, kInvalidExternalText);
    }
  }
  if (!library.empty() && library.front() == '"') library.erase(0, 1);
  if (!library.empty() && library.back() == '"') library.pop_back();

  auto proc = std::make_unique<TPSRegProc>();
  proc->Name.Set(name);
  proc->Decl = decl;
  proc->ExportName = false;  // bound through its import declaration
  std::string& d = proc->ImportDecl;
  // The order of the fields is the format: library, NUL, function, NUL, three single bytes, then
  // the parameter modes. The zero bytes are pushed one by one because appending a C string would
  // stop at them.
  d = "dll:" + library;
  d.push_back('\0');
  d += function;
  d.push_back('\0');
  d.push_back(static_cast<char>(convention));
  d.push_back(delayLoad ? '\1' : '\0');
  d.push_back(alteredSearchPath ? '\1' : '\0');
  d += decl.ParamModes();
  return proc;
}

}  // namespace ostrel::front
