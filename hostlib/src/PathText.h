// The path-text rules shared by the path, file and folder functions (see PathFunctions.h).
#pragma once

#include <string>
#include <string_view>

#include "AsciiText.h"

namespace ostrel::hostlib {

inline bool isSeparator(char c) { return c == '/' || c == '\\'; }

inline bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Whether position `i` holds a separator or a drive colon (":" right after a leading letter).
inline bool isDelimiterAt(std::string_view path, size_t i) {
  return isSeparator(path[i]) || (i == 1 && path[1] == ':' && isAsciiLetter(path[0]));
}

// The length of the folder part: up to and including the last separator or drive colon.
inline size_t folderPartLength(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i)
    if (isDelimiterAt(path, i - 1)) return i;
  return 0;
}

// "C:" or "\\server\share" (either separator); empty when the path has no drive part.
inline std::string_view drivePart(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':' && isAsciiLetter(path[0])) return path.substr(0, 2);
  if (path.size() >= 2 && isSeparator(path[0]) && isSeparator(path[1])) {
    size_t i = 2;
    while (i < path.size() && !isSeparator(path[i])) ++i;  // server
    if (i < path.size()) ++i;
    while (i < path.size() && !isSeparator(path[i])) ++i;  // share
    return path.substr(0, i);
  }
  return {};
}

// Drive letters and server names do not depend on letter case.
inline bool equalDrives(std::string_view a, std::string_view b) { return equalFolded(a, b); }

// The separator a path text already uses: "\" when it has one and no "/", else "/".
inline char preferredSeparator(std::string_view path) {
  return path.find('\\') != std::string_view::npos && path.find('/') == std::string_view::npos ? '\\' : '/';
}

// The path with a final separator (of the kind it already uses), unless it is empty or ends with one.
inline std::string withFinalSeparator(std::string_view path) {
  std::string out(path);
  if (!out.empty() && !isSeparator(out.back())) out += preferredSeparator(path);
  return out;
}

}  // namespace ostrel::hostlib
