// Copying one file's bytes: the shared core of fileCopy and the tree operations.
//
// Both forms read only regular files and refuse to copy a file onto itself (same device and
// inode, however the two names reach it). Paths are in the system's form.
#pragma once

#include <string>

namespace ostrel::hostlib {

// Whether both names lead to the same existing file (links followed).
bool sameFile(const std::string& a, const std::string& b);

// Writes the source's bytes into `dest` in place (creating it, else overwriting it), as fileCopy
// does; false on any failure.
bool copyIntoFile(const std::string& source, const std::string& dest, bool preserveTime);

// Writes the source's bytes into a new temporary sibling of `dest` and renames it over `dest`:
// `dest` is replaced whole or not at all, and a link standing at `dest` is replaced itself
// instead of writing through it. False on any failure (the sibling is then removed).
bool replaceWithCopy(const std::string& source, const std::string& dest, bool preserveTime);

}  // namespace ostrel::hostlib
