// Makes every write of this process beyond a size fail, to test what a full disk leaves behind.
#pragma once

#include <signal.h>
#include <sys/resource.h>

namespace ostrel::storage::test {

// Every write of this process beyond `bytes` fails (EFBIG) while in scope; works for root too.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = ::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit small = saved_;
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  rlimit saved_{};
  sighandler_t oldHandler_{};
};

}  // namespace ostrel::storage::test
