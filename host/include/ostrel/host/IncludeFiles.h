#pragma once

// Include files of scripts: where they are found and how ".dsc" files are unpacked.
//
// An include named by a relative path is found in the main script's folder. A ".dsc" include is
// one zlib stream (two-byte header, deflate data, Adler-32 trailer) of a text; it reaches the
// preprocessor as that text's lines, each followed by CR LF. Any other include is handed over
// byte for byte.

#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel::host {

// A ".dsc" include that is not one complete zlib stream.
class EIncludeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The absolute folder of `mainFileName` with a final "/", resolved against the current folder
// now; the current folder itself when the name has no folder part.
std::string mainFolder(std::string_view mainFileName);

// The path of the include `fileName` as a script wrote it: kept when absolute, else taken relative
// to `folder` (absolute, ending in "/"); "\" becomes "/"; every ' and " is removed.
std::string includePath(std::string_view fileName, std::string_view folder);

// The text of a ".dsc" include: `compressed` inflated, its lines each followed by CR LF. Raises
// EIncludeError naming `fileName` when the bytes are not one complete zlib stream.
std::string inflateDscInclude(std::string_view compressed, std::string_view fileName);

// Loads the include at `path` into `output`: false when there is no such file; ".dsc" files (any
// letter case) are inflated.
bool loadInclude(const std::string& path, std::string& output);

}  // namespace ostrel::host
