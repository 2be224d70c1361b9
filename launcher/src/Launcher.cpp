#include "ostrel/launcher/Launcher.h"

#include <cstdint>
#include <exception>
#include <optional>

#include "ostrel/platform/Executable.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/ShellFolders.h"
#include "ostrel/platform/System.h"
#include "ostrel/platform/TempFiles.h"
#include "ostrel/storage/BigIniFile.h"
#include "ostrel/ui/MessageBox.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::launcher {
namespace {

constexpr std::string_view kMessageCaption = "Ostrel";

std::vector<std::string> readScriptLines(const std::string& scriptFile) {
  std::vector<std::string> lines;
  storage::TBigIniFile ini(scriptFile);
  // Joined with a line break after each, these are the numbered lines; a "Count" far above the
  // keys present costs no more than the keys do.
  ini.ReadListLines("Script", lines);
  return lines;
}

// Computes the configuration path, creates its folder and hands it to the host.
void prepareConfigFile(ScriptHost& host) {
  const std::string config = configFilePath();
  platform::createFolders(config.substr(0, config.rfind('/')));
  host.setConfigFile(config);
}

int finishRun(ScriptHost& host, std::vector<std::string> lines) {
  const bool ranToEnd = host.RunScript(std::move(lines));
  // Messages stays the compiler's report; a run-time error is told on standard error, so a user
  // in a terminal or a log sees why the run stopped.
  if (const std::string error = host.RunTimeError(); !error.empty()) platform::writeStandardError(error + "\n");
  const std::string messages = host.Messages();
  if (!messages.empty()) ui::messageBox(messages, kMessageCaption, ui::kMbOk);
  return ranToEnd && !ui::answersExhausted() ? kExitOk : kExitScriptFailed;
}

int runFile(const std::string& scriptFile, const ScriptHostFactory& makeHost) {
  // A script file that does not exist is an empty script; anything there that is not a regular
  // file (a folder, a FIFO, a loop of links) is refused like an unreadable file.
  if (const std::string why = platform::whyNotARegularFile(scriptFile); !why.empty()) {
    platform::writeStandardError("ostrel: cannot read the script file: " + why + "\n");
    return kExitLauncherFailed;
  }
  auto host = makeHost();
  host->setScriptFileName(scriptFile);
  prepareConfigFile(*host);
  std::vector<std::string> lines = readScriptLines(scriptFile);
  host->setMainFileName(scriptFile);
  for (std::string& line : lines) line = repairUtf8(line);
  return finishRun(*host, std::move(lines));
}

// Splits a payload into lines as a text stream reads them: a line ends at CR LF, LF or a lone
// CR, and a last line without a line break still counts.
std::vector<std::string_view> payloadLines(std::string_view payload) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  while (start < payload.size()) {
    size_t end = payload.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(payload.substr(start));
      break;
    }
    lines.push_back(payload.substr(start, end - start));
    start = end + (payload[end] == '\r' && end + 1 < payload.size() && payload[end + 1] == '\n' ? 2 : 1);
  }
  return lines;
}

