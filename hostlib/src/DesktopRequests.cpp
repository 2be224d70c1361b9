#include "DesktopRequests.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "ostrel/platform/Processes.h"

namespace ostrel::hostlib {
namespace {

std::string jsonText(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

void requestFromDesktop(const std::string& kind, const std::string& verb, const std::string& document,
                        const std::vector<std::string>& argv) {
  const char* transcript = std::getenv("OSTREL_TRANSCRIPT");
  if (transcript != nullptr && *transcript != '\0') {
    std::string run;
    for (const std::string& word : argv) run += (run.empty() ? "" : ",") + jsonText(word);
    std::ofstream out(transcript, std::ios::app | std::ios::binary);
    out << "{\"kind\":" << jsonText(kind) << ",\"verb\":" << jsonText(verb) << ",\"document\":" << jsonText(document)
        << ",\"run\":[" << run << "]}\n";
    return;
  }
  std::string ignored;
  platform::startDetachedProgram(argv, ignored);
}

}  // namespace ostrel::hostlib
