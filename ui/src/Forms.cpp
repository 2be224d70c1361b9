/*
 * Runs forms, modal and not, and the application loop, with a widget set or without one. A modal
 * form is run by the widget set or, when there is an answer file or no widget set, by
 * runByAnswers, which fires timers, releases forms and applies one answer step per pass until a
 * result is set. Event handlers may destroy the form they are called for, so code that goes on
 * after one holds the shared alive flag and tests it first. Release only queues a form with the
 * application; ReleaseQueued deletes it once it is not modal.
 */
#include "ostrel/ui/Forms.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "ostrel/platform/System.h"
#include "ostrel/ui/ModalRun.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {

namespace {

// Folds only the ASCII letters, so other bytes must match exactly. Passing both ends to std::equal
// makes texts of different length unequal instead of reading past the shorter one.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Depth first, with a parent listed before its children; FindByName takes the first match in this
// order.
void collectControls(TWinControl& parent, std::vector<TControl*>& out) {
  for (int i = 0; i < parent.ControlCount(); ++i) {
    TControl* c = parent.Controls(i);
    out.push_back(c);
    if (auto* w = dynamic_cast<TWinControl*>(c)) collectControls(*w, out);
  }
}

void collectMenuItems(TMenuItem& item, std::vector<TMenuItem*>& out) {
  for (int i = 0; i < item.Count(); ++i) {
    out.push_back(item.Items(i));
    collectMenuItems(*item.Items(i), out);
  }
}

// The enabled menu item of `form` (in its main menu, or owned by it outside any menu, as an action
// is) whose shortcut `text` spells ("Ctrl+N", "F12"), or nullptr.
TMenuItem* itemWithShortCut(TForm& form, std::string_view text) {
  const uint16_t shortCut = TextToShortCut(text);
  // Zero means the text spells no shortcut. Going on would match an enabled item whose own
  // shortcut is zero.
  if (shortCut == 0) return nullptr;
  std::vector<TMenuItem*> items;
  if (form.Menu() != nullptr) collectMenuItems(form.Menu()->Items(), items);
  for (int i = 0; i < form.ComponentCount(); ++i)
    if (auto* item = dynamic_cast<TMenuItem*>(form.Components(i))) items.push_back(item);
  // Menu items come before owned ones, so they win when two share a shortcut. An item that is both
  // is listed twice, which changes nothing, as the first match is returned.
  for (TMenuItem* item : items)
    if (item->ShortCut() == shortCut && item->Enabled()) return item;
  return nullptr;
}

// "press <name> [right] [at <x> <y>]": a mouse click on a control (one that no "press" clicks
// otherwise) of `form` (at its centre unless
// a point is given; the left button unless "right"). False when the text is no such click.
bool clickWithMouse(TForm& form, std::string_view text) {
  std::vector<std::string> words;
  for (size_t start = 0; start < text.size();) {
    // A missing space gives npos, which min cuts to the end of the text. Runs of spaces give empty
    // pieces, which are skipped.
    const size_t end = std::min(text.find(' ', start), text.size());
    if (end > start) words.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  if (words.empty()) return false;
  auto* control = dynamic_cast<TControl*>(form.FindByName(words[0]));
  if (control == nullptr) return false;
  size_t next = 1;
  const bool right = next < words.size() && sameIgnoringCase(words[next], "right");
  if (right || (next < words.size() && sameIgnoringCase(words[next], "left"))) ++next;
  int x = control->Width() / 2, y = control->Height() / 2;
  if (next < words.size()) {
    // The point must be the last thing in the text. For "Grid right at 10 20" there are 5 words
    // and next is 2 after "right", so 2 + 3 matches; "Grid at 10" has 3 words with next 1 and is
    // refused.
    if (words.size() != next + 3 || !sameIgnoringCase(words[next], "at")) return false;
    char* end = nullptr;
    x = static_cast<int>(std::strtol(words[next + 1].c_str(), &end, 10));
    // strtol stops at the first character that is no digit, so "12px" leaves end on "p" and the
    // text is refused.
    if (*end != '\0') return false;
    y = static_cast<int>(std::strtol(words[next + 2].c_str(), &end, 10));
    if (*end != '\0') return false;
  }
  if (!control->Enabled()) return true;  // a click on a disabled control does nothing
  const uint8_t button = right ? mbRight : mbLeft;
  // The handlers of these events may destroy the form, so its flag is tested before the next event
  // is sent. Click comes last, after the button is up, and only for the left button.
  const std::shared_ptr<bool> alive = form.AliveFlag();
  control->MouseDown(button, 0, x, y);
  if (*alive) control->MouseUp(button, 0, x, y);
  if (*alive && !right) control->Click();
  return true;
}

// Compared with the timers' DueAt, so both must count on the same clock. The steady clock does not
// jump when the system time is set.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

// ---- Scrolling ----------------------------------------------------------------------------------

void TControlScrollBar::Assign(const TPersistent& source) {
  const auto* bar = dynamic_cast<const TControlScrollBar*>(&source);
  if (bar == nullptr) return TPersistent::Assign(source);
  // Range and position are copied together without the setters, so a position within its range in
  // the source is within it here too.
  range_ = bar->range_;
  position_ = bar->position_;
  Margin = bar->Margin;
  Increment = bar->Increment;
  Tracking = bar->Tracking;
  Visible = bar->Visible;
}

// Lowering the range pulls the position down with it: range 500 and position 300 become 200 and
// 200 after SetRange(200). A refused range changes neither.
void TControlScrollBar::SetRange(int range) {
  if (range < 0 || range > kMaxControlPosition) throw EControlError("Scroll range out of bounds (" + std::to_string(range) + ")");
  range_ = range;
  position_ = std::min(position_, range_);
}

// Out of range positions are clamped, not refused, so callers such as ScrollInView can pass plain
// sums.
void TControlScrollBar::SetPosition(int position) { position_ = std::clamp(position, 0, range_); }

// Moves the content just far enough to show the control. With a client width of 200, a control 50
// wide at 180 ends at 230, so dx is -30: the bar position grows by 30 and the content moves left
// by 30. The left and top edges are tested first, so a control that starts outside them is aligned
// there. A control that is not inside this one is ignored.
void TScrollingWinControl::ScrollInView(TControl* control) {
  if (control == nullptr || !ContainsControl(control)) return;
  const TPoint at = ScreenToClient(control->ClientToScreen(TPoint{}));
  int dx = 0, dy = 0;
  if (at.X < 0) dx = -at.X;
  else if (at.X + control->Width() > ClientWidth()) dx = ClientWidth() - (at.X + control->Width());
  if (at.Y < 0) dy = -at.Y;
  else if (at.Y + control->Height() > ClientHeight()) dy = ClientHeight() - (at.Y + control->Height());
  if (dx == 0 && dy == 0) return;
  horz_.SetPosition(horz_.Position() - dx);
  vert_.SetPosition(vert_.Position() - dy);
  ScrollBy(dx, dy);
}

TScrollBox::TScrollBox(TComponent* owner) : TScrollingWinControl(owner) {
  SetBounds(0, 0, 185, 41);
  SetTabStop(true);
}

void TScrollBox::SetBorderStyle(uint8_t style) {
  // A style above bsSingle becomes bsSingle, whereas the form's setter throws.
  borderStyle_ = style <= bsSingle ? style : uint8_t(bsSingle);
  Changed(Aspect::Options);
}

// ---- TForm --------------------------------------------------------------------------------------

TForm::TForm(TComponent* owner) : TScrollingWinControl(owner) {
  // Hidden before any handler can be assigned, so no OnHide is heard for it.
  SetVisible(false);
  SetBounds(0, 0, 320, 240);
  Application().FormCreated(*this);
}

// The alive flag is cleared first, so that calls still on the stack with a copy of it, such as
// Close or ShowModal, stop using the object. The application forgets the form before OnDestroy
// runs, so during the handler it is neither the main form nor queued for release.
TForm::~TForm() {
  *alive_ = false;
  Application().FormDestroyed(*this);
  // The menu may be one of the components destroyed after this destructor, when this object is
  // no form any more: its changes must not reach it.
  if (menu_ != nullptr) menu_->OnHostChange = nullptr;
  if (OnDestroy) {
    // Marked first: a handler's Free of the form it is told about does nothing.
    Destroying();
    // Run from a copy with the member cleared, so the handler comes once and may change OnDestroy
    // while it runs.
    const NotifyEvent handler = OnDestroy;
    OnDestroy = nullptr;
    handler(*this);
  }
}

void TForm::SetVisible(bool visible) {
  // An unchanged state returns here, so OnShow and OnHide come only on a real change.
  if (visible == Visible()) return;
  // Peers are made on the first showing, before the state changes. When no widget set can be had,
  // the form still becomes visible, without a peer.
  if (visible && Peer() == nullptr && RequireWidgetset() != nullptr) CreatePeers();
  TControl::SetVisible(visible);
  fire(visible ? OnShow : OnHide);
}

void TForm::SetBorderStyle(uint8_t style) {
  // Tested before the field is written, so a refused value leaves the form as it was.
  if (style > bsSizeToolWin) throw EControlError("BorderStyle out of range");
  borderStyle_ = style;
  Changed(Aspect::Options);
}

void TForm::SetBorderIcons(uint8_t icons) {
  // Bits above the low four are dropped, not refused.
  borderIcons_ = icons & 0x0F;
  Changed(Aspect::Options);
}

void TForm::SetPosition(uint8_t position) {
  if (position > poOwnerFormCenter) throw EControlError("Position out of range");
  position_ = position;
  Changed(Aspect::Options);
}

void TForm::SetWindowState(uint8_t state) {
  if (state > wsMaximized) throw EControlError("WindowState out of range");
  windowState_ = state;
  Changed(Aspect::Options);
}

void TForm::SetMenu(TMainMenu* menu) {
  if (menu == menu_) return;
  // The old menu must let go first, or its later changes would still be reported to this form. The
  // new one gets a callback that holds this form's address, which is why the destructor clears it
  // too.
  if (menu_ != nullptr) menu_->OnHostChange = nullptr;
  menu_ = menu;
  if (menu_ != nullptr) {
    menu_->FreeNotification(this);
    menu_->OnHostChange = [this] { Changed(Aspect::Menu); };
  }
  Changed(Aspect::Menu);
}

void TForm::SetActiveControl(TWinControl* control) {
  // The form itself and controls outside it are refused; nullptr clears the choice.
  if (control != nullptr && (control == this || !ContainsControl(control)))
    throw EControlError("The active control must be a control of the form");
  activeControl_ = control;
  if (control != nullptr) control->FreeNotification(this);
}

bool TForm::Active() const { return Peer() != nullptr && Peer()->Focused(); }

// Called for the components given to FreeNotification when they go away. Dropping the pointers
// here keeps the form from using a destroyed menu or control. The component is only compared, as
// it is being removed.
void TForm::Notification(TComponent* component, TOperation operation) {
  TScrollingWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == menu_) menu_ = nullptr;
  if (component == activeControl_) activeControl_ = nullptr;
}

// Without a handler the form may close. The answer and the handler are locals, so nothing of the
// form is read after the call, even if the handler destroyed it.
bool TForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) {
    const CloseQueryEvent handler = OnCloseQuery;
    handler(*this, canClose);
  }
  return canClose;
}

