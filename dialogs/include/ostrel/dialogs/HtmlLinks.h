// What the HTML viewer does with a link and a picture reference of the page it shows. Decided by
// the reference's parsed scheme, never by what text it contains; paths are resolved against the
// page's folder without changing the process's working folder.
#pragma once

#include <string>

namespace ostrel::dialogs {

enum class LinkKind {
  Desktop,  // an http, https or mailto address: for the desktop's own program
  Local,    // a local file (relative, absolute or a file: URL): `target` is its absolute path
  InPage,   // "#anchor": a place on the page shown
  Refused,  // any other scheme (javascript:, ftp:, data:, ...): nothing happens
};

struct LinkTarget {
  LinkKind kind;
  std::string target;
};

// `pageFolder`: the absolute folder of the page shown.
LinkTarget resolveLink(const std::string& href, const std::string& pageFolder);
// The local file a picture reference names, if it exists; "" otherwise (pictures are never
// fetched from the network).
std::string resolveImage(const std::string& reference, const std::string& pageFolder);
// Whether the viewer shows the file itself (an HTML page) rather than passing it to the desktop.
bool isHtmlFile(const std::string& path);

}  // namespace ostrel::dialogs
