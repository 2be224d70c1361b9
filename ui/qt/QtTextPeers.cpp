// Labels, edits and memos.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include "QtPeers.h"
#include "QtSupport.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {
namespace {

// A caption's "&" marks: "&&" is an ampersand, "&x" shows x.
QString withoutAccelerators(const QString& caption) {
  // An "&" with a character after it is skipped and that character copied unread, which covers
  // both cases: "&File" gives "File" and "A && B" gives "A & B". An "&" at the very end marks
  // nothing and is kept.
  QString shown;
  shown.reserve(caption.size());
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    shown.append(caption[i]);
  }
  return shown;
}

Qt::Alignment alignmentOf(uint8_t alignment) {
  if (alignment == taRightJustify) return Qt::AlignRight;
  if (alignment == taCenter) return Qt::AlignHCenter;
  return Qt::AlignLeft;
}

// How a memo with `bars` shows the scroll bar of one direction, given that direction's two styles.
Qt::ScrollBarPolicy barPolicy(uint8_t bars, uint8_t always, uint8_t asNeeded) {
  // Called once per direction with that direction's constants. A memo set to ssVertical matches
  // neither ssHorizontal nor ssAutoHorizontal, so its horizontal bar is always off.
  if (bars == always || bars == ssBoth) return Qt::ScrollBarAlwaysOn;
  if (bars == asNeeded || bars == ssAutoBoth) return Qt::ScrollBarAsNeeded;
  return Qt::ScrollBarAlwaysOff;
}

// The component layer's memo text breaks lines with CR LF; Qt's with LF.
QString fromLayerText(const std::string& text, bool lines) {
  // `lines` is true for memos; single-line edits pass false and their text goes through unchanged.
  QString s = qs(text);
  if (lines) s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return s;
}
std::string toLayerText(QString text, bool lines) {
  if (lines) text.replace(u'\n', QLatin1String("\r\n"));
  return utf8(text);
}

// Positions in the component layer are bytes of its UTF-8 text; Qt's are UTF-16 units.
int bytesBefore(const QString& text, int position, bool lines) {
  // Measures the converted prefix, so a line break counts as two bytes: position 2 in "é\nb"
  // covers "é\r\n", which is 4 bytes.
  return static_cast<int>(toLayerText(text.left(position), lines).size());
}
int unitsBefore(const std::string& text, int bytes, bool lines) {
  // The reverse of bytesBefore: byte 4 of "é\r\nb" gives 2 units. A negative offset counts as 0
  // and one past the end as the whole text, so substr never throws.
  const size_t end = std::min<size_t>(static_cast<size_t>(std::max(bytes, 0)), text.size());
  return static_cast<int>(fromLayerText(text.substr(0, end), lines).size());
}

// Shows a label's caption, and for an auto-sized label reports the size Qt measured back to the
// control. Text, font and option changes all redo the caption through showText, since each can
// alter the size it needs.
class LabelPeer final : public QtPeer {
public:
  LabelPeer(QtWidgetset& widgetset, TCustomLabel& label) : QtPeer(widgetset, label), label_(new QLabel) {
    label_->setTextFormat(Qt::PlainText);
    setWidget(label_);
  }

protected:
  bool clicksFromMouse() const override { return true; }

  void updateKind(Aspect aspect) override {
    switch (aspect) {
      case Aspect::Text:
      case Aspect::Font:
      case Aspect::Options: showText(); break;
      case Aspect::Color:
        if (label().Transparent()) label_->setAutoFillBackground(false);
        break;
      default: break;
    }
  }

private:
  TCustomLabel& label() const { return static_cast<TCustomLabel&>(control_); }

  void showText() {
    const TCustomLabel& l = label();
    QtPeer* focus = QtPeer::of(l.FocusControl);
    // QLabel reads "&" as a shortcut mark only when it has a buddy. So "&Name" goes in raw with a
    // buddy and shows an underlined N; without one the mark is stripped to "Name"; with
    // ShowAccelChar off there is no buddy and "&Name" appears literally.
    const bool buddy = l.ShowAccelChar && focus != nullptr;
    label_->setBuddy(buddy ? focus->widget() : nullptr);
    const QString caption = qs(l.Text());
    label_->setText(buddy || !l.ShowAccelChar ? caption : withoutAccelerators(caption));
    label_->setWordWrap(l.WordWrap());
    const Qt::Alignment vertical = l.Layout() == 1 ? Qt::AlignVCenter : l.Layout() == 2 ? Qt::AlignBottom : Qt::AlignTop;
    label_->setAlignment(alignmentOf(l.Alignment()) | vertical);
    if (l.Transparent()) label_->setAutoFillBackground(false);
    // An auto-sized label takes the size its text needs in its font, as drawn here.
    if (l.AutoSize() && !l.WordWrap()) {
      // Only a real difference is reported, so once the control's bounds match the hint a further
      // update reports nothing and the exchange ends.
      const QSize size = label_->sizeHint();
      if (size.width() != l.Width() || size.height() != l.Height())
        control_.BoundsChangedByUser(l.Left(), l.Top(), size.width(), size.height());
    }
  }

