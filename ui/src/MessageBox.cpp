/*
 * Shows a message box as a modal run: the flags choose the button set, the default button and the
 * icon, runModal supplies the pressed button, and its name is mapped back to a result id.
 */
#include "ostrel/ui/MessageBox.h"

#include <string>
#include <vector>

#include "ostrel/ui/ModalRun.h"

namespace ostrel::ui {
namespace {

// names[i] and results[i] belong together, so both lists need the same length and order.
struct ButtonSet {
  std::vector<std::string> names;
  std::vector<int> results;
};

ButtonSet buttonsFor(unsigned flags) {
  switch (flags & kMbButtonMask) {
    case kMbOkCancel: return {{"OK", "Cancel"}, {kIdOk, kIdCancel}};
    case kMbAbortRetryIgnore: return {{"Abort", "Retry", "Ignore"}, {kIdAbort, kIdRetry, kIdIgnore}};
    case kMbYesNoCancel: return {{"Yes", "No", "Cancel"}, {kIdYes, kIdNo, kIdCancel}};
    case kMbYesNo: return {{"Yes", "No"}, {kIdYes, kIdNo}};
    case kMbRetryCancel: return {{"Retry", "Cancel"}, {kIdRetry, kIdCancel}};
    default: return {{"OK"}, {kIdOk}};
  }
}

const char* iconKind(unsigned flags) {
  switch (flags & kMbIconMask) {
    case kMbIconError: return "error";
    case kMbIconQuestion: return "question";
    case kMbIconWarning: return "warning";
    case kMbIconInformation: return "information";
    default: return "";
  }
}

}  // namespace

int messageBox(std::string_view text, std::string_view caption, unsigned flags) {
  const ButtonSet set = buttonsFor(flags);
  size_t defaultIndex = (flags & kMbDefaultMask) >> 8;
  // The default-button bits give a zero-based index once shifted; an index past the set falls back
  // to the first button, as 2 does for Yes and No.
  if (defaultIndex >= set.names.size()) defaultIndex = 0;

  ModalRequest request;
  request.kind = "MessageBox";
  request.caption = caption;
  request.text = text;
  request.buttons = set.names;
  request.defaultButton = set.names[defaultIndex];
  request.icon = iconKind(flags);
  const ModalAnswer answer = runModal(request);

  for (size_t i = 0; i < set.names.size(); ++i)
    if (answer.pressed == set.names[i]) return set.results[i];
  // Closed without a button: a box with Cancel reports Cancel, a lone OK box reports OK.
  for (size_t i = 0; i < set.names.size(); ++i)
    if (set.results[i] == kIdCancel) return kIdCancel;
  // A set of several buttons without Cancel, such as Yes and No, reports kIdCancelled.
  return set.names.size() == 1 ? kIdOk : kIdCancelled;
}

}  // namespace ostrel::ui
