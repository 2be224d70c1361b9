// The standard controls, the extended controls and the buttons, as one table: each declaration
// beside the binding behind it (VisualTable.h). Builds on the controls and forms plug-ins, so it
// registers in the second compile-time and run-time hooks.
#include "ostrel/bindings/StdCtrlsPlugin.h"

#include <algorithm>
#include <string>

#include "VisualTable.h"
#include "ostrel/script/Script.h"
#include "ostrel/ui/StdCtrls.h"

namespace ostrel::bindings {

namespace {

using namespace visual;

// One bit for each group of controls. The rows of kTypes and kClasses carry one of these, and
// partsOf ORs the wanted ones into a mask, so the values have to stay distinct powers of two; a
// fourth group would take 8.
constexpr uint8_t kStdCtrls = 1;
constexpr uint8_t kExtCtrls = 2;
// TSpeedButton, TBitBtn and the types only they use carry this bit, so they can be left out while
// the standard controls stay.
constexpr uint8_t kButtons = 4;

// The control a label gives the focus to; the label hears when it goes.
ui::TWinControl* labelFocusControl(ui::TCustomLabel& l) { return l.FocusControl; }
// A null control is accepted and clears the link. The getter and setter are free functions because
// FocusControl is a plain member of the label, and the notification request has to accompany the
// store.
void setLabelFocusControl(ui::TCustomLabel& l, ui::TWinControl* control) {
  // The label asks to be told when the control is destroyed. Without this request the pointer
  // stored below could outlive the control it points to.
  if (control != nullptr) control->FreeNotification(&l);
  l.FocusControl = control;
}

// The cast to uint8_t comes before the widening to int32_t. Where char is signed, the byte 0xE9
// would otherwise come out as -23 instead of 233.
int32_t passwordChar(ui::TCustomEdit& e) { return uint8_t(e.PasswordChar()); }
// The two sides of PasswordChar differ in type: a number goes out, a string comes in. An empty
// string sets '\0', which also keeps c[0] from standing for a character, and from a longer string
// only the first byte is used.
void setPasswordChar(ui::TCustomEdit& e, std::string c) { e.SetPasswordChar(c.empty() ? '\0' : c[0]); }

// The lists of strings controls show: a part of the control; assigning one copies its strings.
template <class C, ui::TStrings& (*List)(C&)>
ui::TStrings* listOf(C& c) {
  // The script gets the address of the control's own list, not a copy, so changes made through it
  // reach the control, and the pointer is good only as long as the control is. Ownership stays
  // with the control.
  return &List(c);
}
// Setter beside listOf. It fills the list the control already has instead of replacing the object,
// so a pointer handed out earlier by listOf still refers to the control's list after an
// assignment.
template <class C, ui::TStrings& (*List)(C&)>
void setListOf(C& c, ui::TStrings* from) {
  // The source passes through required before Assign sees it, so what happens to a missing list is
  // decided there, in the same way as for the pictures, brushes and pens below.
  List(c).Assign(required(from));
}
// These small functions bring Lines, Items, Pages and Sections to one shape, a free function from
// control to list. That shape is the List template parameter of listOf, setListOf and
// stringsProperty, so a further control with strings needs one such function and one row.
ui::TStrings& memoLines(ui::TCustomMemo& m) { return m.Lines(); }
ui::TStrings& comboItemList(ui::TCustomComboBox& c) { return c.Items(); }
ui::TStrings& listItemList(ui::TCustomListBox& c) { return c.Items(); }
ui::TStrings& radioItemList(ui::TCustomRadioGroup& c) { return c.Items(); }
ui::TStrings& notebookPageList(ui::TNotebook& n) { return n.Pages(); }
ui::TStrings& headerSectionList(ui::THeader& h) { return h.Sections(); }
// Binder for a property of type TStrings. The control class and its list function are template
// arguments, so each pair makes its own getter and setter and nothing has to be captured or stored
// at run time.
template <class C, ui::TStrings& (*List)(C&)>
void stringsProperty(const Bind& b) {
  // Binding goes through partProperty, as for brushes, pens and pictures, because the value is an
  // object belonging to the control and assignment means copying into it.
  partProperty<&listOf<C, List>, &setListOf<C, List>>(b);
}

// The three ItemIndex getters are free functions, while the rows pair them directly with the
// member SetItemIndex of the same class. The index passes through unchanged; no range is checked
// here.
int32_t comboItemIndex(ui::TCustomComboBox& c) { return c.ItemIndex(); }
int32_t listItemIndex(ui::TCustomListBox& c) { return c.ItemIndex(); }
int32_t radioItemIndex(ui::TCustomRadioGroup& c) { return c.ItemIndex(); }

// The selected part of a combo box's text, in bytes clamped to the text.
std::string comboSelText(ui::TCustomComboBox& c) {
  // The reference avoids copying the whole text, since only the selected piece is returned and the
  // text is not altered here.
  const std::string& text = c.Text();
  // Negative starts are raised to 0 while the value is still signed. Converted first, -1 would
  // become a huge size_t and end up at the end of the text instead of the beginning. The upper
  // limit matters as well, because substr throws when the start lies past the end.
  const std::size_t start = std::min<std::size_t>(std::max(c.SelStart, 0), text.size());
  // The length needs no upper limit, as substr stops at the end of the text. With the text
  // "hello", SelStart 3 and SelLength 10 this gives "lo"; with SelStart 9 the start is clamped to
  // 5 and the result is empty.
  return text.substr(start, std::size_t(std::max(c.SelLength, 0)));
}
// Replaces the selection and leaves the caret behind the new text. With "hello", SelStart 1,
// SelLength 3 and the replacement "ipp", the text becomes "hippo", SelStart 4 and SelLength 0.
// With SelLength 0 nothing is removed and the replacement is simply inserted.
void setComboSelText(ui::TCustomComboBox& c, std::string replacement) {
  // A copy is taken, not a reference as in comboSelText, because it is edited here and reaches the
  // control only through SetText.
  std::string text = c.Text();
  // The same clamping as in comboSelText, so reading and replacing agree on where the selection
  // begins. An out-of-range start would make replace throw.
  const std::size_t start = std::min<std::size_t>(std::max(c.SelStart, 0), text.size());
  // The length is limited to what remains after start; subtracting cannot wrap around because
  // start is at most text.size(). For "hello" with start 3 and SelLength 10 the length is 2.
  const std::size_t length = std::min<std::size_t>(std::size_t(std::max(c.SelLength, 0)), text.size() - start);
  text.replace(start, length, replacement);
  // The text is set before the selection fields are written, so the values below stand whatever
  // SetText does to the selection, and the caret position is counted in the new text.
  c.SetText(text);
  // Counted from the clamped start, not from the old SelStart, which may have been negative or
  // past the end.
  c.SelStart = int(start + replacement.size());
  c.SelLength = 0;
}

#pragma pack(push, 1)
// The value ItemRect returns to a script, which knows it as TRect: four 32-bit numbers, 16 bytes,
// with no padding. The order of the fields is part of the contract; swapping two of them would
// still compile but hand the script the wrong edges.
struct Rect {
  int32_t Left, Top, Right, Bottom;
};
#pragma pack(pop)
// The control's own ItemRect writes its result through four reference parameters, whereas the
// script declaration is a function with a TRect result. This wrapper turns the one into the other
// and passes the index on unchecked.
Rect itemRect(ui::TCustomListBox& l, int32_t index) {
  // Starting from zero means the script gets an empty rectangle, not leftover memory, should the
  // call leave the values untouched.
  int left = 0, top = 0, right = 0, bottom = 0;
  l.ItemRect(index, left, top, right, bottom);
  // Filled by position, so this order has to follow the fields of Rect.
  return Rect{left, top, right, bottom};
}

// An image draws on the canvas PictureCanvas gives, so it needs its own getter here instead of the
// shared kCanvas binding that labels, lists and paint boxes use.
ui::TCanvas* imageCanvas(ui::TImage& i) { return &i.PictureCanvas(); }
ui::TPicture* imagePicture(ui::TImage& i) { return &i.Picture(); }
// Assigning a picture copies into the one the image holds. The caller keeps its own picture, and a
// pointer got from imagePicture before the assignment still refers to the image's picture.
void setImagePicture(ui::TImage& i, ui::TPicture* picture) { i.Picture().Assign(required(picture)); }

// Stands between the scroll bar's OnScroll and a script handler, because the two disagree on the
// width of the scroll code: the control passes a byte, the script side takes a 32-bit number. It
// holds nothing but the handler itself.
struct ScrollAdapter {  // TScrollEvent
  ScriptHandler<void, ui::TComponent&, int32_t, int32_t&> script;
  // position stays a reference all the way through, matching "var ScrollPos" in TScrollEvent, so a
  // handler can change the value the scroll bar goes on with. The code is only widened: 5 arrives
  // as 5, which is scTrack by the order of TScrollCode in kTypes.
  void operator()(ui::TComponent& sender, uint8_t code, int32_t& position) const {
    script(sender, int32_t(code), position);
  }
};

// StyleChanged(Sender): the shape redraws; the sender is not looked at.
void shapeStyleChanged(const Bind& b) {
  // Registered by hand because the script's declaration has a Sender parameter that the C++ method
  // lacks. Modes is set to two zero bytes, built by count since a literal of zeros would be read
  // as an empty string. The handler reports success with true.
  b.cls.RegisterMember(b.member, vm::mkMethod, [](vm::TPSClassCall& c) {
    // The cast is unchecked. It holds because this binder appears only in kShapeMembers, which
    // belongs to TShape, so the object of the call is a TShape or a descendant.
    static_cast<ui::TShape*>(c.Object)->StyleChanged();
    return true;
  }).Modes = std::string(2, '\0');
}
// The brush and pen are parts of the shape: reading hands out their address, and assigning copies
// the given object into them. A script can therefore change a property of the brush in place,
// without assigning it back.
ui::TBrush* shapeBrush(ui::TShape& s) { return &s.Brush(); }
void setShapeBrush(ui::TShape& s, ui::TBrush* b) { s.Brush().Assign(required(b)); }
ui::TPen* shapePen(ui::TShape& s) { return &s.Pen(); }
void setShapePen(ui::TShape& s, ui::TPen* p) { s.Pen().Assign(required(p)); }

// A timer starts once it has a handler: it is told when the script assigns one.
void timerEvent(const Bind& b) {
  // Kept by reference, since the registered member itself has to be changed. Wrapping the Write of
  // a copy would leave the timer without its notice.
  vm::TPSRuntimeClassMember& m = vm::RegisterClassEvent<&ui::TTimer::OnTimer>(b.cls, b.member);
  // The original Write is moved into the lambda before the lambda takes its place. Capturing m by
  // reference instead would make the new Write call itself without end.
  m.Write = [write = std::move(m.Write)](vm::TPSClassCall& c) {
    // The handler is stored first, so that by the time Updated runs the timer already sees the new
    // value.
    const bool ok = write(c);
    // Called whatever write returned, and on each assignment, not just the first. The result of
    // write is still what the caller receives.
    static_cast<ui::TTimer*>(c.Object)->Updated();
    return ok;
  };
}

// A row gives the script name, the script type, the access and the binder. Members shared by many
// controls use the k-prefixed binders, while storedEvent takes no template argument, so those rows
// name no C++ event. The list is attached to TGroupBox, not TCustomGroupBox, so TRadioGroup does
// not inherit it and has its own.
constexpr MemberRow kGroupBoxMembers[] = {
    {"Caption", "string", RW, kText},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// The canvas is read-only: a script draws on it but cannot put another in its place.
constexpr MemberRow kCustomLabelMembers[] = {
    {"Canvas", "TCanvas", RO, kCanvas},
};
// Enumerations such as Alignment and Layout go through intProperty, Booleans with a setter through
// property. ShowAccelChar uses field, which names a single data member and no setter, so this row
// names nothing that would run on a change. FocusControl uses the pair of functions above, for the
// sake of the free notification.
constexpr MemberRow kLabelMembers[] = {
    {"Alignment", "TAlignment", RW, &intProperty<&ui::TCustomLabel::Alignment, &ui::TCustomLabel::SetAlignment>},
    {"AutoSize", "Boolean", RW, &property<&ui::TCustomLabel::AutoSize, &ui::TCustomLabel::SetAutoSize>},
    {"Caption", "string", RW, kText},
    {"Color", "TColor", RW, kColor},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"FocusControl", "TWinControl", RW, &property<&labelFocusControl, &setLabelFocusControl>},
    {"Font", "TFont", RW, kFont},
    {"Layout", "TTextLayout", RW, &intProperty<&ui::TCustomLabel::Layout, &ui::TCustomLabel::SetLayout>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"ShowAccelChar", "Boolean", RW, &field<&ui::TCustomLabel::ShowAccelChar>},
    {"Transparent", "Boolean", RW, &property<&ui::TCustomLabel::Transparent, &ui::TCustomLabel::SetTransparent>},
    {"WordWrap", "Boolean", RW, &property<&ui::TCustomLabel::WordWrap, &ui::TCustomLabel::SetWordWrap>},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// Procedures and functions put their whole header in the first column and leave the type empty.
// SetSelTextBuf and the SelText property share one C++ setter, SetSelText, so a change to it
// alters both. These rows belong to TCustomEdit, so memos get them as well as edits.
constexpr MemberRow kCustomEditMembers[] = {
    {"procedure Clear", "", RW, &method<&ui::TCustomEdit::Clear>},
    {"procedure ClearSelection", "", RW, &method<&ui::TCustomEdit::ClearSelection>},
    {"procedure SelectAll", "", RW, &method<&ui::TCustomEdit::SelectAll>},
    {"procedure CopyToClipboard", "", RW, &method<&ui::TCustomEdit::CopyToClipboard>},
    {"procedure CutToClipboard", "", RW, &method<&ui::TCustomEdit::CutToClipboard>},
    {"procedure PasteFromClipboard", "", RW, &method<&ui::TCustomEdit::PasteFromClipboard>},
    {"function GetSelTextBuf(Buffer: PChar; BufSize: Integer): Integer", "", RW, &noEffect},
    {"procedure SetSelTextBuf(Buffer: PChar)", "", RW, &method<&ui::TCustomEdit::SetSelText>},
    {"Modified", "Boolean", RW, &field<&ui::TCustomEdit::Modified>},
    {"SelLength", "Integer", RW, &property<&ui::TCustomEdit::SelLength, &ui::TCustomEdit::SetSelLength>},
    {"SelStart", "Integer", RW, &property<&ui::TCustomEdit::SelStart, &ui::TCustomEdit::SetSelStart>},
    {"SelText", "string", RW, &property<&ui::TCustomEdit::SelText, &ui::TCustomEdit::SetSelText>},
    {"Text", "string", RW, kText},
};
// CharCase and BorderStyle cross as numbers, so the order of names in the script's enumeration
// must match the C++ one: ecUpperCase is second in TEditCharCase and arrives as 1. Before
// switching a row from property to field, check whether the control's setter does more than store
// the value.
constexpr MemberRow kEditMembers[] = {
    {"AutoSelect", "Boolean", RW, &field<&ui::TCustomEdit::AutoSelect>},
    {"AutoSize", "Boolean", RW, &field<&ui::TCustomEdit::AutoSize>},
    {"BorderStyle", "TBorderStyle", RW, &intProperty<&ui::TCustomEdit::BorderStyle, &ui::TCustomEdit::SetBorderStyle>},
    {"CharCase", "TEditCharCase", RW, &intProperty<&ui::TCustomEdit::CharCase, &ui::TCustomEdit::SetCharCase>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"HideSelection", "Boolean", RW, &field<&ui::TCustomEdit::HideSelection>},
    {"MaxLength", "Integer", RW, &property<&ui::TCustomEdit::MaxLength, &ui::TCustomEdit::SetMaxLength>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"PasswordChar", "Char", RW, &property<&passwordChar, &setPasswordChar>},
    {"ReadOnly", "Boolean", RW, &property<&ui::TCustomEdit::ReadOnly, &ui::TCustomEdit::SetReadOnly>},
    {"Text", "string", RW, kText},
    {"OnChange", "TNotifyEvent", RW, kOnChange},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"OEMConvert", "Boolean", RW, &field<&ui::TCustomEdit::OEMConvert>},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// Only Lines is new at this level; the selection, the clipboard procedures and Text come from
// TCustomEdit, the parent in kClasses.
constexpr MemberRow kCustomMemoMembers[] = {
    {"Lines", "TStrings", RW, &stringsProperty<ui::TCustomMemo, &memoLines>},
};
// The rows mix members of TCustomEdit and TCustomMemo, which works because TMemo descends from
// both. PasswordChar, CharCase, AutoSelect and AutoSize are absent, so a script cannot set them on
// a memo through this table. TScrollStyle counts from ssNone as 0 to ssBoth as 3.
constexpr MemberRow kMemoMembers[] = {
    {"Alignment", "TAlignment", RW, &intProperty<&ui::TCustomMemo::Alignment, &ui::TCustomMemo::SetAlignment>},
    {"BorderStyle", "TBorderStyle", RW, &intProperty<&ui::TCustomEdit::BorderStyle, &ui::TCustomEdit::SetBorderStyle>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"HideSelection", "Boolean", RW, &field<&ui::TCustomEdit::HideSelection>},
    {"MaxLength", "Integer", RW, &property<&ui::TCustomEdit::MaxLength, &ui::TCustomEdit::SetMaxLength>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"ReadOnly", "Boolean", RW, &property<&ui::TCustomEdit::ReadOnly, &ui::TCustomEdit::SetReadOnly>},
    {"ScrollBars", "TScrollStyle", RW, &intProperty<&ui::TCustomMemo::ScrollBars, &ui::TCustomMemo::SetScrollBars>},
    {"WantReturns", "Boolean", RW, &field<&ui::TCustomMemo::WantReturns>},
    {"WantTabs", "Boolean", RW, &field<&ui::TCustomMemo::WantTabs>},
    {"WordWrap", "Boolean", RW, &property<&ui::TCustomMemo::WordWrap, &ui::TCustomMemo::SetWordWrap>},
    {"OnChange", "TNotifyEvent", RW, kOnChange},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"OEMConvert", "Boolean", RW, &field<&ui::TCustomEdit::OEMConvert>},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// SelStart and SelLength are bound as bare fields, so a script can store any number in them,
// negative or past the end of the text. That is why comboSelText and setComboSelText clamp on each
// use instead of relying on the stored values.
constexpr MemberRow kCustomComboBoxMembers[] = {
    {"procedure Clear", "", RW, &method<&ui::TCustomComboBox::Clear>},
    {"procedure SelectAll", "", RW, &method<&ui::TCustomComboBox::SelectAll>},
    {"DroppedDown", "Boolean", RW, &property<&ui::TCustomComboBox::DroppedDown, &ui::TCustomComboBox::SetDroppedDown>},
    {"Items", "TStrings", RW, &stringsProperty<ui::TCustomComboBox, &comboItemList>},
    {"ItemIndex", "Integer", RW, &property<&comboItemIndex, &ui::TCustomComboBox::SetItemIndex>},
    {"Canvas", "TCanvas", RO, kCanvas},
    {"SelLength", "Integer", RW, &field<&ui::TCustomComboBox::SelLength>},
    {"SelStart", "Integer", RW, &field<&ui::TCustomComboBox::SelStart>},
    {"SelText", "string", RW, &property<&comboSelText, &setComboSelText>},
};
// MaxLength is a bare field here, though the edit controls have a setter for it. OnDropDown is
// tied to a member of the combo box by event, while OnDrawItem and OnMeasureItem use storedEvent.
// Mouse events are not offered for this control.
constexpr MemberRow kComboBoxMembers[] = {
    {"Style", "TComboBoxStyle", RW, &intProperty<&ui::TCustomComboBox::Style, &ui::TCustomComboBox::SetStyle>},
    {"Color", "TColor", RW, kColor},
    {"DropDownCount", "Integer", RW, &field<&ui::TCustomComboBox::DropDownCount>},
    {"Font", "TFont", RW, kFont},
    {"MaxLength", "Integer", RW, &field<&ui::TCustomComboBox::MaxLength>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"Sorted", "Boolean", RW, &property<&ui::TCustomComboBox::Sorted, &ui::TCustomComboBox::SetSorted>},
    {"Text", "string", RW, kText},
    {"OnChange", "TNotifyEvent", RW, kOnChange},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnDropDown", "TNotifyEvent", RW, &event<&ui::TCustomComboBox::OnDropDown>},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"ItemHeight", "Integer", RW, &field<&ui::TCustomComboBox::ItemHeight>},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnDrawItem", "TDrawItemEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMeasureItem", "TMeasureItemEvent", RW, &storedEvent},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// TBitBtn has TButton as its parent in kClasses, so these rows serve it too and are not repeated
// in its own list. Cancel and Default have setters, while ModalResult is a plain field.
constexpr MemberRow kButtonMembers[] = {
    // Not in the list this table follows, but how a script presses a button: OnClick, then the
    // form takes the button's ModalResult.
    {"procedure Click", "", RW, &method<&ui::TButton::Click>},
    {"Cancel", "Boolean", RW, &property<&ui::TButton::Cancel, &ui::TButton::SetCancel>},
    {"Caption", "string", RW, kText},
    {"Default", "Boolean", RW, &property<&ui::TButton::Default, &ui::TButton::SetDefault>},
    {"Font", "TFont", RW, kFont},
    {"ModalResult", "LongInt", RW, &field<&ui::TButton::ModalResult>},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// The bindings name members of TCustomCheckBox, yet the list is given only to TCheckBox, so a
// script cannot reach them through the custom class. Checked and State each have their own setter;
// State passes as a number, with 2 standing for cbGrayed.
constexpr MemberRow kCheckBoxMembers[] = {
    {"Alignment", "TAlignment", RW, &field<&ui::TCustomCheckBox::Alignment>},
    {"AllowGrayed", "Boolean", RW, &field<&ui::TCustomCheckBox::AllowGrayed>},
    {"Caption", "string", RW, kText},
    {"Checked", "Boolean", RW, &property<&ui::TCustomCheckBox::Checked, &ui::TCustomCheckBox::SetChecked>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"State", "TCheckBoxState", RW, &intProperty<&ui::TCustomCheckBox::State, &ui::TCustomCheckBox::SetState>},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// A radio button descends from TButtonControl, not from the check box, so nothing is inherited
// from kCheckBoxMembers and the shared rows are written out again. There is no State or
// AllowGrayed, and OnDblClick is present here but not on the check box.
constexpr MemberRow kRadioButtonMembers[] = {
    {"Alignment", "TAlignment", RW, &field<&ui::TRadioButton::Alignment>},
    {"Caption", "string", RW, kText},
    {"Checked", "Boolean", RW, &property<&ui::TRadioButton::Checked, &ui::TRadioButton::SetChecked>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// "Boolean Integer" declares an indexed property: the value type first, then the type of the
// index, so Selected[2] is a Boolean looked up by an Integer. SelCount is read-only and gives
// property a getter alone. ItemRect is bound to the free function above, because the script
// expects the rectangle as a result.
constexpr MemberRow kCustomListBoxMembers[] = {
    {"procedure Clear", "", RW, &method<&ui::TCustomListBox::Clear>},
    {"function ItemAtPos(Pos: TPoint; Existing: Boolean): Integer", "", RW, &method<&ui::TCustomListBox::ItemAtPos>},
    {"function ItemRect(Index: Integer): TRect", "", RW, &method<&itemRect>},
    {"Items", "TStrings", RW, &stringsProperty<ui::TCustomListBox, &listItemList>},
    {"ItemIndex", "Integer", RW, &property<&listItemIndex, &ui::TCustomListBox::SetItemIndex>},
    {"SelCount", "Integer", RO, &property<&ui::TCustomListBox::SelCount>},
    {"Selected", "Boolean Integer", RW, &property<&ui::TCustomListBox::Selected, &ui::TCustomListBox::SetSelected>},
    {"Canvas", "TCanvas", RO, kCanvas},
    {"TopIndex", "Integer", RW, &property<&ui::TCustomListBox::TopIndex, &ui::TCustomListBox::SetTopIndex>},
};
// Style and BorderStyle are plain fields, whereas MultiSelect, Sorted and Columns go through
// setters. The numbers of Style follow TListBoxStyle in kTypes, where lbOwnerDrawFixed is 1.
// TMeasureItemEvent and TDrawItemEvent are shared with the combo box, so changing their signature
// touches both lists.
constexpr MemberRow kListBoxMembers[] = {
    {"BorderStyle", "TBorderStyle", RW, &field<&ui::TCustomListBox::BorderStyle>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"MultiSelect", "Boolean", RW, &property<&ui::TCustomListBox::MultiSelect, &ui::TCustomListBox::SetMultiSelect>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"Sorted", "Boolean", RW, &property<&ui::TCustomListBox::Sorted, &ui::TCustomListBox::SetSorted>},
    {"Style", "TListBoxStyle", RW, &field<&ui::TCustomListBox::Style>},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"Columns", "Integer", RW, &property<&ui::TCustomListBox::Columns, &ui::TCustomListBox::SetColumns>},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ExtendedSelect", "Boolean", RW, &field<&ui::TCustomListBox::ExtendedSelect>},
    {"IntegralHeight", "Boolean", RW, &field<&ui::TCustomListBox::IntegralHeight>},
    {"ItemHeight", "Integer", RW, &field<&ui::TCustomListBox::ItemHeight>},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"TabWidth", "Integer", RW, &field<&ui::TCustomListBox::TabWidth>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnDrawItem", "TDrawItemEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMeasureItem", "TMeasureItemEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// SetParams takes the position first and then the limits, and the script declaration has to keep
// that order. Kind is called ScrollKind on the C++ side. OnScroll needs ScrollAdapter for its
// byte-sized code. TScrollBarKind and TScrollBarInc are not in kTypes, so they must be known to
// the script before this table is declared.
constexpr MemberRow kScrollBarMembers[] = {
    {"procedure SetParams(APosition,AMin,AMax: Integer)", "", RW, &method<&ui::TScrollBar::SetParams>},
    {"Kind", "TScrollBarKind", RW, &intProperty<&ui::TScrollBar::ScrollKind, &ui::TScrollBar::SetScrollKind>},
    {"Max", "Integer", RW, &property<&ui::TScrollBar::Max, &ui::TScrollBar::SetMax>},
    {"Min", "Integer", RW, &property<&ui::TScrollBar::Min, &ui::TScrollBar::SetMin>},
    {"Position", "Integer", RW, &property<&ui::TScrollBar::Position, &ui::TScrollBar::SetPosition>},
    {"OnChange", "TNotifyEvent", RW, kOnChange},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"LargeChange", "TScrollBarInc", RW, &field<&ui::TScrollBar::LargeChange>},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"SmallChange", "TScrollBarInc", RW, &field<&ui::TScrollBar::SmallChange>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"OnScroll", "TScrollEvent", RW, &adaptedEvent<&ui::TScrollBar::OnScroll, ScrollAdapter>},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// Brush and Pen are parts, so they use partProperty with a getter and a copying setter. Shape is
// an enumeration passed as a number: by the order in TShapeType, 0 is stRectangle and 5 is
// stCircle. StyleChanged has its own binder because of the unused Sender.
constexpr MemberRow kShapeMembers[] = {
    {"procedure StyleChanged(Sender: TObject)", "", RW, &shapeStyleChanged},
    {"Brush", "TBrush", RW, &partProperty<&shapeBrush, &setShapeBrush>},
    {"Pen", "TPen", RW, &partProperty<&shapePen, &setShapePen>},
    {"Shape", "TShapeType", RW, &intProperty<&ui::TShape::Shape, &ui::TShape::SetShape>},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// Canvas gives partProperty a getter only, in keeping with its RO access, and Picture gives it a
// getter and a copying setter. AutoSize, Center and Stretch are plain fields with no setter in the
// row.
constexpr MemberRow kImageMembers[] = {
    {"Canvas", "TCanvas", RO, &partProperty<&imageCanvas>},
    {"AutoSize", "Boolean", RW, &field<&ui::TImage::AutoSize>},
    {"Center", "Boolean", RW, &field<&ui::TImage::Center>},
    {"Picture", "TPicture", RW, &partProperty<&imagePicture, &setImagePicture>},
    {"Stretch", "Boolean", RW, &field<&ui::TImage::Stretch>},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// Nothing here names a member of TPaintBox itself: each row uses a shared binder, storedEvent or
// the PopupMenu of TControl. OnPaint together with the read-only Canvas is what lets a script draw
// the box.
constexpr MemberRow kPaintBoxMembers[] = {
    {"Canvas", "TCanvas", RO, kCanvas},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnPaint", "TNotifyEvent", RW, kOnPaint},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// Both enumerations pass as numbers, so the name order in TBevelShape and TBevelStyle must match
// the C++ values; bsSpacer, the last shape, is 6.
constexpr MemberRow kBevelMembers[] = {
    {"Shape", "TBevelShape", RW, &intProperty<&ui::TBevel::Shape, &ui::TBevel::SetShape>},
    {"Style", "TBevelStyle", RW, &intProperty<&ui::TBevel::Style, &ui::TBevel::SetStyle>},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
};
// A timer is a TComponent and not a control, so it has none of the shared control rows. OnTimer
// uses timerEvent instead of the plain event binder, since the timer has to hear that its handler
// changed. Interval is a Cardinal, so the script's type has no negative values.
constexpr MemberRow kTimerMembers[] = {
    {"Enabled", "Boolean", RW, &property<&ui::TTimer::Enabled, &ui::TTimer::SetEnabled>},
    {"Interval", "Cardinal", RW, &property<&ui::TTimer::Interval, &ui::TTimer::SetInterval>},
    {"OnTimer", "TNotifyEvent", RW, &timerEvent},
};
// The list is attached to TPanel, while TCustomPanel is declared without members. BevelWidth and
// BorderWidth are LongInt under another name in kTypes and use property; the three bevel and
// border enumerations beside them use intProperty. By the order in TPanelBevel, bvSpace passes as
// 3.
constexpr MemberRow kPanelMembers[] = {
    {"Alignment", "TAlignment", RW, &intProperty<&ui::TCustomPanel::Alignment, &ui::TCustomPanel::SetAlignment>},
    {"BevelInner", "TPanelBevel", RW, &intProperty<&ui::TCustomPanel::BevelInner, &ui::TCustomPanel::SetBevelInner>},
    {"BevelOuter", "TPanelBevel", RW, &intProperty<&ui::TCustomPanel::BevelOuter, &ui::TCustomPanel::SetBevelOuter>},
    {"BevelWidth", "TBevelWidth", RW, &property<&ui::TCustomPanel::BevelWidth, &ui::TCustomPanel::SetBevelWidth>},
    {"BorderWidth", "TBorderWidth", RW, &property<&ui::TCustomPanel::BorderWidth, &ui::TCustomPanel::SetBorderWidth>},
    {"BorderStyle", "TBorderStyle", RW, &intProperty<&ui::TCustomPanel::BorderStyle, &ui::TCustomPanel::SetBorderStyle>},
    {"Caption", "string", RW, kText},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"Locked", "Boolean", RW, &field<&ui::TCustomPanel::Locked>},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnResize", "TNotifyEvent", RW, kOnResize},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// A page offers its Caption, through the same kText binder that serves Caption and Text elsewhere
// in these lists.
constexpr MemberRow kPageMembers[] = {
    {"Caption", "string", RW, kText},
};
// ActivePage takes a string and PageIndex a number, each with its own getter and setter. Pages is
// the notebook's own list, so assigning to it copies strings in. OnPageChanged is bound by event
// to a member of TNotebook.
constexpr MemberRow kNotebookMembers[] = {
    {"ActivePage", "string", RW, &property<&ui::TNotebook::ActivePage, &ui::TNotebook::SetActivePage>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"PageIndex", "Integer", RW, &property<&ui::TNotebook::PageIndex, &ui::TNotebook::SetPageIndex>},
    {"Pages", "TStrings", RW, &stringsProperty<ui::TNotebook, &notebookPageList>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"OnPageChanged", "TNotifyEvent", RW, &event<&ui::TNotebook::OnPageChanged>},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// SectionWidth is indexed in the same way as Selected of the list box: an Integer width looked up
// by an Integer section. OnSizing and OnSized share the signature TSectionEvent, so a change to
// that type must suit both. Sections follows the copy-on-assign rule of the other string lists.
constexpr MemberRow kHeaderMembers[] = {
    {"SectionWidth", "Integer Integer", RW, &property<&ui::THeader::SectionWidth, &ui::THeader::SetSectionWidth>},
    {"AllowResize", "Boolean", RW, &field<&ui::THeader::AllowResize>},
    {"BorderStyle", "TBorderStyle", RW, &field<&ui::THeader::BorderStyle>},
    {"Font", "TFont", RW, kFont},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"Sections", "TStrings", RW, &stringsProperty<ui::THeader, &headerSectionList>},
    {"OnSizing", "TSectionEvent", RW, &event<&ui::THeader::OnSizing>},
    {"OnSized", "TSectionEvent", RW, &event<&ui::THeader::OnSized>},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
};
// The parent TCustomGroupBox is declared without members, so Caption, Color and the rest are
// listed anew here. ItemIndex joins the free getter radioItemIndex with the member setter. Mouse
// events and OnDblClick, which TGroupBox has, are not offered.
constexpr MemberRow kRadioGroupMembers[] = {
    {"Caption", "string", RW, kText},
    {"Color", "TColor", RW, kColor},
    {"Columns", "Integer", RW, &property<&ui::TCustomRadioGroup::Columns, &ui::TCustomRadioGroup::SetColumns>},
    {"Font", "TFont", RW, kFont},
    {"ItemIndex", "Integer", RW, &property<&radioItemIndex, &ui::TCustomRadioGroup::SetItemIndex>},
    {"Items", "TStrings", RW, &stringsProperty<ui::TCustomRadioGroup, &radioItemList>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"DragCursor", "LongInt", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnStartDrag", "TStartDragEvent", RW, &storedEvent},
};
// A speed button is a TGraphicControl and not a TButton, so Caption, Font and OnClick have to be
// repeated, and there are no rows for entering, leaving or keys. GroupIndex and Down go through
// setters, while AllowAllUp and the layout values are plain fields. Glyph uses bitmapProperty, as
// on TBitBtn.
constexpr MemberRow kSpeedButtonMembers[] = {
    {"AllowAllUp", "Boolean", RW, &field<&ui::TSpeedButton::AllowAllUp>},
    {"GroupIndex", "Integer", RW, &property<&ui::TSpeedButton::GroupIndex, &ui::TSpeedButton::SetGroupIndex>},
    {"Down", "Boolean", RW, &property<&ui::TSpeedButton::Down, &ui::TSpeedButton::SetDown>},
    {"Caption", "string", RW, kText},
    {"Font", "TFont", RW, kFont},
    {"Glyph", "TBitmap", RW, &bitmapProperty<&ui::TSpeedButton::Glyph>},
    {"Layout", "TButtonLayout", RW, &field<&ui::TSpeedButton::Layout>},
    {"Margin", "Integer", RW, &field<&ui::TSpeedButton::Margin>},
    {"NumGlyphs", "Byte", RW, &field<&ui::TSpeedButton::NumGlyphs>},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"Spacing", "Integer", RW, &field<&ui::TSpeedButton::Spacing>},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
};
// Only what a bitmap button adds to TButton; Caption, Click, ModalResult and the events come from
// the parent. Kind is BitBtnKind in C++ and passes as a number, with bkCustom as 0 and bkOK as 1.
constexpr MemberRow kBitBtnMembers[] = {
    {"Glyph", "TBitmap", RW, &bitmapProperty<&ui::TBitBtn::Glyph>},
    {"Kind", "TBitBtnKind", RW, &intProperty<&ui::TBitBtn::BitBtnKind, &ui::TBitBtn::SetBitBtnKind>},
    {"Layout", "TButtonLayout", RW, &field<&ui::TBitBtn::Layout>},
    {"Margin", "Integer", RW, &field<&ui::TBitBtn::Margin>},
    {"NumGlyphs", "Byte", RW, &field<&ui::TBitBtn::NumGlyphs>},
    {"Style", "TButtonStyle", RW, &field<&ui::TBitBtn::Style>},
    {"Spacing", "Integer", RW, &field<&ui::TBitBtn::Spacing>},
};
// A parent declared in this table stands before its descendants, and new rows should keep to that.
// The parent named in the text must agree with the base class given to addClass. A parent must
// also be present whenever its child is: TCustomRadioGroup and TBitBtn lean on classes of the
// standard part, which partsOf always includes. An empty member list declares a class that only
// links the chain.
constexpr ClassRow kClasses[] = {
    {"TCustomGroupBox", "TCustomControl", kStdCtrls, &addClass<ui::TCustomGroupBox, ui::TCustomControl>, {}},
    {"TGroupBox", "TCustomGroupBox", kStdCtrls, &addClass<ui::TGroupBox, ui::TCustomGroupBox>, kGroupBoxMembers},
    {"TCustomLabel", "TGraphicControl", kStdCtrls, &addClass<ui::TCustomLabel, ui::TGraphicControl>, kCustomLabelMembers},
    {"TLabel", "TCustomLabel", kStdCtrls, &addClass<ui::TLabel, ui::TCustomLabel>, kLabelMembers},
    {"TCustomEdit", "TWinControl", kStdCtrls, &addClass<ui::TCustomEdit, ui::TWinControl>, kCustomEditMembers},
    {"TEdit", "TCustomEdit", kStdCtrls, &addClass<ui::TEdit, ui::TCustomEdit>, kEditMembers},
    {"TCustomMemo", "TCustomEdit", kStdCtrls, &addClass<ui::TCustomMemo, ui::TCustomEdit>, kCustomMemoMembers},
    {"TMemo", "TCustomMemo", kStdCtrls, &addClass<ui::TMemo, ui::TCustomMemo>, kMemoMembers},
    {"TCustomComboBox", "TWinControl", kStdCtrls, &addClass<ui::TCustomComboBox, ui::TWinControl>, kCustomComboBoxMembers},
    {"TComboBox", "TCustomComboBox", kStdCtrls, &addClass<ui::TComboBox, ui::TCustomComboBox>, kComboBoxMembers},
    {"TButtonControl", "TWinControl", kStdCtrls, &addClass<ui::TButtonControl, ui::TWinControl>, {}},
    {"TButton", "TButtonControl", kStdCtrls, &addClass<ui::TButton, ui::TButtonControl>, kButtonMembers},
    {"TCustomCheckBox", "TButtonControl", kStdCtrls, &addClass<ui::TCustomCheckBox, ui::TButtonControl>, {}},
    {"TCheckBox", "TCustomCheckBox", kStdCtrls, &addClass<ui::TCheckBox, ui::TCustomCheckBox>, kCheckBoxMembers},
    {"TRadioButton", "TButtonControl", kStdCtrls, &addClass<ui::TRadioButton, ui::TButtonControl>, kRadioButtonMembers},
    {"TCustomListBox", "TWinControl", kStdCtrls, &addClass<ui::TCustomListBox, ui::TWinControl>, kCustomListBoxMembers},
    {"TListBox", "TCustomListBox", kStdCtrls, &addClass<ui::TListBox, ui::TCustomListBox>, kListBoxMembers},
    {"TScrollBar", "TWinControl", kStdCtrls, &addClass<ui::TScrollBar, ui::TWinControl>, kScrollBarMembers},
    {"TShape", "TGraphicControl", kExtCtrls, &addClass<ui::TShape, ui::TGraphicControl>, kShapeMembers},
    {"TImage", "TGraphicControl", kExtCtrls, &addClass<ui::TImage, ui::TGraphicControl>, kImageMembers},
    {"TPaintBox", "TGraphicControl", kExtCtrls, &addClass<ui::TPaintBox, ui::TGraphicControl>, kPaintBoxMembers},
    {"TBevel", "TGraphicControl", kExtCtrls, &addClass<ui::TBevel, ui::TGraphicControl>, kBevelMembers},
    {"TTimer", "TComponent", kExtCtrls, &addClass<ui::TTimer, ui::TComponent>, kTimerMembers},
    {"TCustomPanel", "TCustomControl", kExtCtrls, &addClass<ui::TCustomPanel, ui::TCustomControl>, {}},
    {"TPanel", "TCustomPanel", kExtCtrls, &addClass<ui::TPanel, ui::TCustomPanel>, kPanelMembers},
    {"TPage", "TCustomControl", kExtCtrls, &addClass<ui::TPage, ui::TCustomControl>, kPageMembers},
    {"TNotebook", "TCustomControl", kExtCtrls, &addClass<ui::TNotebook, ui::TCustomControl>, kNotebookMembers},
    {"THeader", "TCustomControl", kExtCtrls, &addClass<ui::THeader, ui::TCustomControl>, kHeaderMembers},
    {"TCustomRadioGroup", "TCustomGroupBox", kExtCtrls, &addClass<ui::TCustomRadioGroup, ui::TCustomGroupBox>, {}},
    {"TRadioGroup", "TCustomRadioGroup", kExtCtrls, &addClass<ui::TRadioGroup, ui::TCustomRadioGroup>, kRadioGroupMembers},
    {"TSpeedButton", "TGraphicControl", kButtons, &addClass<ui::TSpeedButton, ui::TGraphicControl>, kSpeedButtonMembers},
    {"TBitBtn", "TButton", kButtons, &addClass<ui::TBitBtn, ui::TButton>, kBitBtnMembers},
};
// Order matters twice. A type must precede its users, as TScrollCode does TScrollEvent and
// TEOwnerDrawState does its set. Within an enumeration the position is the number that crosses to
// C++, so a name inserted in the middle shifts the ones after it. The part bit should match that
// of the classes using the type, or a class could be declared without it.
constexpr TypeRow kTypes[] = {
    {"TEditCharCase", "(ecNormal, ecUpperCase, ecLowerCase)", kStdCtrls},
    {"TScrollStyle", "(ssNone, ssHorizontal, ssVertical, ssBoth)", kStdCtrls},
    {"TComboBoxStyle", "(csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable)", kStdCtrls},
    {"TDrawItemEvent", "procedure(Control: TWinControl; Index: Integer; Rect: TRect; State: Byte)", kStdCtrls},
    {"TMeasureItemEvent", "procedure(Control: TWinControl; Index: Integer; var Height: Integer)", kStdCtrls},
    {"TCheckBoxState", "(cbUnchecked, cbChecked, cbGrayed)", kStdCtrls},
    {"TListBoxStyle", "(lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)", kStdCtrls},
    {"TScrollCode", "(scLineUp, scLineDown, scPageUp, scPageDown, scPosition, scTrack, scTop, scBottom, scEndScroll)", kStdCtrls},
    {"TScrollEvent", "procedure(Sender: TObject; ScrollCode: TScrollCode; var ScrollPos: Integer)", kStdCtrls},
    {"TEOwnerDrawState", "(odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault, odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2, odComboBoxEdit)", kStdCtrls},
    {"TTextLayout", "(tlTop, tlCenter, tlBottom)", kStdCtrls},
    {"TOwnerDrawState", "set of TEOwnerDrawState", kStdCtrls},
    {"TShapeType", "(stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle)", kExtCtrls},
    {"TBevelStyle", "(bsLowered, bsRaised)", kExtCtrls},
    {"TBevelShape", "(bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine,bsSpacer)", kExtCtrls},
    {"TPanelBevel", "(bvNone, bvLowered, bvRaised,bvSpace)", kExtCtrls},
    {"TBevelWidth", "LongInt", kExtCtrls},
    {"TBorderWidth", "LongInt", kExtCtrls},
    {"TSectionEvent", "procedure(Sender: TObject; ASection, AWidth: Integer)", kExtCtrls},
    {"TButtonLayout", "(blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom)", kButtons},
    {"TButtonState", "(bsUp, bsDisabled, bsDown, bsExclusive)", kButtons},
    {"TButtonStyle", "(bsAutoDetect, bsWin31, bsNew)", kButtons},
    {"TBitBtnKind", "(bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll)", kButtons},
};

// Types and classes are filled in and the two lists between them stay empty. Declaration and
// binding both read this one table, so a row added above reaches both phases. It refers to the
// static arrays above and owns no memory.
constexpr Table kTable{kTypes, {}, {}, kClasses};

// Turns the import options into the mask used for choosing rows. Both hooks below call it, so that
// compile time and run time select by the same rule.
uint8_t partsOf(const StdCtrlsImportOptions& o) {
  // The standard controls are always in. With the extended controls on and the buttons off the
  // result is 1 | 2 = 3; with both on it is 7, with neither 1. The cast is there because |
  // promotes its operands to int.
  return uint8_t(kStdCtrls | (o.EnableExtCtrls ? kExtCtrls : 0) | (o.EnableButtons ? kButtons : 0));
}

}  // namespace

// kTable itself is local to this source file, so this is how other code gets at it. The table has
// static storage, and the reference stays valid for the whole run.
const visual::Table& visual::StdCtrlsTable() { return kTable; }

// Declares the chosen types and classes for the compiler. Options should not change between this
// call and ExecImport2, or the script could be compiled against classes that are not bound
// afterwards.
void TPSImport_StdCtrls::CompileImport2(script::TPSScript& script) { DeclareTable(script, kTable, partsOf(Options)); }

// Binds the same rows to their C++ members, with the mask worked out afresh from Options rather
// than remembered from the compile.
void TPSImport_StdCtrls::ExecImport2(script::TPSScript& script) { BindTable(script, kTable, partsOf(Options)); }

// The answer depends on the script alone; Options is not consulted, so switching off a part does
// not alter it.
bool TPSImport_StdCtrls::NeededBy(const script::TPSScript& script) const { return visual::NamedBy(script); }

}  // namespace ostrel::bindings
