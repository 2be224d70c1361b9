// The standard controls (labels, edits, memos, buttons, check and radio buttons, list and combo
// boxes, scroll bars, group boxes), the extended ones (shapes, images, paint boxes, bevels,
// timers, panels, notebooks, headers, radio groups) and the glyph buttons.
//
// Values a person changes come in through SetValueByUser (Controls.h), which also takes the
// answer file's "set" lines: an edit or memo takes the text, a check box or radio button "1",
// "true", "0" or "false" (a check box also "grayed" when AllowGrayed), a list, combo box or radio
// group the text of an item or else its index, a scroll bar its position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ostrel/ui/Controls.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/Graphics.h"

namespace ostrel::ui {

enum TAlignmentValue : uint8_t { taLeftJustify, taRightJustify, taCenter };

class TCustomGroupBox : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::string ClassName() const override { return "TCustomGroupBox"; }
  WidgetKind Kind() const override { return WidgetKind::GroupBox; }

protected:
  void clientRect(int& left, int& top, int& width, int& height) const override;
};

class TGroupBox : public TCustomGroupBox {
public:
  explicit TGroupBox(TComponent* owner);
  std::string ClassName() const override { return "TGroupBox"; }
};

class TCustomLabel : public TGraphicControl {
public:
  explicit TCustomLabel(TComponent* owner);
  std::string ClassName() const override { return "TCustomLabel"; }
  WidgetKind Kind() const override { return WidgetKind::Label; }
  // An auto-sized label takes the size of its text (measured by the widget set, or estimated
  // from the font without one).
  void SetText(std::string text) override;
  uint8_t Alignment() const { return alignment_; }
  void SetAlignment(uint8_t alignment);
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  uint8_t Layout() const { return layout_; }
  void SetLayout(uint8_t layout);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  bool ShowAccelChar = true;
  TWinControl* FocusControl = nullptr;

protected:
  void Notification(TComponent* component, TOperation operation) override;

private:
  void adjustSize();
  uint8_t alignment_ = taLeftJustify;
  uint8_t layout_ = 0;  // tlTop
  bool autoSize_ = true;
  bool wordWrap_ = false;
  bool transparent_ = false;
};

class TLabel : public TCustomLabel {
public:
  using TCustomLabel::TCustomLabel;
  std::string ClassName() const override { return "TLabel"; }
};

class TCustomEdit : public TWinControl {
public:
  explicit TCustomEdit(TComponent* owner);
  std::string ClassName() const override { return "TCustomEdit"; }
  WidgetKind Kind() const override { return WidgetKind::Edit; }
  // Fires OnChange when the text differs; CharCase and MaxLength apply.
  void SetText(std::string text) override;
  bool SetValueByUser(const std::string& value) override;
  bool TakesValue() const override { return true; }

  void Clear() { SetText(""); }
  void SelectAll();
  void ClearSelection() { SetSelText(""); }
  // The clipboard comes with the desktop; without one these keep a clipboard of the process.
  void CopyToClipboard();
  void CutToClipboard();
  void PasteFromClipboard();

  bool Modified = false;
  // Selection in bytes of the text, clamped to it.
  int SelStart() const { return selStart_; }
  void SetSelStart(int start);
  int SelLength() const { return selLength_; }
  void SetSelLength(int length);
  std::string SelText() const;
  // Replaces the selection; the caret goes after the new text.
  void SetSelText(const std::string& text);

  uint8_t CharCase() const { return charCase_; }
  void SetCharCase(uint8_t charCase);
  int MaxLength() const { return maxLength_; }
  // 0: no limit. Negative is an EControlError.
  void SetMaxLength(int length);
  char PasswordChar() const { return passwordChar_; }
  void SetPasswordChar(char c);
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  uint8_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(uint8_t style);
  bool AutoSelect = true;
  bool AutoSize = true;
  bool HideSelection = true;
  bool OEMConvert = false;

  // The selection as the person left it (the widget set tells).
  void SelectionChangedByUser(int start, int length);

protected:
  // The text after CharCase and MaxLength.
  std::string filtered(std::string text) const;

private:
  int selStart_ = 0, selLength_ = 0;
  uint8_t charCase_ = 0;
  int maxLength_ = 0;
  char passwordChar_ = '\0';
  bool readOnly_ = false;
  uint8_t borderStyle_ = bsSingle;
};

