/*
 * Builds the list manager, text editor, text pad and selector forms and carries out the edits made
 * in them. Each constructor sizes the form first, then adds its docked strips and the central
 * control, which fills what the strips leave. In the text forms, menu entries, tool buttons and
 * shortcuts lead to an action's Click(), so the work is written once per action. Handlers change
 * the form's own controls and the files being edited; the caller takes over the result when the
 * form closes with OK.
 */
#include "ListForms.h"

#include <exception>
#include <unordered_set>
#include <vector>

#include "OwnForms.h"
#include "ostrel/dialogs/SimpleDialogs.h"
#include "ostrel/ui/MessageBox.h"

namespace ostrel::dialogs {

namespace {

// Buttons sit 3 below the top and are 22 high, which leaves 3 beneath them: 3 + 22 + 3 = 28.
constexpr int kToolBarHeight = 28;
constexpr int kToolButtonSize = 22;
constexpr const char* kEditorFilter = "Text Documents (*.txt)|*.txt|Any File (*.*)|*.*";
constexpr const char* kPadFilter = "Text Document (*.txt)|*.txt|Log Document (*.log)|*.log|Any File (*.*)|*.*";

bool confirmed(const std::string& question) { return dlgAsk(question) == 1; }

// A row of square buttons along the top of a form; `gap` separates groups.
class ToolBarBuilder {
public:
  // The builder is needed only while a form is being constructed: the click handlers hold the
  // action or the form, never the builder.
  ToolBarBuilder(ui::TForm& form, const char* name) : form_(form) {
    panel_ = place<ui::TPanel>(form, form, name, 0, 0, form.ClientWidth(), kToolBarHeight);
    panel_->SetBevelOuter(ui::bvNone);
    panel_->SetText("");
    panel_->SetAlign(ui::alTop);
  }
  ui::TPanel* panel() const { return panel_; }

