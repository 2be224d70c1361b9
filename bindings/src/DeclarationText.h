// What the table-driven plug-ins (DBPlugin.cpp, the visual plug-ins) share about declaration
// texts: a member's name in its declaration, whether a property's types are all known, and the
// check that turns a refused declaration into the registration error.
#pragma once

#include <string>
#include <string_view>

#include "ostrel/front/Compiler.h"
#include "ostrel/front/CompilerException.h"

namespace ostrel::bindings {

// "procedure Open" -> "Open", "constructor Create(AOwner: TComponent)" -> "Create".
constexpr std::string_view memberName(std::string_view declaration) {
  std::size_t start = declaration.find(' ');
  while (start < declaration.size() && declaration[start] == ' ') ++start;
  std::size_t end = start;
  while (end < declaration.size() && declaration[end] != '(' && declaration[end] != ':' &&
         declaration[end] != ';' && declaration[end] != ' ')
    ++end;
  return declaration.substr(start, end - start);
}

// Whether the compiler knows every type of a property's type text (the type, then the index
// types, separated by single spaces).
inline bool allTypesKnown(front::TPSPascalCompiler& c, std::string_view types) {
  while (!types.empty()) {
    const std::size_t end = types.find(' ');
    if (c.FindType(types.substr(0, end)) == nullptr) return false;
    types = end == std::string_view::npos ? std::string_view() : types.substr(end + 1);
  }
  return true;
}

// Calls `f` with each value name of an enumerated type's declaration ("(alNone, alTop)"); nothing
// for other declarations. Scripts name these values without naming their type.
template <class F>
void forEachEnumValue(std::string_view declaration, F f) {
  if (declaration.empty() || declaration.front() != '(') return;
  declaration.remove_prefix(1);
  while (!declaration.empty()) {
    std::size_t end = declaration.find_first_of(",)");
    std::string_view value = declaration.substr(0, end);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    if (!value.empty()) f(value);
    if (end == std::string_view::npos || declaration[end] == ')') return;
    declaration.remove_prefix(end + 1);
  }
}

// A declaration the compiler refuses is a fault of the table, not of the script.
inline void checkDeclared(bool ok, std::string_view what) {
  if (!ok) throw front::EPSCompilerException("Unable to register " + std::string(what));
}

}  // namespace ostrel::bindings
