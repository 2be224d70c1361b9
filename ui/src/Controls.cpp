/*
 * Holds the state of visual controls apart from the native widgets that show it. Setters check and
 * store a value, then call Changed, which passes the aspect on to the peer if there is one, so the
 * state can be used with no widget set installed. Peers are made from the parent down: a control
 * gets one when it joins a parent that has a peer, or when that parent creates its own. A change
 * of size goes through resized and Realign, which places the aligned children within the client
 * area.
 */
#include "ostrel/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "ostrel/ui/Desktop.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/Graphics.h"

namespace ostrel::ui {

namespace {

Widgetset*& installedWidgetset() {
  static Widgetset* widgetset = nullptr;
  return widgetset;
}

void checkExtent(const char* what, int value) {
  if (value < 0 || value > kMaxControlExtent)
    throw EControlError(std::string(what) + " must be from 0 to " + std::to_string(kMaxControlExtent) + ", not " +
                        std::to_string(value));
}

void checkPosition(const char* what, int value) {
  if (value < -kMaxControlPosition || value > kMaxControlPosition)
    throw EControlError(std::string(what) + " must be within " + std::to_string(kMaxControlPosition) +
                        " of 0, not " + std::to_string(value));
}

}  // namespace

// ---- Colours ------------------------------------------------------------------------------------

uint32_t ColorToRGB(TColor color) {
  // With the top bit clear, the low 24 bits are the colour itself; otherwise the low byte is an
  // index into the table.
  if ((static_cast<uint32_t>(color) & 0x80000000u) == 0) return static_cast<uint32_t>(color) & 0xFFFFFFu;
  // A light desktop palette, by system colour index (0x00BBGGRR).
  static constexpr uint32_t kSystem[] = {
      0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000, 0x000000, 0x000000,
      0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0, 0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000,
      0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000, 0xE1FFFF};
  const uint32_t index = static_cast<uint32_t>(color) & 0xFFu;
  // 0x8000000F has index 15 and gives 0xF0F0F0; an index past the table gives black.
  return index < std::size(kSystem) ? kSystem[index] : 0;
}

// ---- Graphics objects ---------------------------------------------------------------------------

void TGraphicsObject::Changed() {
  // The internal hook goes first, so a control's font has reported its change to the control
  // before the public handler runs.
  if (OnHostChange) OnHostChange();
  if (OnChange) {
    // Run from a copy, since a handler that assigns OnChange would otherwise replace the function
    // being executed.
    const auto handler = OnChange;
    handler(*this);
  }
}

void TFont::Assign(const TPersistent& source) {
  const auto* font = dynamic_cast<const TFont*>(&source);
  if (font == nullptr) return TPersistent::Assign(source);
  name_ = font->name_;
  size_ = font->size_;
  color_ = font->color_;
  style_ = font->style_;
  pitch_ = font->pitch_;
  pixelsPerInch_ = font->pixelsPerInch_;
  Changed();
}

void TFont::SetName(std::string name) {
  if (name == name_) return;
  name_ = std::move(name);
  Changed();
}

void TFont::SetSize(int size) {
  if (size < -1000 || size > 1000) throw EControlError("Font size must be within 1000 of 0, not " + std::to_string(size));
  // A negative size is a pixel height, as in the desktop library.
  const int points = size < 0 ? static_cast<int>(std::lround(-size * 72.0 / pixelsPerInch_)) : size;
  if (points == size_) return;
  size_ = points;
  Changed();
}

// The result is negative, the sign SetSize reads as pixels: 12 points at 96 pixels per inch give
// -16.
int TFont::Height() const { return -static_cast<int>(std::lround(size_ * pixelsPerInch_ / 72.0)); }

void TFont::SetHeight(int height) {
  if (height < -1000 || height > 1000) throw EControlError("Font height must be within 1000 of 0, not " + std::to_string(height));
  // The sign is dropped, so 16 and -16 set the same size. SetSize checks the converted points
  // again, so at a low resolution a height within range can still be refused: 100 at 6 pixels per
  // inch is 1200 points.
  SetSize(static_cast<int>(std::lround(std::abs(height) * 72.0 / pixelsPerInch_)));
}

void TFont::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  Changed();
}

void TFont::SetStyle(uint8_t style) {
  // Bits above the low four are dropped without an error, before the comparison, so they cannot
  // count as a change.
  style &= 0x0F;
  if (style == style_) return;
  style_ = style;
  Changed();
}

void TFont::SetPitch(uint8_t pitch) {
  if (pitch > 2) throw EControlError("Font pitch out of range");
  pitch_ = pitch;
  Changed();
}

