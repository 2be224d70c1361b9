// ICMP echo over IPv4 and IPv6.
//
// Two kinds of socket answer differently, and everything below funnels both into one EchoResult:
//  - a datagram ("ping") socket hands us the echo reply without its IP header, with the
//    identifier chosen by the kernel, and reports ICMP errors through its error queue
//    (IP_RECVERR), the offending router's address attached;
//  - a raw socket sees every ICMP message that reaches the machine: an IPv4 one with its IP
//    header in front, an IPv6 one without. Ours are picked out by identifier and sequence
//    number, for errors inside the quoted copy of our request.
// A reply also has to carry our random token in its payload, so a stray packet never counts.
#include "ostrel/net/Echo.h"
#include "Socket.h"
#include "ostrel/net/NetFunctions.h"

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netdb.h>
#include <netinet/icmp6.h>
#include <netinet/in.h>
#include <netinet/ip.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

namespace ostrel::net {
namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kEchoHeaderBytes = 8;
constexpr size_t kTokenBytes = 8;
constexpr size_t kIpv6HeaderBytes = 40;

struct Target {
  sockaddr_storage address{};
  socklen_t length = 0;
  int family = AF_UNSPEC;
};

std::optional<Target> resolve(const std::string& host) {
  if (host.empty()) return std::nullopt;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_RAW;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  Target target;
  std::memcpy(&target.address, found->ai_addr, found->ai_addrlen);
  target.length = found->ai_addrlen;
  target.family = found->ai_family;
  ::freeaddrinfo(found);
  return target;
}

std::string numericAddress(const sockaddr* address, socklen_t length) {
  char text[NI_MAXHOST] = {};
  if (::getnameinfo(address, length, text, sizeof text, nullptr, 0, NI_NUMERICHOST) != 0) return {};
  return text;
}

struct IcmpSocket {
  Socket socket;
  bool raw = false;
  int error = 0;  // why no socket could be had
};

IcmpSocket openIcmpSocket(int family, IcmpSocketKind kind) {
  const int protocol = family == AF_INET ? int(IPPROTO_ICMP) : int(IPPROTO_ICMPV6);
  IcmpSocket result;
  if (kind != IcmpSocketKind::Raw) {
    result.socket = Socket(::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, protocol));
    if (result.socket.valid()) return result;
    result.error = errno;
  }
  if (kind != IcmpSocketKind::Datagram) {
    result.socket = Socket(::socket(family, SOCK_RAW | SOCK_CLOEXEC, protocol));
    result.raw = true;
    if (!result.socket.valid()) result.error = errno;
  }
  return result;
}

uint16_t internetChecksum(const uint8_t* data, size_t length) {
  uint32_t sum = 0;
  for (size_t i = 0; i + 1 < length; i += 2) sum += uint32_t(data[i] << 8 | data[i + 1]);
  if (length % 2 != 0) sum += uint32_t(data[length - 1] << 8);
  while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
  return static_cast<uint16_t>(~sum);
}

uint16_t read16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The request as sent, and what identifies its answers.
struct Probe {
  int family;
  bool raw;
  uint16_t identifier;  // only checked on raw sockets: a datagram socket picks its own
  uint16_t sequence;
  std::array<uint8_t, kTokenBytes> token{};
  std::vector<uint8_t> packet;

  uint8_t requestType() const { return family == AF_INET ? uint8_t(ICMP_ECHO) : uint8_t(ICMP6_ECHO_REQUEST); }
  uint8_t replyType() const { return family == AF_INET ? uint8_t(ICMP_ECHOREPLY) : uint8_t(ICMP6_ECHO_REPLY); }

  // Whether `icmp` (an echo message, request or reply) belongs to this probe.
  bool matches(const uint8_t* icmp, size_t length, uint8_t type, bool checkToken) const {
    if (length < kEchoHeaderBytes || icmp[0] != type) return false;
    if (raw && read16(icmp + 4) != identifier) return false;
    if (read16(icmp + 6) != sequence) return false;
    if (!checkToken) return true;
    return length >= kEchoHeaderBytes + kTokenBytes &&
           std::equal(token.begin(), token.end(), icmp + kEchoHeaderBytes);
  }
};

