// List boxes, combo boxes, radio groups, headers and scroll bars.
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStandardItemModel>

#include <algorithm>

#include "QtPeers.h"
#include "QtSupport.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::ui {
namespace {

// Keeps order and count, so a row or section number in the Qt widget is also the index in the
// control's list; the peers below rely on that.
QStringList textsOf(const TStrings& strings) {
  QStringList texts;
  for (int i = 0; i < strings.Count(); ++i) texts.append(qs(strings.Get(i)));
  return texts;
}

// The value of a "picked" item for SetValueByUser, which takes an item's text or else its index:
// the text when it names this item first, else the index when no item is called that.
std::string valueNaming(const ItemList& list, int index) {
  const TStrings& items = list.ItemsList();
  const std::string text = items.Get(index);
  // IndexOf finds the first match, so with items A, B, A index 1 is sent as "B", but index 2 as
  // "2", because "A" would name index 0.
  if (items.IndexOf(text) == index) return text;
  const std::string number = std::to_string(index);
  return items.IndexOf(number) < 0 ? number : text;
}

// Shows a TCustomListBox in a QListWidget. The control's state goes to the widget through
// updateKind; the user's choices come back through picked and selectionChanged. With single
// selection picked does the whole report, with multiple selection it only moves the current item
// and selectionChanged reports the rest.
class ListBoxPeer final : public QtPeer {
public:
  ListBoxPeer(QtWidgetset& widgetset, TCustomListBox& list) : QtPeer(widgetset, list), list_(new QListWidget) {
    setWidget(list_);
    // In a Qt scroll area the mouse events over the items go to the viewport, not to the list
    // widget itself.
    listenTo(list_->viewport());
    QObject::connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { picked(row); });
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { selectionChanged(); });
  }

protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }

  void updateKind(Aspect aspect) override {
    TCustomListBox& l = listBox();
    switch (aspect) {
      case Aspect::Items:
        // Clearing also loses the selection and the current row, so showSelection has to follow
        // once the new items are in.
        list_->clear();
        list_->addItems(textsOf(l.ItemsList()));
        showSelection();
        break;
      case Aspect::ItemIndex:
      case Aspect::Checked: showSelection(); break;
      case Aspect::Options:
        list_->setSelectionMode(!l.MultiSelect()     ? QAbstractItemView::SingleSelection
                                : l.ExtendedSelect ? QAbstractItemView::ExtendedSelection
                                                   : QAbstractItemView::MultiSelection);
        list_->setFrameShape(l.BorderStyle != bsNone ? QFrame::StyledPanel : QFrame::NoFrame);
        // Needs the new frame shape, since the frame's width is subtracted from the room for the
        // columns.
        applyColumns();
        showSelection();
        break;
      // The column width comes from the control's width and the row height from the font, so a
      // change of either needs a new grid.
      case Aspect::Bounds:
      case Aspect::Font: applyColumns(); break;
      default: break;
    }
  }

