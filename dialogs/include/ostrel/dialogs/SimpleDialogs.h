// The simple dialogs scripts call: messages, questions, input, user name and password, files,
// folders and colours. Each call makes its dialog, shows it modally through the one modal-run entry
// point (ostrel/ui/ModalRun.h: answered by the answer file, a person, or headless), reads the
// result and destroys the dialog; none keeps state between calls or writes anything.
//
// The dialogs of our own are forms of the component layer whose controls the answer file names:
//   dlgAsk       frmAsk:          Memo1, BitBtn1 (Yes), BitBtn2 (No)
//   dlgWarning   frmDLGWarning:   imgWarning, stTitle, memMSG, chkNotAgain, CloseButton
//   dlgUserPass  frmUserPass:     txtUsername, txtPassword, BitBtn1 (OK), BitBtn2 (Cancel)
//   DoOpen/DoSave frmDLGOpenSave: cboDrives, tvBrowser, lvContent, txtFile, cboFilter,
//                                 OKButton, CancelButton
// The standard ones are modal runs of their own kind: "InputBox" (field txtValue), "OpenDialog"
// and "SaveDialog" (field FileName), "SelectDirectory" (field Folder), "ColorDialog" (field
// Color: "#RRGGBB" or a colour number), each with the buttons OK and Cancel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::dialogs {

// The text in a message box with one OK button; line breaks become the desktop's own.
void dlgMessage(const std::string& text);
// 1 when the person chose Yes; No, Esc and closing the window give 0.
int32_t dlgAsk(const std::string& tipText);
// The text entered on OK; `defaultText` on Cancel or close.
std::string dlgInput(const std::string& caption, const std::string& prompt, const std::string& defaultText);
void dlgWarning(const std::string& title, const std::string& message);
// On OK both receive the texts edited; otherwise both become empty.
void dlgUserPass(std::string& username, std::string& password);
// The path chosen, or empty.
std::string dlgOpen(const std::string& title, const std::string& filter);
// The path chosen, with `defaultExt` added to a name typed without an extension; or empty.
std::string dlgSave(const std::string& title, const std::string& filter, const std::string& defaultExt);
// The folder chosen, or empty.
std::string dlgDirectory(const std::string& title, const std::string& folder);
// The colour chosen; white (0xFFFFFF) when cancelled.
int32_t dlgColor(const std::string& title);
// Our own open/save form starting in `path` (its folder; the home folder when it does not exist):
// the folder shown with a trailing "/" plus the name part of the file-name edit, or empty.
std::string DoOpen(const std::string& title, const std::string& filter, const std::string& path);
// As DoOpen; a name without an extension gets `defaultExt` (a leading "." is added when missing).
std::string DoSave(const std::string& title, const std::string& filter, const std::string& path,
                   const std::string& defaultExt);

// ---- Shared with the other dialogs --------------------------------------------------------------

// The patterns of a filter's entries ("Text files|*.txt;*.text|All|*" gives {"*.txt;*.text", "*"})
// and their descriptions.
struct FilterEntry {
  std::string description;
  std::string patterns;
};
std::vector<FilterEntry> parseFilter(const std::string& filter);
// Whether a file name matches one of the ";"-separated patterns (ASCII case ignored, as the
// desktop's file dialogs match).
bool matchesPatterns(const std::string& name, const std::string& patterns);

}  // namespace ostrel::dialogs
