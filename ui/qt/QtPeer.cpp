#include "QtPeer.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>

#include "QtGraphics.h"
#include "QtKeys.h"
#include "QtSupport.h"
#include "QtTheme.h"
#include "ostrel/ui/Forms.h"

namespace ostrel::ui {
namespace {

struct CursorShape {
  int cursor;
  Qt::CursorShape shape;
};

// The desktop library's cursor numbers (crArrow ... crHandPoint) and Qt's shapes.
constexpr CursorShape kCursors[] = {
    {-1, Qt::BlankCursor},     {-2, Qt::ArrowCursor},      {-3, Qt::CrossCursor},     {-4, Qt::IBeamCursor},
    {-5, Qt::SizeAllCursor},   {-6, Qt::SizeBDiagCursor},  {-7, Qt::SizeVerCursor},   {-8, Qt::SizeFDiagCursor},
    {-9, Qt::SizeHorCursor},   {-10, Qt::UpArrowCursor},   {-11, Qt::WaitCursor},     {-12, Qt::DragMoveCursor},
    {-13, Qt::ForbiddenCursor}, {-14, Qt::SplitHCursor},   {-15, Qt::SplitVCursor},   {-16, Qt::DragCopyCursor},
    {-17, Qt::BusyCursor},     {-18, Qt::ForbiddenCursor}, {-19, Qt::BusyCursor},     {-20, Qt::WhatsThisCursor},
    {-21, Qt::PointingHandCursor}, {-22, Qt::SizeAllCursor},
};

uint8_t mouseButton(Qt::MouseButton button) {
  if (button == Qt::RightButton) return mbRight;
  if (button == Qt::MiddleButton) return mbMiddle;
  return mbLeft;
}

}  // namespace

QtPeer::QtPeer(QtWidgetset& widgetset, TControl& control) : widgetset_(widgetset), control_(control) {}

QtPeer::~QtPeer() {
  QtWidgetset::Disposing disposing(widgetset_);
  for (const QPointer<QWidget>& inner : listened_)
    if (inner) inner->removeEventFilter(this);
  if (widget_) {
    // Hidden now: the widget may live on a little (rule 2), but never again as this control.
    widget_->hide();
    widget_->removeEventFilter(this);
    widgetset_.dispose(widget_);
  }
}

bool QtPeer::keyPassedUp(const QWidget* watched) {
  const QWidget* focus = QApplication::focusWidget();
  return focus != nullptr && focus != watched && watched->isAncestorOf(focus);
}

QtPeer* QtPeer::of(const TControl* control) {
  return control != nullptr ? static_cast<QtPeer*>(control->Peer()) : nullptr;
}

void QtPeer::setWidget(QWidget* widget) {
  widget_ = widget;
  // Named as the control, for whoever looks at the widgets (accessibility tools, tests).
  widget->setObjectName(qs(control_.Name()));
  listenTo(widget);
}

void QtPeer::listenTo(QWidget* inner) {
  inner->installEventFilter(this);
  // Moves without a button pressed reach OnMouseMove too; a mouse event is one control's only,
  // never passed on to the control's parent as Qt does with events a widget ignores.
  inner->setMouseTracking(true);
  inner->setAttribute(Qt::WA_NoMousePropagation);
  if (inner != widget_) listened_.emplace_back(inner);
}

void QtPeer::start() {
  static constexpr Aspect kAll[] = {Aspect::Bounds, Aspect::Font,   Aspect::Color,   Aspect::Text,
                                    Aspect::Items,  Aspect::ItemIndex, Aspect::Checked, Aspect::Hint,
                                    Aspect::Cursor, Aspect::Options, Aspect::Menu,    Aspect::Enabled,
                                    Aspect::Visible};
  for (Aspect aspect : kAll) Update(aspect);
}

void QtPeer::Update(Aspect aspect) {
  if (!widget_) return;
  const QSignalBlocker blocker(widget_);
  switch (aspect) {
    case Aspect::Bounds: applyBounds(); break;
    case Aspect::Visible: applyVisible(); break;
    case Aspect::Enabled: widget_->setEnabled(control_.Enabled()); break;
    case Aspect::Font:
      widget_->setFont(fontOf(control_.Font()));
      applyPalette();
      break;
    case Aspect::Color: applyPalette(); break;
    case Aspect::Hint: {
      // "Short|long": the short part is the tool tip, the long one is for a status line.
      const std::string& hint = control_.Hint();
      widget_->setToolTip(qs(hint.substr(0, hint.find('|'))));
      break;
    }
    case Aspect::Cursor: applyCursor(); break;
    case Aspect::Order: restackSiblings(); break;
    case Aspect::Repaint: widget_->update(); break;
    case Aspect::Focus:
      widget_->activateWindow();
      widget_->setFocus(Qt::OtherFocusReason);
      break;
    default: break;
  }
  updateKind(aspect);
}

int64_t QtPeer::NativeHandle() const {
  if (!widget_) return 0;
  // A window's X id; a widget inside a window has none of its own (asking for one would make it a
  // native window and change how it draws), so its address stands for it.
  if (widget_->isWindow()) return static_cast<int64_t>(widget_->winId());
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(widget_.data()));
}

