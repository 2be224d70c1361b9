/*
 * Creates the Qt peers of controls and timers and runs the event loops behind modal forms, message
 * pumping and popup menus. Public calls that use Qt begin with ensureApplication, because widgets,
 * timers and the clipboard need the application to exist. An exception held in failure_ ends a
 * running loop and is rethrown to the caller that entered it. As a component observer the
 * widgetset also learns of destroyed objects, which is how Popup can tell that its menu is gone.
 */
#include "QtWidgetset.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdint>

#include "QtDesktop.h"
#include "QtForm.h"
#include "QtMenus.h"
#include "QtPeers.h"
#include "QtSupport.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {
namespace {

// Drives a TTimer from a QTimer, firing it through the widgetset's deliver. The constructor ends
// with Update, so a timer that is already running starts at once.
class QtTimerPeer final : public TimerPeer {
public:
  QtTimerPeer(QtWidgetset& widgetset, TTimer& timer) : widgetset_(widgetset), timer_(timer), qtimer_(new QTimer) {
    QObject::connect(qtimer_, &QTimer::timeout, qtimer_, [this] { widgetset_.deliver([this] { timer_.Fire(); }); });
    Update();
  }
  ~QtTimerPeer() override {
    // Disconnecting must come before dispose, which may only schedule the deletion: the connected
    // lambda holds this peer, which is about to be gone.
    qtimer_->stop();
    qtimer_->disconnect();
    // The timer may be freed by its own OnTimer, while Qt is still sending the timeout.
    widgetset_.dispose(qtimer_);
  }
  void Update() override {
    if (!timer_.Running()) {
      qtimer_->stop();
      return;
    }
    const uint32_t interval = timer_.Interval();
    // QTimer takes a signed int, so 3000000000 is capped at 2147483647 instead of turning
    // negative. Starting an active timer begins its countdown again.
    qtimer_->start(static_cast<int>(std::min<uint32_t>(interval, INT32_MAX)));
  }

private:
  QtWidgetset& widgetset_;
  TTimer& timer_;
  QTimer* qtimer_;
};

}  // namespace

// Without this registration ObjectDestroyed would not be called and the flags from watch() would
// stay true for dead objects.
QtWidgetset::QtWidgetset() { AddComponentObserver(this); }

QtWidgetset::~QtWidgetset() { RemoveComponentObserver(this); }

Widgetset& qtWidgetset() {
  // Never destroyed, like the Qt application: controls that outlive static destruction still
  // destroy their peers through it.
  static QtWidgetset* widgetset = new QtWidgetset;
  return *widgetset;
}

std::unique_ptr<ControlPeer> QtWidgetset::CreatePeer(TControl& control) {
  ensureApplication();
  std::unique_ptr<QtPeer> peer;
  switch (control.Kind()) {
    case WidgetKind::Form: peer = std::make_unique<QtFormPeer>(*this, static_cast<TForm&>(control)); break;
    case WidgetKind::Label:
    case WidgetKind::Edit:
    case WidgetKind::Memo: peer = makeTextPeer(*this, control); break;
    case WidgetKind::Button:
    case WidgetKind::BitBtn:
    case WidgetKind::CheckBox:
    case WidgetKind::RadioButton:
    case WidgetKind::SpeedButton: peer = makeButtonPeer(*this, control); break;
    case WidgetKind::ListBox:
    case WidgetKind::ComboBox:
    case WidgetKind::RadioGroup:
    case WidgetKind::Header:
    case WidgetKind::ScrollBar: peer = makeListPeer(*this, control); break;
    case WidgetKind::HtmlView:
    case WidgetKind::ColorChart: peer = makeDialogPeer(*this, control); break;
    default: peer = makePanelPeer(*this, control); break;
  }
  // Runs on the finished object: from QtPeer's constructor, virtual calls such as updateKind would
  // not yet reach the derived peer.
  peer->start();
  return peer;
}

std::unique_ptr<TimerPeer> QtWidgetset::CreateTimerPeer(TTimer& timer) {
  ensureApplication();
  return std::make_unique<QtTimerPeer>(*this, timer);
}

