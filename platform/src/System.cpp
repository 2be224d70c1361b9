/*
 * Wraps system services for the rest of the platform code: a clock, random identifiers, user and
 * host names, complete writes to a descriptor, and heap tuning. The functions keep no state of
 * their own and can be called in any order, although growHeapInLargePages changes malloc settings
 * for the whole process.
 */
#include "ostrel/platform/System.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>
#include <pwd.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace ostrel::platform {

std::uint64_t tickCountMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

// The layout is fixed at 38 characters, braces included, with upper-case digits. siblingOf in
// ReplacementFile.cpp cuts pieces out by position and isSiblingOf accepts only upper case, so both
// depend on it.
std::string newGuidText() {
  unsigned char b[16];
  size_t got = 0;
  while (got < sizeof b) {
    ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      // No entropy source at all: mix clock and process id rather than hand out a fixed GUID.
      std::uint64_t seed = tickCountMs() ^ (static_cast<std::uint64_t>(::getpid()) << 32);
      for (size_t i = got; i < sizeof b; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        // The top byte is used because the low bits of such a generator repeat after short
        // periods. Bytes already received from getrandom are kept.
        b[i] = static_cast<unsigned char>(seed >> 56);
      }
      break;
    }
    got += static_cast<size_t>(n);
  }
  b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "{";
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kHex[b[i] >> 4];
    text += kHex[b[i] & 15];
  }
  text += '}';
  return text;
}

std::string userName() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return {};
}

std::string computerName() {
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Continues after short writes and interrupted calls. On failure errno holds the cause, which
// callers turn into their message; part of the bytes may already be written.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of zero bytes sets no errno, so one is supplied here.
      if (n == 0) errno = ENOSPC;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void writeStandardError(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void growHeapInLargePages(std::size_t bytes) {
  constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
  // The C library's limit for the threshold; beyond it the call is refused and changes nothing.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, static_cast<int>(std::min<std::size_t>(bytes, INT_MAX)));
  // Twice the pad, unless capped, so the spare space the pad creates does not by itself make free
  // return memory to the kernel.
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(bytes * 2, INT_MAX)));
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // An allocation the heap's free top cannot hold makes it grow by that much and the pad.
  void* volatile probe = std::malloc(kLargePage);
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  std::free(probe);
  // Rounds up to a 2 MiB boundary: 0x555555601000 becomes 0x555555800000. If the heap did not grow
  // past that point, no advice is given.
  const std::uintptr_t start = (before + kLargePage - 1) & ~(kLargePage - 1);
  if (before != std::uintptr_t(-1) && after > start)
    ::madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
}

}  // namespace ostrel::platform