void TForm::Close() {
  const std::shared_ptr<bool> alive = alive_;
  // CloseQuery runs first and may destroy the form, so the flag is read only after it.
  if (!CloseQuery() || !*alive) return;
  uint8_t action = caHide;
  if (OnClose) {
    const CloseEvent handler = OnClose;
    handler(*this, action);
    if (!*alive) return;
  }
  switch (action) {
    case caHide:
      // A modal form is not hidden here. The result ends its run, and ShowModal hides it
      // afterwards. A result that a handler has already set is kept; only mrNone becomes mrCancel.
      if (modal_) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
      } else {
        Hide();
      }
      break;
    case caFree:
      // The form is only queued while its run is on, so the run must be ended as well.
      if (modal_ && modalResult_ == mrNone) modalResult_ = mrCancel;
      Release();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    default:
      break;
  }
}

void TForm::Release() { Application().QueueRelease(this); }

std::vector<TControl*> TForm::AllControls() {
  std::vector<TControl*> out;
  collectControls(*this, out);
  return out;
}

// The first match wins: controls on the form, then components it owns, then the items of its menu,
// which may be owned elsewhere.
TComponent* TForm::FindByName(std::string_view name) {
  for (TControl* c : AllControls())
    if (sameIgnoringCase(c->Name(), name)) return c;
  if (TComponent* owned = FindComponent(name)) return owned;
  std::vector<TMenuItem*> items;
  if (menu_ != nullptr) collectMenuItems(menu_->Items(), items);
  for (TMenuItem* item : items)
    if (sameIgnoringCase(item->Name(), name)) return item;
  return nullptr;
}

