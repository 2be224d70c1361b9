#pragma once

// The string lists and streams as a plug-in of the script component: declared to the compiler in
// the first compile-time hook, bound to the compile's class importer in the first run-time hook.

#include <functional>

#include "ostrel/bindings/ClassesImport.h"
#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

class TPSImport_Classes : public script::TPSPlugin {
 public:
  ClassesImportOptions Options;
  // Whether the script needs these classes for something else's sake: set by a host whose other
  // plug-ins or routines are declared in terms of them (a form class descends from TComponent, a
  // routine takes a TStringList). Unset: only what the script itself names counts.
  std::function<bool(const script::TPSScript&)> AlsoNeededBy;

  void CompileImport1(script::TPSScript& script) override;
  void ExecImport1(script::TPSScript& script) override;
  bool NeededBy(const script::TPSScript& script) const override;
};

}  // namespace ostrel::bindings