void TFont::SetPixelsPerInch(int ppi) {
  if (ppi < 1 || ppi > 10000) throw EControlError("PixelsPerInch must be from 1 to 10000");
  // The point size stays and the pixel height follows: 12 points go from -16 at 96 to -24 at 144.
  pixelsPerInch_ = ppi;
  Changed();
}

void TPen::Assign(const TPersistent& source) {
  const auto* pen = dynamic_cast<const TPen*>(&source);
  if (pen == nullptr) return TPersistent::Assign(source);
  color_ = pen->color_;
  mode_ = pen->mode_;
  style_ = pen->style_;
  width_ = pen->width_;
  Changed();
}

void TPen::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TPen::SetMode(uint8_t mode) {
  if (mode > 15) throw EControlError("Pen mode out of range");
  mode_ = mode;
  Changed();
}

void TPen::SetStyle(uint8_t style) {
  if (style > psInsideFrame) throw EControlError("Pen style out of range");
  style_ = style;
  Changed();
}

void TPen::SetWidth(int width) {
  if (width < 0 || width > 1000) throw EControlError("Pen width must be from 0 to 1000, not " + std::to_string(width));
  // Zero is accepted but stored as 1, so a width set here reads back as at least 1.
  width_ = std::max(width, 1);
  Changed();
}

void TBrush::Assign(const TPersistent& source) {
  const auto* brush = dynamic_cast<const TBrush*>(&source);
  if (brush == nullptr) return TPersistent::Assign(source);
  color_ = brush->color_;
  style_ = brush->style_;
  Changed();
}

void TBrush::SetColor(TColor color) {
  color_ = color;
  Changed();
}

void TBrush::SetStyle(uint8_t style) {
  if (style > bsDiagCross) throw EControlError("Brush style out of range");
  style_ = style;
  Changed();
}

// ---- The widget set -----------------------------------------------------------------------------

Widgetset* CurrentWidgetset() { return installedWidgetset(); }

// The pointer is kept without ownership, so whoever installs a widget set must clear it here
// before freeing it.
void SetWidgetset(Widgetset* widgetset) { installedWidgetset() = widgetset; }

Widgetset* RequireWidgetset() {
  // While none is installed and a display is available, each call tries to load again. A load
  // error is not passed on, so callers must be ready for null.
  if (installedWidgetset() == nullptr && displayAvailable()) {
    std::string error;
    loadDesktop(error);  // installs the widget set; without it forms run by the answer file
  }
  return installedWidgetset();
}

namespace {
std::string& processClipboard() {
  static std::string text;
  return text;
}
}  // namespace

std::string ClipboardText() {
  if (Widgetset* widgetset = RequireWidgetset()) return widgetset->ClipboardText();
  return processClipboard();
}

void SetClipboardText(const std::string& text) {
  if (Widgetset* widgetset = RequireWidgetset()) return widgetset->SetClipboardText(text);
  // Without a widget set the text is kept for this process alone.
  processClipboard() = text;
}

void ScreenSize(int& width, int& height) {
  if (Widgetset* widgetset = RequireWidgetset()) {
    width = widgetset->ScreenWidth();
    height = widgetset->ScreenHeight();
    return;
  }
  width = kHeadlessScreenWidth;
  height = kHeadlessScreenHeight;
}

// ---- TControl -----------------------------------------------------------------------------------

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // TFont::Assign does not copy this hook, so a font that takes its values from another control's
  // font still reports to this one.
  font_.OnHostChange = [this] { fontChanged(); };
}

TControl::~TControl() {
  // Peers first: a native widget must not outlive the state it shows.
  DestroyPeers();
  canvas_.reset();
  // Otherwise the parent's lists would keep a dangling pointer. ~TWinControl clears parent_ before
  // it deletes a child, so this step is then skipped.
  if (parent_ != nullptr) parent_->removeChild(this);
}

TControlCanvas& TControl::Canvas() {
  if (!canvas_) canvas_ = std::make_unique<TControlCanvas>(*this);
  return *canvas_;
}

void TControl::Changed(Aspect aspect) {
  if (peer_) peer_->Update(aspect);
}

void TControl::fire(const NotifyEvent& event) {
  if (!event) return;
  // A copy: the handler may assign the event again or free this control.
  const NotifyEvent handler = event;
  handler(*this);
}

void TControl::fontChanged() { Changed(Aspect::Font); }

