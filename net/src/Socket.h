// A socket descriptor owned by its scope.
#pragma once

#include <unistd.h>

#include <utility>

namespace ostrel::net {

// Closes its descriptor on destruction; moves hand ownership on, and -1 means none is held.
class Socket {
public:
  explicit Socket(int fd = -1) : fd_(fd) {}
  Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  // Swapping leaves the old descriptor to other, whose destructor closes it, and makes self-move
  // harmless.
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

private:
  int fd_;
};

}  // namespace ostrel::net
