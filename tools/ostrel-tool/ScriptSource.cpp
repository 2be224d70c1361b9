/*
 * Reads script sources as lines or as one text, and writes them back in either form. Both readers
 * load the whole file first, then branch on its extension: a plain file is cut or normalised from
 * those bytes, while a script file is opened again through TBigIniFile for its "Script" section.
 * Exceptions from that class are turned into a false result with `error` set.
 */
#include "ScriptSource.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>

#include "ostrel/launcher/Launcher.h"
#include "ostrel/platform/Files.h"
#include "ostrel/script/Script.h"
#include "ostrel/storage/BigIniFile.h"

namespace ostrel::tool {
namespace {

// A break ends a line instead of separating two: "a\r\n\nb\n" gives "a", "" and "b", and empty
// text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    lines.push_back(text.substr(i, end - i));
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    i = end + 1;
  }
  return lines;
}

// `bytes` with its lines as splitLines cuts them, each followed by LF: CR LF and lone CR become
// LF, and a last line without a break gets one. Done in place, as most files hold no CR.
void endLinesWithLineFeeds(std::string& bytes) {
  if (bytes.find('\r') != std::string::npos) {
    std::size_t out = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      char c = bytes[i];
      if (c == '\r') {
        c = '\n';
        if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
      }
      // `out` never passes `i`, so a write lands only on bytes already read.
      bytes[out++] = c;
    }
    bytes.resize(out);
  }
  if (!bytes.empty() && bytes.back() != '\n') bytes.push_back('\n');
}

bool readScriptFileLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  try {
    storage::TBigIniFile ini(path);
    lines.clear();
    ini.ReadList("Script", lines, "");
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

}  // namespace

bool readScriptLines(const std::string& path, std::vector<std::string>& lines, std::string& error) {
  std::string bytes;
  if (!platform::readWholeFile(path, bytes, error)) return false;
  if (!launcher::hasScriptExtension(path)) {
    lines = splitLines(bytes);
    return true;
  }
  return readScriptFileLines(path, lines, error);
}

// For a script file `text` first holds the raw INI bytes, and still does if reading the section
// fails, so use it only after a true result.
bool readScriptText(const std::string& path, std::string& text, std::string& error) {
  // Read whole first for a script file too: that refuses what is no regular file.
  if (!platform::readWholeFile(path, text, error)) return false;
  if (!launcher::hasScriptExtension(path)) {
    endLinesWithLineFeeds(text);
    return true;
  }
  std::vector<std::string> lines;
  if (!readScriptFileLines(path, lines, error)) return false;
  text = script::JoinLines(lines);
  return true;
}

bool writeScriptFile(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
  // Failure arrives in two ways, as an exception or as UpdateFile's false result; callers see both
  // as false with `error`.
  try {
    storage::TBigIniFile ini(path);
    ini.WriteList("Script", lines);
    return ini.UpdateFile(error);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

bool writePlainFile(const std::string& path, const std::vector<std::string>& lines, std::string& error) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return platform::replaceFileContents(path, text, error);
}

bool sameFile(const std::string& a, const std::string& b) {
  // stat follows symbolic links, so links and different spellings of one path match. A path that
  // cannot be examined, such as an output not yet created, counts as different.
  struct stat sa {}, sb {};
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace ostrel::tool
