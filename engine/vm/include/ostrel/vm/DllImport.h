// Library imports: script routines declared `external 'function@library ...'`, bound to a
// function of a shared library (dlopen/dlsym) and called through libffi with the platform's C
// calling convention.
//
// Import declaration (the external procedure's declaration; its name is empty):
//   "dll:" library 0x00 function 0x00 u8 calling convention, u8 delay-load (0/1),
//   u8 altered search path (0/1), then the parameter-mode string (result flag, 1 per var parameter).
// Every calling-convention code is the platform's C convention; the altered-search-path flag has
// no counterpart in the dynamic loader and is ignored.
//
// Binding: without delay-load the library is loaded and the function resolved when the container
// loads; a missing library or function fails the load ("Cannot Import"). With delay-load nothing
// is touched until the first call, and a missing library or function makes that call fail with
// "Could not call proc". An executor loads each library (by name, exact bytes) once and keeps it
// until it unloads; `UnloadDll(name)` unloads it at once and clears the functions bound to it, so
// the next call loads it again. libffi itself is opened when the first function is bound (a script
// that imports nothing never loads it); without it every binding fails as a missing function does.
// After every call the C library's `errno` is kept for
// `DllGetLastError` (it is cleared before the call, so 0 means the function set none).
//
// How script values cross (by value / var parameter / result):
//   U8 S8 U16 S16 U32 S32 S64, Boolean, Char (8-bit), WideChar (16-bit)   integers of that width
//   Currency                          the 64-bit integer (value times 10000)
//   Single, Double, Extended          float, double, double
//   PChar, AnsiString                 const char* (never NULL: "" for empty); a result is copied
//   UnicodeString, WideString         const char16_t* (never NULL); a result is copied
//   Pointer (by value)                the address of what it designates (NULL for nil)
//   Set                               1, 2, 3-4, 5-8 bytes: an integer of that width; larger: address
//   Record                            a C struct (libffi structure) with the fields in order and
//                                     the C layout (padding and alignment), by value or, for a var
//                                     parameter, by address of a copy that is written back; a
//                                     record result is a struct result. Fields: the scalar codes
//                                     above, strings as pointers, nested records, static arrays
//   static array                      address of a C array of its elements (written back for var)
//   dynamic and open array            address of a C array of its elements, written back after the
//                                     call; an open array ("!OPENARRAY" type) adds its highest
//                                     index as a 64-bit integer after the address
// Anything else (variants, objects, interfaces, procedure pointers, var strings) fails the call
// with "Could not call proc", as does a call whose stack does not hold its parameters.
// A fault inside the library's code (a bad pointer, an abort) is not a script error: it ends the
// process like any fault of native code.
#pragma once

#include "ostrel/vm/Exec.h"

namespace ostrel::vm {

// Registers the "dll" special importer and the built-ins `UnloadDll` (a library name) and
// `DllGetLastError` (an Integer result) with the executor. Registrations survive Unload.
void RegisterDllImports(TPSExec& exec);

}  // namespace ostrel::vm