private:
  TCustomListBox& listBox() const { return static_cast<TCustomListBox&>(control_); }

  // Columns of equal width across the client area; the items fill one column top to bottom, then
  // the next, and a horizontal scroll bar reaches those beyond.
  void applyColumns() {
    const int columns = listBox().Columns();
    list_->setWrapping(columns > 0);
    if (columns == 0) {
      // An empty size switches the grid off, and the items take their own size again.
      list_->setGridSize(QSize());
      return;
    }
    list_->setFlow(QListView::TopToBottom);
    list_->setResizeMode(QListView::Adjust);
    // From the control's width: the viewport learns its new size only once the list is shown.
    const int width = std::max(1, (listBox().Width() - 2 * list_->frameWidth()) / columns);
    // With a width of 200, a frame of 1 and 3 columns a cell is (200 - 2) / 3 = 66 wide. The lower
    // bound of 1 keeps the grid valid when the control is narrower than its frame or has more
    // columns than pixels.
    list_->setGridSize(QSize(width, list_->fontMetrics().height() + 2));
  }

  void showSelection() {
    TCustomListBox& l = listBox();
    if (l.MultiSelect()) {
      for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(l.Selected(i));
      // NoUpdate moves the current item without touching the selection just set row by row; a
      // plain setCurrentRow could change it.
      if (l.ItemIndex() >= 0) list_->setCurrentRow(l.ItemIndex(), QItemSelectionModel::NoUpdate);
    } else {
      // With single selection the current row is also the selected one, and -1 leaves no current
      // item. The selection is then cleared explicitly.
      list_->setCurrentRow(l.ItemIndex());
      if (l.ItemIndex() < 0) list_->clearSelection();
    }
  }

  void picked(int row) {
    // Qt reports -1 when there is no current row left, as after clearing the list; that is not a
    // choice to pass on.
    if (row < 0) return;
    if (listBox().MultiSelect()) {
      // The item clicked becomes the current one; what is selected comes next, with OnClick.
      deliver([&] { listBox().SetItemIndex(row); });
      return;
    }
    // As a click on the item: it is picked, then OnClick.
    const QPointer<QtPeer> self(this);
    // Code run by SetItemIndex may destroy this peer, so the guard is tested before listBox()
    // reads a member again.
    deliver([&] {
      listBox().SetItemIndex(row);
      if (self) listBox().Click();
    });
  }

  // Passes the whole selection as one flag per row: with rows 0 and 2 of three selected it is
  // true, false, true. Single selection returns early because picked has already reported the item
  // and the click.
  void selectionChanged() {
    if (!listBox().MultiSelect()) return;
    std::vector<bool> selected(static_cast<size_t>(list_->count()));
    for (int i = 0; i < list_->count(); ++i) selected[static_cast<size_t>(i)] = list_->item(i)->isSelected();
    const QPointer<QtPeer> self(this);
    deliver([&] {
      listBox().SelectionChangedByUser(selected);
      if (self) listBox().Click();
    });
  }

  QListWidget* list_;
};

// Tells when its list drops down or closes: the control's DroppedDown and OnDropDown.
class DropDownCombo final : public QComboBox {
public:
  std::function<void(bool down)> dropped;
  void showPopup() override {
    // The base class goes first, so the list has already been opened when the listener hears of
    // it; hidePopup keeps the same order.
    QComboBox::showPopup();
    if (dropped) dropped(true);
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    if (dropped) dropped(false);
  }
};

// Shows a TCustomComboBox in a combo box that can switch between a plain list and an editable
// field. Picked items, typed text and the opening of the list each have their own way back to the
// control.
class ComboBoxPeer final : public QtPeer {
public:
  ComboBoxPeer(QtWidgetset& widgetset, TCustomComboBox& combo) : QtPeer(widgetset, combo), combo_(new DropDownCombo) {
    setWidget(combo_);
    // Qt emits activated for a choice by the user, not for setCurrentIndex, so updates from the
    // control do not come back as picks.
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) { picked(index); });
    combo_->dropped = [this](bool down) {
      // Drops reports that the control caused itself, and those that tell it nothing new, such as
      // a hidePopup while it already counts as closed.
      if (showingState_ || down == comboBox().DroppedDown()) return;
      deliver([this, down] { comboBox().SetDroppedDown(down); });
    };
  }
  // The combo box closes its list when the base class destroys it: by then this peer is gone.
  ~ComboBoxPeer() override { combo_->dropped = nullptr; }

