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
  // Shows the window modally (RunModal) or takes that back.
  void setModal(bool modal);

protected:
  void updateKind(Aspect aspect) override;
  void applyBounds() override;
  void applyVisible() override;
  bool filterEvent(QWidget* watched, QEvent* event) override;

private:
  TForm& form() const;
  int menuHeight() const;
  void rebuildMenu();
  void applyWindowFlags();
  void placeOnFirstShow();
  // Return and Escape that no control took: the form's default and cancel buttons.
  bool pressDialogKey(int key);

  QWidget* client_ = nullptr;
  QMenuBar* menuBar_ = nullptr;
  bool modal_ = false;
  bool placed_ = false;
};

}  // namespace ostrel::ui
