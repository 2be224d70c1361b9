// ICMP echo against this machine's own loopback addresses. Probes need an ICMP socket the
// system grants: a test skips, saying which, when it has none.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <fstream>
#include <functional>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <iostream>

#include "NetPeers.h"
#include "TestSupport.h"
#include "ostrel/net/Echo.h"

namespace ostrel::net::test {
namespace {

struct Case {
  int family;
  const char* address;
  IcmpSocketKind kind;
};

bool hasIpv6Loopback() {
  std::ifstream addresses("/proc/net/if_inet6");
  for (std::string line; std::getline(addresses, line);)
    if (line.rfind("00000000000000000000000000000001", 0) == 0) return true;
  return false;
}

TEST(Echo, LoopbackAnswersThroughEachKindOfSocket) {
  const Case cases[] = {
      {AF_INET, "127.0.0.1", IcmpSocketKind::Datagram}, {AF_INET, "127.0.0.1", IcmpSocketKind::Raw},
      {AF_INET6, "::1", IcmpSocketKind::Datagram},      {AF_INET6, "::1", IcmpSocketKind::Raw},
  };
  int probed = 0;
  for (const Case& c : cases) {
    std::string why;
    if (c.family == AF_INET6 && !hasIpv6Loopback()) {
      std::cout << "[  SKIPPED ] ::1 is not configured here\n";
      continue;
    }
    if (!icmpSocketAvailable(c.family, c.kind, why)) {
      std::cout << "[  SKIPPED ] " << why << "\n";
      continue;
    }
    EchoOptions options;
    options.socketKind = c.kind;
    const EchoResult result = sendEcho(c.address, options);
    EXPECT_EQ(result.status, EchoStatus::Reply) << c.address;
    EXPECT_EQ(result.from, c.address);
    EXPECT_GE(result.roundTripMs, 0);
    ++probed;
  }
  if (probed == 0) GTEST_SKIP() << "no ICMP socket: needs root, CAP_NET_RAW or net.ipv4.ping_group_range";
}

TEST(Echo, ScriptsPingAndTraceTheLoopback) {
  std::string why;
  if (!icmpSocketAvailable(AF_INET, IcmpSocketKind::Any, why)) GTEST_SKIP() << why;
  const ScriptOutcome out = runScript(R"(
var
  ms: Integer;
  route: String;
begin
  ms := netPing('localhost');
  if ms >= 0 then WriteLn('answered');
  route := netTraceRoute('127.0.0.1');
  WriteLn(Copy(route, 1, 10));
  WriteLn(IntToStr(Length(route) - Length(strReplaceAll(route, #13#10, ''))));
  WriteLn(IntToStr(netPing('')));
end.)",
                                     0, "");
  ASSERT_TRUE(out.ok) << out.error;
  // One hop: the host itself; two characters of CR LF.
  EXPECT_EQ(out.output, (std::vector<std::string>{"answered", "127.0.0.1 ", "2", "-1"}));
}

TEST(Echo, ErrorTextsFollowTheIcmpTypeAndCode) {
  struct Text {
    int family, type, code;
    const char* text;
  };
  const Text texts[] = {
      {AF_INET, 11, 0, "TTL Exceeded"},          {AF_INET, 3, 0, "No route to destination"},
      {AF_INET, 3, 1, "Address unreachable"},    {AF_INET, 3, 3, "Port unreachable"},
      {AF_INET, 3, 13, "Administratively prohibited"}, {AF_INET, 3, 4, "Unknown unreachable"},
      {AF_INET, 12, 0, "Unknown error"},         {AF_INET6, 3, 0, "TTL Exceeded"},
      {AF_INET6, 1, 0, "No route to destination"}, {AF_INET6, 1, 1, "Administratively prohibited"},
      {AF_INET6, 1, 3, "Address unreachable"},   {AF_INET6, 1, 2, "Unknown unreachable"},
  };
  for (const Text& t : texts) EXPECT_EQ(icmpErrorText(t.family, t.type, t.code), t.text) << t.type << "/" << t.code;
}

// A small network of our own, built in network namespaces (root only):
//
//   this process (10.1.0.1) --- router B (10.1.0.2 | 10.2.0.1) --- host C (10.2.0.2)
//
// B answers 10.9.0.0/16 with "host unreachable", 10.10.0.0/16 with "prohibited" and silently
// drops 10.11.0.0/16. The probes run in a child process that moved into a namespace of its own,
// where unprivileged ICMP sockets are switched on, so both kinds of socket are tried.
class Lab {
public:
  // Runs `probe` inside the lab; its text comes back. `skip` is set when no lab can be built.
  std::string run(const std::function<std::string()>& probe) {
    int out[2];
    if (::pipe(out) != 0) return skipWith("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
      ::close(out[0]);
      if (::unshare(CLONE_NEWNET) != 0) ::_exit(kCannotBuild);
      const bool built = build();
      const std::string text = built ? probe() : std::string();
      teardown();
      if (!built) ::_exit(kCannotBuild);
      const bool sent = ::write(out[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
      ::_exit(sent ? 0 : 1);
    }
    ::close(out[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == kCannotBuild)
      return skipWith("network namespaces need root (CAP_SYS_ADMIN) and iproute2");
    return text;
  }

  std::string skip;

private:
  static constexpr int kCannotBuild = 77;

  std::string skipWith(const std::string& reason) {
    skip = reason;
    return {};
  }

  std::string b() const { return "ostrel-lab-b-" + std::to_string(::getpid()); }
  std::string c() const { return "ostrel-lab-c-" + std::to_string(::getpid()); }

  static bool ip(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "/usr/sbin/ip");
    return ostrel::test::runProgram(arguments).exitCode == 0;
  }

  bool build() const {
    const std::vector<std::vector<std::string>> steps = {
        {"link", "set", "lo", "up"},
        {"netns", "add", b()},
        {"netns", "add", c()},
        {"link", "add", "va", "type", "veth", "peer", "name", "vb", "netns", b()},
        {"addr", "add", "10.1.0.1/24", "dev", "va"},
        {"link", "set", "va", "up"},
        {"route", "add", "default", "via", "10.1.0.2"},
        {"-n", b(), "link", "set", "lo", "up"},
        {"-n", b(), "addr", "add", "10.1.0.2/24", "dev", "vb"},
        {"-n", b(), "link", "set", "vb", "up"},
        {"-n", b(), "link", "add", "vc", "type", "veth", "peer", "name", "vd", "netns", c()},
        {"-n", b(), "addr", "add", "10.2.0.1/24", "dev", "vc"},
        {"-n", b(), "link", "set", "vc", "up"},
        {"-n", b(), "route", "add", "unreachable", "10.9.0.0/16"},
        {"-n", b(), "route", "add", "prohibit", "10.10.0.0/16"},
        {"-n", b(), "route", "add", "blackhole", "10.11.0.0/16"},
        {"netns", "exec", b(), "/usr/sbin/sysctl", "-qw", "net.ipv4.ip_forward=1"},
        {"-n", c(), "link", "set", "lo", "up"},
        {"-n", c(), "addr", "add", "10.2.0.2/24", "dev", "vd"},
        {"-n", c(), "link", "set", "vd", "up"},
        {"-n", c(), "route", "add", "default", "via", "10.2.0.1"},
    };
    for (const auto& step : steps)
      if (!ip(step)) return false;
    // Ping sockets for every group, in this namespace only.
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "0 2147483647\n";
    return true;
  }

  void teardown() const {
    ip({"netns", "del", b()});
    ip({"netns", "del", c()});
  }
};

// The trace with every round-trip time written as "ms" and the lines joined by "|".
std::string traceShape(const std::string& trace) {
  std::string shape;
  size_t start = 0;
  for (size_t end; (end = trace.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = trace.substr(start, end - start);
    const size_t blank = line.rfind(' ');
    if (blank != std::string::npos && line.find_first_not_of("0123456789", blank + 1) == std::string::npos)
      line = line.substr(0, blank) + " ms";
    shape += line + "|";
  }
  return shape + (start == trace.size() ? "" : "unterminated");
}

TEST(Echo, RoutersOnTheWayAnswerWithTheirErrors) {
  for (const IcmpSocketKind kind : {IcmpSocketKind::Datagram, IcmpSocketKind::Raw}) {
    Lab lab;
    const std::string seen = lab.run([kind] {
      EchoOptions options;
      options.socketKind = kind;
      options.timeoutMs = 1000;
      std::string text = traceShape(traceRoute("10.2.0.2", options, 29)) + "\n";
      for (const char* target : {"10.9.0.1", "10.10.0.1"}) {
        const EchoResult r = sendEcho(target, options);
        text += r.from + " " + r.errorText + "\n";
      }
      options.timeoutMs = 100;
      text += traceShape(traceRoute("10.11.0.1", options, 29)) + "\n";
      return text;
    });
    if (!lab.skip.empty()) GTEST_SKIP() << lab.skip;
    std::string silent;
    for (int i = 0; i < 29; ++i) silent += "10.11.0.1 Timeout|";
    EXPECT_EQ(seen, "10.1.0.2 ms|10.2.0.2 ms|\n"
                    "10.1.0.2 Address unreachable\n"
                    "10.1.0.2 Administratively prohibited\n" +
                        silent + "\n")
        << (kind == IcmpSocketKind::Raw ? "raw" : "datagram");
  }
}

}  // namespace
}  // namespace ostrel::net::test
