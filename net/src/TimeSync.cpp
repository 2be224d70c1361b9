// The SNTP client under netSyncTime.
//
// A reply counts only when it answers this very request: it comes from the server we asked
// (the socket is connected, so the kernel drops datagrams from anyone else), its originate
// time stamp repeats our transmit time stamp (which carries random low bits, so it cannot be
// guessed), it is a server's reply (mode 4) from a synchronised server (leap indicator not 3,
// stratum 1 to 15) and both of its own time stamps are set.
#include "ostrel/net/TimeSync.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "Socket.h"
#include "ostrel/net/NetFunctions.h"

namespace ostrel::net {
namespace {

using std::chrono::nanoseconds;
using Clock = std::chrono::system_clock;

constexpr size_t kPacketBytes = 48;
// Seconds from the NTP epoch (1900) to the Unix epoch (1970).
constexpr uint64_t kNtpToUnixSeconds = 2208988800ULL;
constexpr uint8_t kClientRequest = (0 << 6) | (3 << 3) | 3;  // no leap warning, version 3, client
constexpr int kServerMode = 4;
constexpr int kAlarmLeap = 3;  // the server's clock is not synchronised

// A 64-bit NTP time stamp: seconds since 1900 (modulo 2^32) and a binary fraction.
uint64_t ntpStamp(Clock::time_point t) {
  const auto sinceUnix = std::chrono::duration_cast<nanoseconds>(t.time_since_epoch()).count();
  const uint64_t seconds = static_cast<uint64_t>(sinceUnix / 1000000000) + kNtpToUnixSeconds;
  const uint64_t fraction = (static_cast<uint64_t>(sinceUnix % 1000000000) << 32) / 1000000000;
  return (seconds << 32) | fraction;
}

// The signed time from `from` to `to`; the modular difference stays right across the 2036
// wrap of the seconds field as long as the two are within 68 years.
nanoseconds between(uint64_t from, uint64_t to) {
  const auto fixed = static_cast<int64_t>(to - from);  // signed 32.32 seconds
  const int64_t whole = fixed >> 32;
  const auto fraction = static_cast<int64_t>((static_cast<uint64_t>(fixed) & 0xFFFFFFFFULL) * 1000000000ULL >> 32);
  return nanoseconds(whole * 1000000000 + fraction);
}

uint64_t read64(const uint8_t* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
  return v;
}

void write64(uint8_t* p, uint64_t v) {
  for (int i = 7; i >= 0; --i, v >>= 8) p[i] = static_cast<uint8_t>(v);
}

// A socket connected to the first address of host:port that takes a connection.
int connectTo(const TimeQuery& query) {
  if (query.host.empty()) return -1;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(query.host.c_str(), query.port.c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

bool validReply(const uint8_t* reply, size_t length, uint64_t sent) {
  if (length < kPacketBytes) return false;
  const int leap = reply[0] >> 6;
  const int mode = reply[0] & 7;
  const int stratum = reply[1];
  return mode == kServerMode && leap != kAlarmLeap && stratum >= 1 && stratum <= 15 && read64(reply + 24) == sent &&
         read64(reply + 32) != 0 && read64(reply + 40) != 0;
}

}  // namespace

TimeReply queryTimeServer(const TimeQuery& query, const ClockSetter& setClock) {
  TimeReply result;
  Socket socket(connectTo(query));
  if (socket.fd() < 0) return result;

  static std::mt19937 random{std::random_device{}()};
  const Clock::time_point sentAt = Clock::now();
  // The low 16 bits of the fraction (15 microseconds) are noise: they make the stamp a nonce.
  const uint64_t sent = (ntpStamp(sentAt) & ~0xFFFFULL) | (random() & 0xFFFF);
  uint8_t request[kPacketBytes] = {};
  request[0] = kClientRequest;
  write64(request + 40, sent);
  if (::send(socket.fd(), request, sizeof request, 0) != static_cast<ssize_t>(sizeof request)) return result;

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(query.timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return result;
    pollfd waiting{socket.fd(), POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return result;
    if (ready <= 0) continue;
    uint8_t reply[512];
    const ssize_t n = ::recv(socket.fd(), reply, sizeof reply, MSG_DONTWAIT);
    // A refused port (an ICMP error on the connected socket) shows up here; keep waiting, a
    // reply may still come from a later attempt of the same server.
    if (n < 0 || !validReply(reply, static_cast<size_t>(n), sent)) continue;
    const uint64_t received = ntpStamp(Clock::now());
    const uint64_t serverReceived = read64(reply + 32);
    const uint64_t serverSent = read64(reply + 40);
    // The usual NTP arithmetic, with T1 = sent, T2 = serverReceived, T3 = serverSent, T4 = received.
    result.accepted = true;
    result.offset = (between(sent, serverReceived) + between(received, serverSent)) / 2;
    result.delay = between(sent, received) - between(serverReceived, serverSent);
    const nanoseconds limit = query.maxOffset;
    if (result.offset <= limit && result.offset >= -limit && setClock) result.clockSet = setClock(result.offset);
    return result;
  }
}

bool setSystemClock(nanoseconds offset) {
  timespec now{};
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const int64_t target = int64_t(now.tv_sec) * 1000000000 + now.tv_nsec + offset.count();
  const timespec corrected{static_cast<time_t>(target / 1000000000), static_cast<long>(target % 1000000000)};
  return ::clock_settime(CLOCK_REALTIME, &corrected) == 0;
}

bool netSyncTime(const std::string& host) { return queryTimeServer(TimeQuery{host}, &setSystemClock).accepted; }

}  // namespace ostrel::net
