/*
 * Walks folders by opened descriptors, to list them, to test them for content or to delete them. A
 * listing runs through Walk, which reads one folder with readFolder, lets classify sort out each
 * entry, applies the FileMask to files and recurses into folders. The test and the deletion read
 * the directory themselves, because hidden entries and links, which a listing leaves out, matter
 * to them. Sub-folders are opened with O_NOFOLLOW, so one swapped for a link after it was seen is
 * not entered.
 */
#include "FileTree.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AsciiText.h"

namespace ostrel::hostlib::tree {
namespace {

enum class Kind { Skip, File, Folder };

struct Entry {
  std::string name;
  Kind kind;
};

// Takes the error number as an argument, since closing the folder first may already have changed
// errno.
[[noreturn]] void fail(const std::string& folder, int err) { throw ListError(folder + ": " + std::strerror(err)); }

// Looks names up relative to the open folder, so the answer stays right even if the folder's own
// path is renamed meanwhile.
Kind classify(int folderFd, const char* name) {
  struct stat st {};
  if (::fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Skip;  // vanished meanwhile
  if (S_ISREG(st.st_mode)) return Kind::File;
  if (S_ISDIR(st.st_mode)) return Kind::Folder;
  // A link counts only when it leads to a regular file: linked folders are never entered.
  if (S_ISLNK(st.st_mode) && ::fstatat(folderFd, name, &st, 0) == 0 && S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Skip;
}

// Reads the visible entries of an opened folder (takes over `fd`), sorted by name.
std::vector<Entry> readFolder(int fd, const std::string& folder) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    // A failed fdopendir leaves the descriptor with the caller, so it is closed here, with errno
    // saved beforehand.
    const int err = errno;
    ::close(fd);
    fail(folder, err);
  }
  std::vector<Entry> entries;
  for (;;) {
    // readdir returns null both at the end and on an error; only an errno cleared beforehand tells
    // the two apart.
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      if (errno != 0) {
        const int err = errno;
        ::closedir(dir);
        fail(folder, err);
      }
      break;
    }
    if (e->d_name[0] == '.') continue;  // hidden entries, "." and ".."
    const Kind kind = classify(::dirfd(dir), e->d_name);
    // The name is copied into the entry, as the next readdir may overwrite the buffer it stands
    // in.
    if (kind != Kind::Skip) entries.push_back({e->d_name, kind});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  return entries;
}

// The settings of one listing, kept in one place for the recursion. It refers to the caller's mask
// and output, so it must not outlive the call that builds it.
struct Walk {
  const FileMask& mask;
  bool withFolders;
  bool recurse;
  SubFolders policy;
  std::vector<std::string>& out;