protected:
  QPalette::ColorRole backgroundRole() const override { return QPalette::Base; }
  bool hasOwnContextMenu() const override { return comboBox().Style() != csDropDownList; }

  void updateKind(Aspect aspect) override {
    TCustomComboBox& c = comboBox();
    switch (aspect) {
      case Aspect::Items:
        // Refilling resets the index and the edit text, so this case falls through to restore both
        // from the control.
        combo_->clear();
        combo_->addItems(textsOf(c.ItemsList()));
        [[fallthrough]];
      case Aspect::ItemIndex:
        // In an editable combo box this also puts the item's text in the editor. The text must
        // therefore come after it, or typed text that is no item would be lost.
        combo_->setCurrentIndex(c.ItemIndex());
        [[fallthrough]];
      case Aspect::Text:
        // The comparison spares an editor that is already right: setting the text again would move
        // the cursor to the end while the user is typing.
        if (combo_->isEditable() && combo_->currentText() != qs(c.Text())) combo_->setEditText(qs(c.Text()));
        break;
      case Aspect::Options: {
        const bool editable = c.Style() != csDropDownList;
        // Done only on a real change, because setEditable creates or deletes the line edit. A new
        // editor has none of the connections and starts without the control's text, so both are
        // set up again.
        if (editable != combo_->isEditable()) {
          combo_->setEditable(editable);
          if (editable) listenToEditor();
          combo_->setCurrentIndex(c.ItemIndex());
          if (editable) combo_->setEditText(qs(c.Text()));
        }
        combo_->setMaxVisibleItems(std::max(1, c.DropDownCount));
        // 32767 is the default limit of a QLineEdit; it stands in when the control sets no
        // positive limit.
        if (combo_->lineEdit() != nullptr) combo_->lineEdit()->setMaxLength(c.MaxLength > 0 ? c.MaxLength : 32767);
        // showPopup and hidePopup call dropped before they return; the flag keeps that from being
        // delivered as an action of the user.
        showingState_ = true;
        if (c.DroppedDown() && !combo_->view()->isVisible()) combo_->showPopup();
        if (!c.DroppedDown() && combo_->view()->isVisible()) combo_->hidePopup();
        showingState_ = false;
        break;
      }
      default: break;
    }
  }

private:
  TCustomComboBox& comboBox() const { return static_cast<TCustomComboBox&>(control_); }

  // Has to run for each new editor, as the previous one took its connections with it. textEdited
  // is emitted for typing but not for text set by code, so setEditText does not lead to typed.
  void listenToEditor() {
    QLineEdit* editor = combo_->lineEdit();
    listenTo(editor);
    QObject::connect(editor, &QLineEdit::textEdited, this, [this](const QString& text) { typed(text); });
  }

  void picked(int index) {
    if (index < 0) return;
    deliver([&] { comboBox().SetValueByUser(valueNaming(comboBox(), index)); });
  }

  // Typed text need not be an item: it becomes the text, and OnChange hears of it.
  void typed(const QString& text) {
    deliver([&] {
      TCustomComboBox& c = comboBox();
      c.SetText(utf8(text));
      if (c.OnChange) c.OnChange(c);
    });
  }

  DropDownCombo* combo_;
  bool showingState_ = false;
};

// Shows a TCustomRadioGroup as a group box with one button per item. The buttons do not exclude
// each other: the group's ItemIndex decides which one is checked, and showChecked copies it to all
// of them.
class RadioGroupPeer final : public QtPeer {
public:
  RadioGroupPeer(QtWidgetset& widgetset, TCustomRadioGroup& group)
      : QtPeer(widgetset, group), box_(new QGroupBox), grid_(new QGridLayout(box_)) {
    setWidget(box_);
  }

protected:
  bool clicksFromMouse() const override { return true; }

  void updateKind(Aspect aspect) override {
    switch (aspect) {
      case Aspect::Text: box_->setTitle(qs(control_.Text())); break;
      case Aspect::Items:
      case Aspect::Options: rebuild(); break;
      case Aspect::ItemIndex: showChecked(); break;
      case Aspect::Font:
      case Aspect::Enabled:
        for (QRadioButton* button : buttons_) button->setFont(box_->font());
        break;
      default: break;
    }
  }

private:
  TCustomRadioGroup& group() const { return static_cast<TCustomRadioGroup&>(control_); }

