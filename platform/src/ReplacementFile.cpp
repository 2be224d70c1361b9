#include "ostrel/platform/ReplacementFile.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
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
  // Until its permissions are copied over, the sibling of an existing file is private: it may
  // hold text the old file's mode keeps from others.
  file.fd_ = ::openat(AT_FDCWD, file.sibling_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      existed ? 0600 : 0666);
  if (file.fd_ < 0) {
    file.fail(error, errno);
    return {};
  }
  if (existed) {
    if (::fchmod(file.fd_, old.st_mode & 07777) != 0) { /* best effort: a new mode is not data loss */ }
    if (::fchown(file.fd_, old.st_uid, old.st_gid) != 0) { /* only root may give files away */ }
  }
  return file;
}

ReplacementFile ReplacementFile::createIn(int folderFd, const std::string& name, std::string& error) {
  ReplacementFile file(folderFd, name, siblingOf(name), name);
  struct stat old {};
  const bool existed = ::fstatat(folderFd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
  file.fd_ = ::openat(folderFd, file.sibling_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                      existed ? 0600 : 0666);
  if (file.fd_ < 0) {
    file.fail(error, errno);
    return {};
  }
  if (existed && ::fchmod(file.fd_, old.st_mode & 07777) != 0) { /* best effort */ }
  return file;
}

ReplacementFile::ReplacementFile(ReplacementFile&& other) noexcept { *this = std::move(other); }

ReplacementFile& ReplacementFile::operator=(ReplacementFile&& other) noexcept {
  if (this != &other) {
    discard();
    folderFd_ = other.folderFd_;
    target_ = std::move(other.target_);
    sibling_ = std::move(other.sibling_);
    displayName_ = std::move(other.displayName_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

ReplacementFile::~ReplacementFile() { discard(); }

bool ReplacementFile::write(std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(error, n < 0 ? errno : ENOSPC);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool ReplacementFile::commit(std::string& error) {
  if (fd_ < 0) return fail(error, EBADF);
  if (::fsync(fd_) != 0) return fail(error, errno);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlinkat(folderFd_, sibling_.c_str(), 0);
    return fail(error, err);
  }
  if (::renameat(folderFd_, sibling_.c_str(), folderFd_, target_.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(folderFd_, sibling_.c_str(), 0);
    return fail(error, err);
  }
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