  void run(const std::string& folder, bool top) {
    // The top folder may be reached through a link (the caller named it); below it, a folder
    // that turned into a link since it was listed is refused by O_NOFOLLOW.
    // "" is the current folder, whose entries are listed by their bare names.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (top ? 0 : O_NOFOLLOW));
    if (fd < 0) {
      const int err = errno;
      // A missing top folder lists as empty; other failures to open it raise, whatever the policy.
      if (top && (err == ENOENT || err == ENOTDIR)) return;
      // A sub-folder that vanished or changed its type since it was listed is passed over under
      // both policies. The policy decides only about other errors, such as a denied permission.
      if (!top && (err == ENOENT || err == ELOOP || err == ENOTDIR || policy == SubFolders::SkipUnreadable)) return;
      fail(folder, err);
    }
    // readFolder closes the folder before it returns, so the recursion holds no descriptors open,
    // however deep the tree.
    for (const Entry& entry : readFolder(fd, folder)) {
      if (entry.kind == Kind::Folder) {
        const std::string sub = folder + entry.name + "/";
        // Added before the recursion, which puts a folder ahead of its contents. Folders are not
        // tested against the mask.
        if (withFolders) out.push_back(sub);
        if (recurse) run(sub, false);
      } else if (mask.passes(entry.name)) {
        out.push_back(folder + entry.name);
      }
    }
  }
};

// Wildcard match: "*" any run of bytes, "?" one byte; `name` and `pattern` already folded.
bool matches(std::string_view name, std::string_view pattern) {
  // On a mismatch the scan returns to the last "*" and lets it take one byte more. With "abcbd"
  // and "a*bd", the star first takes nothing, "b" fits but "c" is not "d"; it then grows to "b"
  // and to "bc", after which "bd" fits the end.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The name is used up here, so whatever is left of the pattern must be able to match nothing.
  return p == pattern.size();
}

// Keeps a lone "/", which would otherwise become an empty path.
std::string withoutFinalSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// Removes everything inside the opened folder `fd` (taken over), never following a link.
bool removeContents(int fd) {
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  // The names are gathered before anything is deleted, because removing entries during a readdir
  // loop may change which ones it still returns.
  std::vector<std::string> names;
  bool ok = true;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      // After a read error the names found so far are still removed, but the result is false.
      ok = errno == 0;
      break;
    }
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  const int at = ::dirfd(dir);
  for (const std::string& name : names) {
    struct stat st {};
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // An entry that someone else has already deleted is no failure.
      ok = ok && errno == ENOENT;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      const int sub = ::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      // `sub` is closed by the nested call. A failure in one entry does not stop the work on its
      // siblings.
      if (sub < 0 || !removeContents(sub)) ok = false;
      if (::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (::unlinkat(at, name.c_str(), 0) != 0 && errno != ENOENT) {
      ok = false;
    }
  }
  ::closedir(dir);
  return ok;
}

}  // namespace

// Splits the filter at semicolons, commas, blanks and control characters: "*.TXT; .log" becomes
// "*.txt" and "*.log". An empty filter leaves no patterns, so it admits no file.
FileMask::FileMask(std::string_view filter) {
  size_t i = 0;
  while (i < filter.size()) {
    // Without the cast, the bytes of non-ASCII UTF-8 characters would be negative where char is
    // signed, and so count as separators.
    auto isCut = [](char c) { return c == ';' || c == ',' || static_cast<unsigned char>(c) <= ' '; };
    while (i < filter.size() && isCut(filter[i])) ++i;
    const size_t start = i;
    while (i < filter.size() && !isCut(filter[i])) ++i;
    if (i == start) break;
    std::string item = asciiLower(filter.substr(start, i - start));
    // "*.*" admits names without a dot too, which plain matching would refuse.
    if (item == "*" || item == "*.*") all_ = true;
    if (item[0] == '.') item = std::string("*") + item;
    patterns_.push_back(std::move(item));
  }
}

bool FileMask::passes(std::string_view name) const {
  if (all_) return true;
  const std::string folded = asciiLower(name);
  return std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& p) { return matches(folded, p); });
}

void list(const std::string& folder, const FileMask& mask, bool withFolders, bool recurse, SubFolders policy,
          std::vector<std::string>& out) {
  Walk{mask, withFolders, recurse, policy, out}.run(folder, true);
}

void listFolders(const std::string& folder, SubFolders policy, std::vector<std::string>& out) {
  // The empty filter turns files away, so that only folders reach `out`.
  const FileMask none("");
  Walk{none, true, true, policy, out}.run(folder, true);
}

bool holdsOnlyFolders(const std::string& folder) {
  const int fd = ::open(withoutFinalSlashes(folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return false;
  }
  bool only = true;
  std::vector<std::string> subFolders;
  for (;;) {
    errno = 0;
    const dirent* e = ::readdir(dir);
    if (!e) {
      only = only && errno == 0;
      break;
    }
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
    struct stat st {};
    // An entry whose status cannot be read counts as content, so doubt leads to false.
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
      only = false;
      break;
    }
    subFolders.emplace_back(e->d_name);
  }
  ::closedir(dir);
  const std::string base = withoutFinalSlashes(folder) + "/";
  // Sub-folders are visited only after this folder has been closed, and not at all once content
  // was found. An empty folder gives true.
  return only && std::all_of(subFolders.begin(), subFolders.end(),
                             [&](const std::string& name) { return holdsOnlyFolders(base + name); });
}

bool removeTree(const std::string& requested) {
  // Without its final "/": "link/" would make the system look through the link.
  const std::string path = withoutFinalSlashes(requested);
  struct stat st {};
  // A path that does not exist already meets the goal, so it counts as success.
  if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return ::unlink(path.c_str()) == 0;
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool emptied = removeContents(fd);
  // rmdir stands first so that it is tried even when some content could not be removed; the result
  // is then still false.
  return ::rmdir(path.c_str()) == 0 && emptied;
}

}  // namespace ostrel::hostlib::tree