int TForm::ShowModal() {
  if (modal_) throw EControlError("Cannot make a visible window modal");
  if (!Enabled()) throw EControlError("Cannot make a disabled window modal");
  const std::shared_ptr<bool> alive = alive_;
  modalResult_ = mrNone;
  modal_ = true;
  // Clears modal_ on all ways out, exceptions included; otherwise the form could not be shown
  // modally again. The form may be gone by then, so the flag is tested.
  struct ModalEnd {
    TForm* form;
    std::shared_ptr<bool> alive;
    ~ModalEnd() {
      if (*alive) form->modal_ = false;
    }
  } end{this, alive};

  // An answer file takes precedence over the screen: the widget set is not even asked for.
  Widgetset* widgetset = answerFileGiven() ? nullptr : RequireWidgetset();
  if (widgetset == nullptr) {
    // Shown without a screen: OnShow and OnHide still come, as they would on one.
    TControl::SetVisible(true);
    // Fired by hand, because the visibility was set through TControl. TForm::SetVisible would fire
    // it but could also create peers.
    fire(OnShow);
    if (*alive) runByAnswers(alive);
  } else {
    SetVisible(true);
    if (*alive) widgetset->RunModal(*this);
  }
  // The result went with the form, so a form destroyed during its run counts as cancelled.
  if (!*alive) return mrCancel;
  // Read before Hide, whose OnHide handler may change the result or destroy the form.
  const int result = modalResult_;
  Hide();
  if (!*alive) return result;
  // The form is still marked modal here, since end is destroyed on return. If it was released
  // itself, it stays queued for a later call, while other released forms that are not modal go
  // now.
  Application().ReleaseQueued();
  return result;
}

