// The list of strings that INI operations fill and take.
#pragma once

#include <string>
#include <vector>

namespace ostrel::storage {

// An ordered list of strings. Operations that "append" add at the end and keep what the list
// already holds; operations that "replace" clear it first.
using StringList = std::vector<std::string>;

}  // namespace ostrel::storage
