// One libcurl transfer handle with the settings every transfer of ours shares.
//
// Rules that keep transfers safe: TLS peer and host verification are never switched off; the
// protocols a transfer may use (also after a redirect) are fixed by its caller; a transfer
// that stalls is aborted by a low-speed limit; the library installs no signal handlers.
#pragma once

#include <string>

#include "CurlLibrary.h"
#include "ostrel/platform/ReplacementFile.h"

namespace ostrel::net {

class CurlTransfer {
public:
  // `protocols` is a libcurl protocol list such as "http,https".
  CurlTransfer(const char* url, const char* protocols, long stallSeconds);
  ~CurlTransfer();
  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;

  template <class T>
  void set(CURLoption option, T value) {
    curl_easy_setopt(handle_, option, value);
  }
  // The received body goes into `file` (a failed write fails the transfer).
  void writeInto(platform::ReplacementFile& file);
  // Adds one header line to the request.
  void addHeader(const char* line);
  // Commands sent after the login of an FTP transfer, before the transfer itself.
  void addQuote(const std::string& command);

  // Runs the transfer; false with `error` set to a readable reason on failure.
  bool perform(std::string& error);
  long responseCode();

private:
  CURL* handle_;
  curl_slist* headers_ = nullptr;
  curl_slist* quote_ = nullptr;
  char errorBuffer_[CURL_ERROR_SIZE] = {};
};

}  // namespace ostrel::net
