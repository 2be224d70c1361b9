// Plain routines of a plug-in as rows of a table: the declaration scripts are compiled against and
// the binder of the C++ routine behind it, registered together while the compiler reads the
// standard unit.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "DeclarationText.h"
#include "ostrel/front/CompilerException.h"
#include "ostrel/script/Script.h"

namespace ostrel::bindings {

struct RoutineRow {
  std::string_view declaration;
  script::TPSHostBinder bind;
};

// Registers every row the script can name (TPSScript::Names), in order; a row the compiler refuses
// is a fault of the table and ends the compile with the registration error.
inline void registerRoutines(script::TPSScript& script, std::span<const RoutineRow> rows) {
  for (const RoutineRow& row : rows)
    if (script.Names(memberName(row.declaration)) && !script.AddFunction(row.declaration, row.bind))
      throw front::EPSCompilerException("Unable to register function " + std::string(row.declaration));
}

}  // namespace ostrel::bindings