void TForm::runByAnswers(const std::shared_ptr<bool>& alive) {
  while (*alive && modalResult_ == mrNone && Visible()) {
    Application().FireDueTimers();
    Application().ReleaseQueued();
    // Tested again because a timer or a release may have ended the run; otherwise an answer would
    // be taken for a form that is already done.
    if (!*alive || modalResult_ != mrNone || !Visible()) break;
    if (!applyAnswerStep()) break;
  }
}

// One step of the answer file: the values go to the controls named, then the button or menu item
// named is pressed. False when the run was cancelled.
bool TForm::applyAnswerStep() {
  ModalRequest request;
  request.kind = "Form";
  request.caption = Text();
  request.text = Name().empty() ? ClassName() : Name();
  request.asksForInput = true;
  request.needsAnswer = NeedsAnswer;
  for (TControl* c : AllControls()) {
    // Answers address controls by name, so one without a name cannot be offered as a field.
    if (c->Name().empty()) continue;
    if (c->TakesValue()) {
      const auto* edit = dynamic_cast<const TCustomEdit*>(c);
      request.fields.push_back(ModalField{c->Name(), c->ValueText(), edit != nullptr && edit->PasswordChar() != '\0'});
    }
  }
  const std::shared_ptr<bool> alive = alive_;
  const ModalAnswer answer = runModal(request);
  if (!*alive) return false;
  for (const ModalField& value : answer.changes) {
    // Looked up anew for each value, as a handler run by an earlier one may have added or removed
    // controls.
    TComponent* target = FindByName(value.name);
    auto* control = dynamic_cast<TControl*>(target);
    if (control == nullptr || !control->TakesValue()) {
      platform::writeStandardError("ostrel: form " + request.text + " has no control \"" + value.name + "\" that takes a value\n");
      // An answer that does not fit cancels the form instead of leaving it waiting.
      modalResult_ = mrCancel;
      return false;
    }
    // A value that is already there is skipped, so SetValueByUser runs only for real changes.
    if (control->ValueText() == value.value) continue;
    if (!control->SetValueByUser(value.value)) {
      platform::writeStandardError("ostrel: " + value.name + " of form " + request.text + " does not take \"" + value.value + "\"\n");
      modalResult_ = mrCancel;
      return false;
    }
    if (!*alive) return false;
  }
  if (!answer.pressed.empty()) {
    TComponent* target = FindByName(answer.pressed);
    if (auto* control = dynamic_cast<TControl*>(target); control != nullptr && control->Pressable()) {
      // Pressing a disabled control does nothing, yet the step counts as taken and the run goes on
      // with the next one.
      if (control->Enabled()) control->Click();
      return true;
    }
    if (auto* item = dynamic_cast<TMenuItem*>(target)) {
      if (item->Enabled()) item->Click();
      return true;
    }
    // A key combination pressed: the menu item or action it is the shortcut of.
    if (target == nullptr)
      if (TMenuItem* item = itemWithShortCut(*this, answer.pressed)) {
        item->Click();
        return true;
      }
    // Reached by names of controls that are not pressable and by texts with a button or a point,
    // such as "Grid at 10 20".
    if (clickWithMouse(*this, answer.pressed)) return true;
  }
  if (answer.cancelled) {
    // The window closed, as a person closing it would.
    Close();
    // OnCloseQuery or OnClose may have kept the form open. No further step follows a cancelled
    // answer, so the result is forced to end the run.
    if (*alive && modalResult_ == mrNone && Visible()) modalResult_ = mrCancel;
    return false;
  }
  platform::writeStandardError("ostrel: form " + request.text + " has no button or menu item \"" + answer.pressed + "\"\n");
  modalResult_ = mrCancel;
  return false;
}

