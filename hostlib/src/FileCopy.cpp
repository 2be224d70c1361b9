#include "FileCopy.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ostrel/platform/System.h"

namespace ostrel::hostlib {
namespace {

// An open file descriptor that closes itself.
class Fd {
public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  Fd& operator=(Fd&&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

private:
  int fd_;
};

// The source may be held briefly by another program: three attempts, 10 ms apart.
constexpr int kOpenAttempts = 3;
constexpr auto kOpenRetryDelay = std::chrono::milliseconds(10);

// Opens a regular source file for reading; `st` receives its status.
Fd openSource(const std::string& source, struct stat& st) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(kOpenRetryDelay);
    // O_NONBLOCK: a pipe under the name must not stall the open; it is refused below.
    Fd fd(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) continue;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Fd();
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
  }
  return Fd();
}

bool copyBytes(int in, int out) {
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    const char* p = buffer;
    while (n > 0) {
      const ssize_t w = ::write(out, p, static_cast<size_t>(n));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;  // a block written short ends the copy
      p += w;
      n -= w;
    }
  }
}

bool applyTime(int out, const struct stat& source) {
  const timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
  return ::futimens(out, times) == 0;
}

}  // namespace

bool sameFile(const std::string& a, const std::string& b) {
  struct stat x {}, y {};
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

bool copyIntoFile(const std::string& source, const std::string& dest, bool preserveTime) {
  struct stat src {};
  Fd in = openSource(source, src);
  if (!in.valid()) return false;
  // Opened without truncating first, so that a destination that is the source itself (a second
  // name, a link) is recognised before a single byte is lost.
  Fd out(::open(dest.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!out.valid()) return false;
  struct stat dst {};
  if (::fstat(out.get(), &dst) != 0 || (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)) return false;
  if (!S_ISREG(dst.st_mode) || ::ftruncate(out.get(), 0) != 0) return false;
  if (!copyBytes(in.get(), out.get())) return false;
  if (preserveTime && !applyTime(out.get(), src)) return false;
  return out.close();
}

bool replaceWithCopy(const std::string& source, const std::string& dest, bool preserveTime) {
  if (sameFile(source, dest)) return false;
  struct stat src {};
  Fd in = openSource(source, src);
  if (!in.valid()) return false;
  const size_t slash = dest.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : dest.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? dest : dest.substr(slash + 1);
  const std::string guid = platform::newGuidText();
  // Hidden, so a listing running meanwhile never sees it; the GUID makes it unpredictable.
  const std::string temp = folder + "." + name + "." + guid.substr(1, 8) + guid.substr(25, 12) + ".tmp";
  Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.valid()) return false;
  const bool ok = copyBytes(in.get(), out.get()) && (!preserveTime || applyTime(out.get(), src)) && out.close() &&
                  ::rename(temp.c_str(), dest.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace ostrel::hostlib
