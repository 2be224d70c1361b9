// The standard message box, run through the modal-run entry point.
#pragma once

#include <string_view>

namespace ostrel::ui {

// Button sets and results keep the desktop's historic numeric values, which scripts store.
enum MessageBoxFlags : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbAbortRetryIgnore = 0x2,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbRetryCancel = 0x5,
  kMbButtonMask = 0xF,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbIconMask = 0xF0,
  kMbDefaultButton2 = 0x100,
  kMbDefaultButton3 = 0x200,
  kMbDefaultMask = 0xF00,
};

enum MessageBoxResult : int {
  kIdCancelled = 0,  // closed with no button (a cancelled run where the set has no Cancel)
  kIdOk = 1,
  kIdCancel = 2,
  kIdAbort = 3,
  kIdRetry = 4,
  kIdIgnore = 5,
  kIdYes = 6,
  kIdNo = 7,
};

// Shows `text` with `caption` and the buttons and icon of `flags`; returns the button pressed.
int messageBox(std::string_view text, std::string_view caption, unsigned flags = kMbOk);

}  // namespace ostrel::ui
