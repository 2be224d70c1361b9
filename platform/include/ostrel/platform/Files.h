// File-system services shared by every subsystem that writes user files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::platform {

// Replaces the contents of `path` with `bytes` so that a failure half-way never damages the
// old file: the bytes go to a temporary sibling (same folder, so the rename stays on one file
// system) which is flushed and then renamed over the target. When `path` is a symbolic link the
// link is kept and the file it points to is replaced. A file with several hard links is written
// in place once the bytes are safe in the sibling, so the links stay one file. A new file gets
// mode 0666 less the umask; an existing one keeps its permission bits. A read-only file (no write
// bit for anybody, or none for this process) is refused with "Permission denied" and left alone.
// A successful write removes the siblings ".<name>.<20 hex digits>.tmp" that killed writers left
// (a live writer holds a lock on its own). Returns false and sets `error` to a readable message
// ("<path>: <reason>") on failure, leaving the old file as it was.
bool replaceFileContents(const std::string& path, std::string_view bytes, std::string& error);

// Reads a whole regular file. Returns false (error set) when it does not exist, is not a
// regular file, or cannot be read.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error);
// The same from byte `offset` to the end (nothing when the file is shorter).
bool readFileFrom(const std::string& path, std::uint64_t offset, std::string& bytes, std::string& error);

// Why `path` cannot be read as a regular file: "<path>: is a folder", "<path>: not a regular
// file" (a FIFO, a device, a socket) or the system's reason (a loop of links, a folder on the way
// that may not be searched). Empty when it is a regular file or names nothing at all.
std::string whyNotARegularFile(const std::string& path);

// True when `path` names an existing regular file (after following links); folders do not count.
bool isRegularFile(const std::string& path);

// Creates `folder` and every missing parent, like `mkdir -p`. Returns false when a component
// cannot be created or exists as something other than a folder.
bool createFolders(const std::string& folder);

// A path handed to the operating system: script paths may use "\" as separator.
std::string toNativePath(std::string_view scriptPath);

}  // namespace ostrel::platform
