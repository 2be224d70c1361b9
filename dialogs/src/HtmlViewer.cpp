/*
 * Shows a local HTML page in a modal window and decides what a clicked link or an image reference
 * may open. The view hands a clicked link to follow(), which has resolveLink() sort it by scheme
 * and then loads the page in place, passes the target to the caller's opener, or does nothing.
 * Relative references start from the folder of the page now shown, so Load() updates shownFile_
 * together with the document. Images go through resolveImage(), which yields existing local files
 * only.
 */
#include "ostrel/dialogs/HtmlLinks.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <system_error>

#include "ListForms.h"
#include "OwnForms.h"
#include "ostrel/dialogs/ListDialogs.h"
#include "ostrel/ui/HtmlView.h"

namespace ostrel::dialogs {

namespace {

namespace fs = std::filesystem;

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The scheme of a URI reference, lower-cased ("" for a relative reference): letters, digits,
// "+", "-" and "." up to the first ":", starting with a letter, before any "/", "?" or "#". One
// letter is no scheme here: that is a drive letter of a path written for another desktop.
std::string schemeOf(const std::string& reference) {
  if (reference.empty() || !isAlpha(reference[0])) return {};
  for (size_t i = 1; i < reference.size(); ++i) {
    const char c = reference[i];
    // The colon must come after at least two characters: "mailto:x" gives "mailto", while
    // "C:\a.htm" gives "" and goes on to be read as a path.
    if (c == ':') return i > 1 ? asciiLower(reference.substr(0, i)) : std::string();
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return {};
  }
  return {};
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  c = lower(c);
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string percentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A "%" without two hex digits after it is kept as it stands: "a%20b" becomes "a b", and
    // "100%" stays "100%".
    if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The path a local reference names: without its query and fragment, escapes decoded, "\" as "/",
// relative ones from the page's folder; "" for a file: URL of another host.
std::string localPath(std::string reference, const std::string& pageFolder) {
  // Cut before decoding, so an escaped mark stays part of the name: "a%23b.htm#top" names the file
  // "a#b.htm".
  reference = reference.substr(0, reference.find_first_of("?#"));
  if (schemeOf(reference) == "file") {
    reference.erase(0, 5);  // "file:"
    if (reference.rfind("//", 0) == 0) {
      const size_t pathStart = std::min(reference.find('/', 2), reference.size());
      // A file on another machine is no local file.
      const std::string host = asciiLower(reference.substr(2, pathStart - 2));
      if (!host.empty() && host != "localhost") return {};
      reference = pathStart == reference.size() ? "/" : reference.substr(pathStart);
    }
  }
  std::string path = percentDecoded(reference);
  for (char& c : path)
    if (c == '\\') c = '/';
  if (path.empty()) return {};
  const fs::path resolved = path[0] == '/' ? fs::path(path) : fs::path(pageFolder) / path;
  // Dots are resolved by text alone, without a look at the disk: "../img/a.png" from "/doc/en"
  // gives "/doc/img/a.png".
  return resolved.lexically_normal().string();
}

bool isRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

class TfrmDLGHTMLViewer : public ui::TForm {
public:
  explicit TfrmDLGHTMLViewer(DocumentOpener open) : ui::TForm(nullptr), open_(std::move(open)) {
    setUpListForm(*this, "frmDLGHTMLViewer", "HTML Viewer", 800, 608, false);
    SetWindowState(ui::wsMaximized);
    ButtonPanel1 = makeButtonPanel(*this, PanelButtons::Close);
    htmViewer = place<ui::THtmlView>(*this, *this, "htmViewer", 0, 0, 800, 570);
    htmViewer->SetAlign(ui::alClient);
    htmViewer->FixedFont = "Courier New";
    htmViewer->DefaultFontSize = 12;
    htmViewer->OnHotClick = [this](ui::TComponent&, const std::string& href) { follow(href); };
    htmViewer->OnImageRequest = [this](const std::string& reference) { return resolveImage(reference, folder()); };
    SetActiveControl(htmViewer);
  }
  std::string ClassName() const override { return "TfrmDLGHTMLViewer"; }

  // Shows the HTML file when it exists; otherwise what is shown stays.
  void Load(const std::string& fileName) {
    std::error_code ec;
    const std::string path = fs::absolute(fileName, ec).lexically_normal().string();
    if (ec || !isRegularFile(path)) return;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // An empty file sets the fail bit on text and not on in, so it is still shown, as an empty
    // page; in fails when the file could not be opened.
    if (!in) return;
    // Set before SetDocument() so that an image asked for while the page loads is looked up in the
    // new page's folder.
    shownFile_ = path;
    htmViewer->SetDocument(text.str(), path);
  }

  ui::THtmlView* htmViewer;
  ButtonPanel ButtonPanel1;

private:
  std::string folder() const { return fs::path(shownFile_).parent_path().string(); }

  void follow(const std::string& href) {
    // In-page and refused links match neither branch, nor does a local link whose file is missing,
    // and the page stays.
    const LinkTarget link = resolveLink(href, folder());
    if (link.kind == LinkKind::Desktop) {
      open_(link.target);
    } else if (link.kind == LinkKind::Local && isRegularFile(link.target)) {
      if (isHtmlFile(link.target))
        Load(link.target);
      else
        open_(link.target);
    }
  }

  DocumentOpener open_;
  std::string shownFile_;  // absolute
};

}  // namespace

LinkTarget resolveLink(const std::string& href, const std::string& pageFolder) {
  const std::string reference = trimmed(href);
  const std::string scheme = schemeOf(reference);
  // Web and mail addresses go to the desktop unchanged apart from the trimming. Any other scheme
  // but file: is refused, so "javascript:x" opens nothing.
  if (scheme == "http" || scheme == "https" || scheme == "mailto") return {LinkKind::Desktop, reference};
  if (!scheme.empty() && scheme != "file") return {LinkKind::Refused, {}};
  // "#top" is in-page, but "?a=1" loses its query in localPath(), leaves an empty path and is
  // refused.
  if (reference.empty() || reference[0] == '#') return {LinkKind::InPage, reference};
  const std::string path = localPath(reference, pageFolder);
  return path.empty() ? LinkTarget{LinkKind::Refused, {}} : LinkTarget{LinkKind::Local, path};
}

std::string resolveImage(const std::string& reference, const std::string& pageFolder) {
  const std::string trimmedReference = trimmed(reference);
  const std::string scheme = schemeOf(trimmedReference);
  if (!scheme.empty() && scheme != "file") return {};
  const std::string path = localPath(trimmedReference, pageFolder);
  return isRegularFile(path) ? path : std::string();
}

bool isHtmlFile(const std::string& path) {
  const std::string extension = asciiLower(fs::path(path).extension().string());
  return extension == ".htm" || extension == ".html" || extension == ".xhtml" || extension == ".shtml";
}

void dlgViewHTMLFile(const std::string& Fname, const std::string& Title, const DocumentOpener& open) {
  auto form = std::make_unique<TfrmDLGHTMLViewer>(open);
  form->SetText(Title);
  // A missing file leaves the view without a page, and the window is shown all the same.
  form->Load(Fname);
  runForm<TfrmDLGHTMLViewer>(std::move(form), nullptr);
}

}  // namespace ostrel::dialogs
