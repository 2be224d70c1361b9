// The error the compression, archive, hashing and cipher functions raise.
#pragma once

#include <stdexcept>
#include <string>

namespace ostrel::storage {

// Raised when a file function cannot do its job: a source that cannot be read, an output that
// cannot be written, data that is corrupt or of another format, a refused request (a file
// compressed onto itself, an unsafe archive entry). what() is the text the script sees. Whatever
// raised it has left its output file as it was before the call.
class FileError : public std::runtime_error {
public:
  explicit FileError(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
  // The system's error number behind it (errno), 0 when the fault is in the data.
  int code() const { return code_; }

private:
  int code_;
};

}  // namespace ostrel::storage
