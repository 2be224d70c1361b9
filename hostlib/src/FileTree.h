// Folder listing for fileList and the tree operations, and deletion of whole folders.
//
// What a listing yields: regular files (also through a link to one) and real folders. Hidden
// entries (names starting with ".") and everything else - links to folders, dangling links,
// devices, pipes, sockets - are left out, so a listing never enters a linked folder and never
// leaves the tree it started in. Names are sorted (by bytes) within each folder; a folder's entry
// comes before the entries inside it.
//
// Paths: a folder argument ends with "/" and is already in the system's form; listed folders end
// with "/", files do not.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::hostlib::tree {

// A folder could not be read (the message names it and the reason).
class ListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What happens when a sub-folder cannot be opened: the top folder always counts (a missing top
// folder is empty, an unreadable one raises ListError) and a failure while reading raises.
enum class SubFolders { SkipUnreadable, FailOnUnreadable };

// Which file names a filter admits (see fileList in FileFunctions.h).
class FileMask {
public:
  explicit FileMask(std::string_view filter);
  static FileMask all() { return FileMask("*"); }
  bool passes(std::string_view name) const;

private:
  std::vector<std::string> patterns_;
  bool all_ = false;
};

// Folders (when `withFolders`) and the files passing `mask`, in `folder` and, with `recurse`,
// below it, appended to `out`.
void list(const std::string& folder, const FileMask& mask, bool withFolders, bool recurse, SubFolders policy,
          std::vector<std::string>& out);

// Every folder below `folder` (all depths), appended to `out`.
void listFolders(const std::string& folder, SubFolders policy, std::vector<std::string>& out);

// Whether the tree at `folder` holds nothing but folders (hidden entries and links count as
// content). False when any part of it cannot be read.
bool holdsOnlyFolders(const std::string& folder);

// Deletes `path` and, when it is a real folder, everything in it, depth first, without following
// any link (a link is removed, never what it points to). True when nothing is left.
bool removeTree(const std::string& path);

}  // namespace ostrel::hostlib::tree
