/*
 * Implements the state and behaviour of the standard controls, from labels, edits and lists to
 * scroll bars, timers, notebooks and glyph buttons. A typical property setter checks its range,
 * stores the value and reports it through Changed with an Aspect naming the kind of change. User
 * input arrives through SetValueByUser, Click and the methods ending in ByUser, which update the
 * same fields and fire the events. Controls that keep a string list give it a callback
 * (itemsChanged, linesChanged, pagesChanged, sectionsChanged), and there the indexes, text, widths
 * or page controls that depend on the list are brought back in step.
 */
#include "ostrel/ui/StdCtrls.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace ostrel::ui {

namespace {

// Returns false and leaves flag untouched when the text is in neither list, so a caller can tell a
// bad value from a plain false. Other spellings such as "tRUE" are refused.
bool parseFlag(const std::string& value, bool& flag) {
  if (value == "1" || value == "true" || value == "True" || value == "TRUE") flag = true;
  else if (value == "0" || value == "false" || value == "False" || value == "FALSE") flag = false;
  else return false;
  return true;
}

// A whole decimal number, or false.
bool parseNumber(const std::string& text, int& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtol stops at the first character it cannot use, so end must have reached the closing zero:
  // "12px" stops at 'p' and is refused. Empty text is refused earlier because strtol would turn it
  // into 0. On failure out keeps its old value.
  const long value = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || value < -kMaxControlPosition || value > kMaxControlPosition) return false;
  out = static_cast<int>(value);
  return true;
}

// Changes just the letters a to z, whatever the locale. The bytes of a multi-byte UTF-8 character
// are 0x80 or above, so they pass through intact and the length stays the same.
std::string asciiUpper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string asciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// steady_clock never runs backwards, so timers keep their due times when the system time is set.
// The value can be compared with other results of nowMs but is no time of day.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The average width of a character and the line height of a font, for sizes without a screen.
void estimateText(const TFont& font, const std::string& text, int& width, int& height) {
  const int px = std::max(1, -font.Height());
  int lines = 1, longest = 0, current = 0;
  // Counts characters rather than bytes: a UTF-8 continuation byte has the form 10xxxxxx and is
  // skipped.
  for (unsigned char c : text) {
    if (c == '\n') {
      ++lines;
      longest = std::max(longest, current);
      current = 0;
    } else if ((c & 0xC0) != 0x80) {
      ++current;
    }
  }
  // The last line has no '\n' behind it, so the loop has not measured it yet.
  longest = std::max(longest, current);
  // With px 15, "OK" comes out 2 * 15 * 6 / 10 = 18 wide and 1 * 15 * 5 / 4 = 18 high, fractions
  // dropped. The multiplication has to come first, since 6 / 10 alone is 0 in integers.
  width = longest * px * 6 / 10;
  height = lines * px * 5 / 4;
}

}  // namespace

// ---- Group boxes and labels ---------------------------------------------------------------------

void TCustomGroupBox::clientRect(int& left, int& top, int& width, int& height) const {
  // Room for the frame and the caption above.
  const int captionHeight = std::max(1, -Font().Height()) + 6;
  // A font Height of -12 gives a captionHeight of 18, so a box of 185 by 105 leaves a client area
  // of 181 by 85 at (2, 18). A box smaller than its frame yields 0, not a negative size.
  left = 2;
  top = captionHeight;
  width = std::max(0, Width() - 4);
  height = std::max(0, Height() - captionHeight - 2);
}

TGroupBox::TGroupBox(TComponent* owner) : TCustomGroupBox(owner) { SetBounds(0, 0, 185, 105); }

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 17);
  color_ = clBtnFace;
  ParentColor = true;
}

void TCustomLabel::SetText(std::string text) {
  TControl::SetText(std::move(text));
  adjustSize();
}

// Fits the label to its text by the estimate above. A wrapping label is left alone because its
// width has to be given for the lines to break at.
void TCustomLabel::adjustSize() {
  if (!autoSize_ || wordWrap_) return;
  int width, height;
  estimateText(Font(), Text(), width, height);
  setAlignedBounds(Left(), Top(), width, height);
}

void TCustomLabel::SetAlignment(uint8_t alignment) {
  if (alignment > taCenter) throw EControlError("Alignment out of range");
  alignment_ = alignment;
  Changed(Aspect::Options);
}

void TCustomLabel::SetAutoSize(bool autoSize) {
  autoSize_ = autoSize;
  adjustSize();
  Changed(Aspect::Options);
}

void TCustomLabel::SetLayout(uint8_t layout) {
  if (layout > 2) throw EControlError("Layout out of range");
  layout_ = layout;
  Changed(Aspect::Options);
}

void TCustomLabel::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  Changed(Aspect::Options);
}

void TCustomLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  Changed(Aspect::Options);
}

