/*
 * Keeps a TForm and its native window in step, in both directions. Changes to the form arrive
 * through updateKind, applyBounds and applyVisible and are written to the window; what the user or
 * the window system does arrives in filterEvent and is handed to the form inside deliver. Both
 * directions share one rule: the window is taller than the form by menuHeight(), which is added on
 * the way out and taken off on the way back. A change that can alter that height or the border
 * therefore ends in applyBounds.
 */
#include "QtForm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

#include "QtMenus.h"
#include "QtSupport.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {
namespace {

// Bits of BorderIcons.
enum : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

}  // namespace

// The menu bar and the client area are children of the window, so Qt deletes them with it. The bar
// stays hidden until rebuildMenu has entries for it.
QtFormPeer::QtFormPeer(QtWidgetset& widgetset, TForm& form) : QtPeer(widgetset, form) {
  auto* window = new QWidget;
  client_ = new QWidget(window);
  menuBar_ = new QMenuBar(window);
  menuBar_->hide();
  setWidget(window);
  listenTo(client_);
}

TForm& QtFormPeer::form() const { return static_cast<TForm&>(control_); }

// isVisibleTo asks whether the bar would show once the window does. isVisible would be false
// before the first show, and the window would then be sized without its menu.
int QtFormPeer::menuHeight() const { return menuBar_->isVisibleTo(widget()) ? menuBar_->sizeHint().height() : 0; }

void QtFormPeer::updateKind(Aspect aspect) {
  switch (aspect) {
    case Aspect::Text: widget()->setWindowTitle(qs(form().Text())); break;
    case Aspect::Menu:
      rebuildMenu();
      applyBounds();
      break;
    case Aspect::Options:
      applyWindowFlags();
      applyBounds();
      break;
    default: break;
  }
}