  QLabel* label_;
};

// Keeps a QLineEdit and its control in step. The control's changes arrive through updateKind, and
// typing leaves through textEdited, which Qt sends for user edits only, so a setText here does not
// come back as typing. Caret and selection signals also follow changes made by code.
class EditPeer final : public QtPeer {
public:
  EditPeer(QtWidgetset& widgetset, TCustomEdit& edit) : QtPeer(widgetset, edit), edit_(new QLineEdit) {
    setWidget(edit_);
    QObject::connect(edit_, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
    QObject::connect(edit_, &QLineEdit::selectionChanged, this, [this] { selected(); });
    // A caret moving with nothing selected sends no selectionChanged, so this signal is needed
    // too; one action may therefore report twice.
    QObject::connect(edit_, &QLineEdit::cursorPositionChanged, this, [this] { selected(); });
  }

protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool hasOwnContextMenu() const override { return true; }

  void updateKind(Aspect aspect) override {
    const TCustomEdit& e = edit();
    switch (aspect) {
      case Aspect::Text:
        // setText moves the caret to the end and drops the undo history, so an equal text is left
        // alone.
        if (edit_->text() != qs(e.Text())) edit_->setText(qs(e.Text()));
        break;
      case Aspect::ItemIndex: {
        // The end is converted on its own and the start subtracted, because bytes and units differ
        // per character: in "éa", SelStart 0 and SelLength 2 select one unit.
        const int start = unitsBefore(e.Text(), e.SelStart(), false);
        edit_->setSelection(start, unitsBefore(e.Text(), e.SelStart() + e.SelLength(), false) - start);
        break;
      }
      case Aspect::Options:
        // Any PasswordChar but NUL turns masking on; the mask drawn is the style's, not that
        // character.
        edit_->setEchoMode(e.PasswordChar() != '\0' ? QLineEdit::Password : QLineEdit::Normal);
        edit_->setReadOnly(e.ReadOnly());
        // A MaxLength of 0 or less sets no limit of its own and falls back to 32767, QLineEdit's
        // default.
        edit_->setMaxLength(e.MaxLength() > 0 ? e.MaxLength() : 32767);
        edit_->setFrame(e.BorderStyle() != bsNone);
        break;
      default: break;
    }
  }

private:
  TCustomEdit& edit() const { return static_cast<TCustomEdit&>(control_); }

  void typed(const QString& text) {
    // A handler run by deliver may destroy this peer. The QPointer then turns null, and no member
    // may be touched after that.
    const QPointer<QtPeer> self(this);
    deliver([&] { edit().SetValueByUser(utf8(text)); });
    if (!self) return;
    // The layer may have changed what was typed (CharCase, MaxLength, an OnChange handler).
    const QString shown = qs(edit().Text());
    if (shown != edit_->text()) {
      // Blocks the signals so that this correction is not reported as a selection change. The
      // caret is read before setText moves it, then clamped: at 5 in a text cut to 3 units it
      // lands on 3.
      const QSignalBlocker blocker(edit_);
      const int cursor = edit_->cursorPosition();
      edit_->setText(shown);
      edit_->setCursorPosition(std::min<int>(cursor, static_cast<int>(shown.size())));
    }
  }

  void selected() {
    const QString text = edit_->text();
    // Without a selection both ends are the caret and the length is 0. With "é" selected in "née",
    // units 1 to 2 become byte start 1 and length 2.
    const int start = edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
    const int end = edit_->hasSelectedText() ? edit_->selectionEnd() : start;
    const int byteStart = bytesBefore(text, start, false);
    const int byteLength = bytesBefore(text, end, false) - byteStart;
    deliver([&] { edit().SelectionChangedByUser(byteStart, byteLength); });
  }

  QLineEdit* edit_;
};

// The multi-line counterpart of EditPeer, converting line breaks in both directions. Its
// textChanged, unlike textEdited, also fires when updateKind sets the text, so such a change
// passes through typed() as well.
class MemoPeer final : public QtPeer {
public:
  MemoPeer(QtWidgetset& widgetset, TCustomMemo& memo) : QtPeer(widgetset, memo), memo_(new QPlainTextEdit) {
    setWidget(memo_);
    // The text area is a separate viewport widget inside the scroll area, and mouse events arrive
    // there rather than at memo_.
    listenTo(memo_->viewport());
    QObject::connect(memo_, &QPlainTextEdit::textChanged, this, [this] { typed(); });
    QObject::connect(memo_, &QPlainTextEdit::selectionChanged, this, [this] { selected(); });
    QObject::connect(memo_, &QPlainTextEdit::cursorPositionChanged, this, [this] { selected(); });
  }

protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool hasOwnContextMenu() const override { return true; }