void TCustomLabel::Notification(TComponent* component, TOperation operation) {
  TGraphicControl::Notification(component, operation);
  // FocusControl is a plain pointer to a component that may be freed before the label; dropping it
  // here keeps it from dangling.
  if (operation == opRemove && component == FocusControl) FocusControl = nullptr;
}

// ---- Edits and memos ----------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 25);
  color_ = clWindow;
  SetTabStop(true);
}

// Applies the letter case first and then the length limit, which counts bytes. With a limit of 2,
// "aé" has 3 bytes and the cut at 2 would fall inside the é, so it moves back to 1 and "a" is
// left.
std::string TCustomEdit::filtered(std::string text) const {
  if (charCase_ == 1) text = asciiUpper(std::move(text));
  else if (charCase_ == 2) text = asciiLower(std::move(text));
  if (maxLength_ > 0 && static_cast<int>(text.size()) > maxLength_) {
    size_t cut = static_cast<size_t>(maxLength_);
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    text.resize(cut);
  }
  return text;
}

void TCustomEdit::SetText(std::string text) {
  text = filtered(std::move(text));
  // The comparison uses the filtered text, so input that the filter reduces to the present text
  // fires no OnChange. It also ends the recursion when a handler of OnChange assigns the same text
  // again.
  if (text == Text()) return;
  TControl::SetText(std::move(text));
  // Offsets are bytes into the text, and selStart_ + selLength_ must not pass its end, because
  // SelText and SetSelText use both without a check. A shorter text therefore pulls the caret
  // back.
  selStart_ = std::min(selStart_, static_cast<int>(Text().size()));
  selLength_ = 0;
  fire(OnChange);
}

bool TCustomEdit::SetValueByUser(const std::string& value) {
  if (readOnly_ || !Enabled()) return false;
  // Set before SetText so that a handler of OnChange already finds Modified true. Changes made by
  // the program through SetText leave it alone.
  Modified = true;
  SetText(value);
  return true;
}

void TCustomEdit::SelectAll() {
  selStart_ = 0;
  selLength_ = static_cast<int>(Text().size());
  Changed(Aspect::ItemIndex);
}

// Moving the start drops the selection, so a caller that wants a range sets the start first and
// the length afterwards.
void TCustomEdit::SetSelStart(int start) {
  selStart_ = std::clamp(start, 0, static_cast<int>(Text().size()));
  selLength_ = 0;
  Changed(Aspect::ItemIndex);
}

void TCustomEdit::SetSelLength(int length) {
  // The limit is what remains behind the caret: in a text of 10 bytes with the start at 7, a
  // length of 5 becomes 3.
  selLength_ = std::clamp(length, 0, static_cast<int>(Text().size()) - selStart_);
  Changed(Aspect::ItemIndex);
}

std::string TCustomEdit::SelText() const {
  return Text().substr(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_));
}

void TCustomEdit::SetSelText(const std::string& text) {
  std::string all = Text();
  all.replace(static_cast<size_t>(selStart_), static_cast<size_t>(selLength_), text);
  // Worked out beforehand because SetText resets the selection. Replacing 3 bytes at 2 in "abcdef"
  // with "XY" gives "abXYf" and a caret of 4; the min below covers a text that the filter has
  // shortened.
  const int caret = selStart_ + static_cast<int>(text.size());
  SetText(std::move(all));
  selStart_ = std::min(caret, static_cast<int>(Text().size()));
  selLength_ = 0;
  Changed(Aspect::ItemIndex);
}

// Takes over a selection that the user has already made, so unlike the setters it reports no
// Changed. The values are still clamped to keep the offsets inside the text.
void TCustomEdit::SelectionChangedByUser(int start, int length) {
  selStart_ = std::clamp(start, 0, static_cast<int>(Text().size()));
  selLength_ = std::clamp(length, 0, static_cast<int>(Text().size()) - selStart_);
}

void TCustomEdit::CopyToClipboard() {
  // Text shown behind a password character is not put on the clipboard, and an empty selection
  // leaves the clipboard as it is.
  if (selLength_ > 0 && passwordChar_ == '\0') SetClipboardText(SelText());
}

void TCustomEdit::CutToClipboard() {
  if (readOnly_) return;
  CopyToClipboard();
  SetSelText("");
}

void TCustomEdit::PasteFromClipboard() {
  if (!readOnly_) SetSelText(ClipboardText());
}

void TCustomEdit::SetCharCase(uint8_t charCase) {
  if (charCase > 2) throw EControlError("CharCase out of range");
  charCase_ = charCase;
  // Sends the present text through the filter again, so the new case applies at once and OnChange
  // fires if letters changed.
  SetText(Text());
}

