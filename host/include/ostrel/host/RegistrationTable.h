#pragma once

// The script-visible vocabulary of the runtime: every host function with its declaration string
// and every host constant with its type and value, each defined once, in registration order.
//
// The declaration strings are the contract with scripts and are kept exactly as scripts have
// always seen them (spacing, letter case and final semicolons included). A row whose routine is
// not part of this build has no binder and is not registered: scripts that use it fail to compile
// with "Unknown identifier".

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ostrel/script/Script.h"

namespace ostrel::host {

struct HostFunctionRow {
  std::string_view name;
  std::string_view declaration;
  script::TPSHostBinder bind;  // null: the routine is not in this build
};

// The 217 functions in registration order (two rows declare DateTimeToStr).
std::span<const HostFunctionRow> hostFunctionTable();

// Where a constant's value comes from.
enum class ConstantValue : std::uint8_t {
  Integer,         // `integer`
  Real,            // `real`
  Text,            // `text`
  ConfigFile,      // the host's configuration file
  ScriptFileName,  // the process-wide script file name
  ScriptPath,      // folder part of the main file name, with its final separator
  ScriptName,      // name part of the main file name
  ScriptExt,       // extension of the main file name, with its "."
  ScriptIni,       // the main file name with the extension ".ini"
  ScriptLog,       // the main file name with the extension ".log"
};

struct HostConstantRow {
  std::string_view name;
  std::string_view typeName;
  ConstantValue source;
  std::int64_t integer = 0;
  double real = 0;
  std::string_view text;
};

// The 33 constants in registration order.
std::span<const HostConstantRow> hostConstantTable();

// What the run-dependent constants are made of.
struct ConstantContext {
  std::string configFile;
  std::string scriptFileName;
  std::string mainFileName;
};

// The text of a string constant (every source but Integer and Real).
std::string constantText(const HostConstantRow& row, const ConstantContext& context);

// The types the declarations use that plug-ins normally provide; registered as plain aliases when no
// plug-in has registered them yet.
void registerFallbackTypes(front::TPSPascalCompiler& compiler);

// Registers every function row with a binder that the script can name (TPSScript::Names), in table
// order. A declaration the compiler refuses raises its registration error, which ends the compile;
// no later row is registered.
void registerHostFunctions(script::TPSScript& script);

// Whether the script can name a function row with a binder whose declaration names any of `types`
// (a parameter or result type; any letter case): registering that row needs those types.
bool namesRoutineUsing(const script::TPSScript& script, std::span<const std::string_view> types);

// Registers the constants the script can name, in table order, with their values.
void registerHostConstants(script::TPSScript& script, const ConstantContext& context);

}  // namespace ostrel::host
