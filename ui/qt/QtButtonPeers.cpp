// Push buttons, glyph buttons, check boxes, radio buttons and speed buttons. A click is the
// control's Click, which decides the new state (checked, down, the form's modal result); the
// widget then shows that state, whatever Qt made of the click itself.
#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

#include "QtGraphics.h"
#include "QtPeers.h"
#include "QtSupport.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {
namespace {

// The glyph a kind of glyph button shows.
QStyle::StandardPixmap glyphOf(uint8_t kind) {
  switch (kind) {
    case bkOK: return QStyle::SP_DialogOkButton;
    case bkCancel: return QStyle::SP_DialogCancelButton;
    case bkHelp: return QStyle::SP_DialogHelpButton;
    case bkYes: return QStyle::SP_DialogYesButton;
    case bkNo: return QStyle::SP_DialogNoButton;
    case bkClose: return QStyle::SP_DialogCloseButton;
    case bkAbort: return QStyle::SP_DialogAbortButton;
    case bkRetry: return QStyle::SP_DialogRetryButton;
    case bkIgnore: return QStyle::SP_DialogIgnoreButton;
    case bkAll: return QStyle::SP_DialogYesToAllButton;
    default: return QStyle::SP_CustomBase;
  }
}

// A button's glyph: the first of its NumGlyphs pictures side by side, the colour of its
// bottom-left pixel transparent, as the desktop library shows glyphs. Null for an empty glyph.
QIcon glyphIcon(TBitmap& glyph, uint8_t numGlyphs) {
  if (glyph.Empty()) return QIcon();
  const QImage& pixels = qimageOf(*glyph.Image());
  const int width = std::max(1, pixels.width() / std::max<int>(1, numGlyphs));
  QImage first = pixels.copy(0, 0, width, pixels.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = first.pixel(0, first.height() - 1);
  for (int y = 0; y < first.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(first.scanLine(y));
    for (int x = 0; x < first.width(); ++x)
      if (row[x] == transparent) row[x] = 0;
  }
  return QIcon(QPixmap::fromImage(first));
}

class ButtonPeer : public QtPeer {
public:
  ButtonPeer(QtWidgetset& widgetset, TControl& control, QAbstractButton* button)
      : QtPeer(widgetset, control), button_(button) {
    setWidget(button_);
    QObject::connect(button_, &QAbstractButton::clicked, this, [this] { clicked(); });
  }

protected:
  void updateKind(Aspect aspect) override {
    if (aspect == Aspect::Text) button_->setText(qs(control_.Text()));  // "&" marks the access key in both
    if (aspect == Aspect::Checked || aspect == Aspect::Options) showState();
  }
  // Shows the control's checked, grayed or down state.
  virtual void showState() {}

  QAbstractButton* button_;

private:
  void clicked() {
    const QPointer<QtPeer> self(this);
    deliver([this] { control_.Click(); });
    if (!self) return;
    const QSignalBlocker blocker(button_);
    showState();
  }
};

class PushButtonPeer final : public ButtonPeer {
public:
  PushButtonPeer(QtWidgetset& widgetset, TButton& button) : ButtonPeer(widgetset, button, new QPushButton) {
    // Return is handled by the form for its default button, in every kind of window.
    static_cast<QPushButton*>(button_)->setAutoDefault(false);
  }

protected:
  void showState() override {
    auto& b = static_cast<TButton&>(control_);
    static_cast<QPushButton*>(button_)->setDefault(b.Default());
    if (auto* bitBtn = dynamic_cast<TBitBtn*>(&b)) {
      const QStyle::StandardPixmap pixmap = glyphOf(bitBtn->BitBtnKind());
      QIcon icon = glyphIcon(bitBtn->Glyph(), bitBtn->NumGlyphs);
      if (icon.isNull() && pixmap != QStyle::SP_CustomBase) icon = button_->style()->standardIcon(pixmap);
      button_->setIcon(icon);
    }
  }
};

class CheckBoxPeer final : public ButtonPeer {
public:
  CheckBoxPeer(QtWidgetset& widgetset, TCustomCheckBox& box) : ButtonPeer(widgetset, box, new QCheckBox) {}

protected:
  void showState() override {
    auto& box = static_cast<TCustomCheckBox&>(control_);
    auto* check = static_cast<QCheckBox*>(button_);
    check->setTristate(box.AllowGrayed || box.State() == cbGrayed);
    check->setCheckState(box.State() == cbChecked  ? Qt::Checked
                         : box.State() == cbGrayed ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
    // The caption on the left of the box for taLeftJustify.
    check->setLayoutDirection(box.Alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  }
};

class RadioButtonPeer final : public ButtonPeer {
public:
  RadioButtonPeer(QtWidgetset& widgetset, TRadioButton& radio) : ButtonPeer(widgetset, radio, new QRadioButton) {
    // The component layer unchecks the other buttons of the parent.
    button_->setAutoExclusive(false);
    button_->setCheckable(true);
  }

protected:
  void showState() override {
    auto& radio = static_cast<TRadioButton&>(control_);
    button_->setChecked(radio.Checked());
    button_->setLayoutDirection(radio.Alignment == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
  }
};

class SpeedButtonPeer final : public ButtonPeer {
public:
  SpeedButtonPeer(QtWidgetset& widgetset, TSpeedButton& button) : ButtonPeer(widgetset, button, new QToolButton) {
    // A graphic control: it never takes the focus.
    button_->setFocusPolicy(Qt::NoFocus);
    static_cast<QToolButton*>(button_)->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }

protected:
  void showState() override {
    auto& speed = static_cast<TSpeedButton&>(control_);
    button_->setCheckable(speed.GroupIndex() > 0);
    button_->setChecked(speed.Down());
    const QIcon icon = glyphIcon(speed.Glyph(), speed.NumGlyphs);
    button_->setIcon(icon);
    static_cast<QToolButton*>(button_)->setToolButtonStyle(icon.isNull()            ? Qt::ToolButtonTextOnly
                                                           : speed.Text().empty() ? Qt::ToolButtonIconOnly
                                                                                  : Qt::ToolButtonTextBesideIcon);
  }
};

}  // namespace

std::unique_ptr<QtPeer> makeButtonPeer(QtWidgetset& widgetset, TControl& control) {
  switch (control.Kind()) {
    case WidgetKind::CheckBox: return std::make_unique<CheckBoxPeer>(widgetset, static_cast<TCustomCheckBox&>(control));
    case WidgetKind::RadioButton: return std::make_unique<RadioButtonPeer>(widgetset, static_cast<TRadioButton&>(control));
    case WidgetKind::SpeedButton: return std::make_unique<SpeedButtonPeer>(widgetset, static_cast<TSpeedButton&>(control));
    default: return std::make_unique<PushButtonPeer>(widgetset, static_cast<TButton&>(control));
  }
}

}  // namespace ostrel::ui