// ---- TApplication -------------------------------------------------------------------------------

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() = default;

TApplication& Application() {
  // Never destroyed: forms and timers that outlive the run tell it of their end.
  static TApplication* application = new TApplication();
  return *application;
}

void TApplication::FormCreated(TForm& form) {
  // The first form created while a host form is set, other than the host, becomes the main form.
  // This runs inside TForm's constructor, so only the address is kept.
  if (mainForm_ == nullptr && &form != hostForm_ && hostForm_ != nullptr) mainForm_ = &form;
}

// Drops the pointers held to the form. The queue entry matters when a queued form is freed
// directly: ReleaseQueued would otherwise use and delete it again.
void TApplication::FormDestroyed(TForm& form) {
  if (mainForm_ == &form) mainForm_ = nullptr;
  if (hostForm_ == &form) hostForm_ = nullptr;
  released_.erase(std::remove(released_.begin(), released_.end(), &form), released_.end());
}

bool TApplication::Active() const {
  for (const TForm* form : {mainForm_, hostForm_})
    if (form != nullptr && form->Active()) return true;
  return false;
}

void TApplication::ProcessMessages() {
  if (Widgetset* widgetset = CurrentWidgetset()) widgetset->ProcessMessages();
  else FireDueTimers();
  ReleaseQueued();
}

