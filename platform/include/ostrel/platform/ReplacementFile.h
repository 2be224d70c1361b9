// A new version of a file, written in full beside the old one and only then put in its place.
//
// The new bytes go to a hidden sibling (same folder, so the final rename stays on one file
// system) under an unpredictable name, created exclusively and never through a link. Commit()
// flushes it to the disk and renames it over the target; until then, and whenever anything
// fails, the target stays exactly as it was and the sibling is removed. A replaced file keeps its
// permission bits and, as far as we may, its owner; a new file gets mode 0666 less the umask. A
// read-only file (no write bit for anybody, or none for this process) is refused with "Permission
// denied" and left alone. A file with several hard links is written in place once the new bytes
// are safe in the sibling, so the links stay one file. A commit removes the siblings of the same
// target that killed writers left behind (a live writer holds a lock on its own). Every failure
// sets `error` ("<name>: <reason>") and leaves the reason in errno.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace ostrel::platform {

class ReplacementFile {
public:
  // A replacement for `path` (in the system's form). When `path` is a symbolic link, the link is
  // kept and the file it leads to is replaced. Invalid (error set) when the sibling cannot be
  // created or `path` names something other than a regular file.
  static ReplacementFile create(const std::string& path, std::string& error);
  // A replacement for `name` inside the open folder `folderFd` (the descriptor must outlive this
  // object). A link standing under `name` is replaced itself, never followed.
  static ReplacementFile createIn(int folderFd, const std::string& name, std::string& error);

  ReplacementFile() = default;
  ReplacementFile(ReplacementFile&& other) noexcept;
  ReplacementFile& operator=(ReplacementFile&& other) noexcept;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  // Removes the sibling unless Commit() succeeded.
  ~ReplacementFile();

  bool valid() const { return fd_ >= 0; }
  // The sibling's descriptor, open for writing (for libraries that write to a descriptor).
  int fd() const { return fd_; }
  // Appends bytes; false (error set) when they cannot all be written.
  bool write(std::string_view bytes, std::string& error);
  // Flushes, closes and renames the sibling over the target. False (error set) on failure, the
  // target then being untouched.
  bool commit(std::string& error);
  // Removes the sibling now; the target stays as it was.
  void discard();

private:
  ReplacementFile(int folderFd, std::string target, std::string sibling, std::string displayName);
  bool fail(std::string& error, int err);
  bool open(const struct stat& old, std::string& error);  // the sibling of an existing file
  bool open(std::string& error);                          // the sibling of a new file
  bool openSibling(mode_t mode, std::string& error);

  int folderFd_ = -1;        // AT_FDCWD or the caller's folder
  std::string target_;       // relative to folderFd_
  std::string sibling_;      // relative to folderFd_
  std::string displayName_;  // the name errors mention
  int fd_ = -1;
  bool inPlace_ = false;  // the target has several hard links: commit copies over it
};

}  // namespace ostrel::platform
