// The time-server client under netSyncTime, with the clock-setting step as a parameter.
#pragma once

#include <chrono>
#include <functional>
#include <string>

namespace ostrel::net {

// Moves the computer's clock by `offset`; true when the clock was set.
using ClockSetter = std::function<bool(std::chrono::nanoseconds offset)>;

struct TimeQuery {
  std::string host;
  std::string port = "123";
  int timeoutMs = 5000;
  // A larger offset is reported but not applied (about 69 days).
  std::chrono::seconds maxOffset{6000000};
};

struct TimeReply {
  bool accepted = false;             // a valid reply from the server arrived in time
  std::chrono::nanoseconds offset{};  // server clock minus ours
  std::chrono::nanoseconds delay{};   // round trip, less the server's own time
  bool clockSet = false;             // the setter was called and succeeded
};

// One client request (version 3) to `query.host`; replies that do not answer this very request
// from that very server, or that come from an unsynchronised server, are dropped while waiting.
TimeReply queryTimeServer(const TimeQuery& query, const ClockSetter& setClock);

// The real setter: moves CLOCK_REALTIME (needs CAP_SYS_TIME; false otherwise).
bool setSystemClock(std::chrono::nanoseconds offset);

}  // namespace ostrel::net
