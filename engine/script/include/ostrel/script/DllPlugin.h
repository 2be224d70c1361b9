#pragma once

// Library imports for scripts: `function f(...): T; external 'name@library [convention]';`.
// At compile time the compiler learns to read the external clause (it writes a "dll:" import);
// at run time the executor gets the "dll" importer with UnloadDll and DllGetLastError. Without
// this plug-in an external clause is a compile error.

#include "ostrel/script/Plugin.h"

namespace ostrel::script {

class TPSDllPlugin : public TPSPlugin {
 public:
  void CompOnUses(TPSScript& script) override;
  void ExecOnUses(TPSScript& script) override;
};

}  // namespace ostrel::script