void QtWidgetset::RunModal(TForm& form) {
  ensureApplication();
  // A failure left from earlier is thrown now, before a new loop begins.
  rethrowFailure();
  QtPeer* peer = QtPeer::of(&form);
  if (peer == nullptr || peer->widget() == nullptr) return;
  // The flag is shared, so it can still be read after the form is destroyed. The screenshot
  // callback and the loop both test it before touching `form`.
  const std::shared_ptr<bool> alive = form.AliveFlag();
  // ShowModal has shown the form, modal, already.
  screenshotWhenShown(*peer->widget(), [this, alive, &form] {
    deliver([&] {
      if (*alive) form.SetModalResult(mrCancel);
    });
  });
  // The flag has to be tested first, since the other two conditions read the form. The loop ends
  // when the form is destroyed, hidden or given a modal result.
  runEvents([&] { return !*alive || !form.Visible() || form.ModalResult() != mrNone; });
}

void QtWidgetset::ProcessMessages() {
  ensureApplication();
  rethrowFailure();
  // Handles what is pending without waiting for more; the check after it throws what a handler run
  // here left behind.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  rethrowFailure();
}

void QtWidgetset::RunUntil(const std::function<bool()>& done) {
  ensureApplication();
  runEvents(done);
}

void QtWidgetset::Popup(TPopupMenu& menu, int x, int y) {
  ensureApplication();
  rethrowFailure();
  QMenu popup;
  fillMenu(popup, menu.Items(), {});
  const std::shared_ptr<const bool> alive = watch(menu);
  QAction* chosen = popup.exec(QPoint(x, y));
  // A failure raised while the menu was open is thrown here, so the chosen command is not
  // dispatched.
  rethrowFailure();
  // The item is found by its command: the menu may have changed while it was open.
  const uint16_t command = commandOf(chosen);
  if (*alive && command != 0) menu.DispatchCommand(command);
}

int QtWidgetset::ScreenWidth() const {
  ensureApplication();
  return QGuiApplication::primaryScreen()->geometry().width();
}

int QtWidgetset::ScreenHeight() const {
  ensureApplication();
  return QGuiApplication::primaryScreen()->geometry().height();
}

std::string QtWidgetset::ClipboardText() const {
  ensureApplication();
  return utf8(QGuiApplication::clipboard()->text());
}

void QtWidgetset::SetClipboardText(const std::string& text) {
  ensureApplication();
  QGuiApplication::clipboard()->setText(qs(text));
}

void QtWidgetset::dispose(QObject* object) {
  if (object == nullptr) return;
  // While an event is delivered Qt may still use the object up the stack; Qt deletes it once that
  // event has returned.
  if (delivering_ > 0) object->deleteLater();
  else delete object;
}

std::shared_ptr<const bool> QtWidgetset::watch(const TPersistent& object) {
  // The list holds weak references, so an entry lapses once its caller drops the flag. Clearing
  // those on each call keeps the list from growing.
  std::erase_if(watched_, [](const auto& w) { return w.second.expired(); });
  auto flag = std::make_shared<bool>(true);
  watched_.emplace_back(&object, flag);
  return flag;
}

void QtWidgetset::ObjectDestroyed(TPersistent& object) {
  // One object may be watched several times, so every matching flag is lowered. The entries then
  // go, because a later object could get the same address.
  for (auto& [watched, flag] : watched_)
    if (watched == &object)
      if (std::shared_ptr<bool> alive = flag.lock()) *alive = false;
  std::erase_if(watched_, [&](const auto& w) { return w.first == &object; });
}

// `done` is tested before each wait, so a condition already met processes no events. The wait
// sleeps until an event arrives; a condition that changes without one is noticed only after the
// next event.
void QtWidgetset::runEvents(const std::function<bool()>& done) {
  while (!failure_ && !done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  rethrowFailure();
}

void QtWidgetset::rethrowFailure() {
  if (!failure_) return;
  // Emptied before the throw, so the same failure is reported once and does not stop the next
  // loop.
  std::exception_ptr failure = std::exchange(failure_, nullptr);
  std::rethrow_exception(failure);
}

}  // namespace ostrel::ui
