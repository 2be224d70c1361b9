#include "ostrel/bindings/ClassesPlugin.h"

#include "ostrel/script/Script.h"

namespace ostrel::bindings {

void TPSImport_Classes::CompileImport1(script::TPSScript& script) { RegisterClassesCompileTime(script.Comp(), Options); }

void TPSImport_Classes::ExecImport1(script::TPSScript& script) {
  RegisterClassesRuntime(script.ClassImporter(), Options);
  RegisterClassesHostRoutines(script.Exec());
}

}  // namespace ostrel::bindings
