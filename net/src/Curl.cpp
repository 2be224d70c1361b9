/*
 * Wraps one libcurl easy handle from creation to cleanup. The constructor applies the shared
 * settings, then callers add a body target, headers or FTP commands before perform blocks until
 * the transfer ends. The object owns both string lists because libcurl keeps only pointers to
 * them.
 */
#include "Curl.h"

#include <cstdlib>
#include <new>

namespace ostrel::net {
namespace {

// libcurl's global set-up is not thread-safe; the first transfer does it, once.
void initialiseOnce() {
  // The static is initialised once even when threads race, and a failing return code is kept, so
  // later transfers throw too.
  static const bool done = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!done) throw std::bad_alloc();
}

// A private CA is trusted the way OpenSSL's own tools trust one: SSL_CERT_FILE names a bundle
// and SSL_CERT_DIR a hashed folder used instead of the system's store.
void applyTrustStore(CURL* handle) {
  if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0')
    curl_easy_setopt(handle, CURLOPT_CAINFO, file);
  if (const char* dir = std::getenv("SSL_CERT_DIR"); dir != nullptr && *dir != '\0')
    curl_easy_setopt(handle, CURLOPT_CAPATH, dir);
}

size_t writeToReplacement(char* data, size_t size, size_t count, void* target) {
  auto* file = static_cast<platform::ReplacementFile*>(target);
  std::string error;
  // Returning 0 for a non-empty chunk makes libcurl abort the transfer with a write error.
  return file->write(std::string_view(data, size * count), error) ? size * count : 0;
}

}  // namespace

CurlTransfer::CurlTransfer(const char* url, const char* protocols, long stallSeconds) {
  initialiseOnce();
  handle_ = curl_easy_init();
  if (handle_ == nullptr) throw std::bad_alloc();
  set(CURLOPT_URL, url);
  set(CURLOPT_PROTOCOLS_STR, protocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_ERRORBUFFER, errorBuffer_);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_LOW_SPEED_LIMIT, 1L);
  set(CURLOPT_LOW_SPEED_TIME, stallSeconds);
  applyTrustStore(handle_);
}

CurlTransfer::~CurlTransfer() {
  // The handle goes first because it still refers to both lists.
  curl_easy_cleanup(handle_);
  curl_slist_free_all(headers_);
  curl_slist_free_all(quote_);
}

void CurlTransfer::writeInto(platform::ReplacementFile& file) {
  set(CURLOPT_WRITEFUNCTION, &writeToReplacement);
  set(CURLOPT_WRITEDATA, &file);
}

void CurlTransfer::addHeader(const char* line) {
  headers_ = curl_slist_append(headers_, line);
  set(CURLOPT_HTTPHEADER, headers_);
}

void CurlTransfer::addQuote(const std::string& command) {
  // The first append turns the null list into a real head, so the option is set afterwards.
  quote_ = curl_slist_append(quote_, command.c_str());
  set(CURLOPT_QUOTE, quote_);
}

bool CurlTransfer::perform(std::string& error) {
  const CURLcode code = curl_easy_perform(handle_);
  if (code == CURLE_OK) return true;
  // libcurl may leave the buffer empty; the generic text for the code then stands in.
  error = errorBuffer_[0] != '\0' ? errorBuffer_ : curl_easy_strerror(code);
  return false;
}

long CurlTransfer::responseCode() {
  // Stays 0 when no response arrived.
  long code = 0;
  curl_easy_getinfo(handle_, CURLINFO_RESPONSE_CODE, &code);
  return code;
}

}  // namespace ostrel::net
