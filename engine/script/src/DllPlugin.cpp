#include "ostrel/script/DllPlugin.h"

#include "ostrel/front/DllExternal.h"
#include "ostrel/script/Script.h"
#include "ostrel/vm/DllImport.h"

namespace ostrel::script {

void TPSDllPlugin::CompOnUses(TPSScript& script) { script.Comp().OnExternalProc = front::DllExternalProc; }

// The component starts every compile from an executor that knows only its built-ins, so the
// importer is registered again each time.
void TPSDllPlugin::ExecOnUses(TPSScript& script) { vm::RegisterDllImports(script.Exec()); }

}  // namespace ostrel::script
