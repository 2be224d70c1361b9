// Forms, menus and the application object.
//
// A modal form (ShowModal) runs in one of three ways, chosen when it is shown:
//  - an answer file is given (ModalRun.h): each step sets controls by their names ("set Edit1
//    hello", "set CheckBox1 1", "set ListBox1 <item text or index>") and presses a button or menu
//    item by its name ("press btnOK"); the form stays up, taking step after step, until its
//    ModalResult is set or it is closed. Timers that are due fire before each step. With no step
//    left the form is cancelled (mrCancel) and the run ends with a non-zero status.
//  - there is a display: the widget set shows the form and the person answers it.
//  - neither: the form is cancelled at once, which ends the run with a non-zero status naming the
//    form, as no one can answer it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/ui/Controls.h"
#include "ostrel/ui/Graphics.h"

namespace ostrel::ui {

// ---- Menus --------------------------------------------------------------------------------------

class TMenu;

class TMenuItem : public TComponent {
public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  std::string ClassName() const override { return "TMenuItem"; }

  int Count() const { return static_cast<int>(items_.size()); }
  // EControlError "Menu index out of range" outside 0..Count-1.
  TMenuItem* Items(int index) const;
  // Inserts `item` at `index` (0..Count); an item that has a parent menu item already, or that is
  // this item or one of its parents, is an EControlError.
  void Insert(int index, TMenuItem* item);
  void Add(TMenuItem* item) { Insert(Count(), item); }
  // Takes the item at `index` out of this one; its owner still destroys it.
  void Delete(int index);
  void Remove(TMenuItem* item);
  // Takes every item out and destroys those that nobody else owns.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  // The item whose caption, without its "&" marks, matches (ASCII case ignored), or nullptr.
  TMenuItem* Find(std::string_view caption) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const { return parent_ != nullptr ? parent_->IndexOf(this) : -1; }
  void SetMenuIndex(int index);
  // The menu this item belongs to (through its topmost parent), or nullptr.
  TMenu* GetParentMenu() const;
  bool IsLine() const { return caption_ == "-"; }
  // A command number unique among the process's menu items.
  uint16_t Command() const { return command_; }
  // Inserts a separator before or after `item` (a child of this one); returns its index.
  int InsertNewLineBefore(TMenuItem* item);
  int InsertNewLineAfter(TMenuItem* item);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  bool RadioItem() const { return radioItem_; }
  void SetRadioItem(bool value);
  uint8_t GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(uint8_t index) { groupIndex_ = index; }
  uint16_t ShortCut() const { return shortCut_; }
  void SetShortCut(uint16_t shortCut);
  std::string Hint;
  int32_t HelpContext = 0;
  int32_t ImageIndex = -1;
  uint8_t AutoHotkeys = 2;        // maParent
  uint8_t AutoLineReduction = 2;  // maParent

  // OnClick; a radio item is checked and the others of its group unchecked.
  void Click();
  TControl::NotifyEvent OnClick;
  // The item's picture, kept for scripts to draw on and read back.
  TBitmap& Bitmap();

private:
  friend class TMenu;
  void changed();

  std::unique_ptr<TBitmap> bitmap_;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  TMenu* menu_ = nullptr;  // set on the root item of a menu
  std::string caption_;
  bool checked_ = false, enabled_ = true, visible_ = true, default_ = false, radioItem_ = false;
  uint8_t groupIndex_ = 0;
  uint16_t shortCut_ = 0;
  uint16_t command_ = 0;
};

enum TFindItemKind : uint8_t { fkCommand, fkHandle, fkShortCut };

class TMenu : public TComponent {
public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  std::string ClassName() const override { return "TMenu"; }
  // The root item: the menu's entries are its items.
  TMenuItem& Items() { return *items_; }
  TMenuItem* FindItem(int value, uint8_t kind) const;
  // Clicks the item of that command number; false when there is none.
  bool DispatchCommand(uint16_t command);
  bool OwnerDraw = false;
  bool ParentBiDiMode = true;
  uint8_t BiDiMode = 0;
  uint8_t AutoHotkeys = 0;        // maAutomatic
  uint8_t AutoLineReduction = 0;  // maAutomatic