void TCustomEdit::SetMaxLength(int length) {
  if (length < 0) throw EControlError("MaxLength must not be negative");
  maxLength_ = length;
  SetText(Text());
  Changed(Aspect::Options);
}

void TCustomEdit::SetPasswordChar(char c) {
  passwordChar_ = c;
  Changed(Aspect::Options);
}

void TCustomEdit::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  Changed(Aspect::Options);
}

void TCustomEdit::SetBorderStyle(uint8_t style) {
  // An unknown style falls back to bsSingle here, where most other setters throw.
  borderStyle_ = style <= bsSingle ? style : uint8_t(bsSingle);
  Changed(Aspect::Options);
}

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner), lines_([this] { linesChanged(); }) {
  SetBounds(0, 0, 185, 89);
}

void TCustomMemo::SetText(std::string text) {
  if (syncing_) return TCustomEdit::SetText(std::move(text));
  // lines_ and the text mirror each other. While syncing_ is set, the callback from lines_ returns
  // at once in linesChanged; otherwise it would write the rebuilt text over the one given. The
  // flag must be cleared on an exception too, or later edits of the lines would no longer reach
  // the text.
  syncing_ = true;
  try {
    lines_.SetText(text.c_str());
  } catch (...) {
    syncing_ = false;
    throw;
  }
  syncing_ = false;
  // The text as given, not as the lines rebuild it (a trailing line break stays).
  TCustomEdit::SetText(std::move(text));
}

void TCustomMemo::linesChanged() {
  if (syncing_) return;
  syncing_ = true;
  std::string text;
  // Line breaks go between the lines and not after the last one: "a" and "b" become "a\nb", and an
  // empty list becomes an empty text.
  for (int i = 0; i < lines_.Count(); ++i) {
    if (i > 0) text += "\n";
    text += lines_.At(i);
  }
  try {
    TCustomEdit::SetText(std::move(text));
  } catch (...) {
    syncing_ = false;
    throw;
  }
  syncing_ = false;
}

void TCustomMemo::SetAlignment(uint8_t alignment) {
  if (alignment > taCenter) throw EControlError("Alignment out of range");
  alignment_ = alignment;
  Changed(Aspect::Options);
}

void TCustomMemo::SetScrollBars(uint8_t bars) {
  if (bars > ssAutoBoth) throw EControlError("ScrollBars out of range");
  scrollBars_ = bars;
  Changed(Aspect::Options);
}

void TCustomMemo::SetWordWrap(bool wrap) {
  wordWrap_ = wrap;
  Changed(Aspect::Options);
}

// ---- Item lists ---------------------------------------------------------------------------------

void ItemList::checkItemIndex(int index) const {
  // -1 is a valid index and means that no item is chosen.
  if (index < -1 || index >= items_.Count())
    throw EControlError("Item index out of range (" + std::to_string(index) + ")");
}

// Finds an item by its text first and by its number second. In a list of "10", "20" and "1" the
// value "1" gives index 2, the item of that name, not item 1. The result -1 stands for "no item",
// asked for as "-1", while -2 means that nothing matched.
int ItemList::indexNamedBy(const std::string& value) const {
  for (int i = 0; i < items_.Count(); ++i)
    if (items_.At(i) == value) return i;
  int index = 0;
  if (parseNumber(value, index) && index >= -1 && index < items_.Count()) return index;
  return -2;
}

TCustomComboBox::TCustomComboBox(TComponent* owner)
    : TWinControl(owner), ItemList([this] { itemsChanged(); }) {
  SetBounds(0, 0, 145, 25);
  color_ = clWindow;
  SetTabStop(true);
}

void TCustomComboBox::itemsChanged() {
  // The index is kept by position. It is dropped only when the list has become too short for it,
  // so after an insertion it may stand for another item.
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  Changed(Aspect::Items);
}

// Makes the text follow the index, with an empty text for -1. OnChange is not fired here;
// SetValueByUser does that after calling this.
void TCustomComboBox::SetItemIndex(int index) {
  checkItemIndex(index);
  itemIndex_ = index;
  Changed(Aspect::ItemIndex);
  TControl::SetText(index >= 0 ? items_.At(index) : std::string());
}

bool TCustomComboBox::SetValueByUser(const std::string& value) {
  if (!Enabled()) return false;
  const int index = indexNamedBy(value);
  if (index == -2) {
    // A drop-down list takes only its items; the others take any text.
    if (style_ == csDropDownList) return false;
    // Free text belongs to no item, so the index is cleared before the text is stored.
    itemIndex_ = -1;
    TControl::SetText(value);
  } else {
    SetItemIndex(index);
  }
  fire(OnChange);
  return true;
}

void TCustomComboBox::Clear() {
  items_.Clear();
  itemIndex_ = -1;
  TControl::SetText("");
}

void TCustomComboBox::SelectAll() {
  SelStart = 0;
  SelLength = static_cast<int>(Text().size());
}

