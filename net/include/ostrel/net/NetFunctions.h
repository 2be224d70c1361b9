// Network host functions: FTP and HTTP(S) transfers, ping, trace route, time synchronisation
// and the machine's IPv4 addresses.
//
// Every call is synchronous and makes its protocol client for itself alone. Failures come back
// as results (false, -1, an empty list), as debug-log lines (netHTTPGet) or as ScriptError
// (netHttpPost), never as anything else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ostrel/ui/Strings.h"

namespace ostrel::net {

// Passive, binary FTP transfer of Dir/Filename on IP:Port. An empty User logs in as
// "anonymous" with the password "anonymous@" + the host name. A directory that cannot be
// entered leaves the transfer in the login directory. False on any failure; a text with CR, LF
// or NUL in Dir, Filename, User or Pass is refused before anything is sent.
// netFTPGet replaces LocalFilename only once the whole file has arrived.
bool netFTPGet(const std::string& IP, const std::string& Port, const std::string& Dir, const std::string& Filename,
               const std::string& LocalFilename, const std::string& User, const std::string& Pass);
// netFTPPut sends nothing when LocalFilename cannot be read.
bool netFTPPut(const std::string& IP, const std::string& Port, const std::string& Dir, const std::string& Filename,
               const std::string& LocalFilename, const std::string& User, const std::string& Pass);

// GET of an http or https URL into Filename (deleted first, then written with whatever body
// arrives), following up to 16 redirects. Anything but a final status 200 is appended to the
// debug log; the script goes on.
void netHTTPGet(const std::string& URL, const std::string& Filename);
// POST with an empty body; the response body, whatever the status, replaces Local. No
// redirects. A failure (no connection, a refused URL, an unwritable Local) raises ScriptError.
void netHttpPost(const std::string& URL, const std::string& Local);

// Round-trip time in milliseconds of one ICMP echo to Host (a name or an IPv4/IPv6 address),
// or -1 on any failure.
int32_t netPing(const std::string& Host);
// One line (ending CR LF) per hop, at most 29.
std::string netTraceRoute(const std::string& Host);

// Asks the time server `host` (UDP port 123) for the time and, when the offset is within about
// 69 days, sets the clock (a failure to set it is ignored). True when a valid reply arrived.
bool netSyncTime(const std::string& host);

// A new list of the machine's IPv4 addresses in dotted-decimal form (loopback only when there
// is no other), each once, in interface order. The caller owns it.
std::unique_ptr<ui::TStringList> netGetIPS();

}  // namespace ostrel::net