class TEdit : public TCustomEdit {
public:
  using TCustomEdit::TCustomEdit;
  std::string ClassName() const override { return "TEdit"; }
};

// The first four show their bars always (ssNone none at all); the "auto" ones only when the text
// does not fit, as the desktop library's own dialogs use them.
enum TScrollStyle : uint8_t { ssNone, ssHorizontal, ssVertical, ssBoth, ssAutoHorizontal, ssAutoVertical, ssAutoBoth };

class TCustomMemo : public TCustomEdit {
public:
  explicit TCustomMemo(TComponent* owner);
  std::string ClassName() const override { return "TCustomMemo"; }
  WidgetKind Kind() const override { return WidgetKind::Memo; }
  // Text and Lines are one: the lines joined by line breaks.
  void SetText(std::string text) override;
  TStrings& Lines() { return lines_; }
  uint8_t Alignment() const { return alignment_; }
  void SetAlignment(uint8_t alignment);
  uint8_t ScrollBars() const { return scrollBars_; }
  void SetScrollBars(uint8_t bars);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wrap);
  bool WantReturns = true;
  bool WantTabs = false;

private:
  void linesChanged();
  TControlStrings lines_;
  bool syncing_ = false;
  uint8_t alignment_ = taLeftJustify;
  uint8_t scrollBars_ = ssNone;
  bool wordWrap_ = true;
};

class TMemo : public TCustomMemo {
public:
  using TCustomMemo::TCustomMemo;
  std::string ClassName() const override { return "TMemo"; }
};

// What a list-like control shares: its items and the item picked (-1: none).
class ItemList {
public:
  explicit ItemList(std::function<void()> changed) : items_(std::move(changed)) {}
  TStrings& Items() { return items_; }
  const TControlStrings& ItemsList() const { return items_; }
  int ItemIndex() const { return itemIndex_; }

protected:
  // -1 or an index of an item; anything else is an EControlError.
  void checkItemIndex(int index) const;
  // The index a "set" value names: an item's text, else a number in range; -2 when neither.
  int indexNamedBy(const std::string& value) const;
  TControlStrings items_;
  int itemIndex_ = -1;
};

enum TComboBoxStyle : uint8_t { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TCustomComboBox : public TWinControl, public ItemList {
public:
  explicit TCustomComboBox(TComponent* owner);
  std::string ClassName() const override { return "TCustomComboBox"; }
  WidgetKind Kind() const override { return WidgetKind::ComboBox; }
  // Picks the item; its text becomes the combo box's text.
  void SetItemIndex(int index);
  bool SetValueByUser(const std::string& value) override;
  bool TakesValue() const override { return true; }
  void Clear();
  void SelectAll();
  bool DroppedDown() const { return droppedDown_; }
  // Dropping down fires OnDropDown.
  void SetDroppedDown(bool down);
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t style);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool sorted);
  int DropDownCount = 8;
  int MaxLength = 0;
  int ItemHeight = 16;
  int SelStart = 0;
  int SelLength = 0;
  TControl::NotifyEvent OnDropDown;

private:
  void itemsChanged();
  uint8_t style_ = csDropDown;
  bool droppedDown_ = false;
};

class TComboBox : public TCustomComboBox {
public:
  using TCustomComboBox::TCustomComboBox;
  std::string ClassName() const override { return "TComboBox"; }
};

class TButtonControl : public TWinControl {
public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TButtonControl"; }
};

class TButton : public TButtonControl {
public:
  explicit TButton(TComponent* owner);
  std::string ClassName() const override { return "TButton"; }
  WidgetKind Kind() const override { return WidgetKind::Button; }
  // OnClick, then the form takes the button's ModalResult when it is not mrNone.
  void Click() override;
  bool Pressable() const override { return true; }
  bool Cancel() const { return cancel_; }
  void SetCancel(bool cancel);
  bool Default() const { return default_; }
  void SetDefault(bool value);
  int ModalResult = mrNone;

private:
  bool cancel_ = false;
  bool default_ = false;
};

enum TCheckBoxState : uint8_t { cbUnchecked, cbChecked, cbGrayed };

