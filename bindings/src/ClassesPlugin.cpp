#include "ostrel/bindings/ClassesPlugin.h"

#include "ostrel/script/Script.h"

namespace ostrel::bindings {

void TPSImport_Classes::CompileImport1(script::TPSScript& script) { RegisterClassesCompileTime(script.Comp(), Options); }

void TPSImport_Classes::ExecImport1(script::TPSScript& script) {
  RegisterClassesRuntime(script.ClassImporter(), Options);
  RegisterClassesHostRoutines(script.Exec());
}

bool TPSImport_Classes::NeededBy(const script::TPSScript& script) const {
  // An except part's `on E: T do` and `raise X` compile to calls of the exception routines
  // declared here.
  static constexpr std::string_view kExceptionWords[] = {"on", "raise"};
  return script.NamesAny(ClassesNames()) || script.NamesAny(kExceptionWords) || (AlsoNeededBy && AlsoNeededBy(script));
}

}  // namespace ostrel::bindings
