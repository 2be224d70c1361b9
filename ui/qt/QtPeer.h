// QtPeer: the native widget of one control, and what every kind of control shares: bounds,
// visibility, font, colour, hint, cursor, stacking order, focus, and the keyboard and mouse
// events of the person, which reach the control's "user" members (Controls.h).
//
// Each kind of control has a peer class of its own (QtPeers.h) that makes its widget, shows the
// aspects only it has (text, items, checked, options, ...) and turns the widget's signals into
// the control's user members. Peers are made by the widget set and destroyed by their control;
// see the rules at the top of QtWidgetset.h.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "QtWidgetset.h"
#include "ostrel/ui/Controls.h"

class QPainter;

namespace ostrel::ui {

class QtPeer : public QObject, public ControlPeer {
public:
  QtPeer(QtWidgetset& widgetset, TControl& control);
  ~QtPeer() override;

  // Takes the widget made by the subclass's constructor, places it in its parent and shows the
  // control's whole state. Called by the widget set right after construction.
  void start();

  void Update(Aspect aspect) final;
  int64_t NativeHandle() const override;
  bool Focused() const override;

  TControl& control() const { return control_; }
  QWidget* widget() const { return widget_; }
  // Where the children of this control are placed (their Left and Top count from its corner).
  virtual QWidget* childArea() const { return widget_; }
  // Whether a child of this control is shown when it is Visible (a notebook shows one page).
  virtual bool showsChild(const TControl& child) const;
  // A child's widget was moved, sized, shown or hidden.
  virtual void childChanged() {}

  // Whether a key event that `watched` gets was one its focused child did not take.
  static bool keyPassedUp(const QWidget* watched);
  // The peer of a control, or nullptr: every peer in this process is a QtPeer.
  static QtPeer* of(const TControl* control);

protected:
  // The widget to draw and listen to; made by the subclass's constructor (owned by the peer).
  void setWidget(QWidget* widget);
  // Also listens to the events of `inner` (a scroll area's viewport, a combo box's editor).
  void listenTo(QWidget* inner);

  // The aspects the kind shows itself (Text, Items, ItemIndex, Checked, Options, Menu, ...);
  // called after the shared ones with the widget's signals blocked.
  virtual void updateKind(Aspect aspect) { (void)aspect; }
  virtual void applyBounds();
  virtual void applyVisible();
  // The palette role that the control's Color paints (Base for editors and lists).
  virtual QPalette::ColorRole backgroundRole() const { return QPalette::Window; }
  // What mouse positions count from (the control's client area).
  virtual QWidget* mouseArea() const { return widget_; }
  // Editors have their own menu (cut, copy, paste); other controls show their form's popup menu.
  virtual bool hasOwnContextMenu() const { return false; }
  // Whether a left click on the widget is the control's Click (controls with no click signal).
  virtual bool clicksFromMouse() const { return false; }
  // Controls that have no Qt widget of their kind draw themselves.
  virtual bool paints() const { return false; }
  // Lets OnPaint draw on the control's canvas and shows the canvas; nothing when the control has
  // neither (forms, paint boxes).
  void paintCanvas(QPainter& painter);
  virtual void paint(QPainter& painter) { (void)painter; }
  // Handles events of the widget before the shared handling; true consumes the event.
  virtual bool filterEvent(QWidget* watched, QEvent* event) {
    (void)watched;
    (void)event;
    return false;
  }

  // Calls into the control for a Qt event (QtWidgetset::deliver). The call may destroy this peer:
  // code after it checks a QPointer to the peer first.
  template <class Call>
  void deliver(Call&& call) {
    widgetset_.deliver(std::forward<Call>(call));
  }

  QtWidgetset& widgetset_;
  TControl& control_;

private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool keyEvent(QEvent* event);
  bool mouseEvent(QWidget* watched, QEvent* event);
  void applyPalette();
  void applyCursor();
  void restackSiblings();

  QPointer<QWidget> widget_;
  std::vector<QPointer<QWidget>> listened_;
  bool pressed_ = false;       // a left button went down on the widget (for clicksFromMouse)
  bool replayingKey_ = false;  // a key changed by OnKeyPress is being sent on
};

}  // namespace ostrel::ui
