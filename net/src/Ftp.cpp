// netFTPGet and netFTPPut over libcurl: passive mode, binary transfers, no resuming.
//
// Every text that ends up in an FTP command (directory, file name, user, password) is refused
// when it holds CR, LF or NUL, since any of them would let it smuggle in commands of its own.
// The password never appears in a message: failures are reported only by the result.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "Curl.h"
#include "ostrel/net/NetFunctions.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/ReplacementFile.h"
#include "ostrel/platform/System.h"

namespace ostrel::net {
namespace {

// Every socket operation (connect, each reply, a stalled data connection) may take this long.
constexpr long kFtpTimeoutSeconds = 300;

bool safeInCommand(std::string_view text) { return text.find_first_of(std::string_view("\r\n\0", 3)) == text.npos; }

bool validPort(const std::string& port) {
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != port.npos) return false;
  const int value = std::stoi(port);
  return value >= 1 && value <= 65535;
}

// A host name or IPv4 address, or an IPv6 address (bracketed here for the URL).
bool hostForUrl(const std::string& ip, std::string& host) {
  if (ip.empty()) return false;
  const bool v6 = ip.find(':') != ip.npos;
  const char* allowed = v6 ? "0123456789abcdefABCDEF:." : "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-_";
  if (ip.find_first_not_of(allowed) != ip.npos) return false;
  host = v6 ? "[" + ip + "]" : ip;
  return true;
}

std::string percentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The shared part of both directions: checks the texts, then sets up a transfer of Filename
// that logs in, tries Dir, and runs in whatever directory that leaves.
struct FtpRequest {
  const std::string& ip;
  const std::string& port;
  const std::string& dir;
  const std::string& filename;
  const std::string& user;
  const std::string& pass;

  bool acceptable() const {
    std::string host;
    return hostForUrl(ip, host) && validPort(port) && !filename.empty() && safeInCommand(dir) &&
           safeInCommand(filename) && safeInCommand(user) && safeInCommand(pass);
  }

  std::string url() const {
    std::string host;
    hostForUrl(ip, host);
    // "%2F" keeps a "/" in the name part of the one path sent with RETR or STOR.
    return "ftp://" + host + ":" + port + "/" + percentEncoded(filename);
  }

  void configure(CurlTransfer& transfer) const {
    const bool anonymous = user.empty();
    const std::string login = anonymous ? std::string("anonymous") : user;
    const std::string password = anonymous ? "anonymous@" + platform::computerName() : pass;
    transfer.set(CURLOPT_USERNAME, login.c_str());
    transfer.set(CURLOPT_PASSWORD, password.c_str());
    transfer.set(CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_NOCWD));
    transfer.set(CURLOPT_CONNECTTIMEOUT, kFtpTimeoutSeconds);
    transfer.set(CURLOPT_SERVER_RESPONSE_TIMEOUT, kFtpTimeoutSeconds);
    transfer.set(CURLOPT_ACCEPTTIMEOUT_MS, kFtpTimeoutSeconds * 1000);
    // The leading "*" lets the transfer go on in the login directory when Dir cannot be entered.
    if (!dir.empty()) transfer.addQuote("*CWD " + dir);
  }
};

}  // namespace

bool netFTPGet(const std::string& IP, const std::string& Port, const std::string& Dir, const std::string& Filename,
               const std::string& LocalFilename, const std::string& User, const std::string& Pass) {
  const FtpRequest request{IP, Port, Dir, Filename, User, Pass};
  if (!request.acceptable() || LocalFilename.empty()) return false;
  // The download goes to a sibling that replaces the local file only once it is complete.
  std::string error;
  platform::ReplacementFile local = platform::ReplacementFile::create(platform::toNativePath(LocalFilename), error);
  if (!local.valid()) return false;
  const std::string url = request.url();
  CurlTransfer transfer(url.c_str(), "ftp", kFtpTimeoutSeconds);
  request.configure(transfer);
  transfer.writeInto(local);
  return transfer.perform(error) && local.commit(error);
}

bool netFTPPut(const std::string& IP, const std::string& Port, const std::string& Dir, const std::string& Filename,
               const std::string& LocalFilename, const std::string& User, const std::string& Pass) {
  const FtpRequest request{IP, Port, Dir, Filename, User, Pass};
  if (!request.acceptable()) return false;
  // Opened before anything is sent: an unreadable file uploads nothing at all.
  std::FILE* source = std::fopen(platform::toNativePath(LocalFilename).c_str(), "rbe");
  if (source == nullptr) return false;
  struct stat st {};
  if (::fstat(::fileno(source), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(source);
    return false;
  }
  const std::string url = request.url();
  std::string error;
  bool ok = false;
  {
    CurlTransfer transfer(url.c_str(), "ftp", kFtpTimeoutSeconds);
    request.configure(transfer);
    transfer.set(CURLOPT_UPLOAD, 1L);
    transfer.set(CURLOPT_READDATA, source);
    transfer.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(st.st_size));
    ok = transfer.perform(error);
  }
  // A read error is an incomplete upload even when the server took what it got.
  ok = ok && std::ferror(source) == 0;
  std::fclose(source);
  return ok;
}

}  // namespace ostrel::net