  void updateKind(Aspect aspect) override {
    TCustomMemo& m = memo();
    switch (aspect) {
      case Aspect::Text:
      case Aspect::Items:
        // Compared after conversion to LF; the raw CR LF text would differ from toPlainText at
        // every line break. Setting an equal text would needlessly reset the caret and undo
        // history.
        if (const QString text = fromLayerText(m.Text(), true); memo_->toPlainText() != text) memo_->setPlainText(text);
        break;
      case Aspect::ItemIndex: {
        QTextCursor cursor = memo_->textCursor();
        // The first setPosition moves anchor and caret together, the second moves only the caret
        // and so makes the selection. textCursor() returned a copy, so nothing shows until
        // setTextCursor.
        cursor.setPosition(unitsBefore(m.Text(), m.SelStart(), true));
        cursor.setPosition(unitsBefore(m.Text(), m.SelStart() + m.SelLength(), true), QTextCursor::KeepAnchor);
        memo_->setTextCursor(cursor);
        break;
      }
      case Aspect::Options: {
        memo_->setReadOnly(m.ReadOnly());
        memo_->setLineWrapMode(m.WordWrap() ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        memo_->setHorizontalScrollBarPolicy(barPolicy(m.ScrollBars(), ssHorizontal, ssAutoHorizontal));
        memo_->setVerticalScrollBarPolicy(barPolicy(m.ScrollBars(), ssVertical, ssAutoVertical));
        QTextOption option = memo_->document()->defaultTextOption();
        option.setAlignment(alignmentOf(m.Alignment()));
        // defaultTextOption() also returns a copy, so the new alignment counts only once it is set
        // back.
        memo_->document()->setDefaultTextOption(option);
        memo_->setTabChangesFocus(!m.WantTabs);
        memo_->setFrameShape(m.BorderStyle() != bsNone ? QFrame::StyledPanel : QFrame::NoFrame);
        break;
      }
      default: break;
    }
  }

  bool filterEvent(QWidget* watched, QEvent* event) override {
    // Without WantReturns, Return is the form's (its default button), as in a dialog.
    if (watched != memo_ || event->type() != QEvent::KeyPress || memo().WantReturns) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // The window gets the key in the memo's place; returning true then keeps the memo from
    // inserting a line break.
    QCoreApplication::sendEvent(memo_->window(), event);
    return true;
  }

private:
  TCustomMemo& memo() const { return static_cast<TCustomMemo&>(control_); }

  void typed() {
    deliver([&] { memo().SetValueByUser(toLayerText(memo_->toPlainText(), true)); });
  }

  void selected() {
    // Cursor positions count a line break as one unit, as toPlainText does, so they index this
    // text directly. With "b" selected in "a\nb", units 2 to 3 become byte start 3 and length 1.
    const QTextCursor cursor = memo_->textCursor();
    const QString text = memo_->toPlainText();
    const int byteStart = bytesBefore(text, cursor.selectionStart(), true);
    const int byteLength = bytesBefore(text, cursor.selectionEnd(), true) - byteStart;
    deliver([&] { memo().SelectionChangedByUser(byteStart, byteLength); });
  }

  QPlainTextEdit* memo_;
};

}  // namespace

std::unique_ptr<QtPeer> makeTextPeer(QtWidgetset& widgetset, TControl& control) {
  switch (control.Kind()) {
    case WidgetKind::Label: return std::make_unique<LabelPeer>(widgetset, static_cast<TCustomLabel&>(control));
    case WidgetKind::Edit: return std::make_unique<EditPeer>(widgetset, static_cast<TCustomEdit&>(control));
    // CreatePeer sends only labels, edits and memos here. The casts are unchecked, so another kind
    // routed here needs its own case or it would be treated as a memo.
    default: return std::make_unique<MemoPeer>(widgetset, static_cast<TCustomMemo&>(control));
  }
}

}  // namespace ostrel::ui
