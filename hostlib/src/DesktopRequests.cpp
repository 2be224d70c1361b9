/*
 * Carries out or records one desktop request, choosing anew on each call because the environment
 * variable is read every time.
 */
#include "DesktopRequests.h"

#include <cstdlib>
#include <fstream>

#include "ostrel/platform/Processes.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::hostlib {

void requestFromDesktop(const std::string& kind, const std::string& verb, const std::string& document,
                        const std::vector<std::string>& argv) {
  const char* transcript = std::getenv("OSTREL_TRANSCRIPT");
  if (transcript != nullptr && *transcript != '\0') {
    using ui::transcriptString;
    std::string run;
    // The comma goes before every word but the first: lp and a.txt give "lp","a.txt".
    for (const std::string& word : argv) run += (run.empty() ? "" : ",") + transcriptString(word);
    std::ofstream out(transcript, std::ios::app | std::ios::binary);
    out << "{\"kind\":" << transcriptString(kind) << ",\"verb\":" << transcriptString(verb)
        << ",\"document\":" << transcriptString(document) << ",\"run\":[" << run << "]}\n";
    // Returns even if the file could not be opened or written, so a set transcript keeps the
    // program from starting.
    return;
  }
  std::string ignored;
  platform::startDetachedProgram(argv, ignored);
}

}  // namespace ostrel::hostlib