std::string baseNameWithoutExtension(const std::string& path) {
  std::string name = path.substr(path.rfind('/') + 1);
  auto dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

int runBound(const ScriptHostFactory& makeHost) {
  const std::string exe = platform::executablePath();
  std::string payload, error;
  // Only the headers and what follows the image are read: the image itself can be tens of MiB.
  std::optional<std::uint64_t> imageEnd;
  if (!exe.empty()) {
    error = platform::whyNotARegularFile(exe);
    if (error.empty()) imageEnd = platform::elfImageEndOfFile(exe);
  }
  if (exe.empty() || !error.empty() || (imageEnd && !platform::readFileFrom(exe, *imageEnd, payload, error))) {
    platform::writeStandardError("ostrel: cannot read the runtime's own executable: " +
                                 (exe.empty() ? std::string("unknown path") : error) + "\n");
    return kExitLauncherFailed;
  }
  if (!imageEnd) {
    platform::writeStandardError("ostrel: " + exe + ": not an executable image this runtime understands\n");
    return kExitLauncherFailed;
  }
  if (payload.empty()) {
    ui::messageBox(kNothingPassed, kMessageCaption, ui::kMbOk);
    return ui::answersExhausted() ? kExitScriptFailed : kExitOk;
  }

  // The payload holds the script's source: it goes to a file only this user can read, under a
  // name nobody can predict, and the file is removed on every way out of this function.
  std::string payloadText;
  for (std::string_view line : payloadLines(payload)) {
    payloadText += line;
    payloadText += "\r\n";
  }
  payload.clear();
  payload.shrink_to_fit();

  std::string tempName;
  platform::TempFile temp;
  constexpr int kAttempts = 8;  // a clash needs equal GUIDs; retrying is only for form's sake
  for (int attempt = 0; attempt < kAttempts && !temp.valid(); ++attempt) {
    tempName = platform::tempFolder() + baseNameWithoutExtension(exe) + std::to_string(platform::tickCountMs()) +
               platform::newGuidText() + ".~scr";
    if (platform::createExclusiveFile(tempName, error, payloadText)) temp = platform::TempFile(tempName);
  }
  if (!temp.valid()) {
    platform::writeStandardError("ostrel: cannot create the temporary script file: " + error + "\n");
    return kExitLauncherFailed;
  }
  // A run stopped from outside (a terminal's Ctrl+C, a closed terminal, kill) takes the file too.
  const platform::RemovedOnTerminationSignals removedOnSignals(temp.path());

  auto host = makeHost();
  std::vector<std::string> lines = readScriptLines(temp.path());
  host->setMainFileName(temp.path());
  host->setScriptFileName(exe);
  prepareConfigFile(*host);
  return finishRun(*host, std::move(lines));
}

}  // namespace

std::string configFilePath() {
  std::string appData = platform::shellFolder("AppData");
  // Without any home folder there is no per-user place; the temporary folder is still better
  // than a folder made at the file-system root.
  if (appData.empty()) appData = platform::tempFolder();
  if (appData.back() != '/') appData += '/';
  return appData + "Kelvor/Kelvor.cfg";
}

bool hasScriptExtension(std::string_view argument) {
  const size_t separator = argument.find_last_of("/\\");
  const size_t dot = argument.rfind('.');
  if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return false;
  const std::string_view extension = argument.substr(dot);
  static constexpr std::string_view kScriptExtension = ".ostr";
  if (extension.size() != kScriptExtension.size()) return false;
  for (size_t i = 0; i < extension.size(); ++i) {
    char c = extension[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kScriptExtension[i]) return false;
  }
  return true;
}

std::string repairUtf8(std::string_view text) {
  static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (c < 0x80) length = 1;
    else if (c >= 0xC2 && c <= 0xDF) length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;  // no overlong forms
      if (c == 0xED) high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    }
    // A malformed sequence is replaced up to the first byte that cannot continue it.
    size_t valid = length ? 1 : 0;
    while (valid && valid < length && i + valid < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + valid]);
      const bool ok = valid == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
      if (!ok) break;
      ++valid;
    }
    if (length && valid == length) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += kReplacement;
      i += valid ? valid : 1;
    }
  }
  return out;
}

int runLauncher(int argc, const char* const* argv, const ScriptHostFactory& makeHost) {
  try {
    if (argc >= 2) {
      const std::string argument = argv[1];
      if (!hasScriptExtension(argument)) return kExitOk;
      return runFile(argument, makeHost);
    }
    return runBound(makeHost);
  } catch (const std::exception& e) {
    platform::writeStandardError(std::string("ostrel: ") + e.what() + "\n");
    return kExitLauncherFailed;
  }
}

}  // namespace ostrel::launcher