void TApplication::Run() {
  const auto showing = [this] {
    return mainForm_ != nullptr && mainForm_->Visible();
  };
  terminated_ = false;
  if (Widgetset* widgetset = CurrentWidgetset()) {
    widgetset->RunUntil([&] {
      // Released forms are deleted before the test, so releasing the main form clears mainForm_
      // and ends the run.
      ReleaseQueued();
      return terminated_ || !showing();
    });
    return;
  }
  // Without a screen only timers can end the run: it lasts while one runs and a form shows.
  while (!terminated_ && showing()) {
    // Finds the earliest due time, with -1 for none. With timers due at 1500 and 1200 and the
    // clock at 1000, next is 1200 and the wait 200 ms.
    int64_t next = -1;
    for (TTimer* t : timers_)
      if (t->Running() && (next < 0 || t->DueAt() < next)) next = t->DueAt();
    if (next < 0) {
      platform::writeStandardError("ostrel: the main form waits for a person, and there is no display; the run goes on\n");
      break;
    }
    const int64_t wait = next - nowMs();
    if (wait > 0) std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    FireDueTimers();
    ReleaseQueued();
    if (OnIdle) {
      bool done = true;
      const IdleEvent handler = OnIdle;
      handler(*this, done);
    }
  }
}

void TApplication::Minimize() {
  for (TForm* form : {mainForm_})
    if (form != nullptr) form->SetWindowState(wsMinimized);
  if (OnMinimize) {
    const TControl::NotifyEvent handler = OnMinimize;
    handler(*this);
  }
}

void TApplication::Restore() {
  for (TForm* form : {mainForm_})
    if (form != nullptr) form->SetWindowState(wsNormal);
  if (OnRestore) {
    const TControl::NotifyEvent handler = OnRestore;
    handler(*this);
  }
}

// The list does not own the timers, so a timer must be removed before it is destroyed.
void TApplication::AddTimer(TTimer* timer) { timers_.push_back(timer); }

void TApplication::RemoveTimer(TTimer* timer) {
  timers_.erase(std::remove(timers_.begin(), timers_.end(), timer), timers_.end());
}

void TApplication::FireDueTimers() {
  // With a widget set the timers run on it, and firing them here too would double them.
  if (CurrentWidgetset() != nullptr) return;
  // One clock reading serves the whole pass, which walks the copied list once. A handler slower
  // than its interval therefore cannot hold the loop here.
  const int64_t now = nowMs();
  // A copy: a handler may free timers or make new ones; each is looked up again before it fires.
  const std::vector<TTimer*> due = timers_;
  for (TTimer* t : due) {
    if (std::find(timers_.begin(), timers_.end(), t) == timers_.end()) continue;
    if (t->Running() && t->DueAt() <= now) t->Fire();
  }
}

void TApplication::QueueRelease(TForm* form) {
  // The host form is only hidden, not deleted by a release.
  if (form == hostForm_) {
    form->Hide();
    return;
  }
  if (std::find(released_.begin(), released_.end(), form) == released_.end()) released_.push_back(form);
}

void TApplication::ReleaseQueued() {
  // The search starts over after each deletion, because a destructor changes released_ and so
  // invalidates iterators into it.
  for (;;) {
    // A modal form ends its run first and is destroyed after it; a destructor may release more.
    auto it = std::find_if(released_.begin(), released_.end(), [](TForm* f) { return !f->Modal(); });
    for (TForm* form : released_)
      if (form->Modal() && form->ModalResult() == mrNone) form->SetModalResult(mrCancel);
    if (it == released_.end()) return;
    TForm* form = *it;
    // Removed before the delete, which comes back through FormDestroyed and edits the same list.
    released_.erase(it);
    delete form;
  }
}

}  // namespace ostrel::ui
