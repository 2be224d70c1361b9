/*
 * Answers modal requests from one of three sources and logs each result. runModal loads the answer
 * file once, and when one is named it takes the next step from it; otherwise the presenter shows
 * the dialog, and with no presenter the run is headless. They share one ModalSession, which holds
 * the steps, the read position and the exhausted flag that answersExhausted reports.
 * recordTranscript then appends the request and its answer as one JSON line if OSTREL_TRANSCRIPT
 * is set.
 */
#include "ostrel/ui/ModalRun.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "ostrel/platform/System.h"
#include "ostrel/ui/Desktop.h"

namespace ostrel::ui {
namespace {

struct AnswerStep {
  std::vector<ModalField> values;
  std::string press;
  int line = 0;  // where the step's "press" stands, for diagnostics
};

// Process-wide: one script runs per process on one thread, and its modal runs consume the
// answer file in order.
struct ModalSession {
  bool loaded = false;
  std::optional<std::vector<AnswerStep>> steps;  // nullopt: no answer file
  std::string answerFile;
  size_t next = 0;
  // Set when a run could not be answered: no step left, no such button, or a needed answer with
  // nobody to give it. It stays set until resetModalSession.
  bool exhausted = false;
  ModalPresenter* presenter = nullptr;
};

ModalSession& session() {
  static ModalSession s;
  return s;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Splits "word rest of line" at the first space.
std::pair<std::string, std::string> splitWord(const std::string& line) {
  auto space = line.find(' ');
  if (space == std::string::npos) return {line, {}};
  return {line.substr(0, space), line.substr(space + 1)};
}

std::vector<AnswerStep> parseAnswerFile(const std::string& path) {
  std::vector<AnswerStep> steps;
  std::ifstream in(path);
  if (!in) {
    platform::writeStandardError("ostrel: cannot read answer file " + path + "\n");
    // An unreadable file gives an empty list, not "no answer file": the first modal run then finds
    // no step left and is cancelled.
    return steps;
  }
  AnswerStep current;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    auto [verb, rest] = splitWord(line);
    if (verb == "set") {
      // Splitting at the first space alone lets a value hold more of them: "set Title Two words"
      // gives Title the value "Two words".
      auto [widget, value] = splitWord(rest);
      current.values.push_back({widget, value, false});
    } else if (verb == "press") {
      current.press = rest;
      current.line = number;
      // A press closes the step, so set lines belong to the next press below them; those after the
      // last press are not kept.
      steps.push_back(std::move(current));
      current = {};
    } else {
      platform::writeStandardError("ostrel: " + path + ":" + std::to_string(number) + ": unknown answer \"" + verb +
                                   "\" (expected \"set\" or \"press\")\n");
    }
  }
  return steps;
}

void loadOnce(ModalSession& s) {
  if (s.loaded) return;
  s.loaded = true;
  const char* file = std::getenv("OSTREL_ANSWERS");
  if (file && *file) {
    s.answerFile = file;
    s.steps = parseAnswerFile(file);
  }
}


std::string jsonFields(const std::vector<ModalField>& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i) out += ",";
    out += transcriptString(fields[i].name) + ":" + transcriptString(fields[i].secret ? "***" : fields[i].value);
  }
  return out + "}";
}

void recordTranscript(const ModalRequest& request, const ModalAnswer& answer) {
  const char* file = std::getenv("OSTREL_TRANSCRIPT");
  if (!file || !*file) return;
  std::string items = "[";
  for (size_t i = 0; i < request.items.size(); ++i) items += (i ? "," : "") + transcriptString(request.items[i]);
  items += "]";
  std::string line = "{\"kind\":" + transcriptString(request.kind) + ",\"caption\":" + transcriptString(request.caption) +
                     ",\"text\":" + transcriptString(request.text) + ",\"prompt\":" + transcriptString(request.prompt) + ",\"icon\":" + transcriptString(request.icon) +
                     ",\"items\":" + items + ",\"fields\":" + jsonFields(request.fields) +
                     ",\"pressed\":" + transcriptString(answer.pressed) +
                     ",\"cancelled\":" + (answer.cancelled ? "true" : "false") +
                     ",\"values\":" + jsonFields(answer.values) + "}\n";
  std::ofstream out(file, std::ios::app | std::ios::binary);
  out << line;
}

ModalAnswer cancelled(const ModalRequest& request) {
  ModalAnswer answer;
  answer.cancelled = true;
  answer.values = request.fields;
  return answer;
}

