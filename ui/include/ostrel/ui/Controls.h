// Controls: the visual components of the desktop class library, with their state held here and
// drawn by a widget set (the Qt module) once one is loaded.
//
// Every control keeps what a script sets (bounds, caption, colours, font, items, ...) itself, so
// scripts read back exactly what they wrote and a form can be run without a screen: the answer
// file drives it by the controls' names (Forms.h). When the widget set is there, each shown
// control gets a peer, a native widget, told of every change through ControlPeer::Update; what
// the person does (typing, clicking, closing) comes back through the "user" members below, which
// change the state and fire the script's events.
//
// Parents and owners: the owner (TComponent) destroys what it owns; the parent (a windowed
// control) shows its children inside itself. A control leaves its parent's list when destroyed,
// and a windowed control destroys the children nobody owns when it is destroyed itself.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/ui/Component.h"
#include "ostrel/ui/Strings.h"

namespace ostrel::ui {

// A control operation a script asked for that cannot be done (a parent cycle, a size out of
// range, an index out of range): the script sees the message as its run-time error.
class EControlError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// ---- Colours, fonts, pens and brushes -----------------------------------------------------------

using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
// A system colour: 0x80000000 plus the desktop's colour index.
inline constexpr TColor systemColor(int index) { return static_cast<TColor>(0x80000000u | unsigned(index)); }
inline constexpr TColor clWindow = systemColor(5);
inline constexpr TColor clWindowText = systemColor(8);
inline constexpr TColor clBtnFace = systemColor(15);
inline constexpr TColor clBtnText = systemColor(18);

// The red, green and blue of a colour as 0x00BBGGRR, system colours taken from a fixed light
// palette (the one the widget set draws with).
uint32_t ColorToRGB(TColor color);

// Bits of a font's Style.
enum TFontStyleBit : uint8_t { fsBold, fsItalic, fsUnderline, fsStrikeOut };

class TGraphicsObject : public TPersistent {
public:
  std::string ClassName() const override { return "TGraphicsObject"; }
  // The script's handler and the host's: both hear every change.
  std::function<void(TGraphicsObject& sender)> OnChange;
  std::function<void()> OnHostChange;

protected:
  void Changed();
};

class TFont : public TGraphicsObject {
public:
  std::string ClassName() const override { return "TFont"; }
  void Assign(const TPersistent& source) override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  // Points; Height is the matching pixel height, negative as in the desktop library.
  int Size() const { return size_; }
  void SetSize(int size);
  int Height() const;
  void SetHeight(int height);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t style);
  uint8_t Pitch() const { return pitch_; }
  void SetPitch(uint8_t pitch);
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int ppi);

private:
  std::string name_ = "DejaVu Sans";
  int size_ = 10;
  TColor color_ = clWindowText;
  uint8_t style_ = 0;
  uint8_t pitch_ = 0;
  int pixelsPerInch_ = 96;
};

enum TPenStyle : uint8_t { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle : uint8_t { bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };

class TPen : public TGraphicsObject {
public:
  std::string ClassName() const override { return "TPen"; }
  void Assign(const TPersistent& source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  uint8_t Mode() const { return mode_; }
  void SetMode(uint8_t mode);
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t style);
  int Width() const { return width_; }
  // 1 to 1000; 0 draws as 1, as in the desktop library.
  void SetWidth(int width);

private:
  TColor color_ = clBlack;
  uint8_t mode_ = 4;  // pmCopy
  uint8_t style_ = psSolid;
  int width_ = 1;
};

class TBrush : public TGraphicsObject {
public:
  std::string ClassName() const override { return "TBrush"; }
  void Assign(const TPersistent& source) override;
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t style);

private:
  TColor color_ = clWhite;
  uint8_t style_ = bsSolid;
};

// ---- The widget set -----------------------------------------------------------------------------