  // Told when an item of the menu changed (the forms showing it rebuild their menu bars).
  std::function<void()> OnHostChange;

private:
  std::unique_ptr<TMenuItem> items_;
};

class TMainMenu : public TMenu {
public:
  using TMenu::TMenu;
  std::string ClassName() const override { return "TMainMenu"; }
  bool AutoMerge = false;
  // Adds the items of `menu` to this one's (shown after them) until Unmerge.
  void Merge(TMainMenu* menu);
  void Unmerge(TMainMenu* menu);
  const std::vector<TMainMenu*>& Merged() const { return merged_; }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  std::vector<TMainMenu*> merged_;
};

enum TPopupAlignment : uint8_t { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
  using TMenu::TMenu;
  std::string ClassName() const override { return "TPopupMenu"; }
  // OnPopup, then the menu at screen point (x, y); an item picked is clicked. Without a display it
  // is a modal run answered by "press <item name>".
  void Popup(int x, int y);
  TComponent* PopupComponent = nullptr;
  uint8_t Alignment = paLeft;
  bool AutoPopup = true;
  int32_t HelpContext = 0;
  uint8_t MenuAnimation = 0;
  uint8_t TrackButton = 0;
  TControl::NotifyEvent OnPopup;
};

// "Ctrl+A", "Shift+F5", "Alt+Del", ... and back; an unknown text gives 0.
std::string ShortCutToText(uint16_t shortCut);
uint16_t TextToShortCut(std::string_view text);
// The shortcut of a key pressed with the modifiers of `shift` (TShiftBit bits).
uint16_t ShortCutOf(uint16_t key, uint16_t shift);

// ---- Forms --------------------------------------------------------------------------------------

enum TScrollBarKind : uint8_t { sbHorizontal, sbVertical };

class TControlScrollBar : public TPersistent {
public:
  explicit TControlScrollBar(uint8_t kind) : kind_(kind) {}
  std::string ClassName() const override { return "TControlScrollBar"; }
  void Assign(const TPersistent& source) override;
  uint8_t Kind() const { return kind_; }
  int Range() const { return range_; }
  void SetRange(int range);
  int Position() const { return position_; }
  // Clamped to 0..Range.
  void SetPosition(int position);
  uint16_t Margin = 0;
  int16_t Increment = 8;
  bool Tracking = false;
  bool Visible = true;

private:
  uint8_t kind_;
  int range_ = 0;
  int position_ = 0;
};

class TScrollingWinControl : public TWinControl {
public:
  explicit TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}
  std::string ClassName() const override { return "TScrollingWinControl"; }
  TControlScrollBar& HorzScrollBar() { return horz_; }
  TControlScrollBar& VertScrollBar() { return vert_; }
  // Scrolls so that `control` (a child) is in view.
  void ScrollInView(TControl* control);
  bool AutoScroll = true;

private:
  TControlScrollBar horz_{sbHorizontal};
  TControlScrollBar vert_{sbVertical};
};

enum TBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };

class TScrollBox : public TScrollingWinControl {
public:
  explicit TScrollBox(TComponent* owner);
  std::string ClassName() const override { return "TScrollBox"; }
  WidgetKind Kind() const override { return WidgetKind::ScrollBox; }
  uint8_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(uint8_t style);

private:
  uint8_t borderStyle_ = bsSingle;
};

enum TCloseAction : uint8_t { caNone, caHide, caFree, caMinimize };
enum TWindowState : uint8_t { wsNormal, wsMinimized, wsMaximized };
enum TPosition : uint8_t {
  poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter,
  poOwnerFormCenter
};

inline constexpr int mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6,
                     mrNo = 7, mrAll = 8, mrNoToAll = 9, mrYesToAll = 10;

class TForm : public TScrollingWinControl {
public:
  using CloseEvent = std::function<void(TComponent& sender, uint8_t& action)>;
  using CloseQueryEvent = std::function<void(TComponent& sender, bool& canClose)>;

  // A form starts hidden, 320 x 240 at (0, 0).
  explicit TForm(TComponent* owner);
  ~TForm() override;
  std::string ClassName() const override { return "TForm"; }
  WidgetKind Kind() const override { return WidgetKind::Form; }

  // Shows the form (not modal) and fires OnShow; Hide fires OnHide.
  void SetVisible(bool visible) override;
  void Hide() override { SetVisible(false); }
  // Runs the form modally (see the top of this file) and gives its ModalResult.
  int ShowModal();
  bool Modal() const { return modal_; }
  // CloseQuery, then OnClose decides: hide (a modal form: ModalResult mrCancel unless set), free
  // (Release), minimize or nothing.
  void Close();
  // OnCloseQuery's answer (true without a handler).
  bool CloseQuery();
  // Destroys the form once the events that are running have returned.
  void Release();

  // False once the form is destroyed: held by code that runs script handlers and must not touch a
  // form a handler freed.
  std::shared_ptr<bool> AliveFlag() const { return alive_; }

  int ModalResult() const { return modalResult_; }
  // A modal form ends its run once this is not mrNone.
  void SetModalResult(int result) { modalResult_ = result; }