class TCustomCheckBox : public TButtonControl {
public:
  explicit TCustomCheckBox(TComponent* owner);
  std::string ClassName() const override { return "TCustomCheckBox"; }
  WidgetKind Kind() const override { return WidgetKind::CheckBox; }
  // Toggles (through grayed when AllowGrayed) and fires OnClick.
  void Click() override;
  bool Pressable() const override { return true; }
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override;
  bool TakesValue() const override { return true; }
  bool Checked() const { return state_ == cbChecked; }
  // A change of state fires OnClick, as in the desktop library.
  void SetChecked(bool checked) { SetState(checked ? cbChecked : cbUnchecked); }
  uint8_t State() const { return state_; }
  void SetState(uint8_t state);
  bool AllowGrayed = false;
  uint8_t Alignment = taRightJustify;

private:
  uint8_t state_ = cbUnchecked;
};

class TCheckBox : public TCustomCheckBox {
public:
  using TCustomCheckBox::TCustomCheckBox;
  std::string ClassName() const override { return "TCheckBox"; }
};

class TRadioButton : public TButtonControl {
public:
  explicit TRadioButton(TComponent* owner);
  std::string ClassName() const override { return "TRadioButton"; }
  WidgetKind Kind() const override { return WidgetKind::RadioButton; }
  // Checks the button (the others of its parent are unchecked) and fires OnClick.
  void Click() override;
  bool Pressable() const override { return true; }
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override { return checked_ ? "1" : "0"; }
  bool TakesValue() const override { return true; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);
  uint8_t Alignment = taRightJustify;

private:
  bool checked_ = false;
};

enum TListBoxStyle : uint8_t { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };

class TCustomListBox : public TWinControl, public ItemList {
public:
  explicit TCustomListBox(TComponent* owner);
  std::string ClassName() const override { return "TCustomListBox"; }
  WidgetKind Kind() const override { return WidgetKind::ListBox; }
  void SetItemIndex(int index);
  // Picks the item and fires OnClick, as a click on it does; a multi-select list adds it to the
  // selection (-1 clears the selection).
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override;
  bool TakesValue() const override { return true; }
  void Clear() { items_.Clear(); }
  // The item at a point of the client area; -1 (or the count when not Existing) below the items.
  int ItemAtPos(TPoint pos, bool existing) const;
  void ItemRect(int index, int& left, int& top, int& right, int& bottom) const;
  int SelCount() const;
  bool Selected(int index) const;
  void SetSelected(int index, bool selected);
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int index);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool multi);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool sorted);
  uint8_t Style = lbStandard;
  int ItemHeight = 16;
  // Items in that many columns, flowing down then across (0: one column, no wrapping).
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  bool ExtendedSelect = true;
  bool IntegralHeight = false;
  int TabWidth = 0;
  uint8_t BorderStyle = bsSingle;

  // What the person selected in a multi-select list.
  void SelectionChangedByUser(const std::vector<bool>& selected);

private:
  void itemsChanged();
  std::vector<bool> selected_;
  int topIndex_ = 0;
  int columns_ = 0;
  bool multiSelect_ = false;
};

class TListBox : public TCustomListBox {
public:
  using TCustomListBox::TCustomListBox;
  std::string ClassName() const override { return "TListBox"; }
};

class TScrollBar : public TWinControl {
public:
  using ScrollEvent = std::function<void(TComponent& sender, uint8_t code, int32_t& position)>;
  explicit TScrollBar(TComponent* owner);
  std::string ClassName() const override { return "TScrollBar"; }
  WidgetKind Kind() const override { return WidgetKind::ScrollBar; }
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override { return std::to_string(position_); }
  bool TakesValue() const override { return true; }
  // Min <= Max, else EControlError; the position is kept within them. A new position fires OnChange.
  void SetParams(int position, int min, int max);
  int Position() const { return position_; }
  void SetPosition(int position) { SetParams(position, min_, max_); }
  int Min() const { return min_; }
  void SetMin(int min) { SetParams(position_, min, max_); }
  int Max() const { return max_; }
  void SetMax(int max) { SetParams(position_, min_, max); }
  uint8_t ScrollKind() const { return kind_; }
  void SetScrollKind(uint8_t kind);
  int16_t LargeChange = 1;
  int16_t SmallChange = 1;
  ScrollEvent OnScroll;

  // The person moved the thumb: OnScroll (which may change the position), then the position.
  void ScrolledByUser(uint8_t code, int position);

private:
  int position_ = 0, min_ = 0, max_ = 100;
  uint8_t kind_ = sbHorizontal;
};

