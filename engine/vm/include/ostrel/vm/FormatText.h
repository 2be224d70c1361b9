// Delphi's Format for host code that receives an `array of const` (Exception.CreateFmt): the
// same text the script's Format gives.
#pragma once

#include <string>
#include <string_view>

#include "ostrel/vm/Values.h"

namespace ostrel::vm {

// `arrayValue` is an `array of const` value (its elements designate the arguments). Throws
// std::runtime_error "Format '...' invalid or incompatible with argument" when they do not fit.
std::string formatArgs(std::string_view format, void* arrayValue, const TPSTypeRec* arrayType);

}  // namespace ostrel::vm