// A 400 x 300 form with a 22 pixel menu bar gets a 400 x 322 window, with the client area starting
// at y = 22.
void QtFormPeer::applyBounds() {
  const int width = form().Width(), height = form().Height(), menu = menuHeight();
  QWidget* window = widget();
  window->move(form().Left(), form().Top());
  window->resize(width, height + menu);
  menuBar_->setGeometry(0, 0, width, menu);
  client_->setGeometry(0, menu, width, height);
  const uint8_t border = form().BorderStyle();
  if (border == bsSingle || border == bsDialog || border == bsToolWindow) {
    window->setFixedSize(width, height + menu);
  } else {
    // setFixedSize works by setting both limits, so they are lifted here; otherwise a form that
    // changes to a sizeable border would stay locked at its old size.
    window->setMinimumSize(0, 0);
    window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
}

void QtFormPeer::applyVisible() {
  QWidget* window = widget();
  if (!form().Visible()) {
    window->hide();
    return;
  }
  if (window->isVisible()) return;
  // Qt takes a window's modality when it is shown; ShowModal marks the form modal before.
  window->setWindowModality(form().Modal() ? Qt::ApplicationModal : Qt::NonModal);
  placeOnFirstShow();
  switch (form().WindowState()) {
    case wsMinimized: window->showMinimized(); break;
    case wsMaximized: window->showMaximized(); break;
    default: window->show(); break;
  }
  if (QGuiApplication::platformName() != QLatin1String("offscreen")) window->raise();  // there, nothing overlaps
  window->activateWindow();
}

// placed_ is set before the position is looked at, so a form that is hidden and shown again stays
// where it was left.
void QtFormPeer::placeOnFirstShow() {
  if (placed_) return;
  placed_ = true;
  const uint8_t position = form().Position();
  if (position != poScreenCenter && position != poDesktopCenter && position != poMainFormCenter &&
      position != poOwnerFormCenter)
    return;
  QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const TControl* around = nullptr;
  if (position == poMainFormCenter) around = Application().MainForm();
  if (position == poOwnerFormCenter) around = dynamic_cast<const TForm*>(form().Owner());
  // With no such form, a hidden one or this form itself, the centring falls back to the primary
  // screen's available area.
  if (around != nullptr && around != &control_ && around->Visible())
    area = QRect(around->Left(), around->Top(), around->Width(), around->Height());
  // On an area of 1920 x 1040 at 0, 0, an 800 x 600 form with a 20 pixel menu goes to left 560,
  // top 210.
  const int left = area.x() + (area.width() - form().Width()) / 2;
  const int top = area.y() + (area.height() - form().Height() - menuHeight()) / 2;
  // The layer learns where the window went, as if the person had moved it.
  form().BoundsChangedByUser(left, top, form().Width(), form().Height());
}

void QtFormPeer::applyWindowFlags() {
  const uint8_t border = form().BorderStyle(), icons = form().BorderIcons();
  Qt::WindowFlags flags = Qt::Window;
  if (border == bsDialog) flags = Qt::Dialog;
  if (border == bsToolWindow || border == bsSizeToolWin) flags = Qt::Tool;
  if (border == bsNone) flags |= Qt::FramelessWindowHint;
  else {
    // CustomizeWindowHint turns off Qt's default title bar buttons, so the ones that appear are
    // those added below.
    flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (icons & biSystemMenu) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((icons & biMinimize) && border != bsDialog) flags |= Qt::WindowMinimizeButtonHint;
    if ((icons & biMaximize) && border != bsDialog) flags |= Qt::WindowMaximizeButtonHint;
    if (icons & biHelp) flags |= Qt::WindowContextHelpButtonHint;
  }
  QWidget* window = widget();
  if (window->windowFlags() == flags) return;
  // Read before the flags change, because afterwards the window is hidden either way. A form not
  // yet shown must not appear just because its options changed.
  const bool shown = window->isVisible();
  window->setWindowFlags(flags);  // hides the window
  if (shown) window->show();
}

void QtFormPeer::rebuildMenu() {
  clearMenu(*menuBar_, widgetset_);
  TMainMenu* menu = form().Menu();
  if (menu == nullptr) {
    menuBar_->hide();
    return;
  }
  // The menu may have changed or gone by the time an entry is chosen: it is found again through
  // the form, which lives as long as this peer.
  const QPointer<QtPeer> self(this);
  auto triggered = [this, self](uint16_t command) {
    if (!self) return;
    deliver([this, command] {
      TMainMenu* current = form().Menu();
      // The form's own menu is asked first, then the merged ones in turn, until one takes the
      // command.
      if (current == nullptr || current->DispatchCommand(command)) return;
      for (TMainMenu* merged : current->Merged())
        if (merged->DispatchCommand(command)) return;
    });
  };
  fillMenu(*menuBar_, menu->Items(), triggered);
  for (TMainMenu* merged : menu->Merged()) fillMenu(*menuBar_, merged->Items(), triggered);
  // With no entries the bar is hidden and menuHeight() is 0, so the applyBounds that follows in
  // updateKind leaves no empty strip.
  menuBar_->setVisible(!menuBar_->actions().isEmpty());
}

bool QtFormPeer::filterEvent(QWidget* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
    // A key a control did not take comes up to the window; the form hears its own keys only.
    if (!keyPassedUp(watched)) return false;
    // Only the press acts; the release is consumed too, but clicks nothing.
    if (event->type() == QEvent::KeyPress) pressDialogKey(static_cast<QKeyEvent*>(event)->key());
    return true;
  }
  if (watched == client_ && event->type() == QEvent::Paint) {
    QPainter painter(client_);
    paintCanvas(painter);
    return false;
  }
  if (watched != widget()) return false;
  switch (event->type()) {
    case QEvent::Close:
      // Our Close decides (OnCloseQuery, OnClose): the window stays until the form hides.
      event->ignore();
      deliver([this] { form().CloseByUser(); });
      // Passing the event on would reach QWidget's own close handler, which accepts it and lets
      // the window close.
      return true;
    case QEvent::WindowActivate: deliver([this] { form().Activated(); }); return false;
    case QEvent::WindowDeactivate: deliver([this] { form().Deactivated(); }); return false;
    case QEvent::Move:
    case QEvent::Resize: {
      // Only what the window system did: our own moves and resizes are the form's state already.
      if (!event->spontaneous()) return false;
      // The position is the frame's corner, matching what move() sets in applyBounds, while the
      // size is taken without the frame.
      const QRect frame = widget()->frameGeometry();
      const int width = widget()->width(), height = widget()->height() - menuHeight();
      menuBar_->setGeometry(0, 0, width, menuHeight());
      client_->setGeometry(0, menuHeight(), width, height);
      if (frame.x() != form().Left() || frame.y() != form().Top() || width != form().Width() ||
          height != form().Height())
        deliver([&] { form().BoundsChangedByUser(frame.x(), frame.y(), width, height); });
      return false;
    }
    default: return false;
  }
}

void QtFormPeer::pressDialogKey(int key) {
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (!enter && key != Qt::Key_Escape) return;
  // The first button in AllControls order that is showing, enabled and marked for the key wins.
  for (TControl* control : form().AllControls()) {
    auto* button = dynamic_cast<TButton*>(control);
    if (button == nullptr || !button->Showing() || !button->Enabled()) continue;
    if (enter ? button->Default() : button->Cancel()) {
      deliver([button] { button->Click(); });
      return;
    }
  }
}

}  // namespace ostrel::ui
