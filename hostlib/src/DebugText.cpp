/*
 * Collects debug text in one process-wide string: writing appends a line break and then the text,
 * while saving, listing and clearing work on everything gathered so far.
 */
#include "ostrel/hostlib/DebugText.h"

#include <algorithm>

#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/hostlib/StringFunctions.h"
#include "ostrel/platform/FormatSettings.h"
#include "ostrel/ui/Streams.h"
#include "ostrel/ui/Strings.h"

namespace ostrel::hostlib {
namespace {

std::string& buffer() {
  static std::string text;
  return text;
}

}  // namespace

void debugWrite(const std::string& lne) {
  buffer() += '\n';
  buffer() += lne;
}

void debugLog(const std::string& lne) { debugWrite(DateTimeToStr(platform::currentDateTime()) + " : " + lne); }

void debugSave(const std::string& fname) {
  ui::TStringList lines;
  lines.SetTextStr(buffer());
  try {
    lines.SaveToFile(fname);
  } catch (const ui::EStreamError& e) {
    throw ScriptError(e.what());
  }
}

const std::string& debugBuffer() { return buffer(); }

std::vector<std::string> debugEntries() {
  std::vector<std::string> entries;
  const std::string& text = buffer();
  for (std::size_t start = 0; start < text.size();) {
    // start stands on the line break before an entry, so the search begins one byte later:
    // "\na\nb" gives "a" (0 to 2), then "b" (2 to 4). A text with its own line break comes back as
    // several entries.
    const std::size_t end = std::min(text.find('\n', start + 1), text.size());
    entries.push_back(text.substr(start + 1, end - start - 1));
    start = end;
  }
  return entries;
}

void clearDebugBuffer() { buffer().clear(); }

}  // namespace ostrel::hostlib
