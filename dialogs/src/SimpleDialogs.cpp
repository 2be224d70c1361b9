/*
 * Shows modal dialogs and turns their outcome into plain strings, numbers or filled-in references.
 * Some functions describe the dialog in a ui::ModalRequest, pass it to ui::runModal and read one
 * field back through confirmed. Others create a form from OwnForms.h, fill its controls, call
 * ShowModal and read the controls afterwards; those keep the form's alive flag, because the form
 * can be freed while it is showing. Cancelling is not reported separately: each function maps it
 * to a fixed result, such as an empty path, 0 or white. parseFilter and matchesPatterns only work
 * on filter text and show nothing.
 */
#include "ostrel/dialogs/SimpleDialogs.h"

#include <fnmatch.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>

#include "OwnForms.h"
#include "ostrel/platform/ShellFolders.h"
#include "ostrel/platform/System.h"
#include "ostrel/ui/Desktop.h"
#include "ostrel/ui/MessageBox.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::dialogs {

namespace {

namespace fs = std::filesystem;

// Line breaks of any kind (CR LF, CR, LF) as the desktop's own, LF.
std::string desktopLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // Skips the LF of a CR LF pair so that it gives one break: "a\r\nb" becomes "a\nb", while
      // "a\r\rb" keeps both of its breaks.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

ui::ModalRequest okCancelRequest(const char* kind, const std::string& caption) {
  ui::ModalRequest request;
  request.kind = kind;
  request.caption = caption;
  request.buttons = {"OK", "Cancel"};
  request.defaultButton = "OK";
  request.asksForInput = true;
  return request;
}

// The answer's value when the run was answered with OK; nullopt otherwise.
std::optional<std::string> confirmed(const ui::ModalAnswer& answer, const char* field) {
  // The text compared here must stay the same as the button caption set in okCancelRequest, or no
  // answer would count as confirmed.
  if (answer.cancelled || answer.pressed != "OK") return std::nullopt;
  return answer.value(field);
}

bool hasExtension(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  // With a slash present, a dot that starts the file name does not count: in "/a/.profile" the
  // slash is at 2 and the dot at 3, so 3 > 3 fails, while "/a/b.txt" passes with 4 > 3. A dot in a
  // folder name lies before the slash and fails too.
  return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

// `defaultExt` with its leading dot (one is added when it has none); empty stays empty.
std::string dottedExtension(const std::string& defaultExt) {
  if (defaultExt.empty() || defaultExt[0] == '.') return defaultExt;
  return "." + defaultExt;
}

// A name picked in a file dialog, relative to the folder it showed.
std::string resolvedIn(const std::string& folder, const std::string& name) {
  if (name.empty() || name[0] == '/') return name;
  // Normalising is purely textual, so "../b.txt" in "/home/a" gives "/home/b.txt" without the disk
  // being consulted or links followed.
  return (fs::path(folder.empty() ? "." : folder) / name).lexically_normal().string();
}

std::string currentFolder() {
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  // The working folder may be unreadable, for instance because it was deleted; the error code
  // keeps that from throwing and the home folder stands in.
  return ec ? platform::homeFolder() : here.string();
}

std::string fileDialog(const char* kind, const std::string& title, const std::string& filter,
                       const std::string& defaultExt) {
  ui::ModalRequest request = okCancelRequest(kind, title);
  request.filter = filter;
  request.defaultExtension = defaultExt;
  request.folder = currentFolder();
  request.fields = {{"FileName", "", false}};
  const std::optional<std::string> name = confirmed(ui::runModal(request), "FileName");
  if (!name || name->empty()) return {};
  // Resolves against the folder stored in the request, not a fresh look at the working folder,
  // which may have changed while the dialog ran. With folder "/home/a", name "report" and
  // extension "txt" the result is "/home/a/report.txt".
  std::string path = resolvedIn(request.folder, *name);
  if (!defaultExt.empty() && !hasExtension(path)) path += dottedExtension(defaultExt);
  return path;
}

// Our own open/save form; `defaultExt` empty for opening.
std::string openSaveForm(const std::string& title, const std::string& filter, const std::string& path,
                         const std::string* defaultExt) {
  auto form = std::make_unique<TfrmDLGOpenSave>();
  // Taken before ShowModal, since the form itself cannot be asked once a handler has freed it. In
  // that case the unique_ptr has to let go of its pointer, or the form would be deleted twice.
  const std::shared_ptr<bool> alive = form->AliveFlag();
  // The folder of `path`: itself when it is one, else its parent.
  std::error_code ec;
  std::string folder = path;
  // "/home/a/new.txt" gives "/home/a". A bare "new.txt" has an empty parent, for which ShowFolder
  // falls back to the home folder.
  if (!fs::is_directory(folder, ec)) folder = fs::path(path).parent_path().string();
  form->ShowFolder(folder);
  form->SetFilter(filter);
  form->SetText(title);
  const int result = form->ShowModal();
  if (!*alive) {
    (void)form.release();  // a handler freed it
    return {};
  }
  if (result != ui::mrOk) return {};
  std::string name = form->txtFile->Text();
  // Drops any folder part typed into the box, so the result lies directly in the folder shown:
  // "sub/x.txt" becomes "x.txt".
  const size_t cut = name.find_last_of("/\\:");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  std::string chosen = form->FolderPath() + name;
  // A null pointer marks opening, where the name is left as typed. An empty extension when saving
  // also adds nothing, because dottedExtension keeps it empty.
  if (defaultExt != nullptr && !name.empty() && !hasExtension(chosen)) chosen += dottedExtension(*defaultExt);
  return chosen;
}

}  // namespace

// Splits at each bar and pairs the parts as description and patterns: "Text|*.txt|All|*.*" gives
// two entries. A pair with empty patterns is skipped, and so is a last part without a partner.
std::vector<FilterEntry> parseFilter(const std::string& filter) {
  std::vector<FilterEntry> entries;
  size_t start = 0;
  std::vector<std::string> parts;
  // The bound includes size() so that text ending in a bar still yields its empty last part;
  // substr accepts that position.
  while (start <= filter.size()) {
    const size_t bar = filter.find('|', start);
    parts.push_back(filter.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2)
    if (!parts[i + 1].empty()) entries.push_back(FilterEntry{parts[i], parts[i + 1]});
  // A filter of one part is a pattern list of its own.
  if (entries.empty() && !filter.empty() && filter.find('|') == std::string::npos) entries.push_back({filter, filter});
  return entries;
}

// True as soon as one of the patterns separated by semicolons fits; blanks around a pattern are
// ignored, and an empty list matches nothing.
bool matchesPatterns(const std::string& name, const std::string& patterns) {
  size_t start = 0;
  while (start <= patterns.size()) {
    const size_t semicolon = patterns.find(';', start);
    std::string pattern = patterns.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
    while (!pattern.empty() && pattern.front() == ' ') pattern.erase(0, 1);
    while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
    // "*.*" matches every name, with or without a dot, as on the desktop it comes from.
    if (pattern == "*.*" || pattern == "*") return true;
    // Case is ignored, so "*.TXT" fits "a.txt". FNM_PERIOD makes a leading dot need a literal dot
    // in the pattern: "*.txt" does not fit ".txt", though the catch-all patterns above do let
    // hidden names through.
    if (!pattern.empty() && ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0) return true;
    if (semicolon == std::string::npos) break;
    start = semicolon + 1;
  }
  return false;
}

void dlgMessage(const std::string& text) { ui::messageBox(desktopLineBreaks(text), "", ui::kMbOk); }

int32_t dlgAsk(const std::string& tipText) {
  auto form = std::make_unique<TfrmAsk>();
  const std::shared_ptr<bool> alive = form->AliveFlag();
  form->Memo1->SetText(desktopLineBreaks(tipText));
  const int result = form->ShowModal();
  if (!*alive) (void)form.release();
  // Any result other than Yes, closing the form included, counts as 0.
  return result == ui::mrYes ? 1 : 0;
}

std::string dlgInput(const std::string& caption, const std::string& prompt, const std::string& defaultText) {
  ui::ModalRequest request = okCancelRequest("InputBox", caption);
  request.prompt = prompt;
  request.fields = {{"txtValue", defaultText, false}};
  // Cancelling returns the default text, so a caller cannot tell it from an unchanged text
  // confirmed with OK.
  return confirmed(ui::runModal(request), "txtValue").value_or(defaultText);
}

void dlgWarning(const std::string& title, const std::string& message) {
  auto form = std::make_unique<TfrmDLGWarning>();
  const std::shared_ptr<bool> alive = form->AliveFlag();
  form->SetHeight(170);
  form->SetText(title);
  form->chkNotAgain->SetVisible(false);
  form->chkNotAgain->SetChecked(true);
  form->stTitle->SetText(title);
  form->memMSG->SetText(desktopLineBreaks(message));
  // Nobody can see the form and no answer closes it: the warning goes to standard error, as a
  // message box's text does.
  if (!ui::displayAvailable() && !ui::answerFileGiven()) platform::writeStandardError(title + ": " + message + "\n");
  form->ShowModal();
  if (!*alive) (void)form.release();
}

// The strings passed in prefill the form and are overwritten on return. Without an OK both come
// back empty, not with their earlier values.
void dlgUserPass(std::string& username, std::string& password) {
  auto form = std::make_unique<TfrmUserPass>();
  const std::shared_ptr<bool> alive = form->AliveFlag();
  form->txtUsername->SetText(username);
  form->txtPassword->SetText(password);
  const int result = form->ShowModal();
  // The alive flag is tested first because the edit controls must not be read once the form has
  // been freed.
  if (*alive && result == ui::mrOk) {
    username = form->txtUsername->Text();
    password = form->txtPassword->Text();
  } else {
    username.clear();
    password.clear();
  }
  if (!*alive) (void)form.release();
}

std::string dlgOpen(const std::string& title, const std::string& filter) {
  return fileDialog("OpenDialog", title, filter, "");
}

std::string dlgSave(const std::string& title, const std::string& filter, const std::string& defaultExt) {
  return fileDialog("SaveDialog", title, filter, defaultExt);
}

std::string dlgDirectory(const std::string& title, const std::string& folder) {
  ui::ModalRequest request = okCancelRequest("SelectDirectory", title);
  std::error_code ec;
  // A folder that does not exist still appears in the field, but a relative answer is resolved
  // against the home folder instead.
  request.folder = fs::is_directory(folder, ec) ? folder : platform::homeFolder();
  request.fields = {{"Folder", folder, false}};
  const std::optional<std::string> chosen = confirmed(ui::runModal(request), "Folder");
  return chosen && !chosen->empty() ? resolvedIn(request.folder, *chosen) : std::string();
}

// Returns the colour as 0x00BBGGRR. Cancelling and unreadable text both give white, the same value
// as picking white.
int32_t dlgColor(const std::string& title) {
  constexpr int32_t kWhite = 0xFFFFFF;
  ui::ModalRequest request = okCancelRequest("ColorDialog", title);
  request.fields = {{"Color", "#000000", false}};
  const std::optional<std::string> chosen = confirmed(ui::runModal(request), "Color");
  if (!chosen || chosen->empty()) return kWhite;
  // "#RRGGBB" as a person writes colours, or a colour number as scripts hold them (0x00BBGGRR).
  char* end = nullptr;
  if ((*chosen)[0] == '#' && chosen->size() == 7) {
    const unsigned long rgb = std::strtoul(chosen->c_str() + 1, &end, 16);
    if (*end != '\0') return kWhite;
    // Swaps the red and blue bytes and leaves green in place: "#FF8000" is read as 0xFF8000 and
    // returned as 0x0080FF.
    return static_cast<int32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
  }
  // Base 0 takes the base from the prefix, so "255" and "0xFF" are equal and "010" is octal 8.
  // Trailing characters or a value outside 0 to 0xFFFFFF give white.
  const long value = std::strtol(chosen->c_str(), &end, 0);
  return *end == '\0' && value >= 0 && value <= 0xFFFFFF ? static_cast<int32_t>(value) : kWhite;
}

std::string DoOpen(const std::string& title, const std::string& filter, const std::string& path) {
  return openSaveForm(title, filter, path, nullptr);
}

std::string DoSave(const std::string& title, const std::string& filter, const std::string& path,
                   const std::string& defaultExt) {
  return openSaveForm(title, filter, path, &defaultExt);
}

}  // namespace ostrel::dialogs