Probe makeProbe(int family, bool raw, int payloadBytes) {
  static std::mt19937 random{std::random_device{}()};
  Probe probe{family, raw, static_cast<uint16_t>(random()), static_cast<uint16_t>(random()), {}, {}};
  for (uint8_t& b : probe.token) b = static_cast<uint8_t>(random());
  const size_t payload = std::max<size_t>(static_cast<size_t>(std::max(payloadBytes, 0)), kTokenBytes);
  probe.packet.assign(kEchoHeaderBytes + payload, 0);
  uint8_t* p = probe.packet.data();
  p[0] = probe.requestType();
  p[4] = uint8_t(probe.identifier >> 8);
  p[5] = uint8_t(probe.identifier);
  p[6] = uint8_t(probe.sequence >> 8);
  p[7] = uint8_t(probe.sequence);
  std::copy(probe.token.begin(), probe.token.end(), p + kEchoHeaderBytes);
  for (size_t i = kEchoHeaderBytes + kTokenBytes; i < probe.packet.size(); ++i) p[i] = uint8_t('a' + i % 23);
  // The kernel fills in the ICMPv6 checksum itself (it covers a pseudo-header we do not know).
  if (family == AF_INET) {
    const uint16_t sum = internetChecksum(p, probe.packet.size());
    p[2] = uint8_t(sum >> 8);
    p[3] = uint8_t(sum);
  }
  return probe;
}

bool isTtlExceeded(int family, int type, int code) {
  return family == AF_INET ? type == ICMP_TIME_EXCEEDED && code == ICMP_EXC_TTL
                           : type == ICMP6_TIME_EXCEEDED && code == ICMP6_TIME_EXCEED_TRANSIT;
}

EchoResult errorResult(int family, int type, int code, std::string from) {
  EchoResult result;
  result.status = EchoStatus::Error;
  result.from = std::move(from);
  result.ttlExceeded = isTtlExceeded(family, type, code);
  result.errorText = icmpErrorText(family, type, code);
  return result;
}

// What one message read from a raw socket says about the probe, if anything.
std::optional<EchoResult> readRawMessage(const Probe& probe, const uint8_t* data, size_t length,
                                         const std::string& from) {
  const uint8_t* icmp = data;
  if (probe.family == AF_INET) {
    if (length < sizeof(ip)) return std::nullopt;
    const size_t header = size_t(data[0] & 0x0F) * 4;
    if (header < sizeof(ip) || length < header + kEchoHeaderBytes) return std::nullopt;
    icmp = data + header;
    length -= header;
  }
  if (probe.matches(icmp, length, probe.replyType(), true)) {
    EchoResult result;
    result.status = EchoStatus::Reply;
    result.from = from;
    return result;
  }
  const int type = icmp[0];
  const int code = icmp[1];
  const bool isError = probe.family == AF_INET
                           ? type == ICMP_DEST_UNREACH || type == ICMP_TIME_EXCEEDED || type == ICMP_PARAMETERPROB ||
                                 type == ICMP_SOURCE_QUENCH || type == ICMP_REDIRECT
                           : type < 128;
  if (!isError || length < kEchoHeaderBytes) return std::nullopt;
  // The error quotes our request: its IP header, then at least the first 8 bytes of our ICMP.
  const uint8_t* quoted = icmp + kEchoHeaderBytes;
  size_t quotedLength = length - kEchoHeaderBytes;
  size_t innerHeader = kIpv6HeaderBytes;
  if (probe.family == AF_INET) {
    if (quotedLength < sizeof(ip) || quoted[9] != IPPROTO_ICMP) return std::nullopt;
    innerHeader = size_t(quoted[0] & 0x0F) * 4;
  } else if (quotedLength < kIpv6HeaderBytes || quoted[6] != IPPROTO_ICMPV6) {
    return std::nullopt;
  }
  if (quotedLength < innerHeader + kEchoHeaderBytes) return std::nullopt;
  if (!probe.matches(quoted + innerHeader, quotedLength - innerHeader, probe.requestType(), false)) return std::nullopt;
  return errorResult(probe.family, type, code, from);
}