void TControl::SetBounds(int left, int top, int width, int height) {
  checkPosition("Left", left);
  checkPosition("Top", top);
  checkExtent("Width", width);
  checkExtent("Height", height);
  // Checks come before this and before any field is stored, so a refused value leaves the old
  // bounds whole.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool sized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(Aspect::Bounds);
  if (sized) resized();
  // The siblings' places depend on this control's size, so the parent lays out again and may
  // replace the bounds just set.
  if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

// Clamps the size where SetBounds would throw, since layout can arrive at a negative one. It does
// not ask the parent to lay out again, which would start another Realign inside the one that is
// calling.
void TControl::setAlignedBounds(int left, int top, int width, int height) {
  width = std::clamp(width, 0, kMaxControlExtent);
  height = std::clamp(height, 0, kMaxControlExtent);
  // This return also ends the layout: a child that is already in place causes no update, no nested
  // Realign and no OnResize.
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  const bool sized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  Changed(Aspect::Bounds);
  if (sized) resized();
}

void TControl::resized() {
  // Children are laid out before OnResize fires, so the handler finds them in their new places.
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->Realign();
  fire(OnResize);
}

void TControl::BoundsChangedByUser(int left, int top, int width, int height) {
  // Bounds that come from the person's action are clamped, not refused with an error, and the
  // parent's other children stay where they are.
  setAlignedBounds(left, top, width, height);
}

// Adds the part of the width outside the client area: with Width 320 and ClientWidth 300, asking
// for 400 sets 420.
void TControl::SetClientWidth(int width) { SetWidth(width + (width_ - ClientWidth())); }
void TControl::SetClientHeight(int height) { SetHeight(height + (height_ - ClientHeight())); }

void TControl::SetAlign(uint8_t align) {
  if (align > alClient) throw EControlError("Align out of range");
  if (align == align_) return;
  align_ = static_cast<TAlign>(align);
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  // visible_ is already set, so a peer made here is built from the new state.
  if (visible && peer_ == nullptr && parent_ != nullptr && parent_->Peer() != nullptr) CreatePeers();
  Changed(Aspect::Visible);
  // Realign passes over hidden controls, so hiding an aligned one gives its room to the others and
  // showing it takes the room back.
  if (parent_ != nullptr && align_ != alNone) parent_->Realign();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Changed(Aspect::Enabled);
}

void TControl::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  Changed(Aspect::Text);
}

void TControl::SetHint(std::string hint) {
  hint_ = std::move(hint);
  Changed(Aspect::Hint);
}

void TControl::SetCursor(int cursor) {
  cursor_ = cursor;
  Changed(Aspect::Cursor);
}

void TControl::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  ParentColor = false;
  Changed(Aspect::Color);
}

void TControl::SetPopupMenu(TPopupMenu* menu) {
  popupMenu_ = menu;
  // Makes the menu's end reach Notification, which clears the pointer. A menu set earlier stays
  // linked, which does not matter because Notification compares with the current one.
  if (menu != nullptr) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation == opRemove && component == popupMenu_) popupMenu_ = nullptr;
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so placing a control on itself is refused too. A cycle would
  // leave the walks up parent_ in Showing and ClientToScreen without an end.
  for (const TControl* p = parent; p != nullptr; p = p->parent_)
    if (p == this) throw EControlError("A control cannot be placed on itself or on one of its own children");
  if (parent_ != nullptr) {
    TWinControl* old = parent_;
    old->removeChild(this);
    parent_ = nullptr;
    // Peers are not moved between parents: the old ones go here, and new ones are made below if
    // the new parent has a peer.
    DestroyPeers();
    old->Realign();
  }
  if (parent != nullptr) {
    parent_ = parent;
    parent->addChild(this);
    // If the parent has no peer yet, nothing is lost: its own CreatePeers will reach this child
    // through controls_.
    if (parent->Peer() != nullptr) CreatePeers();
    parent->Realign();
  }
}

TForm* TControl::ParentForm() {
  // The walk starts at the control itself, so a form is its own ParentForm, a case SetFocus has to
  // tell apart.
  for (TControl* c = this; c != nullptr; c = c->parent_)
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  return nullptr;
}

void TControl::BringToFront() {
  if (parent_ == nullptr) return Changed(Aspect::Order);
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  // controls_ runs from back to front, so the last entry is the topmost. The tab order is a
  // separate list and does not change.
  list.push_back(this);
  Changed(Aspect::Order);
}

void TControl::SendToBack() {
  if (parent_ == nullptr) return Changed(Aspect::Order);
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  Changed(Aspect::Order);
}

