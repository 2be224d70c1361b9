// ICMP echo probes, the layer under netPing and netTraceRoute.
//
// A probe goes out through an unprivileged ICMP datagram socket when the system allows one
// (net.ipv4.ping_group_range), else through a raw socket, which needs root or CAP_NET_RAW.
// IPv4 and IPv6 targets are both served.
#pragma once

#include <cstdint>
#include <string>

namespace ostrel::net {

enum class IcmpSocketKind : uint8_t {
  Any,       // datagram when allowed, else raw
  Datagram,  // only the unprivileged datagram socket
  Raw,       // only the raw socket
};

struct EchoOptions {
  int ttl = 128;
  int timeoutMs = 5000;
  int payloadBytes = 32;
  IcmpSocketKind socketKind = IcmpSocketKind::Any;
};

enum class EchoStatus : uint8_t {
  Reply,     // the target answered
  Error,     // an ICMP error came back (or the system refused the route at once)
  Timeout,   // nothing arrived in time, or the probe could not be sent at all
};

struct EchoResult {
  EchoStatus status = EchoStatus::Timeout;
  std::string from;        // the replying address in numeric form (Reply and Error)
  int64_t roundTripMs = 0;
  bool ttlExceeded = false;
  std::string errorText;   // for Error: "TTL Exceeded", "Address unreachable", ...
};

// One echo request to `host` (a name or an address).
EchoResult sendEcho(const std::string& host, const EchoOptions& options);

// The trace route text: one line per hop (TTL 1 to `maxHops`), each ending CR LF.
std::string traceRoute(const std::string& host, const EchoOptions& probe, int maxHops);

// Whether an ICMP socket of this kind can be opened for `family` (AF_INET or AF_INET6);
// `why` says what is missing when not.
bool icmpSocketAvailable(int family, IcmpSocketKind kind, std::string& why);

// The text for an ICMP error (type and code as received, for IPv4 or IPv6).
std::string icmpErrorText(int family, int type, int code);

}  // namespace ostrel::net
