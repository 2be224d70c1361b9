// The time-server client against a small SNTP responder on 127.0.0.1. The clock is never set:
// every query gets a setter that records what it was asked to do.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>

#include "NetPeers.h"
#include "ostrel/net/TimeSync.h"

namespace ostrel::net::test {
namespace {

using namespace std::chrono_literals;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

struct Recorded {
  std::optional<std::chrono::nanoseconds> offset;
  ClockSetter setter() {
    return [this](std::chrono::nanoseconds o) {
      offset = o;
      return true;
    };
  }
};

TimeReply ask(const Peer& peer, Recorded& clock, int timeoutMs = 2000) {
  TimeQuery query{"127.0.0.1", std::to_string(peer.port()), timeoutMs};
  return queryTimeServer(query, clock.setter());
}

TEST(TimeSync, TheServersOffsetIsComputedAndApplied) {
  for (const double offsetSeconds : {1000.0, -500.25, 0.0}) {
    Peer peer("sntp_peer.py", {std::to_string(offsetSeconds)});
    ASSERT_TRUE(peer.started()) << peer.failure();
    Recorded clock;
    const TimeReply reply = ask(peer, clock);
    ASSERT_TRUE(reply.accepted) << offsetSeconds;
    const auto expected = std::chrono::duration<double>(offsetSeconds);
    EXPECT_LT(std::abs((reply.offset - expected).count()), duration_cast<std::chrono::nanoseconds>(200ms).count())
        << offsetSeconds;
    EXPECT_GE(reply.delay.count(), 0);
    EXPECT_TRUE(reply.clockSet);
    ASSERT_TRUE(clock.offset.has_value());
    EXPECT_EQ(*clock.offset, reply.offset);
  }
}

TEST(TimeSync, AnOffsetBeyondTheLimitCountsButIsNotApplied) {
  Peer peer("sntp_peer.py", {"7000000"});
  ASSERT_TRUE(peer.started()) << peer.failure();
  Recorded clock;
  const TimeReply reply = ask(peer, clock);
  EXPECT_TRUE(reply.accepted);
  EXPECT_FALSE(reply.clockSet);
  EXPECT_FALSE(clock.offset.has_value());
}

TEST(TimeSync, RepliesThatDoNotAnswerOurRequestAreDropped) {
  for (const char* fault : {"originate", "stratum0", "alarm", "client", "short", "zero"}) {
    Peer peer("sntp_peer.py", {"1000", "only", fault});
    ASSERT_TRUE(peer.started()) << peer.failure();
    Recorded clock;
    EXPECT_FALSE(ask(peer, clock, 400).accepted) << fault;
    EXPECT_FALSE(clock.offset.has_value()) << fault;
  }
  // The good reply that follows the bad ones is taken.
  Peer peer("sntp_peer.py", {"1000", "originate", "stratum0", "alarm", "client", "short", "zero"});
  ASSERT_TRUE(peer.started()) << peer.failure();
  Recorded clock;
  const TimeReply reply = ask(peer, clock);
  EXPECT_TRUE(reply.accepted);
  EXPECT_NEAR(std::chrono::duration<double>(reply.offset).count(), 1000.0, 0.2);
}

TEST(TimeSync, NoServerNoReply) {
  Recorded clock;
  EXPECT_FALSE(queryTimeServer(TimeQuery{"127.0.0.1", "9", 300}, clock.setter()).accepted);
  EXPECT_FALSE(queryTimeServer(TimeQuery{"", "123", 300}, clock.setter()).accepted);
  EXPECT_FALSE(clock.offset.has_value());
}

// Whether this process may set the clock (CAP_SYS_TIME in its effective set).
bool maySetClock() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("CapEff:", 0) == 0) return (std::stoull(line.substr(7), nullptr, 16) >> 25 & 1) != 0;
  return true;  // unknown: assume it may, so the test below never touches the clock
}

TEST(TimeSync, SettingTheClockWithoutThePrivilegeIsRefused) {
  if (maySetClock()) GTEST_SKIP() << "this process may set the clock (CAP_SYS_TIME); the test never does";
  EXPECT_FALSE(setSystemClock(0ns));
}

}  // namespace
}  // namespace ostrel::net::test