  // `glyph` stands for the button's picture: a character or two that say what it does.
  ui::TSpeedButton* add(const char* name, const char* glyph, const char* hint, ui::TControl::NotifyEvent onClick) {
    auto* button = place<ui::TSpeedButton>(form_, *panel_, name, x_, 3, kToolButtonSize, kToolButtonSize);
    button->SetText(glyph);
    button->SetHint(hint);
    button->SetShowHint(true);
    button->OnClick = std::move(onClick);
    // Each button takes 22 + 1: the first three stand at 4, 27 and 50, the next would be at 73,
    // and a gap() before it moves it to 81.
    x_ += kToolButtonSize + 1;
    return button;
  }
  // A button that clicks `action`, with the action's caption as its hint.
  ui::TSpeedButton* add(const char* name, const char* glyph, ui::TMenuItem* action) {
    std::string hint;
    // The "&" marks the menu's access key and has no meaning in a hint: "Save &As..." becomes
    // "Save As...".
    for (char c : action->Caption())
      if (c != '&') hint += c;
    auto* button = add(name, glyph, "", [action](ui::TComponent&) { action->Click(); });
    button->SetHint(hint);
    return button;
  }
  void gap() { x_ += 8; }

private:
  ui::TForm& form_;
  ui::TPanel* panel_;
  int x_ = 4;
};

// An action: a menu item the form owns outside any menu (see ListForms.h).
ui::TMenuItem* makeAction(ui::TForm& form, const char* name, const char* caption, const char* shortCut,
                          std::function<void()> execute) {
  auto* action = new ui::TMenuItem(&form);
  action->SetName(name);
  action->SetCaption(caption);
  action->SetShortCut(ui::TextToShortCut(shortCut));
  action->OnClick = [execute = std::move(execute)](ui::TComponent&) { execute(); };
  return action;
}

// A menu entry that offers `action` (its caption and shortcut).
ui::TMenuItem* menuEntry(ui::TForm& form, ui::TMenuItem& parent, const std::string& name, ui::TMenuItem* action) {
  auto* item = new ui::TMenuItem(&form);
  item->SetName(name);
  // Caption and shortcut are copied once. A later change to the action, such as its check mark,
  // does not reach the entry and has to be made on both.
  item->SetCaption(action->Caption());
  item->SetShortCut(action->ShortCut());
  item->OnClick = [action](ui::TComponent&) { action->Click(); };
  parent.Add(item);
  return item;
}

ui::TMenuItem* topMenu(ui::TForm& form, ui::TMainMenu& menu, const char* name, const char* caption) {
  auto* item = new ui::TMenuItem(&form);
  item->SetName(name);
  item->SetCaption(caption);
  menu.Items().Add(item);
  return item;
}

ui::TMemo* editorMemo(ui::TForm& form) {
  auto* memo = place<ui::TMemo>(form, form, "memEdit", 0, 0, form.ClientWidth(), 100);
  memo->SetAlign(ui::alClient);
  memo->SetScrollBars(ui::ssAutoBoth);
  memo->WantTabs = true;
  memo->SetWordWrap(false);
  memo->SetColor(ui::clWindow);
  return memo;
}

// A file action's failure is told in a message box and leaves the dialog up, as the desktop's
// handler of unexpected errors does.
void reportingFailure(const std::function<void()>& work) {
  try {
    // An exception ends the rest of work as well, so steps placed after a load or save run only
    // when it succeeded. openFile() and saveAs() rely on this to keep FileName right.
    work();
  } catch (const std::exception& e) {
    ui::messageBox(e.what(), "Error", ui::kMbOk | ui::kMbIconError);
  }
}

// Saves the memo's lines to a file chosen in the save dialog; the name chosen, or "".
std::string saveMemoAs(ui::TMemo& memo, const char* filter) {
  const std::string name = dlgSave("Save As", filter, ".txt");
  // If writing fails, the exception leaves before the name is returned, so callers run this inside
  // reportingFailure().
  if (!name.empty()) memo.Lines().SaveToFile(name);
  return name;
}

}  // namespace

// Needs the form's client width to be set already. At a width of 724, Cancel starts at 724 - 8 -
// 75 = 641 and OK at 641 - 75 - 8 = 558. With PanelButtons::Close, ok stays nullptr and must not
// be used.
ButtonPanel makeButtonPanel(ui::TForm& form, PanelButtons buttons) {
  ButtonPanel result{buttonStrip(form, "ButtonPanel1", 38), nullptr, nullptr};
  const int right = form.ClientWidth() - 8 - 75;
  if (buttons == PanelButtons::Close) {
    result.cancel = kindButton(form, *result.panel, "CloseButton", ui::bkClose, right, 4);
    result.cancel->SetCancel(true);
    return result;
  }
  result.ok = kindButton(form, *result.panel, "OKButton", ui::bkOK, right - 75 - 8, 4);
  result.ok->SetDefault(true);
  result.cancel = kindButton(form, *result.panel, "CancelButton", ui::bkCancel, right, 4);
  result.cancel->SetCancel(true);
  return result;
}

void setUpListForm(ui::TForm& form, const std::string& name, const std::string& caption, int clientWidth,
                   int clientHeight, bool dialogBorder) {
  // Starts as a fixed dialog; a form without dialogBorder then gets the sizeable frame and one
  // more box.
  setUpDialogForm(form, name, caption, clientWidth, clientHeight);
  if (!dialogBorder) {
    form.SetBorderStyle(ui::bsSizeable);
    form.SetBorderIcons(1 | 4);  // the close and maximise boxes
  }
}

// ---- List manager -------------------------------------------------------------------------------

TfrmDLGListManager::TfrmDLGListManager() : ui::TForm(nullptr) {
  setUpListForm(*this, "frmDLGListManager", "List Manager", 724, 550, true);
  SetBorderStyle(ui::bsSingle);
  ToolBarBuilder bar(*this, "ToolBar1");
  ToolBar1 = bar.panel();
  ToolButton1 = bar.add("ToolButton1", "+", "Add Entry", [this](ui::TComponent&) { addEntry(); });
  ToolButton3 = bar.add("ToolButton3", "\u270E", "Edit Entry", [this](ui::TComponent&) { editEntry(); });
  ToolButton5 = bar.add("ToolButton5", "\u2212", "Delete Entry(s)", [this](ui::TComponent&) { deleteSelected(); });
  bar.gap();
  ToolButton7 = bar.add("ToolButton7", "\u2715", "Clear List", [this](ui::TComponent&) { clearList(); });
  ToolButton9 = bar.add("ToolButton9", "\u21C5", "Sort List", [this](ui::TComponent&) { sortList(); });
  bar.gap();
  ToolButton11 = bar.add("ToolButton11", "\u2191", "Move Entry Up", [this](ui::TComponent&) { moveCurrent(-1); });
  ToolButton12 = bar.add("ToolButton12", "\u2193", "Move Entry Down", [this](ui::TComponent&) { moveCurrent(1); });
  bar.gap();
  btnDeleteDuplicates = bar.add("btnDeleteDuplicates", "\u2261", "Remove Duplicate Entries",
                                [this](ui::TComponent&) { removeDuplicates(); });
  ButtonPanel1 = makeButtonPanel(*this, PanelButtons::OkCancel);
  lbList = place<ui::TListBox>(*this, *this, "lbList", 0, kToolBarHeight, 724, 400);
  lbList->SetAlign(ui::alClient);
  // With multiple selection the current row and the selected rows differ: editing and moving use
  // ItemIndex(), deleting uses Selected().
  lbList->SetMultiSelect(true);
  lbList->Style = ui::lbOwnerDrawFixed;
  lbList->ItemHeight = 22;
  SetActiveControl(lbList);
}

void TfrmDLGListManager::addEntry() {
  const std::string item = dlgInput(Text(), "Enter item:", "");
  if (!item.empty()) lbList->Items().Add(item);
}

void TfrmDLGListManager::editEntry() {
  const int index = lbList->ItemIndex();
  if (index < 0) return;
  const std::string item = dlgInput(Text(), "Edit item:", lbList->Items().Get(index));
  if (!item.empty()) {
    lbList->Items().Put(index, item);
    lbList->SetItemIndex(index);
  }
}

void TfrmDLGListManager::deleteSelected() {
  std::vector<int> selected;
  for (int i = 0; i < lbList->Items().Count(); ++i)
    if (lbList->Selected(i)) selected.push_back(i);
  // The indexes are gathered before the question so that it can name their number. With none
  // selected it asks about 0, and the loop below has nothing to do.
  if (!confirmed("Are you sure you want to delete these " + std::to_string(selected.size()) + " items?")) return;
  lbList->Items().BeginUpdate();
  // From the last to the first, since each deletion shifts the rows below it: with 1 and 3
  // selected, deleting 1 first would turn row 3 into row 2.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) lbList->Items().Delete(*it);
  lbList->Items().EndUpdate();
}

void TfrmDLGListManager::clearList() {
  if (confirmed("Are you sure you want to clear " + std::to_string(lbList->Items().Count()) + " items?"))
    lbList->Items().Clear();
}

void TfrmDLGListManager::sortList() {
  if (!confirmed("Sort list?")) return;
  // Sorted once, as the list box's own sorting would: later entries go to the end again.
  auto& items = static_cast<ui::TStringList&>(lbList->Items());
  // Sort() is reached through the cast above, which is unchecked and needs the list box to keep
  // its items in a TStringList.
  items.Sort();
}

void TfrmDLGListManager::moveCurrent(int by) {
  const int index = lbList->ItemIndex();
  const int target = index + by;
  // index has its own test because -1 moved down gives target 0, which would pass the range test.
  // The first row cannot go up, nor the last one down.
  if (index < 0 || target < 0 || target >= lbList->Items().Count()) return;
  lbList->Items().Move(index, target);
  // The current row and every selection are dropped first, so that no other row stays selected
  // beside the moved one.
  lbList->SetItemIndex(-1);
  for (int i = 0; i < lbList->Items().Count(); ++i) lbList->SetSelected(i, false);
  lbList->SetItemIndex(target);
}

void TfrmDLGListManager::removeDuplicates() {
  std::vector<std::string> kept;
  std::unordered_set<std::string> seen;  // the folded texts kept so far
  int duplicates = 0;
  for (int i = 0; i < lbList->Items().Count(); ++i) {
    const std::string& item = lbList->Items().Get(i);
    // insert() reports whether the folded text was new, so the first spelling wins: "Red", "blue",
    // "RED" keeps "Red" and "blue" and counts 1 duplicate. Only A to Z are folded; accented
    // letters of different case stay distinct.
    if (seen.insert(asciiLower(item)).second)
      kept.push_back(item);
    else
      ++duplicates;
  }
  if (duplicates == 0) {
    dlgMessage("No duplicates to remove!");
    return;
  }
  // Up to here the list is untouched, so a refusal needs no undoing. kept holds copies, which is
  // what lets the list be cleared before it is refilled.
  if (!confirmed("Okay to remove [" + std::to_string(duplicates) + "] items?")) return;
  lbList->Items().BeginUpdate();
  lbList->Items().Clear();
  for (const std::string& item : kept) lbList->Items().Add(item);
  lbList->Items().EndUpdate();
}

// ---- Text editor --------------------------------------------------------------------------------

TfrmDLGTextEditor::TfrmDLGTextEditor() : ui::TForm(nullptr) {
  setUpListForm(*this, "frmDLGTextEditor", "Text Editor", 802, 635, false);
  SetWindowState(ui::wsMaximized);
  // The handlers capture the form and read memEdit when they run, which is why they can be set up
  // before the memo exists.
  actFileNew = makeAction(*this, "actFileNew", "&New", "Ctrl+N", [this] { newText(); });
  actFileOpen = makeAction(*this, "actFileOpen", "&Open", "Ctrl+O", [this] { openFile(); });
  actFileSave = makeAction(*this, "actFileSave", "&Save", "Ctrl+S", [this] { save(); });
  actFileSaveAs = makeAction(*this, "actFileSaveAs", "Save &As...", "F12", [this] { saveAs(); });
  actFileExit = makeAction(*this, "actFileExit", "E&xit", "", [] {});
  actFileExit->SetVisible(false);
  actFileExit->SetEnabled(false);
  actEditCut = makeAction(*this, "actEditCut", "Cu&t", "Ctrl+X", [this] { memEdit->CutToClipboard(); });
  actEditCopy = makeAction(*this, "actEditCopy", "&Copy", "Ctrl+C", [this] { memEdit->CopyToClipboard(); });
  actEditPaste = makeAction(*this, "actEditPaste", "&Paste", "Ctrl+V", [this] { memEdit->PasteFromClipboard(); });
  actSettingsWordWrap = makeAction(*this, "actSettingsWordWrap", "&Word Wrap", "Ctrl+W", [this] { toggleWordWrap(); });
  actHelpAbout = makeAction(*this, "actHelpAbout", "&About", "Ctrl+F1", [this] { about(); });

  MainMenu1 = new ui::TMainMenu(this);
  MainMenu1->SetName("MainMenu1");
  ui::TMenuItem* file = topMenu(*this, *MainMenu1, "mnuFile", "&File");
  menuEntry(*this, *file, "mnuFileNew", actFileNew);
  menuEntry(*this, *file, "mnuFileOpen", actFileOpen);
  menuEntry(*this, *file, "mnuFileSave", actFileSave);
  menuEntry(*this, *file, "mnuFileSaveAs", actFileSaveAs);
  ui::TMenuItem* edit = topMenu(*this, *MainMenu1, "mnuEdit", "&Edit");
  menuEntry(*this, *edit, "mnuEditCut", actEditCut);
  menuEntry(*this, *edit, "mnuEditCopy", actEditCopy);
  menuEntry(*this, *edit, "mnuEditPaste", actEditPaste);
  ui::TMenuItem* settings = topMenu(*this, *MainMenu1, "mnuSettings", "&Settings");
  // toggleWordWrap() finds this entry by its name, and the end of the constructor takes it as the
  // first entry of its menu; both must follow a change here.
  menuEntry(*this, *settings, "mnuSettingsWordWrap", actSettingsWordWrap);
  ui::TMenuItem* help = topMenu(*this, *MainMenu1, "mnuHelp", "&Help");
  menuEntry(*this, *help, "mnuHelpAbout", actHelpAbout);
  SetMenu(MainMenu1);

  ToolBarBuilder bar(*this, "ToolBar1");
  ToolBar1 = bar.panel();
  bar.add("tbFileNew", "\u2B1A", actFileNew);
  bar.add("tbFileOpen", "\u2197", actFileOpen);
  bar.add("tbFileSave", "\u2193", actFileSave);
  bar.add("tbFileSaveAs", "\u21A7", actFileSaveAs);
  bar.gap();
  bar.add("tbEditCut", "\u2702", actEditCut);
  bar.add("tbEditCopy", "\u2750", actEditCopy);
  bar.add("tbEditPaste", "\u21E9", actEditPaste);
  bar.gap();
  bar.add("tbSettingsWordWrap", "\u21B5", actSettingsWordWrap);
  bar.add("tbHelpAbout", "?", actHelpAbout);
  ButtonPanel1 = makeButtonPanel(*this, PanelButtons::OkCancel);
  memEdit = editorMemo(*this);
  memEdit->SetBorderStyle(ui::bsNone);
  // The check mark starts from the memo's own setting.
  actSettingsWordWrap->SetChecked(memEdit->WordWrap());
  if (ui::TMenuItem* entry = settings->Items(0)) entry->SetChecked(memEdit->WordWrap());
  SetActiveControl(memEdit);
}

void TfrmDLGTextEditor::newText() {
  if (!confirmed("Are you sure, any unsaved progress will be lost?")) return;
  // Without a name the next Save asks for one instead of overwriting the file shown before.
  FileName.clear();
  memEdit->Lines().Clear();
}

void TfrmDLGTextEditor::openFile() {
  reportingFailure([this] {
    const std::string name = dlgOpen("Open", kEditorFilter);
    if (name.empty()) return;
    memEdit->Lines().LoadFromFile(name);
    // Reached only after a successful load; a failed one leaves Save aimed at the earlier file.
    FileName = name;
  });
}

void TfrmDLGTextEditor::save() {
  if (FileName.empty()) {
    saveAs();
    return;
  }
  reportingFailure([this] { memEdit->Lines().SaveToFile(FileName); });
}

void TfrmDLGTextEditor::saveAs() {
  reportingFailure([this] {
    // Both an empty name from the dialog and a failed write leave FileName as it was.
    if (std::string name = saveMemoAs(*memEdit, kEditorFilter); !name.empty()) FileName = std::move(name);
  });
}

void TfrmDLGTextEditor::toggleWordWrap() {
  const bool wrap = !memEdit->WordWrap();
  memEdit->SetWordWrap(wrap);
  // Three places hold the state: the memo, the action and the menu entry, which does not follow
  // the action by itself.
  actSettingsWordWrap->SetChecked(wrap);
  if (auto* entry = dynamic_cast<ui::TMenuItem*>(FindComponent("mnuSettingsWordWrap"))) entry->SetChecked(wrap);
}

void TfrmDLGTextEditor::about() { dlgMessage(AboutText.empty() ? "Text Editor, part of Ostrelan" : AboutText); }

// ---- Text pad -----------------------------------------------------------------------------------

TfrmDLGTextPad::TfrmDLGTextPad() : ui::TForm(nullptr) {
  setUpListForm(*this, "frmDLGTextPad", "Text Pad", 692, 509, true);
  // The pad keeps no file name, so every Ctrl+S asks where to save.
  actFileSaveAs = makeAction(*this, "actFileSaveAs", "Save As...", "Ctrl+S",
                             [this] { reportingFailure([this] { saveMemoAs(*memEdit, kPadFilter); }); });
  actEditCut = makeAction(*this, "actEditCut", "Cut", "Ctrl+X", [this] { memEdit->CutToClipboard(); });
  actEditCopy = makeAction(*this, "actEditCopy", "Copy", "Ctrl+C", [this] { memEdit->CopyToClipboard(); });
  actEditPaste = makeAction(*this, "actEditPaste", "Paste", "Ctrl+V", [this] { memEdit->PasteFromClipboard(); });
  ToolBarBuilder bar(*this, "tbTextPad");
  tbTextPad = bar.panel();
  bar.add("tbFileSaveAs", "\u21A7", actFileSaveAs);
  bar.gap();
  bar.add("tbEditCut", "\u2702", actEditCut);
  bar.add("tbEditCopy", "\u2750", actEditCopy);
  bar.add("tbEditPaste", "\u21E9", actEditPaste);
  ButtonPanel1 = makeButtonPanel(*this, PanelButtons::OkCancel);
  memEdit = editorMemo(*this);
  memEdit->Font().SetName("Courier New");
  memEdit->Font().SetHeight(-13);
  // The pad has no menu to carry Save As's shortcut; the memo does Cut, Copy and Paste itself.
  memEdit->OnKeyDown = [this](ui::TComponent&, uint16_t& key, uint16_t shift) {
    if (ui::ShortCutOf(key, shift) != actFileSaveAs->ShortCut()) return;
    // A key of 0 counts as handled, so the memo does not act on Ctrl+S as well.
    key = 0;
    actFileSaveAs->Click();
  };
  SetActiveControl(memEdit);
}

// Relies on the constructor having built the panel with an OK button, since ok is used without a
// test. OK also stops being the default button, so that Enter does not press it while it is
// hidden.
void TfrmDLGTextPad::SetReadOnly() {
  ButtonPanel1.ok->SetVisible(false);
  ButtonPanel1.ok->SetEnabled(false);
  ButtonPanel1.ok->SetDefault(false);
  actEditPaste->SetEnabled(false);
  // The tool button clicks the action but does not mirror its enabled state, so it is disabled
  // separately.
  if (auto* button = dynamic_cast<ui::TControl*>(FindComponent("tbEditPaste"))) button->SetEnabled(false);
  memEdit->SetReadOnly(true);
}

// ---- Selector -----------------------------------------------------------------------------------

TfrmDLGSelector::TfrmDLGSelector() : ui::TForm(nullptr) {
  setUpListForm(*this, "frmDLGSelector", "Selector", 320, 240, false);
  ButtonPanel1 = makeButtonPanel(*this, PanelButtons::OkCancel);
  lbSelector = place<ui::TListBox>(*this, *this, "lbSelector", 0, 0, 320, 200);
  lbSelector->SetAlign(ui::alClient);
  lbSelector->BorderStyle = ui::bsNone;
  lbSelector->OnDblClick = [this](ui::TComponent&) {
    // A double click while no row is chosen does not close the form; otherwise it counts as OK,
    // and dlgSelector() then reads ItemIndex().
    if (lbSelector->ItemIndex() >= 0) ButtonPanel1.ok->Click();
  };
  SetActiveControl(lbSelector);
}

}  // namespace ostrel::dialogs
