#include "ostrel/platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrel/platform/System.h"

namespace ostrel::platform {
namespace {

std::string describe(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

// Follows a chain of symbolic links to the file that actually holds the data, so replacing
// it keeps the links intact. Relative link targets are taken relative to the link's folder.
std::string resolveLinks(std::string path) {
  // The same bound the kernel uses before it gives up with ELOOP.
  constexpr int kMaxLinkHops = 40;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    char target[PATH_MAX];
    ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
    if (n < 0) return path;
    std::string next(target, static_cast<size_t>(n));
    if (next.empty() || next[0] != '/') {
      auto slash = path.rfind('/');
      next = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + next;
    }
    path = std::move(next);
  }
  return path;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool replaceFileContents(const std::string& requestedPath, std::string_view bytes, std::string& error) {
  const std::string path = resolveLinks(toNativePath(requestedPath));
  auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    error = path + ": not a regular file";
    return false;
  }

  // The sibling's name carries a GUID, so it cannot collide with another writer or a planted file.
  const std::string guid = newGuidText();
  const std::string temp = (slash == std::string::npos ? std::string() : folder) + "." + name + "." +
                           guid.substr(1, 8) + guid.substr(25, 12) + ".tmp";
  // Until its permissions are copied over, the sibling of an existing file is private: it may
  // hold text the old file's mode keeps from others.
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, existed ? 0600 : 0666);
  if (fd < 0) {
    error = describe(path, errno);
    return false;
  }
  bool ok = writeAll(fd, bytes);
  int err = errno;
  if (ok && existed) {
    // Keep the permission bits (and, as far as we may, the owner) of the file being replaced.
    if (::fchmod(fd, old.st_mode & 07777) != 0) { /* best effort: a new mode is not data loss */ }
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) { /* only root may give files away */ }
  }
  if (ok && ::fsync(fd) != 0) {
    ok = false;
    err = errno;
  }
  if (::close(fd) != 0 && ok) {
    ok = false;
    err = errno;
  }
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    err = errno;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    error = describe(path, err);
    return false;
  }
  return true;
}

bool readWholeFile(const std::string& requestedPath, std::string& bytes, std::string& error) {
  const std::string path = toNativePath(requestedPath);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = describe(path, errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = path + ": not a regular file";
    ::close(fd);
    return false;
  }
  bytes.clear();
  bytes.reserve(static_cast<size_t>(st.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = describe(path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return true;
}

bool isRegularFile(const std::string& path) {
  struct stat st {};
  return ::stat(toNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool createFolders(const std::string& requestedFolder) {
  const std::string folder = toNativePath(requestedFolder);
  if (folder.empty()) return false;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    const std::string part = folder.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string toNativePath(std::string_view scriptPath) {
  std::string path(scriptPath);
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace ostrel::platform