TPoint TControl::ClientToScreen(TPoint point) const {
  // Adds the position of the control and of each parent: point 5, 5 in a button at 10, 20 on a
  // form at 100, 200 becomes 115, 225.
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    point.X += c->left_;
    point.Y += c->top_;
  }
  return point;
}

TPoint TControl::ScreenToClient(TPoint point) const {
  // The screen position of the control's own 0, 0 is subtracted, so 115, 225 maps back to 5, 5 in
  // that button.
  const TPoint origin = ClientToScreen(TPoint{});
  return TPoint{point.X - origin.X, point.Y - origin.Y};
}

bool TControl::Showing() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_)
    if (!c->visible_) return false;
  return true;
}

void TControl::Click() { fire(OnClick); }

bool TControl::SetValueByUser(const std::string&) { return false; }

void TControl::KeyDown(uint16_t& key, uint16_t shift) {
  if (OnKeyDown) {
    // Copied for the same reason as in fire; nothing touches the control after the call, as it may
    // be gone by then. The key and mouse methods below follow the same pattern.
    const KeyEvent handler = OnKeyDown;
    handler(*this, key, shift);
  }
}

void TControl::KeyPress(char& key) {
  if (OnKeyPress) {
    const KeyPressEvent handler = OnKeyPress;
    handler(*this, key);
  }
}

void TControl::KeyUp(uint16_t& key, uint16_t shift) {
  if (OnKeyUp) {
    const KeyEvent handler = OnKeyUp;
    handler(*this, key, shift);
  }
}

void TControl::MouseDown(uint8_t button, uint16_t shift, int x, int y) {
  if (OnMouseDown) {
    const MouseEvent handler = OnMouseDown;
    handler(*this, button, shift, x, y);
  }
}

void TControl::MouseMove(uint16_t shift, int x, int y) {
  if (OnMouseMove) {
    const MouseMoveEvent handler = OnMouseMove;
    handler(*this, shift, x, y);
  }
}

void TControl::MouseUp(uint8_t button, uint16_t shift, int x, int y) {
  if (OnMouseUp) {
    const MouseEvent handler = OnMouseUp;
    handler(*this, button, shift, x, y);
  }
}

void TControl::CreatePeers() {
  Widgetset* widgetset = CurrentWidgetset();
  // Having a peer already makes this do nothing, so a repeated call from TWinControl::CreatePeers
  // only fills in children that lack one.
  if (widgetset == nullptr || peer_ != nullptr) return;
  peer_ = widgetset->CreatePeer(*this);
  // Called once peer_ is set, so an override can already reach the new peer.
  peersCreated();
}

void TControl::DestroyPeers() {
  // Children give up their peers before the parent does, so no child's native widget is left with
  // its parent's gone.
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (TControl* child : self->controls_) child->DestroyPeers();
  peer_.reset();
}

// ---- TWinControl --------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Has to happen here: by the time ~TControl runs, the object is no longer a TWinControl, the
  // cast in DestroyPeers yields null and the children would be passed over.
  DestroyPeers();
  // Children nobody owns go with their parent; owned ones only leave it (their owner frees them).
  while (!controls_.empty()) {
    TControl* child = controls_.back();
    controls_.pop_back();
    tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), child), tabOrder_.end());
    // The child is out of both lists and has no parent before it may be deleted, so its destructor
    // does not call back into removeChild.
    child->parent_ = nullptr;
    if (child->Owner() == nullptr) delete child;
  }
}

TControl* TWinControl::Controls(int index) const {
  if (index < 0 || index >= ControlCount())
    throw EControlError("Control index out of bounds (" + std::to_string(index) + ")");
  return controls_[static_cast<size_t>(index)];
}

