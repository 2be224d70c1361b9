#pragma once

// The string lists and streams as a plug-in of the script component: declared to the compiler in
// the first compile-time hook, bound to the compile's class importer in the first run-time hook.

#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

class TPSImport_Classes : public script::TPSPlugin {
 public:
  ClassesImportOptions Options;

  void CompileImport1(script::TPSScript& script) override;
  void ExecImport1(script::TPSScript& script) override;
};

}  // namespace ostrel::bindings