void TCustomComboBox::SetDroppedDown(bool down) {
  if (down == droppedDown_) return;
  // Stored before OnDropDown fires, so a handler that sets the same state again returns at the
  // test above. Changed comes last, when the handler has had its chance to fill the items.
  droppedDown_ = down;
  if (down) fire(OnDropDown);
  Changed(Aspect::Options);
}

void TCustomComboBox::SetStyle(uint8_t style) {
  if (style > csOwnerDrawVariable) throw EControlError("Style out of range");
  style_ = style;
  Changed(Aspect::Options);
}

void TCustomComboBox::SetSorted(bool sorted) { items_.SetSorted(sorted); }

// ---- Buttons ------------------------------------------------------------------------------------

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 75, 25);
  SetTabStop(true);
}

void TButton::Click() {
  // Read before the handler runs, since the button may no longer exist afterwards. From
  // TControl::Click on, only local variables are used, and the form is touched only while its
  // shared flag still says it is alive.
  const int result = ModalResult;
  TForm* form = ParentForm();
  // The handler may free the button or its form.
  const std::shared_ptr<bool> formAlive = form != nullptr ? form->AliveFlag() : nullptr;
  TControl::Click();
  if (result != mrNone && formAlive && *formAlive) form->SetModalResult(result);
}

void TButton::SetCancel(bool cancel) {
  cancel_ = cancel;
  Changed(Aspect::Options);
}

void TButton::SetDefault(bool value) {
  default_ = value;
  Changed(Aspect::Options);
}

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 19);
  SetTabStop(true);
}

// Steps from unchecked to checked and back, with grayed in between on the way up if AllowGrayed is
// set. OnClick comes from SetState, so the inherited Click is not called, which would risk firing
// it twice.
void TCustomCheckBox::Click() {
  switch (state_) {
    case cbUnchecked: SetState(AllowGrayed ? cbGrayed : cbChecked); break;
    case cbGrayed: SetState(cbChecked); break;
    default: SetState(cbUnchecked); break;
  }
}

void TCustomCheckBox::SetState(uint8_t state) {
  if (state > cbGrayed) throw EControlError("State out of range");
  // Setting the present state again is silent; a real change fires OnClick even when the program
  // made it.
  if (state == state_) return;
  state_ = state;
  Changed(Aspect::Checked);
  fire(OnClick);
}

bool TCustomCheckBox::SetValueByUser(const std::string& value) {
  if (!Enabled()) return false;
  // Must come before parseFlag, which knows neither "grayed" nor "2" and would refuse them.
  if (AllowGrayed && (value == "grayed" || value == "2")) {
    SetState(cbGrayed);
    return true;
  }
  bool checked = false;
  if (!parseFlag(value, checked)) return false;
  SetChecked(checked);
  return true;
}

std::string TCustomCheckBox::ValueText() const { return state_ == cbGrayed ? "grayed" : state_ == cbChecked ? "1" : "0"; }

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner) { SetBounds(0, 0, 113, 19); }

void TRadioButton::SetChecked(bool checked) {
  if (checked == checked_) return;
  // Stored before the siblings are cleared, so this button already counts as checked when their
  // change is reported. Each sibling returns early after its own change, as the clearing of others
  // and OnClick belong to the button being checked.
  checked_ = checked;
  Changed(Aspect::Checked);
  if (!checked) return;
  // One checked button per parent.
  if (TWinControl* parent = Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other != nullptr && other != this)
        other->SetChecked(false);
  fire(OnClick);
}

void TRadioButton::Click() {
  // A click on a button that is already checked changes nothing but still fires OnClick, which
  // SetChecked would skip.
  if (checked_) fire(OnClick);
  else SetChecked(true);
}

bool TRadioButton::SetValueByUser(const std::string& value) {
  bool checked = false;
  if (!Enabled() || !parseFlag(value, checked)) return false;
  SetChecked(checked);
  return true;
}

// ---- List boxes ---------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner), ItemList([this] { itemsChanged(); }) {
  SetBounds(0, 0, 121, 97);
  color_ = clWindow;
  SetTabStop(true);
}

void TCustomListBox::itemsChanged() {
  // Keeps one flag per item, which the unchecked indexing elsewhere relies on. The old flags go by
  // position and are not carried over; only the item at itemIndex_ stays selected.
  selected_.assign(static_cast<size_t>(items_.Count()), false);
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  if (itemIndex_ >= 0) selected_[static_cast<size_t>(itemIndex_)] = true;
  topIndex_ = std::min(topIndex_, std::max(0, items_.Count() - 1));
  Changed(Aspect::Items);
}

