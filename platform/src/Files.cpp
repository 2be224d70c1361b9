/*
 * Reads and replaces whole files, tests what a path names and creates folder chains. The functions
 * that take a caller's path first pass it through toNativePath, so backslash and slash both
 * separate folders. Reading goes through readFileFrom, while replacing is left to ReplacementFile.
 * Failures with an error text name the converted path.
 */
#include "ostrel/platform/Files.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrel/platform/ReplacementFile.h"

namespace ostrel::platform {
namespace {

std::string describe(const std::string& path, int err) {
  return path + ": " + std::strerror(err);
}

}  // namespace

bool replaceFileContents(const std::string& requestedPath, std::string_view bytes, std::string& error) {
  ReplacementFile file = ReplacementFile::create(toNativePath(requestedPath), error);
  return file.valid() && file.write(bytes, error) && file.commit(error);
}

std::string whyNotARegularFile(const std::string& requestedPath) {
  const std::string path = toNativePath(requestedPath);
  struct stat st {};
  // A missing path gives the empty string, just like a regular file, so an empty answer does not
  // prove the file exists; readFileFrom learns that from open.
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT || errno == ENOTDIR ? std::string() : describe(path, errno);
  if (S_ISREG(st.st_mode)) return {};
  return path + (S_ISDIR(st.st_mode) ? ": is a folder" : ": not a regular file");
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  return readFileFrom(path, 0, bytes, error);
}

bool readFileFrom(const std::string& requestedPath, std::uint64_t offset, std::string& bytes, std::string& error) {
  const std::string path = toNativePath(requestedPath);
  // Checked before opening, and opened without blocking: opening a FIFO for reading would wait
  // for a writer, and one could take the file's place between the check and the open.
  error = whyNotARegularFile(path);
  if (!error.empty()) return false;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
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
  // The size only guides the reservation; the loop reads until pread returns 0, so a file that
  // grows meanwhile is still read to its end. An offset at or past the end yields empty bytes and
  // true.
  if (static_cast<std::uint64_t>(st.st_size) > offset) bytes.reserve(static_cast<size_t>(st.st_size - offset));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(offset));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = describe(path, errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<size_t>(n));
    offset += static_cast<std::uint64_t>(n);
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
    // Searching from pos + 1 skips a leading slash: "/a/b" makes "/a", then the whole "/a/b" once
    // no slash is left.
    pos = folder.find('/', pos + 1);
    const std::string part = folder.substr(0, pos);
    if (part.empty()) continue;
    if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also reported when a plain file has the name, so the final check decides whether a
  // folder really stands there.
  struct stat st {};
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string toNativePath(std::string_view scriptPath) {
  std::string path(scriptPath);
  // Converting twice changes nothing, which matters because readFileFrom hands its converted path
  // to whyNotARegularFile.
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

}  // namespace ostrel::platform