enum TShapeType : uint8_t { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
public:
  explicit TShape(TComponent* owner);
  std::string ClassName() const override { return "TShape"; }
  WidgetKind Kind() const override { return WidgetKind::Shape; }
  TBrush& Brush() { return brush_; }
  TPen& Pen() { return pen_; }
  uint8_t Shape() const { return shape_; }
  void SetShape(uint8_t shape);
  // Redraws after a change of the pen or the brush.
  void StyleChanged() { Changed(Aspect::Options); }

private:
  TBrush brush_;
  TPen pen_;
  uint8_t shape_ = stRectangle;
};

class TImage : public TGraphicControl {
public:
  explicit TImage(TComponent* owner);
  std::string ClassName() const override { return "TImage"; }
  WidgetKind Kind() const override { return WidgetKind::Image; }
  // The picture shown; a change redraws the control.
  TPicture& Picture() { return picture_; }
  // The canvas of the picture's bitmap, made the control's size when the picture is empty.
  TCanvas& PictureCanvas();
  bool AutoSize = false;
  bool Center = false;
  bool Stretch = false;

private:
  TPicture picture_;
};

class TPaintBox : public TGraphicControl {
public:
  explicit TPaintBox(TComponent* owner);
  std::string ClassName() const override { return "TPaintBox"; }
  WidgetKind Kind() const override { return WidgetKind::PaintBox; }
};

enum TBevelShapeValue : uint8_t { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
enum TBevelStyleValue : uint8_t { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
public:
  explicit TBevel(TComponent* owner);
  std::string ClassName() const override { return "TBevel"; }
  WidgetKind Kind() const override { return WidgetKind::Bevel; }
  uint8_t Shape() const { return shape_; }
  void SetShape(uint8_t shape);
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t style);

private:
  uint8_t shape_ = bsBox;
  uint8_t style_ = bsLowered;
};

class TTimer : public TComponent {
public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  std::string ClassName() const override { return "TTimer"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  uint32_t Interval() const { return interval_; }
  // 0 stops the timer, as in the desktop library.
  void SetInterval(uint32_t interval);
  TControl::NotifyEvent OnTimer;

  // When the timer next fires, in milliseconds of the steady clock; restarted by every change.
  int64_t DueAt() const { return dueAt_; }
  // Fires OnTimer and sets the next time.
  void Fire();
  // Whether it runs: enabled, an interval and a handler.
  bool Running() const { return enabled_ && interval_ > 0 && static_cast<bool>(OnTimer); }
  // The host's OnTimer was assigned (the bindings call it, so the timer starts).
  void Updated();

private:
  void restart();
  bool enabled_ = true;
  uint32_t interval_ = 1000;
  int64_t dueAt_ = 0;
  std::unique_ptr<TimerPeer> peer_;
};

enum TPanelBevel : uint8_t { bvNone, bvLowered, bvRaised, bvSpace };

class TCustomPanel : public TCustomControl {
public:
  explicit TCustomPanel(TComponent* owner);
  std::string ClassName() const override { return "TCustomPanel"; }
  WidgetKind Kind() const override { return WidgetKind::Panel; }
  uint8_t Alignment() const { return alignment_; }
  void SetAlignment(uint8_t alignment);
  uint8_t BevelInner() const { return bevelInner_; }
  void SetBevelInner(uint8_t bevel);
  uint8_t BevelOuter() const { return bevelOuter_; }
  void SetBevelOuter(uint8_t bevel);
  int BevelWidth() const { return bevelWidth_; }
  // 1 to 1000.
  void SetBevelWidth(int width);
  int BorderWidth() const { return borderWidth_; }
  // 0 to 1000.
  void SetBorderWidth(int width);
  uint8_t BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(uint8_t style);
  bool Locked = false;

protected:
  void clientRect(int& left, int& top, int& width, int& height) const override;

private:
  uint8_t alignment_ = taCenter;
  uint8_t bevelInner_ = bvNone;
  uint8_t bevelOuter_ = bvRaised;
  int bevelWidth_ = 1;
  int borderWidth_ = 0;
  uint8_t borderStyle_ = bsNone;
};

class TPanel : public TCustomPanel {
public:
  using TCustomPanel::TCustomPanel;
  std::string ClassName() const override { return "TPanel"; }
};

class TPage : public TCustomControl {
public:
  explicit TPage(TComponent* owner);
  std::string ClassName() const override { return "TPage"; }
};

// Pages named by its Pages list; each page is a TPage (a child the notebook makes), one shown.
class TNotebook : public TCustomControl {
public:
  explicit TNotebook(TComponent* owner);
  ~TNotebook() override;
  std::string ClassName() const override { return "TNotebook"; }
  WidgetKind Kind() const override { return WidgetKind::Notebook; }
  TStrings& Pages() { return pages_; }
  TPage* Page(int index) const;
  int PageIndex() const { return pageIndex_; }
  // 0..Pages.Count-1, else EControlError; a new page fires OnPageChanged.
  void SetPageIndex(int index);
  std::string ActivePage() const;
  // The page of that name; an unknown name is an EControlError.
  void SetActivePage(const std::string& name);
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override { return ActivePage(); }
  bool TakesValue() const override { return true; }
  TControl::NotifyEvent OnPageChanged;

private:
  void pagesChanged();
  TControlStrings pages_;
  std::vector<TPage*> pageControls_;
  int pageIndex_ = -1;
};

class THeader : public TCustomControl {
public:
  using SectionEvent = std::function<void(TComponent& sender, int32_t section, int32_t width)>;
  explicit THeader(TComponent* owner);
  std::string ClassName() const override { return "THeader"; }
  WidgetKind Kind() const override { return WidgetKind::Header; }
  TStrings& Sections() { return sections_; }
  // Section widths: 0..Sections.Count-1, else EControlError; a width is 0 to 32767.
  int SectionWidth(int index) const;
  void SetSectionWidth(int index, int width);
  bool AllowResize = true;
  uint8_t BorderStyle = bsSingle;
  SectionEvent OnSizing, OnSized;