// What changed on a control, for its peer to show.
enum class Aspect : uint8_t {
  Bounds,
  Visible,
  Enabled,
  Text,      // caption or text
  Font,
  Color,
  Items,     // items, lines, sections, pages
  ItemIndex, // selection: item index, position, page index, tab index
  Checked,   // checked, state, down
  Hint,
  Cursor,
  Options,   // any other property that changes how the control looks or behaves
  Order,     // brought to front or sent to back
  Menu,      // a form's main menu or one of its items
  Repaint,
  Focus,
};

enum class WidgetKind : uint8_t {
  Plain,  // a control of no visible kind of its own (TCustomControl, TGraphicControl, ...)
  Form,
  Label,
  Edit,
  Memo,
  Button,
  CheckBox,
  RadioButton,
  ListBox,
  ComboBox,
  ScrollBar,
  GroupBox,
  Panel,
  RadioGroup,
  BitBtn,
  SpeedButton,
  Shape,
  Bevel,
  Image,
  PaintBox,
  Notebook,
  Header,
  ScrollBox,
  HtmlView,
  ColorChart,
};

class ControlPeer {
public:
  virtual ~ControlPeer() = default;
  virtual void Update(Aspect aspect) = 0;
  // The native window's identifier (0 when it has none).
  virtual int64_t NativeHandle() const = 0;
  virtual bool Focused() const = 0;
};

class TControl;
class TControlCanvas;
class TForm;
class TTimer;
class TPopupMenu;

class TimerPeer {
public:
  virtual ~TimerPeer() = default;
  // Enabled, Interval or OnTimer changed.
  virtual void Update() = 0;
};

class Widgetset {
public:
  virtual ~Widgetset() = default;
  virtual std::unique_ptr<ControlPeer> CreatePeer(TControl& control) = 0;
  virtual std::unique_ptr<TimerPeer> CreateTimerPeer(TTimer& timer) = 0;
  // Shows `form` modally and runs events until its ModalResult is set or it is hidden.
  virtual void RunModal(TForm& form) = 0;
  // Delivers the events that are waiting, then returns.
  virtual void ProcessMessages() = 0;
  // Runs events until `done` says so (Application.Run with a visible main form).
  virtual void RunUntil(const std::function<bool()>& done) = 0;
  // Shows a popup menu at screen point (x, y) and returns when it is closed (an item clicked or not).
  virtual void Popup(TPopupMenu& menu, int x, int y) = 0;
  virtual int ScreenWidth() const = 0;
  virtual int ScreenHeight() const = 0;
  virtual std::string ClipboardText() const = 0;
  virtual void SetClipboardText(const std::string& text) = 0;
};

// The loaded widget set, or nullptr when there is none (no display, or not needed yet).
Widgetset* CurrentWidgetset();
// Loads the widget set when there is a display; nullptr otherwise. A control calls it when it is
// first shown, so nothing of the toolkit is loaded before something is to be seen.
Widgetset* RequireWidgetset();
// For the module and for tests: installs a widget set (nullptr removes it). Not owned.
void SetWidgetset(Widgetset* widgetset);

// The desktop's clipboard text: the widget set's when there is a display, else a clipboard the
// process keeps for itself.
std::string ClipboardText();
void SetClipboardText(const std::string& text);
// The primary screen's size in pixels; without a display 1024 x 768.
inline constexpr int kHeadlessScreenWidth = 1024;
inline constexpr int kHeadlessScreenHeight = 768;
void ScreenSize(int& width, int& height);

// ---- TControl -----------------------------------------------------------------------------------

enum TAlign : uint8_t { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };
// Bits of TShiftState.
enum TShiftBit : uint8_t { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
};

class TWinControl;

// Sizes are 0 to 32767 pixels and positions within a million pixels of the origin: the largest a
// window system shows. Anything else is an EControlError.
inline constexpr int kMaxControlExtent = 32767;
inline constexpr int kMaxControlPosition = 1000000;

class TControl : public TComponent {
public:
  using NotifyEvent = std::function<void(TComponent& sender)>;
  using KeyEvent = std::function<void(TComponent& sender, uint16_t& key, uint16_t shift)>;
  using KeyPressEvent = std::function<void(TComponent& sender, char& key)>;
  using MouseEvent = std::function<void(TComponent& sender, uint8_t button, uint16_t shift, int32_t x, int32_t y)>;
  using MouseMoveEvent = std::function<void(TComponent& sender, uint16_t shift, int32_t x, int32_t y)>;

