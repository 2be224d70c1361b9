#include "ostrel/platform/TempFiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <climits>
#include <csignal>
#include <iterator>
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

bool createExclusiveFile(const std::string& path, std::string& error, std::string_view contents) {
  // O_EXCL also refuses a symbolic link planted under the name, whether or not it dangles.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  // The file is new and this process's alone: written straight, no sibling and no sync needed.
  int err = writeAll(fd, contents) ? 0 : errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err != 0) {
    ::unlink(path.c_str());
    error = path + ": " + std::strerror(err);
    errno = err;
    return false;
  }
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

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// What the handler may touch: a fixed buffer and a flag (no allocation in a signal handler).
char gRemovedPath[PATH_MAX];
volatile std::sig_atomic_t gRemoveArmed = 0;
struct sigaction gPrevious[std::size(kTerminationSignals)];
bool gInstalled[std::size(kTerminationSignals)];

void removeThenEnd(int signal) {
  if (gRemoveArmed) ::unlink(gRemovedPath);
  // The default action again, raised anew once this handler returns and unblocks the signal.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

}  // namespace

RemovedOnTerminationSignals::RemovedOnTerminationSignals(const std::string& path) {
  gRemoveArmed = 0;
  if (path.size() >= sizeof gRemovedPath) return;  // no such path can exist
  std::memcpy(gRemovedPath, path.c_str(), path.size() + 1);
  gRemoveArmed = 1;
  struct sigaction action {};
  action.sa_handler = removeThenEnd;
  sigemptyset(&action.sa_mask);
  for (const int signal : kTerminationSignals) sigaddset(&action.sa_mask, signal);
  for (size_t i = 0; i < std::size(kTerminationSignals); ++i) {
    gInstalled[i] = false;
    if (::sigaction(kTerminationSignals[i], nullptr, &gPrevious[i]) != 0 || gPrevious[i].sa_handler == SIG_IGN) continue;
    gInstalled[i] = ::sigaction(kTerminationSignals[i], &action, nullptr) == 0;
  }
}

RemovedOnTerminationSignals::~RemovedOnTerminationSignals() {
  for (size_t i = 0; i < std::size(kTerminationSignals); ++i)
    if (gInstalled[i]) ::sigaction(kTerminationSignals[i], &gPrevious[i], nullptr);
  gRemoveArmed = 0;
}

}  // namespace ostrel::platform