bool QtPeer::Focused() const { return widget_ && widget_->hasFocus(); }

bool QtPeer::showsChild(const TControl& child) const { return child.Visible(); }

void QtPeer::applyBounds() {
  QtPeer* parent = of(control_.Parent());
  QWidget* area = parent != nullptr ? parent->childArea() : nullptr;
  if (widget_->parentWidget() != area && area != nullptr) widget_->setParent(area);
  widget_->setGeometry(control_.Left(), control_.Top(), control_.Width(), control_.Height());
  if (parent != nullptr) parent->childChanged();
}

void QtPeer::applyVisible() {
  QtPeer* parent = of(control_.Parent());
  // A control whose parent has no widget stays hidden rather than become a window of its own.
  const bool shown = parent != nullptr && parent->childArea() == widget_->parentWidget() && parent->showsChild(control_);
  widget_->setVisible(shown);
  if (parent != nullptr) parent->childChanged();
}

void QtPeer::applyPalette() {
  widget_->setPalette(paletteOf(*widget_, control_, backgroundRole()));
  // A control of its own colour paints its background; others show their parent's.
  if (backgroundRole() == QPalette::Window) widget_->setAutoFillBackground(ownColor(control_.Color()));
}

void QtPeer::applyCursor() {
  const int cursor = control_.Cursor();
  for (const CursorShape& c : kCursors)
    if (c.cursor == cursor) {
      widget_->setCursor(c.shape);
      return;
    }
  widget_->unsetCursor();
}

void QtPeer::restackSiblings() {
  TWinControl* parent = control_.Parent();
  if (parent == nullptr) return;
  // The parent's list is in z order, the last in front.
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (QtPeer* sibling = of(parent->Controls(i)); sibling != nullptr && sibling->widget_) sibling->widget_->raise();
}

void QtPeer::paintCanvas(QPainter& painter) {
  if (!control_.OnPaint && !control_.HasCanvas()) return;
  deliver([&] {
    if (const RasterImage* picture = control_.Canvas().Paint()) painter.drawImage(0, 0, qimageOf(*picture));
  });
}

bool QtPeer::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr || !widget_) return false;
  if (filterEvent(widget, event)) return true;
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // A key a child control did not take goes on up to the form; it is not this control's.
      return !keyPassedUp(widget) && keyEvent(event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: return mouseEvent(widget, event);
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      // Only the control's own widget, and not when the whole window gains or loses the focus:
      // OnEnter and OnExit are about moving between controls.
      const auto reason = static_cast<QFocusEvent*>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) return false;
      if (event->type() == QEvent::FocusOut) {
        deliver([this] { control_.Exit(); });
        return false;
      }
      // The form's ActiveControl follows the focus.
      const QPointer<QtPeer> self(this);
      deliver([&] {
        TForm* form = control_.ParentForm();
        if (auto* windowed = dynamic_cast<TWinControl*>(&control_); form != nullptr && windowed != form)
          form->SetActiveControl(windowed);
        if (self) control_.Enter();
      });
      return false;
    }
    case QEvent::ContextMenu: {
      // A right click opens the popup menu of the control, or else of the nearest parent that has
      // one; a control with a menu of its own (an edit's) keeps that unless given one.
      TControl* owner = &control_;
      while (owner != nullptr && owner->PopupMenu() == nullptr) owner = owner->Parent();
      if (owner == nullptr || (owner != &control_ && hasOwnContextMenu())) return false;
      TPopupMenu* menu = owner->PopupMenu();
      if (!menu->AutoPopup) return false;
      const QPoint at = static_cast<QContextMenuEvent*>(event)->globalPos();
      deliver([&] {
        menu->PopupComponent = owner;
        menu->Popup(at.x(), at.y());
      });
      return true;
    }
    case QEvent::Paint: {
      if (widget != widget_ || !paints()) return false;
      QPainter painter(widget_);
      paint(painter);
      return true;
    }
    default: return false;
  }
}