  uint8_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(uint8_t style);
  uint8_t BorderIcons() const { return borderIcons_; }
  void SetBorderIcons(uint8_t icons);
  uint8_t Position() const { return position_; }
  void SetPosition(uint8_t position);
  uint8_t WindowState() const { return windowState_; }
  void SetWindowState(uint8_t state);
  // A script's own form waits for an answer that only a person gives: run headless without an
  // answer file it ends the run with a non-zero status. The dialogs of the system turn this off:
  // they are cancelled quietly then, as the standard dialogs are.
  bool NeedsAnswer = true;
  uint8_t FormStyle = 0;
  bool KeyPreview = false;
  int PixelsPerInch = 96;
  uint8_t PrintScale = 1;  // poProportional
  bool Scaled = true;
  bool DropTarget = false;
  bool Ctl3D = true;
  uint8_t TileMode = 0;

  TMainMenu* Menu() const { return menu_; }
  void SetMenu(TMainMenu* menu);
  TWinControl* ActiveControl() const { return activeControl_; }
  // A control of this form that can take the focus, or nil.
  void SetActiveControl(TWinControl* control);
  bool Active() const;

  // Every control on the form, in parent order, depth first.
  std::vector<TControl*> AllControls();
  // The control or menu item named `name` (ASCII case ignored) on the form or owned by it.
  TComponent* FindByName(std::string_view name);

  TControl::NotifyEvent OnActivate, OnCreate, OnDestroy, OnDeactivate, OnHide, OnShow;
  CloseEvent OnClose;
  CloseQueryEvent OnCloseQuery;

  // The person asked to close the window: Close, as a script's Close does.
  void CloseByUser() { Close(); }
  void Activated() { fire(OnActivate); }
  void Deactivated() { fire(OnDeactivate); }

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void runByAnswers(const std::shared_ptr<bool>& alive);
  bool applyAnswerStep();

  int modalResult_ = mrNone;
  bool modal_ = false;
  uint8_t borderStyle_ = bsSizeable;
  uint8_t borderIcons_ = 0b0111;  // system menu, minimize, maximize
  uint8_t position_ = poDesigned;
  uint8_t windowState_ = wsNormal;
  TMainMenu* menu_ = nullptr;
  TWinControl* activeControl_ = nullptr;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// ---- The application ----------------------------------------------------------------------------

class TApplication : public TComponent {
public:
  using IdleEvent = std::function<void(TComponent& sender, bool& done)>;

  TApplication();
  ~TApplication() override;
  std::string ClassName() const override { return "TApplication"; }

  // Delivers the events that wait (the widget set's, due timers, forms released), then returns.
  void ProcessMessages();
  // Runs events until Terminate is called or no form is showing.
  void Run();
  void Terminate() { terminated_ = true; }
  bool Terminated() const { return terminated_; }
  void Minimize();
  void Restore();

  // The first form made after the host's own, and forgotten when it goes.
  TForm* MainForm() const { return mainForm_; }
  void FormCreated(TForm& form);
  void FormDestroyed(TForm& form);
  // The host's own form: never the main form, and never destroyed by Release (the host owns it;
  // releasing it only hides it).
  void SetHostForm(TForm* form) { hostForm_ = form; }
  TForm* HostForm() const { return hostForm_; }

  std::string Title;
  std::string Hint;
  std::string HelpFile;
  bool ShowHint = true;
  bool ShowMainForm = true;
  bool UpdateFormatSettings = true;
  TColor HintColor = systemColor(24);  // clInfoBk
  int HintPause = 500;
  int HintShortPause = 50;
  int HintHidePause = 2500;
  int32_t DialogHandle = 0;
  bool Active() const;

  TControl::NotifyEvent OnActivate, OnDeactivate, OnHint, OnMinimize, OnRestore;
  IdleEvent OnIdle;
  std::function<bool(TComponent&, uint16_t command, int32_t data, bool& callHelp)> OnHelp;

  // ---- For timers and forms ------------------------------------------------------------------
  void AddTimer(TTimer* timer);
  void RemoveTimer(TTimer* timer);
  const std::vector<TTimer*>& Timers() const { return timers_; }
  // Fires the timers whose time has come (when no widget set runs them).
  void FireDueTimers();
  // Forms given to Release, destroyed at the next ProcessMessages or the end of a modal run.
  void QueueRelease(TForm* form);
  void ReleaseQueued();

private:
  bool terminated_ = false;
  TForm* mainForm_ = nullptr;
  TForm* hostForm_ = nullptr;
  std::vector<TTimer*> timers_;
  std::vector<TForm*> released_;
};

// The process's application object.
TApplication& Application();

}  // namespace ostrel::ui
