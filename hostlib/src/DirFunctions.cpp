#include "ostrel/hostlib/DirFunctions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileCopy.h"
#include "FileTree.h"
#include "PathText.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/FileFunctions.h"
#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/platform/Files.h"

namespace ostrel::hostlib {
namespace {

std::string native(const std::string& path) { return platform::toNativePath(path); }

std::function<void()>& pendingMessagesHandler() {
  static std::function<void()> handler;
  return handler;
}

void processPendingMessages() {
  if (const auto& handler = pendingMessagesHandler()) handler();
}

// ----- guarding the two roots -------------------------------------------------------------------

std::vector<std::string> splitComponents(const std::string& path) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      if (i > start) parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

// The absolute path without links: the longest part of the path that exists is resolved by the
// system (links and ".." as the file system sees them); the rest, which cannot hold links, by text.
std::string resolvedPath(const std::string& path) {
  const std::string absolute = !path.empty() && path[0] == '/' ? path : GetCurrentDir() + "/" + path;
  const std::vector<std::string> parts = splitComponents(absolute);
  for (size_t keep = parts.size() + 1; keep-- > 0;) {
    std::string head = "/";
    for (size_t i = 0; i < keep; ++i) head += (i ? "/" : "") + parts[i];
    char buffer[PATH_MAX];
    if (!::realpath(head.c_str(), buffer)) continue;
    std::vector<std::string> out = splitComponents(buffer);
    for (size_t i = keep; i < parts.size(); ++i) {
      if (parts[i] == ".") continue;
      if (parts[i] == "..") {
        if (!out.empty()) out.pop_back();
        continue;
      }
      out.push_back(parts[i]);
    }
    std::string result;
    for (const std::string& part : out) result += "/" + part;
    return result.empty() ? "/" : result;
  }
  return absolute;
}

bool isInside(const std::string& inner, const std::string& outer) {
  return outer == "/" || inner.compare(0, outer.size() + 1, outer + "/") == 0;
}

// The two roots of a tree operation, in the system's form, each with a final "/".
struct Roots {
  std::string source;
  std::string dest;
};

Roots prepareRoots(const std::string& op, const std::string& source, const std::string& dest, const char* sourceRole) {
  if (source.empty() || dest.empty()) throw ScriptError(op + ": a folder name is empty");
  if (!dirExists(source)) throw ScriptError(op + ": the " + sourceRole + " folder \"" + source + "\" does not exist");
  const std::string a = resolvedPath(native(source)), b = resolvedPath(native(dest));
  if (a == b || isInside(a, b) || isInside(b, a))
    throw ScriptError(op + ": \"" + source + "\" and \"" + dest + "\" are the same folder or one lies inside the other");
  Roots roots{withFinalSeparator(native(source)), withFinalSeparator(native(dest))};
  if (!platform::createFolders(roots.dest)) throw ScriptError(op + ": cannot create directory \"" + dest + "\"");
  return roots;
}

// ----- entries ------------------------------------------------------------------------------------

bool isFolderEntry(const std::string& entry) { return !entry.empty() && entry.back() == '/'; }

std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

// The same place under the other root: only the leading root is replaced.
std::string mapEntry(const std::string& entry, const std::string& from, const std::string& to) {
  return to + entry.substr(from.size());
}

// Whether `path` (below `root`) can be reached without passing a link: a folder of the other tree
// that is a link must not carry copies out of that tree. Missing folders are fine (they are
// created as real ones); something that is not a folder where a folder belongs is not.
bool reachableWithoutLinks(const std::string& root, const std::string& path) {
  for (size_t slash = path.find('/', root.size()); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    struct stat st {};
    if (::lstat(path.substr(0, slash).c_str(), &st) != 0) return errno == ENOENT;
    if (!S_ISDIR(st.st_mode)) return false;
  }
  return true;
}

std::vector<std::string> listTree(const std::string& op, const std::string& root) {
  std::vector<std::string> entries;
  try {
    tree::list(root, tree::FileMask::all(), true, true, tree::SubFolders::FailOnUnreadable, entries);
  } catch (const tree::ListError& e) {
    // An incomplete picture of a tree must never drive copies or deletions.
    throw ScriptError(op + ": " + e.what());
  }
  return entries;
}

std::vector<std::string> listTreeFolders(const std::string& op, const std::string& root) {
  std::vector<std::string> folders;
  try {
    tree::listFolders(root, tree::SubFolders::FailOnUnreadable, folders);
  } catch (const tree::ListError& e) {
    throw ScriptError(op + ": " + e.what());
  }
  return folders;
}

// File dates compare as their packed bit patterns (years after 2043 set the top bit).
std::uint32_t packedAge(const std::string& path) { return static_cast<std::uint32_t>(fileAge(path)); }

// Steps shared by dirSync and dirMaster: every source entry made to exist in the destination, and
// where both have a file the newer one replaces the older. Failed copies are ignored.
void exchangeNewer(const std::string& op, const Roots& roots) {
  for (const std::string& entry : listTree(op, roots.source)) {
    const std::string other = mapEntry(entry, roots.source, roots.dest);
    if (!reachableWithoutLinks(roots.dest, other)) continue;
    platform::createFolders(folderOf(other));
    if (isFolderEntry(entry)) {
      platform::createFolders(other);
    } else if (!platform::isRegularFile(other)) {
      replaceWithCopy(entry, other, true);
    } else if (!sameFile(entry, other)) {
      const std::uint32_t sourceAge = packedAge(entry), destAge = packedAge(other);
      if (sourceAge > destAge)
        replaceWithCopy(entry, other, true);
      else if (destAge > sourceAge)
        replaceWithCopy(other, entry, true);
    }
    processPendingMessages();
  }
}

// Deletes, deepest first, each destination folder that the source tree lacks and `mayGo` allows.
void removeFoldersSourceLacks(const std::string& op, const Roots& roots,
                              const std::function<bool(const std::string&)>& mayGo) {
  const std::vector<std::string> sourceFolders = listTreeFolders(op, roots.source);
  const std::set<std::string> known(sourceFolders.begin(), sourceFolders.end());
  std::vector<std::string> destFolders = listTreeFolders(op, roots.dest);
  std::sort(destFolders.begin(), destFolders.end());  // a folder sorts before what is inside it
  for (auto it = destFolders.rbegin(); it != destFolders.rend(); ++it) {
    if (!known.count(mapEntry(*it, roots.dest, roots.source)) && mayGo(*it)) tree::removeTree(*it);
    processPendingMessages();
  }
}

}  // namespace

bool dirCreate(const std::string& NewDir) {
  return !NewDir.empty() && ::mkdir(native(NewDir).c_str(), 0777) == 0;
}

bool dirForce(const std::string& Dir) {
  if (Dir.empty()) throw ScriptError("Cannot create empty directory");
  return platform::createFolders(native(Dir));
}

bool dirRemove(const std::string& Dir) { return !Dir.empty() && ::rmdir(native(Dir).c_str()) == 0; }

bool dirExists(const std::string& directory) {
  struct stat st {};
  return !directory.empty() && ::stat(native(directory).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void dirCopy(const std::string& Source, const std::string& Destination) {
  const Roots roots = prepareRoots("dirCopy", Source, Destination, "source");
  for (const std::string& entry : listTree("dirCopy", roots.source)) {
    const std::string target = mapEntry(entry, roots.source, roots.dest);
    const bool reachable = reachableWithoutLinks(roots.dest, target);
    if (reachable) platform::createFolders(folderOf(target));
    if (isFolderEntry(entry)) {
      if (reachable) platform::createFolders(target);
    } else if (!reachable || !replaceWithCopy(entry, target, true)) {
      debugLog("Unable to copy file : " + entry + " to " + target);
    }
    processPendingMessages();
  }
}

void dirSync(const std::string& Source, const std::string& Destination) {
  const Roots roots = prepareRoots("dirSync", Source, Destination, "source");
  exchangeNewer("dirSync", roots);

  // Back-fill: what only the destination has goes to the source.
  for (const std::string& entry : listTree("dirSync", roots.dest)) {
    const std::string other = mapEntry(entry, roots.dest, roots.source);
    if (!reachableWithoutLinks(roots.source, other)) continue;
    if (isFolderEntry(entry))
      platform::createFolders(other);
    else if (!FileExistsUTF8(other))
      replaceWithCopy(entry, other, true);
    processPendingMessages();
  }

  // Destination folders the source lacks go, but only when nothing but folders is in them.
  removeFoldersSourceLacks("dirSync", roots, tree::holdsOnlyFolders);
}

void dirMaster(const std::string& Master, const std::string& Submissive) {
  const Roots roots = prepareRoots("dirMaster", Master, Submissive, "master");
  exchangeNewer("dirMaster", roots);

  // Prune what the master lacks. Folders the master has stay, empty or not.
  for (const std::string& entry : listTree("dirMaster", roots.dest)) {
    const std::string other = mapEntry(entry, roots.dest, roots.source);
    if (isFolderEntry(entry)) {
      if (!dirExists(other)) ::rmdir(entry.c_str());  // only an empty one goes here
    } else if (!FileExistsUTF8(other) && ::unlink(entry.c_str()) == 0) {
      const std::string folder = folderOf(entry);
      if (folder != roots.dest && !dirExists(mapEntry(folder, roots.dest, roots.source))) ::rmdir(folder.c_str());
    }
    processPendingMessages();
  }

  // Submissive folders the master lacks go with everything in them.
  removeFoldersSourceLacks("dirMaster", roots, [](const std::string&) { return true; });
}

void setPendingMessagesHandler(std::function<void()> handler) { pendingMessagesHandler() = std::move(handler); }

}  // namespace ostrel::hostlib
