// The peer of a form: a window with the form's menu bar on top of a client area, in which the
// form's controls are placed at their bounds (the component layer aligns them). The client area
// is the form's Width x Height; the menu bar is added above it.
#pragma once

#include <QPointer>

#include "QtPeer.h"

class QMenuBar;

namespace ostrel::ui {

class TForm;

class QtFormPeer final : public QtPeer {
public:
  QtFormPeer(QtWidgetset& widgetset, TForm& form);

  QWidget* childArea() const override { return client_; }
  // A form is focused while its window is the active one, whichever control has the focus.
  bool Focused() const override { return widget() != nullptr && widget()->isActiveWindow(); }

protected:
  void updateKind(Aspect aspect) override;
  void applyBounds() override;
  void applyVisible() override;
  bool filterEvent(QWidget* watched, QEvent* event) override;
  QWidget* mouseArea() const override { return client_; }
  bool clicksFromMouse() const override { return true; }

private:
  TForm& form() const;
  int menuHeight() const;
  void rebuildMenu();
  void applyWindowFlags();
  void placeOnFirstShow();
  // Return and Escape that no control took: the form's default and cancel buttons.
  void pressDialogKey(int key);

  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  bool placed_ = false;
};

}  // namespace ostrel::ui