// An ICMP error queued on a datagram socket, if it is about the probe.
std::optional<EchoResult> readQueuedError(const Probe& probe, int fd) {
  uint8_t data[512];
  alignas(cmsghdr) uint8_t control[512];
  iovec vector{data, sizeof data};
  msghdr message{};
  message.msg_iov = &vector;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
  if (n < 0) {
    // A pending hard error with an empty queue: read it so it stops waking us up.
    int pending = 0;
    socklen_t size = sizeof pending;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &pending, &size);
    return std::nullopt;
  }
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    const bool v4 = c->cmsg_level == SOL_IP && c->cmsg_type == IP_RECVERR;
    const bool v6 = c->cmsg_level == SOL_IPV6 && c->cmsg_type == IPV6_RECVERR;
    if (!v4 && !v6) continue;
    sock_extended_err error;
    std::memcpy(&error, CMSG_DATA(c), sizeof error);
    if (error.ee_origin != SO_EE_ORIGIN_ICMP && error.ee_origin != SO_EE_ORIGIN_ICMP6) continue;
    // The data is the router's quote of our request, which may stop after the ICMP header.
    if (!probe.matches(data, static_cast<size_t>(n), probe.requestType(), false)) continue;
    const auto* offender = reinterpret_cast<const sockaddr*>(SO_EE_OFFENDER(reinterpret_cast<sock_extended_err*>(CMSG_DATA(c))));
    const socklen_t offenderLength = probe.family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
    return errorResult(probe.family, error.ee_type, error.ee_code, numericAddress(offender, offenderLength));
  }
  return std::nullopt;
}

// What one ordinary message says about the probe, if anything.
std::optional<EchoResult> readMessage(const Probe& probe, int fd) {
  uint8_t data[2048];
  sockaddr_storage sender{};
  socklen_t senderLength = sizeof sender;
  const ssize_t n = ::recvfrom(fd, data, sizeof data, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&sender), &senderLength);
  if (n < 0) return std::nullopt;
  const std::string from = numericAddress(reinterpret_cast<sockaddr*>(&sender), senderLength);
  if (probe.raw) return readRawMessage(probe, data, static_cast<size_t>(n), from);
  if (!probe.matches(data, static_cast<size_t>(n), probe.replyType(), true)) return std::nullopt;
  EchoResult result;
  result.status = EchoStatus::Reply;
  result.from = from;
  return result;
}

// A send the system refused at once, as the error a router would have sent for it.
EchoResult refusedSend(int family, int error, const Target& target) {
  const std::string to = numericAddress(reinterpret_cast<const sockaddr*>(&target.address), target.length);
  const bool v4 = family == AF_INET;
  switch (error) {
    case ENETUNREACH: return errorResult(family, v4 ? ICMP_DEST_UNREACH : ICMP6_DST_UNREACH, v4 ? ICMP_NET_UNREACH : ICMP6_DST_UNREACH_NOROUTE, to);
    case EHOSTUNREACH: return errorResult(family, v4 ? ICMP_DEST_UNREACH : ICMP6_DST_UNREACH, v4 ? ICMP_HOST_UNREACH : ICMP6_DST_UNREACH_ADDR, to);
    case EACCES:
    case EPERM: return errorResult(family, v4 ? ICMP_DEST_UNREACH : ICMP6_DST_UNREACH, v4 ? ICMP_PKT_FILTERED : ICMP6_DST_UNREACH_ADMIN, to);
    default: return {};
  }
}

EchoResult echo(const Target& target, const EchoOptions& options) {
  IcmpSocket icmp = openIcmpSocket(target.family, options.socketKind);
  if (!icmp.socket.valid()) return {};
  const int fd = icmp.socket.fd();
  const int ttl = options.ttl;
  const int on = 1;
  if (target.family == AF_INET) {
    ::setsockopt(fd, SOL_IP, IP_TTL, &ttl, sizeof ttl);
    ::setsockopt(fd, SOL_IP, IP_RECVERR, &on, sizeof on);
  } else {
    ::setsockopt(fd, SOL_IPV6, IPV6_UNICAST_HOPS, &ttl, sizeof ttl);
    ::setsockopt(fd, SOL_IPV6, IPV6_RECVERR, &on, sizeof on);
  }
  const Probe probe = makeProbe(target.family, icmp.raw, options.payloadBytes);
  const Clock::time_point start = Clock::now();
  if (::sendto(fd, probe.packet.data(), probe.packet.size(), 0, reinterpret_cast<const sockaddr*>(&target.address),
               target.length) < 0)
    return refusedSend(target.family, errno, target);
  const Clock::time_point deadline = start + std::chrono::milliseconds(options.timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return {};
    pollfd waiting{fd, POLLIN, 0};
    const int ready = ::poll(&waiting, 1, static_cast<int>(left));
    if (ready < 0 && errno != EINTR) return {};
    if (ready <= 0) continue;
    std::optional<EchoResult> result;
    if ((waiting.revents & POLLERR) != 0) result = readQueuedError(probe, fd);
    if (!result && (waiting.revents & POLLIN) != 0) result = readMessage(probe, fd);
    if (result) {
      result->roundTripMs = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
      return *result;
    }
  }
}

}  // namespace

