#pragma once

// The data-access classes (TDataSet, TField and its kinds, field and index definitions, parameters,
// lookup lists) with their types and constants, as a plug-in of the script component: declared to
// the compiler in the first compile-time hook, bound to the compile's class importer in the first
// run-time hook.
//
// No data set storage exists yet: scripts that name these classes compile and load, and every
// member of them is the script error "<Class>.<Member>: no data set storage is available".
// Data sets, fields, data links and data sources can be created (and freed, also by their owner)
// so that a script reaches those errors; the other classes refuse their constructors the same way.
// A property whose type no plug-in registers (TBCD, TEditMask, TFieldChars, TFieldKind,
// TFieldClass, TFilterOptions, TDataSetDesigner) is not declared.

#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

class TPSImport_DB : public script::TPSPlugin {
 public:
  void CompileImport1(script::TPSScript& script) override;
  void ExecImport1(script::TPSScript& script) override;
  bool NeededBy(const script::TPSScript& script) const override;
};

}  // namespace ostrel::bindings
