#include "ostrel/platform/TempFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ostrel/platform/System.h"

namespace ostrel::platform {

std::string tempFolder() {
  const char* env = std::getenv("TMPDIR");
  std::string folder = "/tmp";
  struct stat st {};
  if (env && *env && ::stat(env, &st) == 0 && S_ISDIR(st.st_mode)) folder = env;
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool createExclusiveFile(const std::string& path, std::string& error) {
  // O_EXCL also refuses a symbolic link planted under the name, whether or not it dangles.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  return true;
}

TempFile TempFile::create(std::string_view stem, std::string_view suffix, std::string& error) {
  // A GUID's 122 random bits make the name unpredictable; retry on the off chance it exists.
  constexpr int kAttempts = 8;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string path = tempFolder();
    path += stem;
    path += newGuidText();
    path += suffix;
    if (createExclusiveFile(path, error)) return TempFile(std::move(path));
    if (errno != EEXIST) return {};
  }
  return {};
}

TempFile::TempFile(TempFile&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    remove();
    path_ = std::move(other.path_);
    other.path_.clear();
  }
  return *this;
}

TempFile::~TempFile() { remove(); }

void TempFile::remove() {
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
}

}  // namespace ostrel::platform