bool QtPeer::keyEvent(QEvent* event) {
  if (replayingKey_) return false;
  auto* keyEvent = static_cast<QKeyEvent*>(event);
  const QPointer<QtPeer> self(this);
  uint16_t key = virtualKey(*keyEvent);
  const uint16_t shift = shiftState(keyEvent->modifiers(), QGuiApplication::mouseButtons());
  TForm* form = control_.ParentForm();
  // A form with KeyPreview hears the keys of its controls first.
  TControl* preview = form != nullptr && form != &control_ && form->KeyPreview ? form : nullptr;
  const bool down = event->type() == QEvent::KeyPress;
  if (key != 0) {
    deliver([&] {
      for (TControl* target : {preview, &control_}) {
        if (target == nullptr || key == 0 || !self) continue;
        if (down) target->KeyDown(key, shift);
        else target->KeyUp(key, shift);
      }
    });
    if (!self) return true;
    if (key == 0 || widgetset_.failed()) return true;
  }
  if (!down) return false;
  // OnKeyPress sees one character a key types; characters beyond ASCII are not given, as a Char
  // of a script is one byte of UTF-8.
  const QString text = keyEvent->text();
  if (text.size() != 1 || text[0].unicode() > 0x7F) return false;
  const char typed = static_cast<char>(text[0].unicode());
  char c = typed;
  deliver([&] {
    for (TControl* target : {preview, &control_})
      if (target != nullptr && c != '\0' && self) target->KeyPress(c);
  });
  if (!self || c == '\0' || widgetset_.failed()) return true;
  if (c == typed) return false;
  // The handler changed the character: the widget gets the new one instead.
  QKeyEvent changed(QEvent::KeyPress, Qt::Key_unknown, keyEvent->modifiers(), QString(QChar(c)));
  replayingKey_ = true;
  QCoreApplication::sendEvent(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : widget_.data(),
                              &changed);
  if (self) replayingKey_ = false;
  return true;
}

bool QtPeer::mouseEvent(QWidget* watched, QEvent* event) {
  auto* mouse = static_cast<QMouseEvent*>(event);
  QWidget* area = mouseArea();
  const QPoint at = watched->mapTo(widget_->window(), mouse->position().toPoint()) -
                    area->mapTo(widget_->window(), QPoint(0, 0));
  uint16_t shift = shiftState(mouse->modifiers(), mouse->buttons());
  const uint8_t button = mouseButton(mouse->button());
  const QPointer<QtPeer> self(this);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      pressed_ = mouse->button() == Qt::LeftButton;
      deliver([&] { control_.MouseDown(button, shift, at.x(), at.y()); });
      break;
    case QEvent::MouseButtonDblClick:
      shift |= static_cast<uint16_t>(1u << ssDouble);
      deliver([&] {
        control_.MouseDown(button, shift, at.x(), at.y());
        if (self) control_.DblClick();
      });
      break;
    case QEvent::MouseButtonRelease: {
      // The released button is no longer in buttons(): the state is that after the release.
      const bool click = pressed_ && mouse->button() == Qt::LeftButton && area->rect().contains(at);
      pressed_ = false;
      deliver([&] {
        control_.MouseUp(button, shift, at.x(), at.y());
        if (self && click && clicksFromMouse()) control_.Click();
      });
      break;
    }
    default: deliver([&] { control_.MouseMove(shift, at.x(), at.y()); }); break;
  }
  return !self;
}

}  // namespace ostrel::ui