// In a single-select list the old selection is cleared first, so one flag at most is set. In a
// multi-select list the item is added to those already selected, and -1 leaves their flags alone.
void TCustomListBox::SetItemIndex(int index) {
  checkItemIndex(index);
  itemIndex_ = index;
  if (!multiSelect_) std::fill(selected_.begin(), selected_.end(), false);
  if (index >= 0) selected_[static_cast<size_t>(index)] = true;
  Changed(Aspect::ItemIndex);
}

bool TCustomListBox::SetValueByUser(const std::string& value) {
  const int index = indexNamedBy(value);
  if (!Enabled() || index == -2) return false;
  // In a multi-select list a pick adds to the selection, as a click with Ctrl does; -1 clears it.
  if (index == -1) std::fill(selected_.begin(), selected_.end(), false);
  SetItemIndex(index);
  fire(OnClick);
  return true;
}

std::string TCustomListBox::ValueText() const { return itemIndex_ >= 0 ? items_.At(itemIndex_) : std::string(); }

int TCustomListBox::ItemAtPos(TPoint pos, bool existing) const {
  if (pos.X < 0 || pos.X >= Width() || pos.Y < 0) return -1;
  // With topIndex_ 3 and an ItemHeight of 16, a Y of 40 gives 3 + 40 / 16 = 5. The floor of 1
  // avoids a division by zero.
  const int index = topIndex_ + pos.Y / std::max(1, ItemHeight);
  if (index < items_.Count()) return index;
  // Below the last item the caller chooses between "no item" and the position after the end, which
  // suits an insertion.
  return existing ? -1 : items_.Count();
}

void TCustomListBox::ItemRect(int index, int& left, int& top, int& right, int& bottom) const {
  // An index equal to the count is allowed and gives the row just after the last item. Items
  // scrolled out above topIndex_ get a negative top.
  if (index < 0 || index > items_.Count()) throw EControlError("List index out of bounds (" + std::to_string(index) + ")");
  left = 0;
  right = ClientWidth();
  top = (index - topIndex_) * ItemHeight;
  bottom = top + ItemHeight;
}

int TCustomListBox::SelCount() const {
  if (!multiSelect_) return -1;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

bool TCustomListBox::Selected(int index) const {
  if (index < 0 || index >= items_.Count()) throw EControlError("List index out of bounds (" + std::to_string(index) + ")");
  return selected_[static_cast<size_t>(index)];
}

void TCustomListBox::SetSelected(int index, bool selected) {
  if (index < 0 || index >= items_.Count()) throw EControlError("List index out of bounds (" + std::to_string(index) + ")");
  if (!multiSelect_) {
    // With single selection the flag and itemIndex_ have to agree, so this goes through
    // SetItemIndex. Deselecting the current item gives -1; deselecting another one keeps the
    // current index.
    SetItemIndex(selected ? index : (itemIndex_ == index ? -1 : itemIndex_));
    return;
  }
  selected_[static_cast<size_t>(index)] = selected;
  Changed(Aspect::ItemIndex);
}

void TCustomListBox::SetTopIndex(int index) {
  topIndex_ = std::clamp(index, 0, std::max(0, items_.Count() - 1));
  Changed(Aspect::ItemIndex);
}

void TCustomListBox::SetMultiSelect(bool multi) {
  multiSelect_ = multi;
  // Setting the index again with multiSelect_ off clears the other flags, so only the current item
  // remains selected.
  if (!multi) SetItemIndex(itemIndex_);
  Changed(Aspect::Options);
}

void TCustomListBox::SetColumns(int columns) {
  if (columns < 0) throw EControlError("Columns must not be negative");
  columns_ = columns;
  Changed(Aspect::Options);
}

void TCustomListBox::SetSorted(bool sorted) { items_.SetSorted(sorted); }

void TCustomListBox::SelectionChangedByUser(const std::vector<bool>& selected) {
  // A different size means the report does not match the present items, and taking it would break
  // the rule of one flag per item.
  if (selected.size() != selected_.size()) return;
  selected_ = selected;
  fire(OnClick);
}

// ---- Scroll bars --------------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 121, 17);
  SetTabStop(true);
}

// Sets range and position together, so that the three always fit each other. A position of 80 with
// a range of 0 to 50 becomes 50. OnChange fires only if the position really moved, and after the
// new values are stored.
void TScrollBar::SetParams(int position, int min, int max) {
  if (min > max) throw EControlError("Scroll bar property out of range: Min " + std::to_string(min) + " > Max " + std::to_string(max));
  position = std::clamp(position, min, max);
  const bool moved = position != position_;
  min_ = min;
  max_ = max;
  position_ = position;
  Changed(Aspect::ItemIndex);
  if (moved) fire(OnChange);
}

void TScrollBar::SetScrollKind(uint8_t kind) {
  if (kind > sbVertical) throw EControlError("Kind out of range");
  if (kind == kind_) return;
  kind_ = kind;
  // A new kind turns the bar, as in the desktop library.
  SetBounds(Left(), Top(), Height(), Width());
  Changed(Aspect::Options);
}

