// The dialogs through which a script lets the person edit a list of strings, edit or view a text,
// pick one entry of a list or read an HTML file. Each call makes its form, shows it modally through
// the one modal-run entry point (ostrel/ui/ModalRun.h), reads the result and destroys the form.
// Questions go through frmAsk (Yes consents), notices through the message box, names through the
// input box. Nothing is written except through the person's own Save actions.
//
// The forms and the names an answer file uses:
//   dlgListManager   frmDLGListManager: lbList (multi-select: "set lbList <item or index>" adds
//                    the item to the selection, "set lbList -1" clears it), the tool buttons
//                    ToolButton1 (add), ToolButton3 (edit), ToolButton5 (delete selected),
//                    ToolButton7 (clear), ToolButton9 (sort), ToolButton11 (up), ToolButton12
//                    (down), btnDeleteDuplicates, and OKButton, CancelButton
//   dlgTextEdit(List) frmDLGTextEditor: memEdit, the actions actFileNew, actFileOpen, actFileSave,
//                    actFileSaveAs, actEditCut, actEditCopy, actEditPaste, actSettingsWordWrap,
//                    actHelpAbout (or their shortcuts, "press Ctrl+S"), OKButton, CancelButton
//   dlgTextPad       frmDLGTextPad: memEdit, actFileSaveAs, actEditCut, actEditCopy,
//                    actEditPaste, OKButton (absent when read-only), CancelButton
//   dlgSelector      frmDLGSelector: lbSelector, OKButton, CancelButton
//   dlgViewHTMLFile  frmDLGHTMLViewer: htmViewer ("set htmViewer <link target>" follows a link
//                    of the page shown), CloseButton
//   dlgViewCTDFile   frmDLGCTDViewer: lbSections (picking one shows its lines in memView),
//                    memView, CloseButton
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "ostrel/ui/Strings.h"

namespace ostrel::dialogs {

// On OK the list receives the entries as edited; on Cancel it is unchanged. A nil list shows
// nothing.
void dlgListManager(const std::string& title, ui::TStringList*& lst);
// The editor on `fname` (empty: an empty text); the person saves from inside. A name of a file
// that cannot be read raises the error before anything is shown.
void dlgTextEdit(const std::string& fname, const std::string& AboutTxt, const std::string& titleTXT);
// The editor on the list's lines; on OK a list that is not nil receives the lines edited.
void dlgTextEditList(ui::TStringList*& lst, const std::string& AboutTXT, const std::string& TitleTXT);
// The text pad on the list's lines (a nil list becomes a new empty one, the script's); on OK the
// list receives the lines. Read-only: no OK button, no Paste, the memo cannot be changed.
void dlgTextPad(const std::string& title, ui::TStringList*& lst, bool ReadOnly);
// The index of the entry chosen with OK; -1 when none was selected or the dialog was cancelled.
// A nil list becomes a new empty one, the script's.
std::int32_t dlgSelector(const std::string& title, ui::TStringList*& lst);
// Shows a CTD document's sections, read only.
void dlgViewCTDFile(const std::string& fname, const std::string& title);

// Opens a web address, a mail address or a local file with the desktop's own program (argument
// vector, never a shell; recorded rather than done in headless runs).
using DocumentOpener = std::function<void(const std::string& target)>;
// The HTML file shown until Close. Links to http, https and mailto addresses go to `open`; links
// to local HTML files (relative to the page's folder, or file: URLs) are shown in the viewer,
// other local files that exist go to `open`; links of any other scheme do nothing. Images are
// read from local files relative to the page's folder. A file that does not exist shows nothing.
void dlgViewHTMLFile(const std::string& Fname, const std::string& Title, const DocumentOpener& open);

}  // namespace ostrel::dialogs
