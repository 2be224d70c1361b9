// The HTTP client under netHTTPGet and netHttpPost, with its limits as parameters.
#pragma once

#include <string>

namespace ostrel::net {

struct HttpLimits {
  long connectSeconds;
  // A transfer that moves less than one byte per second for this long is aborted.
  long stallSeconds;
};

inline constexpr HttpLimits kHttpGetLimits{30, 60};
inline constexpr HttpLimits kHttpPostLimits{3, 60};

// netHTTPGet and netHttpPost with other limits.
void httpGet(const std::string& url, const std::string& filename, const HttpLimits& limits);
void httpPost(const std::string& url, const std::string& local, const HttpLimits& limits);

// The URL without user name and password, fit for a message.
std::string urlForMessage(const std::string& url);

}  // namespace ostrel::net
