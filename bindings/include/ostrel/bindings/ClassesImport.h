// The string lists and streams of the desktop class library, as scripts see them: TObject,
// TPersistent, TStrings, TStringList and the TStream family (ui/Strings.h, ui/Streams.h).
//
// Each side is registered separately and matched by name:
// - at compile time the declarations (types, constants, classes with their methods and
//   properties) go to the compiler, from its OnUses hook for "SYSTEM";
// - at run time the C++ classes behind them and a helper per member go to the class importer.
//
// Objects: what a script creates belongs to the script (freed by Free or when the executor
// unloads). A string list's Objects hold the script's object values as they are; reading one back
// gives the same value, checked like any other when it is used.
#pragma once

#include <span>
#include <string_view>

namespace ostrel::front {
class TPSPascalCompiler;
}
namespace ostrel::vm {
class TPSExec;
class TPSRuntimeClassImporter;
}

namespace ostrel::bindings {

struct ClassesImportOptions {
  bool EnableStreams = true;  // the TStream family
};

// Declares the types, constants and classes to a compiler that is compiling.
void RegisterClassesCompileTime(front::TPSPascalCompiler& compiler, const ClassesImportOptions& options = {});
// Every name the compile-time side declares that a script can write at the top: classes, types,
// enumerated values, constants and routines (their members are reached through these).
std::span<const std::string_view> ClassesNames();
// Adds the classes and their members to the run-time class importer.
void RegisterClassesRuntime(vm::TPSRuntimeClassImporter& importer, const ClassesImportOptions& options = {});
// Binds the routines behind exceptions in Delphi form (ExceptObject and what `raise X` calls) in
// an executor whose class importer has the classes.
void RegisterClassesHostRoutines(vm::TPSExec& exec);

}  // namespace ostrel::bindings
