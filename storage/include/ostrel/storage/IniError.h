// The error TBigIniFile reports.
#pragma once

#include <stdexcept>

namespace ostrel::storage {

// Raised when an INI file cannot be read or written (the message names the file and the
// reason), and when a write is refused because the line it would store reads back differently
// (the message says which text and why). A refused write changes nothing.
class IniError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace ostrel::storage
