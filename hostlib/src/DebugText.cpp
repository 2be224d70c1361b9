#include "ostrel/hostlib/DebugText.h"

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

void clearDebugBuffer() { buffer().clear(); }

}  // namespace ostrel::hostlib