std::string icmpErrorText(int family, int type, int code) {
  if (isTtlExceeded(family, type, code)) return "TTL Exceeded";
  const bool unreachable = family == AF_INET ? type == ICMP_DEST_UNREACH : type == ICMP6_DST_UNREACH;
  if (!unreachable) return "Unknown error";
  if (family == AF_INET) {
    switch (code) {
      case ICMP_NET_UNREACH:
      case ICMP_NET_UNKNOWN:
      case ICMP_NET_UNR_TOS: return "No route to destination";
      case ICMP_HOST_UNREACH:
      case ICMP_HOST_UNKNOWN:
      case ICMP_HOST_UNR_TOS: return "Address unreachable";
      case ICMP_PORT_UNREACH: return "Port unreachable";
      case ICMP_NET_ANO:
      case ICMP_HOST_ANO:
      case ICMP_PKT_FILTERED: return "Administratively prohibited";
      default: return "Unknown unreachable";
    }
  }
  switch (code) {
    case ICMP6_DST_UNREACH_NOROUTE: return "No route to destination";
    case ICMP6_DST_UNREACH_ADMIN:
    case 5:   // source address failed ingress/egress policy
    case 6: return "Administratively prohibited";  // reject route to destination
    case ICMP6_DST_UNREACH_ADDR: return "Address unreachable";
    case ICMP6_DST_UNREACH_NOPORT: return "Port unreachable";
    default: return "Unknown unreachable";
  }
}

bool icmpSocketAvailable(int family, IcmpSocketKind kind, std::string& why) {
  IcmpSocket icmp = openIcmpSocket(family, kind);
  if (icmp.socket.valid()) return true;
  why = std::string(kind == IcmpSocketKind::Raw ? "raw" : kind == IcmpSocketKind::Datagram ? "datagram" : "any") +
        " ICMP socket for " + (family == AF_INET ? "IPv4" : "IPv6") + ": " + std::strerror(icmp.error);
  return false;
}

EchoResult sendEcho(const std::string& host, const EchoOptions& options) {
  const std::optional<Target> target = resolve(host);
  if (!target) return {};
  return echo(*target, options);
}

std::string traceRoute(const std::string& host, const EchoOptions& probe, int maxHops) {
  const std::optional<Target> target = resolve(host);
  std::string text;
  for (int ttl = 1; ttl <= maxHops; ++ttl) {
    EchoOptions hop = probe;
    hop.ttl = ttl;
    const EchoResult result = target ? echo(*target, hop) : EchoResult{};
    if (result.status == EchoStatus::Timeout) {
      text += host + " Timeout\r\n";
      continue;
    }
    if (result.status == EchoStatus::Error && !result.ttlExceeded) {
      text += result.from + " " + result.errorText + "\r\n";
      break;
    }
    text += result.from + " " + std::to_string(result.roundTripMs) + "\r\n";
    if (result.status == EchoStatus::Reply) break;
  }
  return text;
}

int32_t netPing(const std::string& Host) {
  const EchoResult result = sendEcho(Host, EchoOptions{});
  return result.status == EchoStatus::Reply ? static_cast<int32_t>(result.roundTripMs) : -1;
}

std::string netTraceRoute(const std::string& Host) {
  constexpr int kMaxHops = 29;
  return traceRoute(Host, EchoOptions{}, kMaxHops);
}

}  // namespace ostrel::net
