/*
 * Keeps a tree of menu items under a root item held by each menu, converts shortcuts between their
 * packed 16-bit form and text, and runs popup menus. Items point up through parent_, and the root
 * leads to its menu; edits such as Insert or SetCaption call changed(), which climbs to that root
 * and fires OnHostChange. Commands come back through DispatchCommand and FindItem to Click.
 * Without a widgetset, Popup turns the tree into a modal request and clicks the item named in the
 * answer.
 */
#include <algorithm>
#include <cctype>

#include "ostrel/ui/Forms.h"
#include "ostrel/ui/ModalRun.h"

namespace ostrel::ui {

namespace {

uint16_t nextCommand() {
  // Zero is skipped on wrap-around: after 65535 comes 1.
  static uint16_t command = 0;
  return ++command == 0 ? ++command : command;
}

std::string withoutAccelerators(std::string_view caption) {
  std::string out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == '&') {
      // A doubled ampersand yields one and a single one is dropped: "Save && E&xit" becomes "Save
      // & Exit".
      if (i + 1 < caption.size() && caption[i + 1] == '&') out += caption[++i];
      continue;
    }
    out += caption[i];
  }
  return out;
}

bool sameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y)); });
}

// Virtual-key names of the keys a shortcut may use besides letters and digits.
struct KeyName {
  uint16_t key;
  std::string_view name;
};
constexpr KeyName kKeyNames[] = {
    {0x08, "BkSp"}, {0x09, "Tab"},    {0x0D, "Enter"}, {0x1B, "Esc"},    {0x20, "Space"},  {0x21, "PgUp"},
    {0x22, "PgDn"}, {0x23, "End"},    {0x24, "Home"},  {0x25, "Left"},   {0x26, "Up"},     {0x27, "Right"},
    {0x28, "Down"}, {0x2D, "Ins"},    {0x2E, "Del"},   {0x70, "F1"},     {0x71, "F2"},     {0x72, "F3"},
    {0x73, "F4"},   {0x74, "F5"},     {0x75, "F6"},    {0x76, "F7"},     {0x77, "F8"},     {0x78, "F9"},
    {0x79, "F10"},  {0x7A, "F11"},    {0x7B, "F12"},
};
constexpr uint16_t kShift = 0x2000, kCtrl = 0x4000, kAlt = 0x8000;
constexpr std::pair<uint16_t, std::string_view> kModifiers[] = {{kShift, "Shift+"}, {kCtrl, "Ctrl+"}, {kAlt, "Alt+"}};

}  // namespace

std::string ShortCutToText(uint16_t shortCut) {
  const uint16_t key = shortCut & 0xFF;
  std::string name;
  // Only capitals count as letters here, since lower-case codes overlap other keys: 0x70 is both
  // 'p' and F1.
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) {
    name = std::string(1, static_cast<char>(key));
  } else {
    for (const KeyName& k : kKeyNames)
      if (k.key == key) name = std::string(k.name);
  }
  if (name.empty()) return {};
  std::string text;
  // Prefixes come out in table order, so 0x6053 reads "Shift+Ctrl+S".
  for (const auto& [bit, prefix] : kModifiers)
    if (shortCut & bit) text += prefix;
  return text + name;
}

uint16_t ShortCutOf(uint16_t key, uint16_t shift) {
  uint16_t shortCut = key & 0xFF;
  if (shift & (1u << ssShift)) shortCut |= kShift;
  if (shift & (1u << ssCtrl)) shortCut |= kCtrl;
  if (shift & (1u << ssAlt)) shortCut |= kAlt;
  return shortCut;
}

uint16_t TextToShortCut(std::string_view text) {
  uint16_t modifiers = 0;
  // Passes over the table repeat until none strips a prefix, so the modifiers may come in any
  // order. "Ctrl+Shift+S" loses "Ctrl+" in the first pass and "Shift+" in the second, leaving "S"
  // and the result 0x6053. The size test keeps a bare "Ctrl+" whole; it then matches no key and
  // gives 0.
  for (bool found = true; found;) {
    found = false;
    for (const auto& [bit, prefix] : kModifiers)
      if (text.size() > prefix.size() && sameText(text.substr(0, prefix.size()), prefix)) {
        modifiers |= bit;
        text.remove_prefix(prefix.size());
        found = true;
      }
  }
  if (text.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return modifiers | static_cast<uint16_t>(c);
  }
  for (const KeyName& k : kKeyNames)
    if (sameText(k.name, text)) return modifiers | k.key;
  return 0;
}