  // The items fill the columns from the top, column after column.
  void rebuild() {
    for (QRadioButton* button : buttons_) widgetset_.dispose(button);
    buttons_.clear();
    const TStrings& items = group().ItemsList();
    const int columns = std::max(1, group().Columns());
    // Rounds up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows. Without items there are 0 rows,
    // but then the loop that divides by rows does not run.
    const int rows = (items.Count() + columns - 1) / columns;
    for (int i = 0; i < items.Count(); ++i) {
      auto* button = new QRadioButton(qs(items.Get(i)), box_);
      // Qt's own exclusion would keep one button checked once any was, so an ItemIndex of -1 could
      // not be shown.
      button->setAutoExclusive(false);
      button->setFont(box_->font());
      // The captured index stays right because a change of the items rebuilds all the buttons.
      // clicked is not emitted by setChecked, so showChecked does not lead back here.
      QObject::connect(button, &QRadioButton::clicked, this, [this, i] { picked(i); });
      // With 3 rows item 4 lands in row 4 % 3 = 1 and column 4 / 3 = 1.
      grid_->addWidget(button, i % rows, i / rows);
      buttons_.push_back(button);
    }
    showChecked();
  }

  void showChecked() {
    for (size_t i = 0; i < buttons_.size(); ++i) {
      const QSignalBlocker blocker(buttons_[i]);
      buttons_[i]->setChecked(static_cast<int>(i) == group().ItemIndex());
    }
  }

  // Qt has already toggled the clicked button by now. Reading ItemIndex back unchecks the former
  // button, and also undoes the click if the group ended up with another item.
  void picked(int index) {
    const QPointer<QtPeer> self(this);
    deliver([&] { group().SetValueByUser(valueNaming(group(), index)); });
    if (self) showChecked();
  }

  QGroupBox* box_;
  QGridLayout* grid_;
  std::vector<QRadioButton*> buttons_;
};

// Shows a THeader in a QHeaderView. Width changes are passed on as they happen, and the release of
// the mouse ends the drag with a final report.
class HeaderPeer final : public QtPeer {
public:
  HeaderPeer(QtWidgetset& widgetset, THeader& header)
      : QtPeer(widgetset, header), header_(new QHeaderView(Qt::Horizontal)), model_(new QStandardItemModel(header_)) {
    // A QHeaderView takes its sections from a model; this one supplies just their number and
    // labels, and is freed with the header that is its parent.
    header_->setModel(model_);
    header_->setSectionsClickable(false);
    header_->setStretchLastSection(false);
    setWidget(header_);
    listenTo(header_->viewport());
    QObject::connect(header_, &QHeaderView::sectionResized, this, [this](int section, int, int width) {
      // Remembered for filterEvent, since the mouse release does not tell which section was
      // resized.
      resizing_ = section;
      deliver([&] { headerControl().SectionResizedByUser(section, width, false); });
    });
  }

protected:
  void updateKind(Aspect aspect) override {
    THeader& h = headerControl();
    switch (aspect) {
      case Aspect::Items: {
        const QStringList sections = textsOf(h.Sections());
        // Set before the labels, which can add columns but do not remove surplus ones when the
        // list gets shorter.
        model_->setColumnCount(static_cast<int>(sections.size()));
        model_->setHorizontalHeaderLabels(sections);
        [[fallthrough]];
      }
      case Aspect::Options:
        // Fixed stops the user's dragging only; the resizeSection calls below still work.
        header_->setSectionResizeMode(h.AllowResize ? QHeaderView::Interactive : QHeaderView::Fixed);
        for (int i = 0; i < model_->columnCount(); ++i) header_->resizeSection(i, h.SectionWidth(i));
        header_->setFrameShape(h.BorderStyle != bsNone ? QFrame::StyledPanel : QFrame::NoFrame);
        break;
      default: break;
    }
  }

  bool filterEvent(QWidget*, QEvent* event) override {
    // The drag of a section's edge ends: OnSized.
    if (event->type() == QEvent::MouseButtonRelease && resizing_ >= 0) {
      // Reset before the delivery, so a further release without a new resize is not reported as
      // the end of another drag.
      const int section = std::exchange(resizing_, -1);
      const int width = header_->sectionSize(section);
      deliver([&] { headerControl().SectionResizedByUser(section, width, true); });
    }
    return false;
  }

private:
  THeader& headerControl() const { return static_cast<THeader&>(control_); }

