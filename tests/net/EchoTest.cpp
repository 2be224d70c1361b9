// ICMP echo against this machine's own loopback addresses. Probes need an ICMP socket the
// system grants: a test skips, saying which, when it has none.
#include <gtest/gtest.h>
#include <netinet/in.h>

#include <fstream>
#include <iostream>

#include "NetPeers.h"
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
  ms := netPing('127.0.0.1');
  if ms >= 0 then WriteLn('answered');
  route := netTraceRoute('localhost');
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

}  // namespace
}  // namespace ostrel::net::test
