#pragma once

// Library imports declared in scripts: `external 'function@library [convention [options]]'`.
//
// Install DllExternalProc as the compiler's OnExternalProc. It gives the routine to call, named by
// the script's routine (upper case), whose import declaration the executor's library importer reads:
//   "dll:" library 0x00 function 0x00 u8(convention) u8(delay-load) u8(altered search path) modes
// with the parameter-mode string last. A clause it cannot read is the custom error "Invalid
// External" (or "Invalid Calling Convention"), and no routine.
//
// The clause: the function name is everything before the last "@". The rest is the library part:
// without a space, all of it is the library name; otherwise the library name runs to the first
// space, or, when it starts with a double quote, to the next double quote. The next word names the
// convention (REGISTER, PASCAL, CDECL, STDCALL; default REGISTER); each further word must be
// DELAYLOAD or LOADWITHALTEREDSEARCHPATH. Words are compared upper-cased. Double quotes around the
// library name are removed.

#include <memory>
#include <string>

#include "ostrel/front/Compiler.h"

namespace ostrel::front {

inline constexpr const char* kInvalidExternalText = "Invalid External";
inline constexpr const char* kInvalidCallingConventionText = "Invalid Calling Convention";

std::unique_ptr<TPSRegProc> DllExternalProc(TPSPascalCompiler& compiler, const TPSParametersDecl& decl,
                                            const std::string& name, const std::string& clause);

}  // namespace ostrel::front