  // The person dragged a section's edge.
  void SectionResizedByUser(int index, int width, bool done);

private:
  void sectionsChanged();
  TControlStrings sections_;
  std::vector<int> widths_;
};

class TCustomRadioGroup : public TCustomGroupBox, public ItemList {
public:
  explicit TCustomRadioGroup(TComponent* owner);
  std::string ClassName() const override { return "TCustomRadioGroup"; }
  WidgetKind Kind() const override { return WidgetKind::RadioGroup; }
  void SetItemIndex(int index);
  // Picks the item and fires OnClick.
  bool SetValueByUser(const std::string& value) override;
  std::string ValueText() const override;
  bool TakesValue() const override { return true; }
  int Columns() const { return columns_; }
  // 1 to 16.
  void SetColumns(int columns);

private:
  void itemsChanged();
  int columns_ = 1;
};

class TRadioGroup : public TCustomRadioGroup {
public:
  using TCustomRadioGroup::TCustomRadioGroup;
  std::string ClassName() const override { return "TRadioGroup"; }
};

enum TButtonLayout : uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
public:
  explicit TSpeedButton(TComponent* owner);
  std::string ClassName() const override { return "TSpeedButton"; }
  WidgetKind Kind() const override { return WidgetKind::SpeedButton; }
  // A button of a group (GroupIndex > 0) goes down and the others of the group up; then OnClick.
  void Click() override;
  bool Pressable() const override { return true; }
  bool Down() const { return down_; }
  void SetDown(bool down);
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int index);
  // The picture beside the caption; a change redraws the button.
  TBitmap& Glyph() { return glyph_; }
  bool AllowAllUp = false;
  uint8_t Layout = blGlyphLeft;
  int Margin = -1;
  uint8_t NumGlyphs = 1;
  int Spacing = 4;

private:
  bool down_ = false;
  int groupIndex_ = 0;
  TBitmap glyph_;
};

enum TBitBtnKind : uint8_t { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };

class TBitBtn : public TButton {
public:
  explicit TBitBtn(TComponent* owner);
  std::string ClassName() const override { return "TBitBtn"; }
  WidgetKind Kind() const override { return WidgetKind::BitBtn; }
  // A kind other than bkCustom gives the button its caption and modal result (bkClose closes
  // the form).
  uint8_t BitBtnKind() const { return kind_; }
  void SetBitBtnKind(uint8_t kind);
  void Click() override;
  // The picture beside the caption; a change redraws the button.
  TBitmap& Glyph() { return glyph_; }
  uint8_t Layout = blGlyphLeft;
  int Margin = -1;
  uint8_t NumGlyphs = 1;
  uint8_t Style = 0;  // bsAutoDetect
  int Spacing = 4;

private:
  uint8_t kind_ = bkCustom;
  TBitmap glyph_;
};

}  // namespace ostrel::ui