  explicit TControl(TComponent* owner);
  ~TControl() override;
  std::string ClassName() const override { return "TControl"; }
  virtual WidgetKind Kind() const { return WidgetKind::Plain; }

  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  // Checks the values (EControlError), moves and sizes the control and fires OnResize when its
  // size changed; the parent then aligns its children again.
  virtual void SetBounds(int left, int top, int width, int height);
  virtual int ClientWidth() const { return width_; }
  virtual int ClientHeight() const { return height_; }
  virtual void SetClientWidth(int width);
  virtual void SetClientHeight(int height);
  TAlign Align() const { return align_; }
  void SetAlign(uint8_t align);

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool visible);
  void Show() { SetVisible(true); }
  virtual void Hide() { SetVisible(false); }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Caption and Text are one string, as in the desktop library.
  const std::string& Text() const { return text_; }
  virtual void SetText(std::string text);
  const std::string& Hint() const { return hint_; }
  void SetHint(std::string hint);
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool show) { showHint_ = show; }
  int Cursor() const { return cursor_; }
  void SetCursor(int cursor);
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  // Opens on a right click on the control, or on a child of it that has none of its own; nil
  // once the menu is destroyed.
  TPopupMenu* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenu* menu);

  TWinControl* Parent() const { return parent_; }
  // nil takes the control off its parent. A parent that is the control itself or one of its
  // children is an EControlError, and so is a parent that is no windowed control.
  void SetParent(TWinControl* parent);
  bool HasParent() const { return parent_ != nullptr; }
  // The form the control is on (itself for a form), or nullptr.
  TForm* ParentForm();

  void BringToFront();
  void SendToBack();
  void Invalidate() { Changed(Aspect::Repaint); }
  void Repaint() { Changed(Aspect::Repaint); }
  void Refresh() { Changed(Aspect::Repaint); }
  void Update() { Changed(Aspect::Repaint); }
  TPoint ClientToScreen(TPoint point) const;
  TPoint ScreenToClient(TPoint point) const;
  // Whether the control is visible and every parent up to its form is too.
  bool Showing() const;

  // Dragging between controls is not done by this layer: a drag never starts.
  bool Dragging() const { return false; }

  // Kept for scripts to read back; the widget set draws every control in its own way.
  bool ParentColor = false, ParentFont = true, ParentShowHint = true, Ctl3D = true, ParentCtl3D = true;
  int32_t DragCursor = -12;  // crDrag
  uint8_t DragMode = 0;      // dmManual

  NotifyEvent OnClick, OnDblClick, OnEnter, OnExit, OnResize, OnChange, OnPaint;
  KeyEvent OnKeyDown, OnKeyUp;
  KeyPressEvent OnKeyPress;
  MouseEvent OnMouseDown, OnMouseUp;
  MouseMoveEvent OnMouseMove;

  // ---- What the person did, told by the widget set or the answer file -------------------------
  // A click: OnClick, and whatever the control does on a click (a button closes its form with
  // its ModalResult, a check box toggles, ...).
  virtual void Click();
  void DblClick() { fire(OnDblClick); }
  // A new value typed or picked: text for edits, the item for lists ("1"/"0" for check boxes).
  // Controls with no value refuse it (false).
  virtual bool SetValueByUser(const std::string& value);
  // The value an answer file's "set" line would give, for the transcript.
  virtual std::string ValueText() const { return text_; }
  // Whether the control takes a value (edits, lists, check boxes, ...), i.e. a "set" line.
  virtual bool TakesValue() const { return false; }
  // Whether "press <name>" may name it.
  virtual bool Pressable() const { return false; }
  void KeyDown(uint16_t& key, uint16_t shift);
  void KeyPress(char& key);
  void KeyUp(uint16_t& key, uint16_t shift);
  void MouseDown(uint8_t button, uint16_t shift, int x, int y);
  void MouseMove(uint16_t shift, int x, int y);
  void MouseUp(uint8_t button, uint16_t shift, int x, int y);
  void Enter() { fire(OnEnter); }
  void Exit() { fire(OnExit); }
  void Paint() { fire(OnPaint); }
  // The widget set resized the control (a person resized the form).
  void BoundsChangedByUser(int left, int top, int width, int height);

  // The canvas scripts draw on (Graphics.h), made on first use; HasCanvas: whether it was.
  TControlCanvas& Canvas();
  bool HasCanvas() const { return canvas_ != nullptr; }

  ControlPeer* Peer() const { return peer_.get(); }
  // Makes the peer when there is a widget set and the parent has one (a form: always), then the
  // peers of the children.
  virtual void CreatePeers();
  void DestroyPeers();

