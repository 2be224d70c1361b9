// netHTTPGet and netHttpPost over libcurl. Only http and https are spoken, also after a
// redirect; TLS always checks the peer's certificate and host name against the trust store.
#include "ostrel/net/Http.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Curl.h"
#include "ostrel/hostlib/DebugText.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/net/NetFunctions.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/ReplacementFile.h"

namespace ostrel::net {
namespace {

// Fetches a URL into a file by GET or sends an empty POST and stores its response, each call using
// one CurlTransfer. httpGet streams straight into the target through writeToDescriptor and reports
// failures to the debug log, while httpPost fills a replacement file and throws ScriptError.
constexpr const char* kWebProtocols = "http,https";
// A chain of redirects longer than this is taken for a loop.
constexpr long kMaxRedirects = 16;

size_t writeToDescriptor(char* data, size_t size, size_t count, void* target) {
  const int fd = *static_cast<int*>(target);
  size_t left = size * count;
  // write may take only part of the block: if 600 of 1000 bytes go out, the next pass starts at
  // data + 600 with 400 left.
  while (left > 0) {
    const ssize_t n = ::write(fd, data, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return 0;  // a short write ends the transfer as failed
    data += n;
    left -= static_cast<size_t>(n);
  }
  return size * count;
}

}  // namespace

std::string urlForMessage(const std::string& url) {
  const size_t scheme = url.find("://");
  if (scheme == std::string::npos) return url;
  const size_t start = scheme + 3;
  const size_t end = std::min(url.find_first_of("/?#", start), url.size());
  const size_t at = url.rfind('@', end - 1);
  if (at == std::string::npos || at < start) return url;
  return url.substr(0, start) + url.substr(at + 1);
}

void httpGet(const std::string& url, const std::string& filename, const HttpLimits& limits) {
  const std::string path = platform::toNativePath(filename);
  const std::string context = "netHTTPGet " + urlForMessage(url) + ": ";
  ::unlink(path.c_str());
  // The old name is already unlinked, so a symbolic link is itself replaced and its target stays
  // untouched. The previous contents are gone even if the download then fails.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    hostlib::debugLog(context + path + ": " + std::strerror(errno));
    return;
  }
  std::string error;
  CurlTransfer transfer(url.c_str(), kWebProtocols, limits.stallSeconds);
  transfer.set(CURLOPT_FOLLOWLOCATION, 1L);
  transfer.set(CURLOPT_MAXREDIRS, kMaxRedirects);
  transfer.set(CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  transfer.set(CURLOPT_WRITEFUNCTION, &writeToDescriptor);
  // libcurl keeps only this pointer, so fd must stay in scope and open until perform returns.
  transfer.set(CURLOPT_WRITEDATA, &fd);
  const bool done = transfer.perform(error);
  // Closed before the outcome is judged, because close can still report a delayed write error.
  const bool closed = ::close(fd) == 0;
  if (!done) {
    hostlib::debugLog(context + error);
  } else if (const long status = transfer.responseCode(); status != 200) {
    hostlib::debugLog(context + "HTTP status " + std::to_string(status));
  } else if (!closed) {
    hostlib::debugLog(context + path + ": " + std::strerror(errno));
  }
}

void httpPost(const std::string& url, const std::string& local, const HttpLimits& limits) {
  const std::string context = "netHttpPost " + urlForMessage(url) + ": ";
  // The response goes to a sibling that replaces Local only when the request completed.
  std::string error;
  platform::ReplacementFile out = platform::ReplacementFile::create(platform::toNativePath(local), error);
  if (!out.valid()) throw hostlib::ScriptError(context + error);
  CurlTransfer transfer(url.c_str(), kWebProtocols, limits.stallSeconds);
  transfer.set(CURLOPT_POST, 1L);
  // Without a body set here, libcurl would ask its read callback for one, which reads stdin by
  // default.
  transfer.set(CURLOPT_POSTFIELDS, "");
  transfer.set(CURLOPT_POSTFIELDSIZE, 0L);
  transfer.set(CURLOPT_FOLLOWLOCATION, 0L);
  transfer.set(CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
  transfer.set(CURLOPT_FORBID_REUSE, 1L);
  transfer.addHeader("Connection: close");
  transfer.writeInto(out);
  // The short-circuit keeps commit from running after a failed transfer; error then holds the
  // reason of whichever step failed.
  if (!transfer.perform(error) || !out.commit(error)) throw hostlib::ScriptError(context + error);
}

void netHTTPGet(const std::string& URL, const std::string& Filename) { httpGet(URL, Filename, kHttpGetLimits); }

void netHttpPost(const std::string& URL, const std::string& Local) { httpPost(URL, Local, kHttpPostLimits); }

}  // namespace ostrel::net