ModalAnswer answerFromStep(ModalSession& s, const ModalRequest& request) {
  if (s.next >= s.steps->size()) {
    platform::writeStandardError("ostrel: answer file " + s.answerFile + " has no step left for " + request.kind +
                                 " \"" + request.caption + "\"; cancelled\n");
    s.exhausted = true;
    return cancelled(request);
  }
  // The step is used up even if its button turns out not to fit, so later requests still take the
  // steps after it.
  const AnswerStep& step = (*s.steps)[s.next++];
  ModalAnswer answer;
  answer.values = request.fields;
  answer.changes = step.values;
  for (const ModalField& set : step.values) {
    bool found = false;
    for (ModalField& field : answer.values)
      if (sameIgnoringCase(field.name, set.name)) {
        // Only the value is replaced; the field keeps its secret mark, so the transcript still
        // masks it.
        field.value = set.value;
        found = true;
      }
    // Widgets the request does not list (script forms) are handed on for their owner to apply.
    if (!found) answer.values.push_back(set);
  }
  // The request's spelling wins over the script's: "press ok" yields "OK", which callers such as
  // messageBox compare exactly.
  for (const std::string& button : request.buttons)
    if (sameIgnoringCase(button, step.press)) answer.pressed = button;
  if (answer.pressed.empty()) {
    // With buttons to choose from, an unknown press is an error; without any, the script's text is
    // handed on as it stands.
    if (!request.buttons.empty()) {
      platform::writeStandardError("ostrel: " + s.answerFile + ":" + std::to_string(step.line) + ": " + request.kind +
                                   " \"" + request.caption + "\" has no button \"" + step.press + "\"; cancelled\n");
      s.exhausted = true;
      return cancelled(request);
    }
    answer.pressed = step.press;
  }
  answer.cancelled = sameIgnoringCase(answer.pressed, "Cancel");
  return answer;
}

ModalAnswer headless(const ModalRequest& request) {
  if (request.needsAnswer) {
    platform::writeStandardError("ostrel: " + request.kind + " \"" + request.caption + "\" (" + request.text +
                                 ") waits for an answer, and there is no display and no answer file; cancelled\n");
    session().exhausted = true;
    return cancelled(request);
  }
  // Input that may go unanswered is cancelled quietly, without marking the session exhausted; a
  // plain message, below, is printed and takes its default button.
  if (request.asksForInput) return cancelled(request);
  std::string message;
  if (!request.caption.empty()) message += request.caption + ": ";
  message += request.text;
  platform::writeStandardError(message + "\n");
  ModalAnswer answer;
  answer.pressed = request.defaultButton;
  answer.values = request.fields;
  return answer;
}

// With a display, the desktop module presents; without one (or when it cannot be loaded, which is
// said once) the run stays headless.
bool presenterLoaded() {
  if (!displayAvailable()) return false;
  std::string error;
  // Loading is not enough: runModal calls through the session's presenter, so one must have been
  // registered through setModalPresenter by now.
  if (loadDesktop(error)) return session().presenter != nullptr;
  static bool told = false;
  if (!told) platform::writeStandardError("ostrel: no desktop (" + error + "); showing text instead\n");
  told = true;
  return false;
}

}  // namespace

std::string transcriptString(std::string_view text) {
  std::string out = "\"";
  // Read as unsigned, or bytes from 0x80 up could be negative, fall under the 0x20 test and be
  // escaped; this way UTF-8 text passes unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string ModalAnswer::value(std::string_view name, std::string_view fallback) const {
  for (const ModalField& field : values)
    if (sameIgnoringCase(field.name, name)) return field.value;
  return std::string(fallback);
}

void setModalPresenter(ModalPresenter* presenter) { session().presenter = presenter; }

ModalAnswer runModal(const ModalRequest& request) {
  ModalSession& s = session();
  loadOnce(s);
  ModalAnswer answer;
  // The answer file outranks a presenter, so a scripted run opens no dialog even where a display
  // exists.
  if (s.steps)
    answer = answerFromStep(s, request);
  else if (s.presenter || presenterLoaded())
    answer = s.presenter->present(request);
  else
    answer = headless(request);
  recordTranscript(request, answer);
  return answer;
}

bool answersExhausted() { return session().exhausted; }

bool answerFileGiven() {
  ModalSession& s = session();
  loadOnce(s);
  // True as soon as a file is named, even one that could not be read or holds no steps.
  return s.steps.has_value();
}

void resetModalSession() {
  ModalSession& s = session();
  // Everything else starts over, so the next run reads OSTREL_ANSWERS again; the presenter is
  // carried over so that it need not be registered a second time.
  ModalPresenter* presenter = s.presenter;
  s = ModalSession{};
  s.presenter = presenter;
}

}  // namespace ostrel::ui
