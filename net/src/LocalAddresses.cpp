// netGetIPS: the machine's IPv4 addresses from its interfaces.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <vector>

#include "ostrel/net/NetFunctions.h"

namespace ostrel::net {

std::unique_ptr<ui::TStringList> netGetIPS() {
  auto list = std::make_unique<ui::TStringList>();
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return list;
  std::vector<std::string> addresses;
  std::vector<std::string> loopback;
  for (const ifaddrs* i = interfaces; i != nullptr; i = i->ifa_next) {
    if (i->ifa_addr == nullptr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_UP) == 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
    auto& into = (i->ifa_flags & IFF_LOOPBACK) != 0 ? loopback : addresses;
    if (std::find(into.begin(), into.end(), text) == into.end()) into.push_back(text);
  }
  ::freeifaddrs(interfaces);
  // A machine without a network still has a name that resolves to its loopback address.
  for (const std::string& address : addresses.empty() ? loopback : addresses) list->Add(address);
  return list;
}

}  // namespace ostrel::net
