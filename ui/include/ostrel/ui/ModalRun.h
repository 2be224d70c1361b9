// The one entry point through which every modal thing runs: message boxes, input boxes, file,
// folder and colour dialogs, dialog forms and ShowModal of script forms.
//
// How a modal run is answered, in this order:
//  1. OSTREL_ANSWERS names an answer file: the run takes the file's next step. A step is any
//     number of lines "set <widget> <value>" followed by one line "press <button>"; blank lines
//     and lines starting with "#" are ignored. With no step left the run is cancelled and
//     answersExhausted() turns true, so the process can end with a non-zero status.
//  2. A presenter is installed (the desktop toolkit, when a display is there): it shows the
//     request to the user.
//  3. Otherwise (headless): a request that only informs (no input asked) writes its text to
//     standard error and returns its default button; one that asks for input is cancelled.
// With OSTREL_TRANSCRIPT naming a file, every run is appended to it as one JSON line: kind,
// caption, text, prompt, icon, items, fields (secret values masked) and the answer taken.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::ui {

// A named widget of a modal run and its value (initial value in a request, final in an answer).
struct ModalField {
  std::string name;
  std::string value;
  bool secret = false;  // a password: masked in the transcript
};

struct ModalRequest {
  std::string kind;  // "MessageBox", "InputBox", "OpenDialog", "Form", ...
  std::string caption;
  std::string text;
  std::string prompt;
  std::string icon;  // "error", "question", "warning", "information" or ""
  std::vector<std::string> items;
  std::vector<ModalField> fields;
  // File and folder dialogs: the filter ("description|patterns|..."), the extension a saved name
  // without one gets, and the folder the dialog starts in.
  std::string filter;
  std::string defaultExtension;
  std::string folder;
  std::vector<std::string> buttons;  // names that can be pressed, e.g. "Yes", "No"
  std::string defaultButton;         // taken by a headless run of a request that only informs
  bool asksForInput = false;
  // Only a person can answer it (a script's own form): a headless run without an answer file
  // cancels it as answersExhausted() does, so the process ends with a non-zero status.
  bool needsAnswer = false;
};

struct ModalAnswer {
  bool cancelled = false;
  std::string pressed;              // the button pressed; "" when cancelled
  std::vector<ModalField> values;   // every field of the request with its final value
  // The "set" lines of the answer file's step, in their order (empty when a person answered):
  // what a script's form applies, as a person's edits happen one after the other.
  std::vector<ModalField> changes;

  // The final value of a field, or `fallback` when the request had no such field.
  std::string value(std::string_view name, std::string_view fallback = {}) const;
};

// Shows modal requests to a person; implemented over the desktop toolkit.
class ModalPresenter {
public:
  virtual ~ModalPresenter() = default;
  virtual ModalAnswer present(const ModalRequest& request) = 0;
};

// Installs the interactive presenter (nullptr removes it). Not owned.
void setModalPresenter(ModalPresenter* presenter);

// Runs one modal request to its answer as described at the top of this file.
ModalAnswer runModal(const ModalRequest& request);

// True once a modal run found the answer file without a step left, or cancelled a request that
// needs an answer for want of one.
bool answersExhausted();

// Whether OSTREL_ANSWERS names an answer file: modal runs then take their answers from it.
bool answerFileGiven();

// Forgets the loaded answer file, its position and the exhausted flag, so the environment is
// read again on the next run. For tests that change OSTREL_ANSWERS within one process.
void resetModalSession();

// `text` as a JSON string (quoted and escaped), as transcript lines hold their texts; for the
// other records that go to the transcript (documents and programs asked for).
std::string transcriptString(std::string_view text);

}  // namespace ostrel::ui
