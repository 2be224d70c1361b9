// The forms of the list and text dialogs, laid out with the component layer's controls. Their
// handlers do the editing; the dialog functions (ListDialogs.cpp) fill them and read them back.
//
// The component layer has no separate action objects: an action here is a menu item the form owns
// outside any menu, so "press actFileSave" and its shortcut reach it, and the menu entries and
// tool buttons that offer it click it.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ostrel/ui/Forms.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::dialogs {

// The strip of OK and Cancel (or Close) buttons along the bottom of a dialog form.
struct ButtonPanel {
  ui::TPanel* panel;
  ui::TBitBtn* ok;      // nullptr when the panel has none
  ui::TBitBtn* cancel;  // Cancel, or Close
};
enum class PanelButtons { OkCancel, Close };
ButtonPanel makeButtonPanel(ui::TForm& form, PanelButtons buttons);

// A form of these dialogs: centred, sizeable unless `dialogBorder`, with the given client size.
void setUpListForm(ui::TForm& form, const std::string& name, const std::string& caption, int clientWidth,
                   int clientHeight, bool dialogBorder);

class TfrmDLGListManager : public ui::TForm {
public:
  TfrmDLGListManager();
  std::string ClassName() const override { return "TfrmDLGListManager"; }

  ui::TPanel* ToolBar1;
  ui::TSpeedButton* ToolButton1;   // add
  ui::TSpeedButton* ToolButton3;   // edit
  ui::TSpeedButton* ToolButton5;   // delete the selected entries
  ui::TSpeedButton* ToolButton7;   // clear
  ui::TSpeedButton* ToolButton9;   // sort
  ui::TSpeedButton* ToolButton11;  // move up
  ui::TSpeedButton* ToolButton12;  // move down
  ui::TSpeedButton* btnDeleteDuplicates;
  ui::TListBox* lbList;
  ButtonPanel ButtonPanel1;
  // What the entries are: 0 plain strings (the only mode scripts reach).
  uint8_t ListMode = 0;

private:
  void addEntry();
  void editEntry();
  void deleteSelected();
  void clearList();
  void sortList();
  void moveCurrent(int by);
  void removeDuplicates();
};

// The text editor; also the pad's base: a memo between a tool bar and the buttons.
class TfrmDLGTextEditor : public ui::TForm {
public:
  TfrmDLGTextEditor();
  std::string ClassName() const override { return "TfrmDLGTextEditor"; }
  // The file the editor shows ("" for a new text); Save writes there.
  std::string FileName;
  std::string AboutText;

  ui::TMainMenu* MainMenu1;
  ui::TPanel* ToolBar1;
  ui::TMemo* memEdit;
  ButtonPanel ButtonPanel1;
  ui::TMenuItem *actFileNew, *actFileOpen, *actFileSave, *actFileSaveAs, *actEditCut, *actEditCopy, *actEditPaste,
      *actSettingsWordWrap, *actHelpAbout, *actFileExit;

private:
  void newText();
  void openFile();
  void save();
  void saveAs();
  void toggleWordWrap();
  void about();
};

class TfrmDLGTextPad : public ui::TForm {
public:
  TfrmDLGTextPad();
  std::string ClassName() const override { return "TfrmDLGTextPad"; }
  // No OK button, no Paste, a memo that cannot be changed.
  void SetReadOnly();

  ui::TPanel* tbTextPad;
  ui::TMemo* memEdit;
  ButtonPanel ButtonPanel1;
  ui::TMenuItem *actFileSaveAs, *actEditCut, *actEditCopy, *actEditPaste;
};

class TfrmDLGSelector : public ui::TForm {
public:
  TfrmDLGSelector();
  std::string ClassName() const override { return "TfrmDLGSelector"; }
  ui::TListBox* lbSelector;
  ButtonPanel ButtonPanel1;
};

// Shows `form` modally and destroys it, unless a handler freed it already. While the form still
// lives, `closed` (if any) reads it first, told whether it was closed with OK.
template <class Form>
void runForm(std::unique_ptr<Form> form, const std::function<void(Form&, bool ok)>& closed) {
  const std::shared_ptr<bool> alive = form->AliveFlag();
  const int result = form->ShowModal();
  if (!*alive) {
    (void)form.release();  // a handler freed it
    return;
  }
  if (closed) closed(*form, result == ui::mrOk);
}

}  // namespace ostrel::dialogs