bool TScrollBar::SetValueByUser(const std::string& value) {
  int position = 0;
  if (!Enabled() || !parseNumber(value, position)) return false;
  ScrolledByUser(4 /* scPosition */, position);
  return true;
}

void TScrollBar::ScrolledByUser(uint8_t code, int position) {
  // SetParams keeps min_ no greater than max_, which std::clamp requires.
  int32_t pos = std::clamp(position, min_, max_);
  if (OnScroll) {
    // The copy keeps the function alive while it runs, even if the handler assigns a new one to
    // OnScroll.
    const ScrollEvent handler = OnScroll;
    handler(*this, code, pos);
  }
  SetPosition(pos);
}

// ---- Shapes, images, paint boxes, bevels --------------------------------------------------------

TShape::TShape(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 65, 65);
  brush_.OnHostChange = [this] { StyleChanged(); };
  pen_.OnHostChange = [this] { StyleChanged(); };
}

void TShape::SetShape(uint8_t shape) {
  if (shape > stCircle) throw EControlError("Shape out of range");
  shape_ = shape;
  Changed(Aspect::Options);
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 105, 105);
  picture_.OnHostChange = [this] {
    // An empty picture has no size worth taking, so the control then keeps its bounds.
    if (AutoSize && !picture_.Empty()) SetBounds(Left(), Top(), picture_.Width(), picture_.Height());
    Changed(Aspect::Options);
  };
}

TCanvas& TImage::PictureCanvas() {
  TBitmap& bitmap = picture_.Bitmap();
  // Gives an empty bitmap the size of the control, so that there are pixels to draw on. A bitmap
  // with content is returned as it is.
  if (bitmap.Empty() && Width() > 0 && Height() > 0) bitmap.SetSize(Width(), Height());
  return bitmap.Canvas();
}

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 105, 105); }

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 50, 50); }

void TBevel::SetShape(uint8_t shape) {
  if (shape > bsSpacer) throw EControlError("Shape out of range");
  shape_ = shape;
  Changed(Aspect::Options);
}

void TBevel::SetStyle(uint8_t style) {
  if (style > bsRaised) throw EControlError("Style out of range");
  style_ = style;
  Changed(Aspect::Options);
}

// ---- Timers -------------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  Application().AddTimer(this);
  restart();
}

TTimer::~TTimer() {
  // The peer was created with a reference to this timer, so it goes first, before the timer leaves
  // the application's list.
  peer_.reset();
  Application().RemoveTimer(this);
}

// Starts a full interval from now and brings the peer up to date. The peer is created the first
// time the timer is running and a widgetset exists; later calls reuse it, also when the timer has
// been stopped.
void TTimer::restart() {
  dueAt_ = nowMs() + interval_;
  if (peer_ == nullptr && Running()) {
    if (Widgetset* widgetset = CurrentWidgetset()) peer_ = widgetset->CreateTimerPeer(*this);
  }
  if (peer_) peer_->Update();
}

void TTimer::SetEnabled(bool enabled) {
  enabled_ = enabled;
  restart();
}

void TTimer::SetInterval(uint32_t interval) {
  interval_ = interval;
  restart();
}

void TTimer::Updated() { restart(); }

void TTimer::Fire() {
  // Set before the handler runs, so the next interval counts from the start of this tick and not
  // from the end of the handler.
  dueAt_ = nowMs() + interval_;
  if (!Running()) return;
  // Works on a copy and touches no member after the call, as the handler may replace OnTimer or
  // free the timer.
  const TControl::NotifyEvent handler = OnTimer;
  handler(*this);
}

// ---- Panels, notebooks, headers -----------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 185, 41); }

void TCustomPanel::clientRect(int& left, int& top, int& width, int& height) const {
  // A border width of 2, an outer bevel of width 1, no inner bevel and a single border add up to
  // 4, so a panel of 185 by 41 has a client area of 177 by 33.
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  if (borderStyle_ == bsSingle) inset += 1;
  left = inset;
  top = inset;
  width = std::max(0, Width() - 2 * inset);
  height = std::max(0, Height() - 2 * inset);
}

void TCustomPanel::SetAlignment(uint8_t alignment) {
  if (alignment > taCenter) throw EControlError("Alignment out of range");
  alignment_ = alignment;
  Changed(Aspect::Options);
}

void TCustomPanel::SetBevelInner(uint8_t bevel) {
  if (bevel > bvSpace) throw EControlError("BevelInner out of range");
  bevelInner_ = bevel;
  Changed(Aspect::Options);
  // clientRect depends on this value, so aligned children have to be laid out again. The other
  // bevel and border setters do the same.
  Realign();
}