protected:
  void Notification(TComponent* component, TOperation operation) override;
  // Tells the peer, if any.
  void Changed(Aspect aspect);
  void fire(const NotifyEvent& event);
  // Bounds set by the parent's alignment: no check, no realign.
  void setAlignedBounds(int left, int top, int width, int height);
  void resized();
  virtual void peersCreated() {}

  TColor color_ = clBtnFace;

private:
  friend class TWinControl;
  void fontChanged();

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  TAlign align_ = alNone;
  bool visible_ = true;
  bool enabled_ = true;
  bool showHint_ = false;
  int cursor_ = 0;
  std::string text_;
  std::string hint_;
  TFont font_;
  TWinControl* parent_ = nullptr;
  TPopupMenu* popupMenu_ = nullptr;
  std::unique_ptr<ControlPeer> peer_;
  std::unique_ptr<TControlCanvas> canvas_;
};

class TGraphicControl : public TControl {
public:
  using TControl::TControl;
  std::string ClassName() const override { return "TGraphicControl"; }
};

class TWinControl : public TControl {
public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  std::string ClassName() const override { return "TWinControl"; }

  int ControlCount() const { return static_cast<int>(controls_.size()); }
  // EControlError "Control index out of bounds (i)" outside 0..ControlCount-1.
  TControl* Controls(int index) const;
  bool ContainsControl(const TControl* control) const;
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);

  int TabOrder() const;
  void SetTabOrder(int order);
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool stop) { tabStop_ = stop; }
  TBrush& Brush() { return brush_; }
  int32_t HelpContext = 0;

  int64_t Handle() const { return Peer() != nullptr ? Peer()->NativeHandle() : 0; }
  bool HandleAllocated() const { return Peer() != nullptr; }
  void HandleNeeded() { CreatePeers(); }
  bool CanFocus() const;
  bool Focused() const { return Peer() != nullptr && Peer()->Focused(); }
  void SetFocus();

  // Aligns the children by their Align: top and bottom ones take the full width in the order they
  // came, then left and right ones the height that is left, then client ones the rest.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  // Multiplies positions and sizes of the control and its children by m / d.
  void ScaleBy(int m, int d);
  // Moves every child by (dx, dy).
  void ScrollBy(int dx, int dy);

  void CreatePeers() override;

protected:
  // The area the children are placed in, in client coordinates.
  virtual void clientRect(int& left, int& top, int& width, int& height) const;

private:
  friend class TControl;
  void addChild(TControl* control);
  void removeChild(TControl* control);

  std::vector<TControl*> controls_;  // in z order, the last in front
  std::vector<TControl*> tabOrder_;
  bool tabStop_ = false;
  int alignDisabled_ = 0;
  TBrush brush_;
};

class TCustomControl : public TWinControl {
public:
  using TWinControl::TWinControl;
  std::string ClassName() const override { return "TCustomControl"; }
};

// The list of strings a control shows (Items, Lines, Pages, Sections): every change reaches the
// control.
class TControlStrings : public TStringList {
public:
  explicit TControlStrings(std::function<void()> changed) : changed_(std::move(changed)) {}

protected:
  void ListChanged() override {
    if (changed_) changed_();
  }

private:
  std::function<void()> changed_;
};

}  // namespace ostrel::ui
