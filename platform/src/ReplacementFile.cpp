#include "ostrel/platform/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrel/platform/System.h"

namespace ostrel::platform {
namespace {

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

// ".<name>.<20 hex digits>.tmp" in the target's folder: hidden, so a listing running meanwhile
// never sees it, and unpredictable, so nothing can be planted under its name beforehand.
std::string siblingOf(const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const std::string guid = newGuidText();
  return folder + "." + name + "." + guid.substr(1, 8) + guid.substr(25, 12) + ".tmp";
}

// A file that may not be written: no write bit for anybody (read-only whoever asks, root too),
// or none for this process.
bool isReadOnly(int folderFd, const std::string& name, const struct stat& st) {
  return (st.st_mode & 0222) == 0 || ::faccessat(folderFd, name.c_str(), W_OK, AT_EACCESS) != 0;
}

constexpr size_t kSiblingGuidDigits = 20;
constexpr std::string_view kSiblingSuffix = ".tmp";

// Whether `entry` is a name siblingOf could have given for `name`.
bool isSiblingOf(std::string_view entry, std::string_view name) {
  if (entry.size() != 1 + name.size() + 1 + kSiblingGuidDigits + kSiblingSuffix.size()) return false;
  if (entry[0] != '.' || entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.' ||
      !entry.ends_with(kSiblingSuffix))
    return false;
  for (const char c : entry.substr(2 + name.size(), kSiblingGuidDigits))
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
  return true;
}

// Removes the siblings of `target` that a killed writer left behind. A writer holds a lock on its
// sibling until it is done, so a sibling that can be locked has no writer any more.
void removeAbandonedSiblings(int folderFd, const std::string& target) {
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  const int dirFd = ::openat(folderFd, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return;
  DIR* dir = ::fdopendir(dirFd);
  if (dir == nullptr) {
    ::close(dirFd);
    return;
  }
  while (const dirent* entry = ::readdir(dir)) {
    if (!isSiblingOf(entry->d_name, name)) continue;
    const int fd = ::openat(dirFd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
      ::unlinkat(dirFd, entry->d_name, 0);
    ::close(fd);
  }
  ::closedir(dir);
}

// Copies what `from` holds over the start of `to` and cuts `to` there.
bool copyOver(int from, int to, int& err) {
  if (::lseek(from, 0, SEEK_SET) != 0) {
    err = errno;
    return false;
  }
  char buffer[65536];
  off_t size = 0;
  for (;;) {
    const ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      err = errno;
      return false;
    }
    if (n == 0) break;
    if (!writeAll(to, std::string_view(buffer, static_cast<size_t>(n)))) {
      err = errno;
      return false;
    }
    size += n;
  }
  if (::ftruncate(to, size) != 0 || ::fsync(to) != 0) {
    err = errno;
    return false;
  }
  return true;
}

}  // namespace

ReplacementFile::ReplacementFile(int folderFd, std::string target, std::string sibling, std::string displayName)
    : folderFd_(folderFd), target_(std::move(target)), sibling_(std::move(sibling)), displayName_(std::move(displayName)) {}

ReplacementFile ReplacementFile::create(const std::string& path, std::string& error) {
  ReplacementFile file(AT_FDCWD, resolveLinks(path), {}, path);
  file.sibling_ = siblingOf(file.target_);
  struct stat old {};
  const bool existed = ::fstatat(AT_FDCWD, file.target_.c_str(), &old, 0) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    error = path + ": not a regular file";
    errno = EISDIR;
    return {};
  }
  if (existed && !file.open(old, error)) return {};
  if (!existed && !file.open(error)) return {};
  if (existed && !file.inPlace_) {
    if (::fchmod(file.fd_, old.st_mode & 07777) != 0) { /* best effort: a new mode is not data loss */ }
    if (::fchown(file.fd_, old.st_uid, old.st_gid) != 0) { /* only root may give files away */ }
  }
  return file;
}

ReplacementFile ReplacementFile::createIn(int folderFd, const std::string& name, std::string& error) {
  ReplacementFile file(folderFd, name, siblingOf(name), name);
  struct stat old {};
  const bool existed = ::fstatat(folderFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  if (existed ? !file.open(old, error) : !file.open(error)) return {};
  if (existed && !file.inPlace_ && ::fchmod(file.fd_, old.st_mode & 07777) != 0) { /* best effort */ }
  return file;
}

bool ReplacementFile::open(const struct stat& old, std::string& error) {
  // A read-only file stays as it is, whoever asks.
  if (isReadOnly(folderFd_, target_, old)) {
    error = displayName_ + ": " + std::strerror(EACCES);
    errno = EACCES;
    return false;
  }
  // A file with several hard links is written in place, so the links stay one file; the sibling
  // then only keeps the new content safe until that is done.
  inPlace_ = old.st_nlink > 1;
  return openSibling(0600, error);
}

bool ReplacementFile::open(std::string& error) { return openSibling(0666, error); }

bool ReplacementFile::openSibling(mode_t mode, std::string& error) {
  // Until its permissions are copied over, the sibling of an existing file is private (mode
  // 0600): it may hold text the old file's mode keeps from others. It is readable for the copy in
  // place, and locked as long as it lives: the sign for other writers that its writer is alive.
  fd_ = ::openat(folderFd_, sibling_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
  if (fd_ < 0) return fail(error, errno);
  if (::flock(fd_, LOCK_EX) != 0) return fail(error, errno);
  return true;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    discard();
    folderFd_ = other.folderFd_;
    target_ = std::move(other.target_);
    sibling_ = std::move(other.sibling_);
    displayName_ = std::move(other.displayName_);
    inPlace_ = other.inPlace_;
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::write(std::string_view bytes, std::string& error) {
  return writeAll(fd_, bytes) || fail(error, errno);
}

bool ReplacementFile::commit(std::string& error) {
  if (fd_ < 0) return fail(error, EBADF);
  if (::fsync(fd_) != 0) return fail(error, errno);
  if (inPlace_) {
    int err = 0;
    const int target = ::openat(folderFd_, target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    const bool copied = target >= 0 && copyOver(fd_, target, err);
    if (target < 0) err = errno;
    if (target >= 0 && ::close(target) != 0 && copied) err = errno;
    if (!copied || err != 0) {
      // The file may be cut short now; the new content stays in the sibling.
      ::close(fd_);
      fd_ = -1;
      error = displayName_ + ": " + std::strerror(err) + " (the new content is kept in " + sibling_ + ")";
      errno = err;
      return false;
    }
    discard();
  } else {
    // Renamed while still locked, so no other writer takes it for an abandoned one.
    if (::renameat(folderFd_, sibling_.c_str(), folderFd_, target_.c_str()) != 0) return fail(error, errno);
    const int fd = fd_;
    fd_ = -1;
    ::close(fd);
  }
  removeAbandonedSiblings(folderFd_, target_);
  return true;
}

void ReplacementFile::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlinkat(folderFd_, sibling_.c_str(), 0);
}

bool ReplacementFile::fail(std::string& error, int err) {
  error = displayName_ + ": " + std::strerror(err);
  discard();
  errno = err;
  return false;
}

}  // namespace ostrel::platform