void TCustomPanel::SetBevelOuter(uint8_t bevel) {
  if (bevel > bvSpace) throw EControlError("BevelOuter out of range");
  bevelOuter_ = bevel;
  Changed(Aspect::Options);
  Realign();
}

void TCustomPanel::SetBevelWidth(int width) {
  if (width < 1 || width > 1000) throw EControlError("BevelWidth must be from 1 to 1000, not " + std::to_string(width));
  bevelWidth_ = width;
  Changed(Aspect::Options);
  Realign();
}

void TCustomPanel::SetBorderWidth(int width) {
  if (width < 0 || width > 1000) throw EControlError("BorderWidth must be from 0 to 1000, not " + std::to_string(width));
  borderWidth_ = width;
  Changed(Aspect::Options);
  Realign();
}

void TCustomPanel::SetBorderStyle(uint8_t style) {
  borderStyle_ = style <= bsSingle ? style : uint8_t(bsSingle);
  Changed(Aspect::Options);
  Realign();
}

TPage::TPage(TComponent* owner) : TCustomControl(owner) { SetAlign(alClient); }

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner), pages_([this] { pagesChanged(); }) {
  SetBounds(0, 0, 150, 150);
  pages_.Add("Default");
}

TNotebook::~TNotebook() {
  // The peers go while the page controls still exist. Clearing the names then leads to
  // pagesChanged with a count of 0, which deletes the controls.
  DestroyPeers();
  pages_.Clear();  // the page controls go with the notebook, as children nobody owns
}

void TNotebook::pagesChanged() {
  // One page control per name, reused in order; the ones left over go.
  const size_t count = static_cast<size_t>(pages_.Count());
  while (pageControls_.size() > count) {
    TPage* page = pageControls_.back();
    pageControls_.pop_back();
    delete page;
  }
  while (pageControls_.size() < count) {
    auto* page = new TPage(nullptr);
    // Hidden before it gets its parent, so that a new page does not show before the loop below has
    // settled which one is visible.
    page->SetVisible(false);
    page->SetParent(this);
    pageControls_.push_back(page);
  }
  for (size_t i = 0; i < count; ++i) pageControls_[i]->SetText(pages_.At(static_cast<int>(i)));
  // Index 3 with two names left becomes 1, and with none left -1. The next line picks page 0 when
  // names return to an empty notebook.
  if (pageIndex_ >= static_cast<int>(count)) pageIndex_ = static_cast<int>(count) - 1;
  if (pageIndex_ < 0 && count > 0) pageIndex_ = 0;
  for (size_t i = 0; i < count; ++i) pageControls_[i]->SetVisible(static_cast<int>(i) == pageIndex_);
  Changed(Aspect::Items);
}

TPage* TNotebook::Page(int index) const {
  if (index < 0 || index >= static_cast<int>(pageControls_.size()))
    throw EControlError("Page index out of range (" + std::to_string(index) + ")");
  return pageControls_[static_cast<size_t>(index)];
}

void TNotebook::SetPageIndex(int index) {
  // Called for its range check alone; it throws before anything has changed.
  Page(index);
  if (index == pageIndex_) return;
  pageIndex_ = index;
  for (size_t i = 0; i < pageControls_.size(); ++i) pageControls_[i]->SetVisible(static_cast<int>(i) == index);
  Changed(Aspect::ItemIndex);
  fire(OnPageChanged);
}

std::string TNotebook::ActivePage() const { return pageIndex_ >= 0 ? pages_.At(pageIndex_) : std::string(); }

void TNotebook::SetActivePage(const std::string& name) {
  const int index = pages_.IndexOf(name);
  if (index < 0) throw EControlError("Page \"" + name + "\" not found");
  SetPageIndex(index);
}

bool TNotebook::SetValueByUser(const std::string& value) {
  int index = pages_.IndexOf(value);
  // The name is tried first, so a page named "2" wins over the page with that number.
  if (index < 0 && (!parseNumber(value, index) || index < 0 || index >= pages_.Count())) return false;
  SetPageIndex(index);
  return true;
}

THeader::THeader(TComponent* owner) : TCustomControl(owner), sections_([this] { sectionsChanged(); }) {
  SetBounds(0, 0, 250, 25);
}

void THeader::sectionsChanged() {
  // Existing widths stay with their positions, new sections start at 50, and surplus widths at the
  // end are dropped.
  widths_.resize(static_cast<size_t>(sections_.Count()), 50);
  Changed(Aspect::Items);
}

int THeader::SectionWidth(int index) const {
  if (index < 0 || index >= static_cast<int>(widths_.size()))
    throw EControlError("Section index out of range (" + std::to_string(index) + ")");
  return widths_[static_cast<size_t>(index)];
}

