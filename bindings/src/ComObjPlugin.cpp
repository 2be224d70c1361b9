/*
 * Offers scripts a handful of COM routines through one table that pairs each Pascal declaration
 * with the function binding it. CompileImport1 declares the HResult and GUID types first, because
 * the routine declarations name them, and then hands the table to registerRoutines. Checking a
 * result code and parsing GUID text do real work, while the three routines that would return an
 * interface throw when called.
 */
#include "ostrel/bindings/ComObjPlugin.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "RoutineTable.h"
#include "ostrel/script/Script.h"
#include "ostrel/vm/GuidText.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::bindings {

namespace {

// A negative HResult is a failure code.
void OleCheck(int32_t Result) {
  if (Result >= 0) return;
  // Ten characters, eight hex digits and the terminator take 19 of the 32 bytes: -2147467259 gives
  // "OLE error 80004005".
  char text[32];
  std::snprintf(text, sizeof text, "OLE error %08X", static_cast<unsigned>(Result));
  throw std::runtime_error(text);
}

// vm::Guid holds the 16 bytes in TGUID's own layout, so it is the record's image.
vm::Guid StringToGUID(const std::string& S) {
  vm::Guid guid;
  if (!vm::ParseGuidText(S, guid)) throw std::runtime_error("'" + S + "' is not a valid GUID value");
  return guid;
}

// Binds a routine that always refuses: it fails whatever its arguments, so it takes any shape.
template <const char* Name>
void bindComUnavailable(vm::TPSExec& exec, std::string_view name) {
  exec.RegisterHostProc(name, [](vm::TPSExec&, vm::TPSExternalProcRec&, vm::TPSStack&, vm::TPSStack&) -> bool {
    throw std::runtime_error(std::string(Name) + ": COM is not available on this platform");
  });
}

// Named arrays, because a string literal cannot be a template argument; each one gives
// bindComUnavailable its own instantiation and message.
constexpr char kCreateComObject[] = "CreateComObject";
constexpr char kCreateOleObject[] = "CreateOleObject";
constexpr char kGetActiveOleObject[] = "GetActiveOleObject";

constexpr std::array<RoutineRow, 5> kRoutines = {{
    {"procedure OleCheck(Result: HResult)", &vm::RegisterHostFunction<&OleCheck>},
    {"function StringToGUID(const S: string): TGUID", &vm::RegisterHostFunction<&StringToGUID>},
    {"function CreateComObject(const ClassID: TGUID): IUnknown", &bindComUnavailable<kCreateComObject>},
    {"function CreateOleObject(const ClassName: string): IDispatch", &bindComUnavailable<kCreateOleObject>},
    {"function GetActiveOleObject(const ClassName: string): IDispatch", &bindComUnavailable<kGetActiveOleObject>},
}};

}  // namespace

void TPSImport_ComObj::CompileImport1(script::TPSScript& script) {
  front::TPSPascalCompiler& compiler = script.Comp();
  compiler.AddTypeS("HResult", "LongInt");
  // 4 + 2 + 2 + 8 = 16 bytes, the size of vm::Guid. The two aliases below name this record, so it
  // comes first.
  compiler.AddTypeS("TGUID", "record D1: LongWord; D2: Word; D3: Word; D4: array[0..7] of Byte; end;");
  compiler.AddTypeS("TCLSID", "TGUID");
  compiler.AddTypeS("TIID", "TGUID");
  registerRoutines(script, kRoutines);
}

}  // namespace ostrel::bindings