bool TWinControl::ContainsControl(const TControl* control) const {
  // The walk starts at the control itself, so a control contains itself; null gives false.
  for (const TControl* c = control; c != nullptr; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control) {
  if (control != nullptr) control->SetParent(this);
}

void TWinControl::RemoveControl(TControl* control) {
  if (control != nullptr && control->Parent() == this) control->SetParent(nullptr);
}

void TWinControl::addChild(TControl* control) {
  controls_.push_back(control);
  tabOrder_.push_back(control);
}

void TWinControl::removeChild(TControl* control) {
  controls_.erase(std::remove(controls_.begin(), controls_.end(), control), controls_.end());
  tabOrder_.erase(std::remove(tabOrder_.begin(), tabOrder_.end(), control), tabOrder_.end());
}

int TWinControl::TabOrder() const {
  if (Parent() == nullptr) return -1;
  const auto& order = Parent()->tabOrder_;
  return static_cast<int>(std::find(order.begin(), order.end(), this) - order.begin());
}

void TWinControl::SetTabOrder(int order) {
  if (Parent() == nullptr) return;
  auto& list = Parent()->tabOrder_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The control is already out of the list, so size() is the last place: in A, B, C, moving A to 2
  // or beyond gives B, C, A.
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
  Changed(Aspect::Order);
}

bool TWinControl::CanFocus() const { return Showing() && Enabled(); }

void TWinControl::SetFocus() {
  if (!CanFocus()) throw EControlError("Cannot focus a disabled or invisible window");
  // The form records the active control before the peer is told to take the focus; a form that
  // focuses itself has nothing to record.
  if (TForm* form = ParentForm(); form != nullptr && form != this) form->SetActiveControl(this);
  Changed(Aspect::Focus);
}

void TWinControl::clientRect(int& left, int& top, int& width, int& height) const {
  left = 0;
  top = 0;
  width = ClientWidth();
  height = ClientHeight();
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0) return;
  int left, top, width, height;
  clientRect(left, top, width, height);
  // These four edges bound the room still free, and each placed control moves one of them. In a
  // client area of 300 by 200, an alTop control 20 high and an alLeft one 50 wide leave alClient
  // 250 by 180 at 50, 20.
  int right = left + width, bottom = top + height;
  const auto place = [&](TAlign align) {
    for (TControl* c : controls_) {
      // Hidden controls take no room, and alNone controls match none of the passes, so their
      // bounds stay.
      if (c->Align() != align || !c->Visible()) continue;
      switch (align) {
        case alTop:
          c->setAlignedBounds(left, top, right - left, c->Height());
          top += c->Height();
          break;
        case alBottom:
          // The edge moves before the control is placed, since the new edge is the control's top;
          // with alTop it moves afterwards.
          bottom -= c->Height();
          c->setAlignedBounds(left, bottom, right - left, c->Height());
          break;
        case alLeft:
          // Top and bottom controls can together be taller than the parent, which makes the
          // difference negative; the height is then 0.
          c->setAlignedBounds(left, top, c->Width(), std::max(bottom - top, 0));
          left += c->Width();
          break;
        case alRight:
          right -= c->Width();
          c->setAlignedBounds(right, top, c->Width(), std::max(bottom - top, 0));
          break;
        case alClient:
          // The edges do not move here, so several alClient controls get the same rectangle and
          // lie over one another.
          c->setAlignedBounds(left, top, std::max(right - left, 0), std::max(bottom - top, 0));
          break;
        case alNone:
          break;
      }
    }
  };
  // The order of the passes decides the corners: top and bottom controls span the full width, and
  // left and right ones get the height between them. Within a pass, controls_ order decides who is
  // nearer the edge.
  for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient}) place(align);
}

void TWinControl::EnableAlign() {
  // Lays out only when the count returns to 0, so pairs may nest; a call without a matching
  // DisableAlign does nothing.
  if (alignDisabled_ > 0 && --alignDisabled_ == 0) Realign();
}

void TWinControl::ScaleBy(int m, int d) {
  if (d == 0) throw EControlError("ScaleBy: division by zero");
  // The product is taken in 64 bits so that it cannot overflow int, and the division cuts towards
  // zero: 25 scaled by 3 / 2 gives 37.
  const auto scale = [&](int v) { return static_cast<int>(static_cast<int64_t>(v) * m / d); };
  // Holds the layout back until the children are scaled; otherwise the first aligned child would
  // start a Realign that mixes old and new sizes.
  DisableAlign();
  for (TControl* c : controls_) {
    c->SetBounds(scale(c->Left()), scale(c->Top()), scale(c->Width()), scale(c->Height()));
    // The child's own bounds were scaled just above, so this call goes on to what lies inside it.
    // The control that ScaleBy is first called on keeps its size.
    if (auto* w = dynamic_cast<TWinControl*>(c)) w->ScaleBy(m, d);
  }
  EnableAlign();
}

void TWinControl::ScrollBy(int dx, int dy) {
  // An aligned child makes this control lay out again and so goes back to its edge; the shift
  // lasts for alNone children.
  for (TControl* c : controls_) c->SetBounds(c->Left() + dx, c->Top() + dy, c->Width(), c->Height());
}

void TWinControl::CreatePeers() {
  TControl::CreatePeers();
  // Without a widget set there is still no peer, and the children are left alone. Otherwise they
  // come after their parent, whose peer then already exists.
  if (Peer() == nullptr) return;
  for (TControl* child : controls_) child->CreatePeers();
}

}  // namespace ostrel::ui