void THeader::SetSectionWidth(int index, int width) {
  SectionWidth(index);
  if (width < 0 || width > kMaxControlExtent) throw EControlError("Section width out of range (" + std::to_string(width) + ")");
  widths_[static_cast<size_t>(index)] = width;
  Changed(Aspect::Items);
}

void THeader::SectionResizedByUser(int index, int width, bool done) {
  if (index < 0 || index >= static_cast<int>(widths_.size())) return;
  widths_[static_cast<size_t>(index)] = std::clamp(width, 0, kMaxControlExtent);
  const SectionEvent& event = done ? OnSized : OnSizing;
  if (event) {
    const SectionEvent handler = event;
    handler(*this, index, width);
  }
}

// ---- Radio groups and glyph buttons -------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), ItemList([this] { itemsChanged(); }) {
  SetBounds(0, 0, 185, 105);
}

void TCustomRadioGroup::itemsChanged() {
  if (itemIndex_ >= items_.Count()) itemIndex_ = -1;
  Changed(Aspect::Items);
}

void TCustomRadioGroup::SetItemIndex(int index) {
  checkItemIndex(index);
  itemIndex_ = index;
  Changed(Aspect::ItemIndex);
}

bool TCustomRadioGroup::SetValueByUser(const std::string& value) {
  const int index = indexNamedBy(value);
  // Covers both -2 for no match and -1 for no item: the user cannot clear a radio group this way.
  if (!Enabled() || index < 0) return false;
  SetItemIndex(index);
  fire(OnClick);
  return true;
}

std::string TCustomRadioGroup::ValueText() const { return itemIndex_ >= 0 ? items_.At(itemIndex_) : std::string(); }

void TCustomRadioGroup::SetColumns(int columns) {
  if (columns < 1 || columns > 16) throw EControlError("Columns must be from 1 to 16, not " + std::to_string(columns));
  columns_ = columns;
  Changed(Aspect::Options);
}

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  SetBounds(0, 0, 23, 22);
  glyph_.OnHostChange = [this] { Changed(Aspect::Options); };
}

void TSpeedButton::SetDown(bool down) {
  if (down == down_) return;
  if (!down && groupIndex_ > 0 && !AllowAllUp) return;  // one of a group stays down
  down_ = down;
  if (down && groupIndex_ > 0)
    if (TWinControl* parent = Parent())
      for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TSpeedButton*>(parent->Controls(i));
            other != nullptr && other != this && other->groupIndex_ == groupIndex_ && other->down_) {
          // Written directly, because SetDown(false) would refuse to release a button of a group
          // without AllowAllUp.
          other->down_ = false;
          other->Changed(Aspect::Checked);
        }
  Changed(Aspect::Checked);
}

void TSpeedButton::SetGroupIndex(int index) {
  if (index < 0) throw EControlError("GroupIndex must not be negative");
  groupIndex_ = index;
}

// Changes the state before the inherited Click, so that a handler of OnClick sees the new value of
// Down. The click is passed on even when the button has to stay down.
void TSpeedButton::Click() {
  if (groupIndex_ > 0) {
    if (!down_) SetDown(true);
    else if (AllowAllUp) SetDown(false);
  }
  TControl::Click();
}

TBitBtn::TBitBtn(TComponent* owner) : TButton(owner) {
  glyph_.OnHostChange = [this] { Changed(Aspect::Options); };
}

void TBitBtn::SetBitBtnKind(uint8_t kind) {
  // Caption and modal result of each kind.
  static constexpr struct {
    // Indexed by kind, so the rows must keep the order of the bk constants. The range check below
    // guards the access.
    const char* caption;
    int result;
  } kKinds[] = {{"", mrNone},      {"OK", mrOk},       {"Cancel", mrCancel}, {"&Help", mrNone},
                {"&Yes", mrYes},   {"&No", mrNo},      {"&Close", mrNone},   {"Abort", mrAbort},
                {"&Retry", mrRetry}, {"&Ignore", mrIgnore}, {"&All", mrAll}};
  if (kind > bkAll) throw EControlError("Kind out of range");
  kind_ = kind;
  // A custom button keeps the caption, result and flags it has.
  if (kind == bkCustom) return;
  SetText(kKinds[kind].caption);
  ModalResult = kKinds[kind].result;
  if (kind == bkOK || kind == bkYes) SetDefault(true);
  if (kind == bkCancel || kind == bkNo) SetCancel(true);
}

void TBitBtn::Click() {
  // Both the kind and the form are read before the click, as the handler may free the button. The
  // form is closed only if it outlived the click.
  TForm* form = kind_ == bkClose ? ParentForm() : nullptr;
  const std::shared_ptr<bool> formAlive = form != nullptr ? form->AliveFlag() : nullptr;
  TButton::Click();
  if (formAlive && *formAlive) form->Close();
}

}  // namespace ostrel::ui
