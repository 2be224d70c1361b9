// The dialog forms of our own, laid out with the component layer's controls; the answer file and
// the widget set reach their controls by the names given here.
#pragma once

#include <string>

#include "ostrel/ui/StdCtrls.h"

namespace ostrel::dialogs {

// The text with its ASCII letters in lower case.
std::string asciiLower(std::string text);

// A control of `form`, placed on `parent` at the given bounds.
template <class T>
T* place(ui::TForm& form, ui::TWinControl& parent, const char* name, int left, int top, int width, int height) {
  auto* control = new T(&form);
  control->SetName(name);
  control->SetParent(&parent);
  control->SetBounds(left, top, width, height);
  return control;
}

// A strip along the bottom of the form that holds its buttons.
ui::TPanel* buttonStrip(ui::TForm& form, const char* name, int height);
// A button of one of the standard kinds (caption and modal result), 75 x 30.
ui::TBitBtn* kindButton(ui::TForm& form, ui::TWinControl& parent, const char* name, uint8_t kind, int left, int top);

// Centred, a dialog border, only the close box; `name` is the name the answer file's transcript
// shows.
void setUpDialogForm(ui::TForm& form, const std::string& name, const std::string& caption, int clientWidth,
                     int clientHeight);

// A question with Yes and No.
class TfrmAsk : public ui::TForm {
public:
  TfrmAsk();
  std::string ClassName() const override { return "TfrmAsk"; }
  ui::TMemo* Memo1;
  ui::TPanel* pnlButtons;
  ui::TBitBtn* BitBtn1;
  ui::TBitBtn* BitBtn2;
};

class TfrmDLGWarning : public ui::TForm {
public:
  TfrmDLGWarning();
  std::string ClassName() const override { return "TfrmDLGWarning"; }
  ui::TImage* imgWarning;
  ui::TLabel* stTitle;
  ui::TMemo* memMSG;
  ui::TCheckBox* chkNotAgain;
  ui::TPanel* ButtonPanel1;
  ui::TBitBtn* CloseButton;

protected:
  // Draws the warning sign once the form is shown on a desktop (a headless run makes no picture).
  void peersCreated() override;
};

class TfrmUserPass : public ui::TForm {
public:
  TfrmUserPass();
  std::string ClassName() const override { return "TfrmUserPass"; }
  ui::TGroupBox* gbUsername;
  ui::TEdit* txtUsername;
  ui::TGroupBox* gbPassword;
  ui::TEdit* txtPassword;
  ui::TPanel* pnlButtons;
  ui::TBitBtn* BitBtn1;
  ui::TBitBtn* BitBtn2;
};

// Picks a file: the roots on the left above the folders of the one shown, its files (those the
// filter picked lets through) on the right, the file name and the filter below. Paths are resolved
// against the folder shown; the process's working folder is never changed.
class TfrmDLGOpenSave : public ui::TForm {
public:
  TfrmDLGOpenSave();
  std::string ClassName() const override { return "TfrmDLGOpenSave"; }
  // Shows `folder` (the home folder when it is no folder), with its roots, folders and files.
  void ShowFolder(const std::string& folder);
  // The folder shown, with a trailing "/".
  std::string FolderPath() const;
  void SetFilter(const std::string& filter);

  ui::TComboBox* cboDrives;
  ui::TListBox* tvBrowser;
  ui::TListBox* lvContent;
  ui::TEdit* txtFile;
  ui::TComboBox* cboFilter;
  ui::TPanel* ButtonPanel1;
  ui::TButton* OKButton;
  ui::TButton* CancelButton;

private:
  void fillDrives();
  void fillFolders();
  void fillFiles();
  std::string folder_;
  std::vector<std::string> filterPatterns_;
};

}  // namespace ostrel::dialogs