// ---- TMenuItem ----------------------------------------------------------------------------------

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(nextCommand()) {}

TMenuItem::~TMenuItem() {
  if (parent_ != nullptr) {
    auto& siblings = parent_->items_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_->changed();
  }
  // Sub-items nobody owns go with their parent; owned ones only leave it.
  while (!items_.empty()) {
    TMenuItem* item = items_.back();
    items_.pop_back();
    // Unlinked before the delete, or the child's destructor would reach back into this item's
    // list.
    item->parent_ = nullptr;
    if (item->Owner() == nullptr) delete item;
  }
}

TMenuItem* TMenuItem::Items(int index) const {
  if (index < 0 || index >= Count()) throw EControlError("Menu index out of range (" + std::to_string(index) + ")");
  return items_[static_cast<size_t>(index)];
}

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (item == nullptr) throw EControlError("Menu item is nil");
  if (item->parent_ != nullptr) throw EControlError("Menu inserted twice");
  // Walks up from this item: accepting an ancestor would close a ring, and GetParentMenu would
  // then climb forever. All checks come before the first change, so a refused insert leaves both
  // items as they were.
  for (const TMenuItem* p = this; p != nullptr; p = p->parent_)
    if (p == item) throw EControlError("A menu item cannot be placed in itself or in one of its own sub-items");
  if (index < 0 || index > Count()) throw EControlError("Menu index out of range (" + std::to_string(index) + ")");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
  changed();
}

// Only unlinks the item, without destroying it; Items throws on a bad index before anything
// changes.
void TMenuItem::Delete(int index) {
  TMenuItem* item = Items(index);
  items_.erase(items_.begin() + index);
  item->parent_ = nullptr;
  changed();
}

void TMenuItem::Remove(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) throw EControlError("Menu item not found");
  Delete(index);
}

void TMenuItem::Clear() {
  while (!items_.empty()) {
    TMenuItem* item = items_.back();
    items_.pop_back();
    item->parent_ = nullptr;
    if (item->Owner() == nullptr) delete item;
  }
  changed();
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TMenuItem* TMenuItem::Find(std::string_view caption) const {
  // Looks at direct sub-items only, and both sides lose their accelerators: "open" finds "&Open".
  const std::string wanted = withoutAccelerators(caption);
  for (TMenuItem* item : items_)
    if (sameText(withoutAccelerators(item->caption_), wanted)) return item;
  return nullptr;
}

void TMenuItem::SetMenuIndex(int index) {
  if (parent_ == nullptr) return;
  TMenuItem* parent = parent_;
  const int current = parent->IndexOf(this);
  // The index is the place after the move: with A, B, C, moving A to 2 gives B, C, A. The upper
  // bound cannot drop below 0, because the parent holds at least this item.
  index = std::clamp(index, 0, parent->Count() - 1);
  if (index == current) return;
  parent->items_.erase(parent->items_.begin() + current);
  parent->items_.insert(parent->items_.begin() + index, this);
  parent->changed();
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  return root->menu_;
}

int TMenuItem::InsertNewLineBefore(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) throw EControlError("Menu item not found");
  // The separator takes the Owner of this item; if that is null, this item deletes it on Clear or
  // destruction.
  auto* line = new TMenuItem(Owner());
  line->caption_ = "-";
  Insert(index, line);
  return index;
}

int TMenuItem::InsertNewLineAfter(TMenuItem* item) {
  const int index = IndexOf(item);
  if (index < 0) throw EControlError("Menu item not found");
  auto* line = new TMenuItem(Owner());
  line->caption_ = "-";
  Insert(index + 1, line);
  return index + 1;
}

void TMenuItem::changed() {
  // Does nothing for an item not yet in a menu, so a subtree can be built first and inserted later
  // with one notification.
  if (TMenu* menu = GetParentMenu(); menu != nullptr && menu->OnHostChange) menu->OnHostChange();
}

void TMenuItem::SetCaption(std::string caption) {
  caption_ = std::move(caption);
  changed();
}

void TMenuItem::SetChecked(bool checked) {
  if (checked == checked_) return;
  checked_ = checked;
  // A radio item checked unchecks the others of its group.
  if (checked && radioItem_ && parent_ != nullptr)
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  // The siblings were cleared directly through checked_, so the host hears of the whole group
  // change once.
  changed();
}

void TMenuItem::SetEnabled(bool enabled) {
  enabled_ = enabled;
  changed();
}

