/*
 * Lays out the question, warning, login and file-choosing dialogs and holds small helpers that
 * other forms share. Each constructor calls setUpDialogForm() first, because the button strip
 * takes its width from the form. Most of the logic is in the file chooser: ShowFolder() settles
 * folder_ and refills the roots, folders and files from it, and a click on a folder or a change of
 * root leads back there. SetFilter() changes which names are listed, and a click on a file puts
 * its full path in txtFile.
 */
#include "OwnForms.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ostrel/dialogs/SimpleDialogs.h"
#include "ostrel/platform/ShellFolders.h"

namespace ostrel::dialogs {

namespace {

namespace fs = std::filesystem;

// Without border or tab stop the memo reads like plain text, and Tab passes over it.
void readOnlyMemo(ui::TMemo& memo, uint8_t scrollBars) {
  memo.SetReadOnly(true);
  memo.SetColor(ui::clWhite);
  memo.SetBorderStyle(ui::bsNone);
  memo.SetScrollBars(scrollBars);
  memo.SetTabStop(false);
}

bool isFolder(const std::string& path) {
  std::error_code ec;
  // A missing or unreadable path gives false instead of an exception.
  return !path.empty() && fs::is_directory(path, ec);
}

std::string withTrailingSlash(std::string path) {
  // An empty path also becomes "/"; the test for it comes first because back() needs a non-empty
  // string.
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

// Bytes outside A to Z stay as they are, so UTF-8 text is not damaged and the locale plays no
// part.
std::string asciiLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

ui::TPanel* buttonStrip(ui::TForm& form, const char* name, int height) {
  auto* panel = place<ui::TPanel>(form, form, name, 0, 0, form.ClientWidth(), height);
  panel->SetBevelOuter(ui::bvNone);
  panel->SetText("");
  panel->SetAlign(ui::alBottom);
  return panel;
}

ui::TBitBtn* kindButton(ui::TForm& form, ui::TWinControl& parent, const char* name, uint8_t kind, int left, int top) {
  // Callers work out positions from this size, as in 457 - 8 - 75 for a button 8 from the right
  // edge.
  auto* button = place<ui::TBitBtn>(form, parent, name, left, top, 75, 30);
  button->SetBitBtnKind(kind);
  return button;
}

void setUpDialogForm(ui::TForm& form, const std::string& name, const std::string& caption, int clientWidth,
                     int clientHeight) {
  form.SetName(name);
  form.SetText(caption);
  form.NeedsAnswer = false;
  form.SetBorderStyle(ui::bsDialog);
  form.SetBorderIcons(1);  // the system menu (close box) only
  form.SetPosition(ui::poScreenCenter);
  form.SetClientWidth(clientWidth);
  form.SetClientHeight(clientHeight);
}

TfrmAsk::TfrmAsk() : ui::TForm(nullptr) {
  setUpDialogForm(*this, "frmAsk", "Question", 457, 122);
  pnlButtons = buttonStrip(*this, "pnlButtons", 34);
  BitBtn1 = kindButton(*this, *pnlButtons, "BitBtn1", ui::bkYes, 8, 2);
  BitBtn2 = kindButton(*this, *pnlButtons, "BitBtn2", ui::bkNo, 457 - 8 - 75, 2);
  Memo1 = place<ui::TMemo>(*this, *this, "Memo1", 0, 0, 457, 88);
  Memo1->SetAlign(ui::alClient);
  readOnlyMemo(*Memo1, ui::ssAutoVertical);
  Memo1->SetAlignment(ui::taCenter);
  Memo1->Font().SetName("Arial");
  Memo1->Font().SetHeight(-13);
  Memo1->SetText("Question Here?");
  SetActiveControl(BitBtn1);
}

TfrmDLGWarning::TfrmDLGWarning() : ui::TForm(nullptr) {
  setUpDialogForm(*this, "frmDLGWarning", "Warning / Message", 438, 170);
  SetColor(ui::clWhite);
  FormStyle = 3;  // stays on top
  ButtonPanel1 = buttonStrip(*this, "ButtonPanel1", 38);
  CloseButton = kindButton(*this, *ButtonPanel1, "CloseButton", ui::bkClose, 438 - 8 - 75, 4);
  imgWarning = place<ui::TImage>(*this, *this, "imgWarning", 4, 4, 128, 124);
  imgWarning->Center = true;
  imgWarning->Stretch = true;
  stTitle = place<ui::TLabel>(*this, *this, "stTitle", 140, 4, 294, 28);
  stTitle->SetAutoSize(false);
  stTitle->SetAlignment(ui::taCenter);
  stTitle->Font().SetColor(0x0000FF);  // red
  stTitle->Font().SetStyle(1u << ui::fsBold);
  stTitle->Font().SetHeight(-21);
  stTitle->SetText("Warning!");
  memMSG = place<ui::TMemo>(*this, *this, "memMSG", 140, 36, 294, 70);
  readOnlyMemo(*memMSG, ui::ssAutoBoth);
  chkNotAgain = place<ui::TCheckBox>(*this, *this, "chkNotAgain", 140, 110, 200, 19);
  chkNotAgain->SetText("Don't Show Again ? ");
  // The picture and the title close the form as the Close button does.
  const auto close = [this](ui::TComponent&) { Close(); };
  imgWarning->OnClick = close;
  stTitle->OnClick = close;
  SetActiveControl(CloseButton);
}

void TfrmDLGWarning::peersCreated() {
  ui::TBitmap& sign = imgWarning->Picture().Bitmap();
  // A picture already present is kept, and a second call finds the sign drawn and does nothing.
  if (!sign.Empty()) return;
  sign.SetSize(128, 128);
  ui::TCanvas& canvas = sign.Canvas();
  canvas.Brush().SetColor(ui::clWhite);
  canvas.FillRect(ui::TRect{0, 0, 128, 128});
  // An amber triangle with a dark edge, and a black exclamation mark in it.
  canvas.Pen().SetColor(0x202020);
  canvas.Pen().SetWidth(4);
  // Colours hold red in the lowest byte, so 0x00C0FF is red FF, green C0 and blue 00.
  canvas.Brush().SetColor(0x00C0FF);
  // Drawn before the mark, which it would otherwise cover. The lower corners lie 58 to either side
  // of x = 64, and the bar and dot that follow are centred on nearly the same line.
  canvas.Polygon({{64, 10}, {122, 114}, {6, 114}});
  canvas.Pen().SetWidth(1);
  canvas.Pen().SetColor(ui::clBlack);
  canvas.Brush().SetColor(ui::clBlack);
  canvas.RoundRect(57, 42, 72, 88, 10, 10);
  canvas.Ellipse(56, 94, 73, 111);
}

TfrmUserPass::TfrmUserPass() : ui::TForm(nullptr) {
  setUpDialogForm(*this, "frmUserPass", "Enter your Username and Password", 320, 117);
  pnlButtons = buttonStrip(*this, "pnlButtons", 34);
  BitBtn1 = kindButton(*this, *pnlButtons, "BitBtn1", ui::bkOK, 8, 2);
  BitBtn2 = kindButton(*this, *pnlButtons, "BitBtn2", ui::bkCancel, 320 - 8 - 75, 2);
  gbUsername = place<ui::TGroupBox>(*this, *this, "gbUsername", 4, 1, 312, 40);
  gbUsername->SetText("&Username");
  // Positions count from the group box, its parent: 8 + 296 + 8 fills its width of 312.
  txtUsername = place<ui::TEdit>(*this, *gbUsername, "txtUsername", 8, 15, 296, 22);
  gbPassword = place<ui::TGroupBox>(*this, *this, "gbPassword", 4, 42, 312, 40);
  gbPassword->SetText("&Password");
  txtPassword = place<ui::TEdit>(*this, *gbPassword, "txtPassword", 8, 15, 296, 22);
  // Masks only what is drawn; Text() still gives the password as typed.
  txtPassword->SetPasswordChar('*');
  SetActiveControl(txtUsername);
}

TfrmDLGOpenSave::TfrmDLGOpenSave() : ui::TForm(nullptr) {
  setUpDialogForm(*this, "frmDLGOpenSave", "Open/Save", 594, 340);
  SetColor(0xC0C0C0);  // silver
  ButtonPanel1 = buttonStrip(*this, "ButtonPanel1", 38);
  OKButton = place<ui::TButton>(*this, *ButtonPanel1, "OKButton", 594 - 2 * (75 + 8), 4, 75, 30);
  OKButton->SetText("&OK");
  OKButton->ModalResult = ui::mrOk;
  OKButton->SetDefault(true);
  CancelButton = place<ui::TButton>(*this, *ButtonPanel1, "CancelButton", 594 - 75 - 8, 4, 75, 30);
  CancelButton->SetText("Cancel");
  CancelButton->ModalResult = ui::mrCancel;
  CancelButton->SetCancel(true);
  cboDrives = place<ui::TComboBox>(*this, *this, "cboDrives", 4, 4, 203, 25);
  cboDrives->SetStyle(ui::csDropDownList);
  tvBrowser = place<ui::TListBox>(*this, *this, "tvBrowser", 4, 33, 203, 231);
  lvContent = place<ui::TListBox>(*this, *this, "lvContent", 215, 4, 375, 260);
  txtFile = place<ui::TEdit>(*this, *this, "txtFile", 4, 270, 380, 25);
  cboFilter = place<ui::TComboBox>(*this, *this, "cboFilter", 390, 270, 200, 25);
  cboFilter->SetStyle(ui::csDropDownList);

  cboDrives->OnChange = [this](ui::TComponent&) {
    if (cboDrives->ItemIndex() >= 0) ShowFolder(cboDrives->Items().Get(cboDrives->ItemIndex()));
  };
  // Refilled on opening so that media mounted since the last look appear.
  cboDrives->OnDropDown = [this](ui::TComponent&) { fillDrives(); };
  tvBrowser->OnClick = [this](ui::TComponent&) {
    const int index = tvBrowser->ItemIndex();
    if (index < 0) return;
    const std::string name = tvBrowser->Items().Get(index);
    // parent_path() goes up one level only because folder_ has no trailing slash: "/home/u" gives
    // "/home", but "/home/u/" would give "/home/u".
    ShowFolder(name == ".." ? fs::path(folder_).parent_path().string() : FolderPath() + name);
  };
  lvContent->OnClick = [this](ui::TComponent&) {
    if (lvContent->ItemIndex() >= 0) txtFile->SetText(FolderPath() + lvContent->Items().Get(lvContent->ItemIndex()));
  };
  lvContent->OnDblClick = [this](ui::TComponent&) {
    // The click that comes first has already put the path in txtFile, so pressing OK takes that
    // file.
    if (!txtFile->Text().empty()) OKButton->Click();
  };
  cboFilter->OnChange = [this](ui::TComponent&) { fillFiles(); };
  SetActiveControl(txtFile);
}

std::string TfrmDLGOpenSave::FolderPath() const { return withTrailingSlash(folder_); }

void TfrmDLGOpenSave::ShowFolder(const std::string& folder) {
  std::error_code ec;
  // Anything that is no folder falls back to the home folder. folder may be a text held by
  // cboDrives, which fillDrives() clears, so it is read here and not after.
  std::string wanted = isFolder(folder) ? fs::weakly_canonical(folder, ec).string() : platform::homeFolder();
  if (ec || wanted.empty()) wanted = "/";
  if (wanted.size() > 1 && wanted.back() == '/') wanted.pop_back();
  // Set before the three fills, since they all read it.
  folder_ = wanted;
  fillDrives();
  fillFolders();
  fillFiles();
}

void TfrmDLGOpenSave::SetFilter(const std::string& filter) {
  cboFilter->Items().Clear();
  filterPatterns_.clear();
  // Descriptions and patterns are added in step, so a position in cboFilter is also the index into
  // filterPatterns_.
  for (const FilterEntry& entry : parseFilter(filter)) {
    cboFilter->Items().Add(entry.description);
    filterPatterns_.push_back(entry.patterns);
  }
  if (cboFilter->Items().Count() > 0) cboFilter->SetItemIndex(0);
  fillFiles();
}

// The roots a desktop without drive letters has: the file system's root, the home folder and the
// mounted media.
void TfrmDLGOpenSave::fillDrives() {
  std::vector<std::string> roots{"/", withTrailingSlash(platform::homeFolder())};
  const char* user = std::getenv("USER");
  std::vector<std::string> mountParents{"/mnt"};
  if (user != nullptr && *user != '\0') {
    mountParents.push_back(std::string("/media/") + user);
    mountParents.push_back(std::string("/run/media/") + user);
  }
  for (const std::string& parent : mountParents) {
    std::error_code ec;
    // A parent that does not exist sets ec, and the loop is skipped without an exception.
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_directory(ec)) roots.push_back(withTrailingSlash(it->path().string()));
  }
  std::string selected;
  // The longest matching root wins: "/home/u/docs/" starts with both "/" and "/home/u/", and the
  // second is chosen. The trailing slashes keep "/home/u/" from matching "/home/user/".
  for (const std::string& root : roots)
    if (FolderPath().rfind(root, 0) == 0 && root.size() > selected.size()) selected = root;
  cboDrives->Items().Clear();
  for (const std::string& root : roots) cboDrives->Items().Add(root);
  cboDrives->SetItemIndex(cboDrives->Items().IndexOf(selected));
}

void TfrmDLGOpenSave::fillFolders() {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_directory(ec)) names.push_back(it->path().filename().string());
  // The directory comes in no fixed order; this sort goes by byte value, so capitals come before
  // small letters.
  std::sort(names.begin(), names.end());
  tvBrowser->Items().Clear();
  // Goes above the sorted names; the root has no parent to go to.
  if (folder_ != "/") tvBrowser->Items().Add("..");
  for (const std::string& name : names) tvBrowser->Items().Add(name);
}

void TfrmDLGOpenSave::fillFiles() {
  const int filter = cboFilter->ItemIndex();
  // ItemIndex() is -1 while no filter is chosen; then, as for an index past the patterns, "*" is
  // used.
  const std::string patterns = filter >= 0 && filter < static_cast<int>(filterPatterns_.size()) ? filterPatterns_[static_cast<size_t>(filter)] : "*";
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    // Whatever is not a folder goes on to the pattern test, even a link whose target is gone.
    if (it->is_directory(ec)) continue;
    const std::string name = it->path().filename().string();
    if (matchesPatterns(name, patterns)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  lvContent->Items().Clear();
  for (const std::string& name : names) lvContent->Items().Add(name);
}

}  // namespace ostrel::dialogs