  QHeaderView* header_;
  QStandardItemModel* model_;
  // The section last resized, or -1 when no resize awaits its mouse release.
  int resizing_ = -1;
};

// Shows a TScrollBar in a QScrollBar and passes each scroll action on with the position proposed
// by Qt, which the control may replace.
class ScrollBarPeer final : public QtPeer {
public:
  ScrollBarPeer(QtWidgetset& widgetset, TScrollBar& bar) : QtPeer(widgetset, bar), bar_(new QScrollBar) {
    setWidget(bar_);
    QObject::connect(bar_, &QScrollBar::actionTriggered, this, [this](int action) { scrolled(action); });
    // A release carries no action; -1 matches none of Qt's and so becomes the end code 8.
    QObject::connect(bar_, &QScrollBar::sliderReleased, this, [this] { scrolled(-1); });
  }

protected:
  void updateKind(Aspect aspect) override {
    if (aspect == Aspect::Options || aspect == Aspect::ItemIndex) show();
  }

private:
  TScrollBar& scrollBar() const { return static_cast<TScrollBar&>(control_); }

  void show() {
    const TScrollBar& s = scrollBar();
    bar_->setOrientation(s.ScrollKind() == sbVertical ? Qt::Vertical : Qt::Horizontal);
    // Comes before the position, which Qt clamps to the range in force: moving from 0..100 to
    // 0..500, a position of 300 set first would end up as 100.
    bar_->setRange(s.Min(), s.Max());
    bar_->setSingleStep(s.SmallChange);
    bar_->setPageStep(s.LargeChange);
    bar_->setSliderPosition(s.Position());
    bar_->setValue(s.Position());
  }

  // Qt's slider action as the desktop library's scroll code (scLineUp ... scEndScroll).
  static uint8_t scrollCode(int action) {
    // A click on an arrow gives 0 or 1 and a drag gives 5; code 4 is not produced. Whatever is not
    // listed counts as the end of scrolling.
    switch (action) {
      case QAbstractSlider::SliderSingleStepSub: return 0;
      case QAbstractSlider::SliderSingleStepAdd: return 1;
      case QAbstractSlider::SliderPageStepSub: return 2;
      case QAbstractSlider::SliderPageStepAdd: return 3;
      case QAbstractSlider::SliderMove: return 5;
      case QAbstractSlider::SliderToMinimum: return 6;
      case QAbstractSlider::SliderToMaximum: return 7;
      default: return 8;
    }
  }

  void scrolled(int action) {
    // Qt has computed where the slider goes but not moved it yet: OnScroll may change the place.
    const int position = bar_->sliderPosition();
    const QPointer<QtPeer> self(this);
    deliver([&] { scrollBar().ScrolledByUser(scrollCode(action), position); });
    if (!self) return;
    // Signals are held back so that this correction is not taken for another scroll. Qt takes its
    // value from the slider position after an action, so this is how the control's own choice
    // takes effect.
    const QSignalBlocker blocker(bar_);
    bar_->setSliderPosition(scrollBar().Position());
  }

  QScrollBar* bar_;
};

}  // namespace

// The casts are unchecked, so Kind() must agree with the control's real class. Any kind not named
// here is treated as a TScrollBar, so a new list kind needs its own case.
std::unique_ptr<QtPeer> makeListPeer(QtWidgetset& widgetset, TControl& control) {
  switch (control.Kind()) {
    case WidgetKind::ListBox: return std::make_unique<ListBoxPeer>(widgetset, static_cast<TCustomListBox&>(control));
    case WidgetKind::ComboBox: return std::make_unique<ComboBoxPeer>(widgetset, static_cast<TCustomComboBox&>(control));
    case WidgetKind::RadioGroup:
      return std::make_unique<RadioGroupPeer>(widgetset, static_cast<TCustomRadioGroup&>(control));
    case WidgetKind::Header: return std::make_unique<HeaderPeer>(widgetset, static_cast<THeader&>(control));
    default: return std::make_unique<ScrollBarPeer>(widgetset, static_cast<TScrollBar&>(control));
  }
}

}  // namespace ostrel::ui