void TMenuItem::SetVisible(bool visible) {
  visible_ = visible;
  changed();
}

void TMenuItem::SetDefault(bool value) {
  default_ = value;
  changed();
}

void TMenuItem::SetRadioItem(bool value) {
  radioItem_ = value;
  changed();
}

void TMenuItem::SetShortCut(uint16_t shortCut) {
  shortCut_ = shortCut;
  changed();
}

TBitmap& TMenuItem::Bitmap() {
  if (!bitmap_) bitmap_ = std::make_unique<TBitmap>();
  return *bitmap_;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  if (radioItem_) SetChecked(true);
  if (OnClick) {
    // Runs a copy, so the handler may reassign OnClick while it is running.
    const TControl::NotifyEvent handler = OnClick;
    handler(*this);
  }
}

// ---- Menus --------------------------------------------------------------------------------------

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {
  items_->menu_ = this;
}

TMenu::~TMenu() {
  OnHostChange = nullptr;
}

TMenuItem* TMenu::FindItem(int value, uint8_t kind) const {
  // Depth-first with an explicit stack: sub-items are pushed last to first so that they pop in
  // menu order, and of two items sharing a shortcut the earlier one wins.
  std::vector<TMenuItem*> stack{items_.get()};
  while (!stack.empty()) {
    TMenuItem* item = stack.back();
    stack.pop_back();
    if (item != items_.get()) {
      if (kind == fkCommand && item->Command() == value) return item;
      if (kind == fkShortCut && item->ShortCut() == value && value != 0) return item;
    }
    for (int i = item->Count() - 1; i >= 0; --i) stack.push_back(item->Items(i));
  }
  return nullptr;
}

bool TMenu::DispatchCommand(uint16_t command) {
  TMenuItem* item = FindItem(command, fkCommand);
  if (item == nullptr) return false;
  // True means the command was found, even when Click ignored it because the item is disabled.
  item->Click();
  return true;
}

void TMainMenu::Merge(TMainMenu* menu) {
  if (menu == nullptr || menu == this) return;
  if (std::find(merged_.begin(), merged_.end(), menu) != merged_.end()) return;
  merged_.push_back(menu);
  // Asks to be told when the merged menu is destroyed, so that Notification can drop the pointer
  // before it dangles.
  menu->FreeNotification(this);
  if (OnHostChange) OnHostChange();
}

void TMainMenu::Unmerge(TMainMenu* menu) {
  merged_.erase(std::remove(merged_.begin(), merged_.end(), menu), merged_.end());
  if (OnHostChange) OnHostChange();
}

void TMainMenu::Notification(TComponent* component, TOperation operation) {
  TMenu::Notification(component, operation);
  if (operation == opRemove)
    merged_.erase(std::remove(merged_.begin(), merged_.end(), component), merged_.end());
}

void TPopupMenu::Popup(int x, int y) {
  // Runs before the items are read, so the handler can still change the menu.
  if (OnPopup) {
    const TControl::NotifyEvent handler = OnPopup;
    handler(*this);
  }
  // With an answer file the widgetset is not even requested, and the script picks the item.
  if (Widgetset* widgetset = answerFileGiven() ? nullptr : RequireWidgetset()) {
    widgetset->Popup(*this, x, y);
    return;
  }
  // Without a screen the menu is a modal run: "press <item name>" picks an item, anything else
  // closes the menu with nothing picked.
  ModalRequest request;
  request.kind = "PopupMenu";
  request.text = Name();
  std::vector<TMenuItem*> items;
  std::vector<TMenuItem*> stack{&Items()};
  while (!stack.empty()) {
    TMenuItem* item = stack.back();
    stack.pop_back();
    // Only named leaves that are not separators can be picked; the name is what the script
    // presses, while the caption goes into request.items for the transcript.
    if (item != &Items() && !item->Name().empty() && item->Count() == 0 && !item->IsLine()) {
      items.push_back(item);
      request.buttons.push_back(item->Name());
      request.items.push_back(withoutAccelerators(item->Caption()));
    }
    for (int i = item->Count() - 1; i >= 0; --i) stack.push_back(item->Items(i));
  }
  request.asksForInput = true;
  const ModalAnswer answer = runModal(request);
  if (answer.cancelled) return;
  // A disabled or hidden item is listed in the request, but naming it clicks nothing.
  for (TMenuItem* item : items)
    if (sameText(item->Name(), answer.pressed) && item->Enabled() && item->Visible()) return item->Click();
}

}  // namespace ostrel::ui
