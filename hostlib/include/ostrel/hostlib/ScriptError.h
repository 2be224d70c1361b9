// The error a host function raises into the script.
#pragma once

#include <stdexcept>

namespace ostrel::hostlib {

// Raised by a host function whose failure reaches the script as a run-time exception; what()
// is the text the script sees. The binding layer turns it into the script exception; nothing in
// the host functions catches it again.
class ScriptError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace ostrel::hostlib
