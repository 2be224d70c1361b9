#pragma once

// The date and time routines (EncodeDate, DecodeTime, Now, FormatDateTime, ...) as a plug-in of the
// script component, registered when the compiler reads the standard unit, so every script has
// them (each one a script names; see TPSScript::DeclareOnDemand). Values are TDateTime (days since 1899-12-30, the fraction the time of day); texts follow
// the regional settings of ostrel/platform/FormatSettings.h.
//
// Failures are script exceptions: "Invalid argument to date encode" / "... time encode" for a
// date or time that does not exist, "'<text>' is not a valid date" from StrToDate, "Invalid date
// and time value <value>" for a value outside the years 1 to 9999. The Try forms give False
// instead and leave their variable as it was.

#include "ostrel/script/Plugin.h"

namespace ostrel::bindings {

class TPSImport_DateUtils : public script::TPSPlugin {
 public:
  void CompOnUses(script::TPSScript& script) override;
};

}  // namespace ostrel::bindings
