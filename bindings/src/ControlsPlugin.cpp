// The graphics objects and the control classes, as one table: each declaration beside the binding
// behind it (VisualTable.h).
//
// Fonts, pens, brushes, pictures and canvases are the component layer's own (Controls.h,
// Graphics.h). Dragging is not done by the component layer: a drag object's members do nothing.
#include "ostrel/bindings/ControlsPlugin.h"

#include <cstring>
#include <string>
#include <vector>

#include "VisualTable.h"
#include "ostrel/script/Script.h"
#include "ostrel/ui/Graphics.h"
#include "ostrel/vm/Values.h"

namespace ostrel::bindings {

namespace {

using namespace visual;

// Part bits: rows carry them and partsOf combines them into a mask. They have to stay distinct
// powers of two, so that graphics with streams gives 1 | 4 = 5 and can be told from every other
// combination.
constexpr uint8_t kGraphics = 1;
constexpr uint8_t kControls = 2;
// Carried by the two stream members of TBitmap, whose declarations name TStream, a class this
// table does not declare itself.
constexpr uint8_t kStreams = 4;  // within the graphics part

// Nothing is ever made of it: the component layer starts no drag.
using DragObject = NothingMade<4>;

// Fonts, pens and brushes copy one another (Font.Assign(Other.Font)).
void assignGraphicsObject(ui::TGraphicsObject& dest, ui::TGraphicsObject* source) { dest.Assign(required(source)); }

// The binder of the TGraphicsObject row. It differs from a plain addClass by adding Assign, which
// has no row in kGraphicsObjectMembers; dropping this function for addClass would leave the
// binding to assignGraphicsObject out.
vm::TPSRuntimeClass& addGraphicsObject(vm::TPSRuntimeClassImporter& importer, const ClassRow& row) {
  vm::TPSRuntimeClass& cls = addClass<ui::TGraphicsObject>(importer, row);
  // Fonts, pens and brushes are registered with ui::TGraphicsObject as their C++ parent, so one
  // binding on the base class serves them and their own member tables need no Assign row.
  vm::RegisterClassMethod<&assignGraphicsObject>(cls, "Assign", true);
  return cls;
}

// A class scripts make with TObject's Create, which builds the class the script names
// (TBitmap.Create makes a bitmap, TPicture.Create a picture).
template <class T, class Parent = void>
vm::TPSRuntimeClass& addCreatable(vm::TPSRuntimeClassImporter& importer, const ClassRow& row) {
  // Parent stays void when the script parent has no C++ class given here, as for TPicture; TBitmap
  // passes ui::TGraphic so that the members bound for TGraphic apply to it.
  vm::TPSRuntimeClass& cls = addClass<T, Parent>(importer, row);
  // No argument types follow T, so T must be constructible without arguments. The member tables of
  // TBitmap and TPicture hold no constructor row, which makes this the place where their Create is
  // bound.
  vm::RegisterClassConstructor<T>(cls, "Create", true);
  return cls;
}

// From here to saveBitmapToStream stand free functions that take the object as their first
// parameter. They adapt members whose C++ form does not suit the table directly, such as an
// accessor returning a reference where the script wants an object pointer.
void saveGraphic(ui::TGraphic& g, std::string fileName) { g.SaveToFile(fileName); }
// The parameters keep the order of the script declaration (Dest, Canvas, Source), so a change to
// one needs the same change in the CopyRect row of kCanvasMembers.
void copyRect(ui::TCanvas& c, ui::TRect dest, ui::TCanvas* source, ui::TRect from) { c.CopyRect(dest, required(source), from); }
// Takes the address of what the accessor returns, so Canvas() has to keep returning a reference.
// The script then works on that very canvas and not on a copy. The same goes for the pen, brush,
// font and picture accessors below.
ui::TCanvas* bitmapCanvas(ui::TBitmap& b) { return &b.Canvas(); }
ui::TPen* canvasPen(ui::TCanvas& c) { return &c.Pen(); }
ui::TBrush* canvasBrush(ui::TCanvas& c) { return &c.Brush(); }
ui::TFont* canvasFont(ui::TCanvas& c) { return &c.Font(); }
ui::TBitmap* pictureBitmap(ui::TPicture& p) { return &p.Bitmap(); }
void setPictureBitmap(ui::TPicture& p, ui::TBitmap* bitmap) { p.SetBitmap(bitmap); }
// Loading and saving both need an actual stream, so the pointer goes through required before the
// bitmap sees it, as the source does in copyRect.
void loadBitmapFromStream(ui::TBitmap& b, ui::TStream* stream) { b.LoadFromStream(required(stream)); }
void saveBitmapToStream(ui::TBitmap& b, ui::TStream* stream) { b.SaveToStream(required(stream)); }

// Polygon(Points: array of TPoint): the script's open array read in place, each element a record
// of two LongInts, as ui::TPoint is.
void polygonMethod(const Bind& b) {
  // Registered by hand instead of through method<>, because the element type of the open array has
  // to be checked before its bytes are used as points. The lambda captures nothing, so it keeps no
  // hold on b, which is needed only during registration.
  vm::TPSRuntimeClassMember& m = b.cls.RegisterMember(b.member, vm::mkMethod, [](vm::TPSClassCall& c) {
    // Param(0) is the one argument the script passes. The slot value gives both its data and its
    // type record, and the two are checked before either is relied on.
    const vm::TPSSlotValue v = vm::slotValue(c.Stack, c.Param(0));
    if (v.Data == nullptr || v.Type->BaseType != vm::tcArray) throw vm::ClassFault(vm::ErTypeMismatch);
    std::vector<ui::TPoint> points;
    // The slot holds a pointer to the array's block, not the elements themselves. A null pointer
    // is an empty array: points then stays empty and Polygon is still called, with nothing in it.
    if (const auto* block = vm::load<const vm::ArrayBlock*>(v.Data)) {
      // The raw copy below depends on this check. An array of Integer fails on the base type, and
      // an array of records with three LongInts fails on the size, 12 bytes against 8.
      const vm::TPSTypeRec* element = block->elementType();
      if (element->BaseType != vm::tcRecord || element->Size != sizeof(ui::TPoint))
        throw vm::ClassFault(vm::ErTypeMismatch);
      // The vector is sized first because memcpy writes into elements that must already exist.
      // Three points copy 3 * 8 = 24 bytes. Polygon then works on this copy and not on the
      // script's own block.
      points.resize(size_t(block->length()));
      std::memcpy(points.data(), block->data(), points.size() * sizeof(ui::TPoint));
    }
    // The cast checks nothing at run time. It holds because polygonMethod is used in
    // kCanvasMembers alone, and that table belongs to the row bound to ui::TCanvas.
    static_cast<ui::TCanvas*>(c.Object)->Polygon(points);
    return true;
  });
  // One character for the result and one for each parameter, so a further parameter needs a longer
  // string. The count constructor is needed, as a literal of null characters would end at the
  // first one and give an empty string.
  m.Modes = std::string(2, '\0');  // no result, one value parameter
}

// Measures the same text that Text() returns, so an empty caption gives 0; the size is narrowed to
// the 32-bit Integer that GetTextLen declares.
int32_t textLength(ui::TControl& c) { return int32_t(c.Text().size()); }
// The native window's identifier; 0 until the control is shown on a desktop.
int32_t windowHandle(ui::TWinControl& c) { return int32_t(c.Handle()); }
// Its row is read-only: a script can change the colour or style of the brush it gets here, but
// cannot put another brush in its place.
ui::TBrush* windowBrush(ui::TWinControl& c) { return &c.Brush(); }

// A member row holds the declaration or property name, the property's type text (empty for
// methods), the access and the binder. OnChange is listed once here, and the tables of fonts, pens
// and brushes do not repeat it.
constexpr MemberRow kGraphicsObjectMembers[] = {
    {"OnChange", "TNotifyEvent", RW, &event<&ui::TGraphicsObject::OnChange>},
};
// The constructor is bound as a virtual one, unlike those of fonts, pens and brushes, since
// TBitmap descends from this class and brings its own Create through addCreatable. Empty is
// read-only and so names a getter alone, while the read-write properties name a getter and a
// setter.
constexpr MemberRow kGraphicMembers[] = {
    {"constructor Create", "", RW, &virtualConstructor<ui::TGraphic>},
    {"procedure LoadFromFile(const FileName: string)", "", RW, &method<&ui::TGraphic::LoadFromFile>},
    {"procedure SaveToFile(const FileName: string)", "", RW, &method<&saveGraphic>},
    {"Empty", "Boolean", RO, &property<&ui::TGraphic::Empty>},
    {"Height", "Integer", RW, &property<&ui::TGraphic::Height, &ui::TGraphic::SetHeight>},
    {"Modified", "Boolean", RW, &property<&ui::TGraphic::Modified, &ui::TGraphic::SetModified>},
    {"Width", "Integer", RW, &property<&ui::TGraphic::Width, &ui::TGraphic::SetWidth>},
    {"OnChange", "TNotifyEvent", RW, &event<&ui::TGraphic::OnChange>},
};
// Pitch is declared as Byte and not as TFontPitch, so a script passes a number, for example
// Ord(fpFixed), which is 2. Style needs setProperty because TFontStyles is a set, not a single
// value. Handle can be named but has no effect.
constexpr MemberRow kFontMembers[] = {
    {"constructor Create", "", RW, &plainConstructor<ui::TFont>},
    {"Handle", "Integer", RW, &noEffect},
    {"Color", "TColor", RW, &property<&ui::TFont::Color, &ui::TFont::SetColor>},
    {"Height", "Integer", RW, &property<&ui::TFont::Height, &ui::TFont::SetHeight>},
    {"Name", "string", RW, &property<&ui::TFont::Name, &ui::TFont::SetName>},
    {"Pitch", "Byte", RW, &intProperty<&ui::TFont::Pitch, &ui::TFont::SetPitch>},
    {"Size", "Integer", RW, &property<&ui::TFont::Size, &ui::TFont::SetSize>},
    {"PixelsPerInch", "Integer", RW, &property<&ui::TFont::PixelsPerInch, &ui::TFont::SetPixelsPerInch>},
    {"Style", "TFontStyles", RW, &setProperty<&ui::TFont::Style, &ui::TFont::SetStyle>},
};
// Mode and Style are enumerations on the script side and go through intProperty as ordinals. The
// order of the names in kTypes therefore has to agree with the values ui::TPen uses: psSolid is 0
// and psInsideFrame is 6.
constexpr MemberRow kPenMembers[] = {
    {"constructor Create", "", RW, &plainConstructor<ui::TPen>},
    {"Color", "TColor", RW, &property<&ui::TPen::Color, &ui::TPen::SetColor>},
    {"Mode", "TPenMode", RW, &intProperty<&ui::TPen::Mode, &ui::TPen::SetMode>},
    {"Style", "TPenStyle", RW, &intProperty<&ui::TPen::Style, &ui::TPen::SetStyle>},
    {"Width", "Integer", RW, &property<&ui::TPen::Width, &ui::TPen::SetWidth>},
};
// TColor is a plain Integer, so Color uses property directly. Style travels as an ordinal from 0
// for bsSolid to 7 for bsDiagCross, which ties the TBrushStyle row in kTypes to the values of
// ui::TBrush.
constexpr MemberRow kBrushMembers[] = {
    {"constructor Create", "", RW, &plainConstructor<ui::TBrush>},
    {"Color", "TColor", RW, &property<&ui::TBrush::Color, &ui::TBrush::SetColor>},
    {"Style", "TBrushStyle", RW, &intProperty<&ui::TBrush::Style, &ui::TBrush::SetStyle>},
};
// Type text of several words declares an indexed property: first the value's type, then one type
// for each index. "Integer Integer Integer" makes Pixels[X, Y] an Integer, so Pixel takes two
// coordinates and SetPixel those and the colour. Brush, Font and Pen are read-only as references,
// yet the objects they give can be changed. Each Pascal parameter list has to agree with the
// signature of the C++ method bound beside it.
constexpr MemberRow kCanvasMembers[] = {
    {"procedure Arc(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer)", "", RW, &method<&ui::TCanvas::Arc>},
    {"procedure Chord(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer)", "", RW, &method<&ui::TCanvas::Chord>},
    {"procedure Draw(X, Y: Integer; Graphic: TGraphic)", "", RW, &method<&ui::TCanvas::Draw>},
    {"procedure Ellipse(X1, Y1, X2, Y2: Integer)", "", RW, &method<&ui::TCanvas::Ellipse>},
    {"procedure FillRect(const Rect: TRect)", "", RW, &method<&ui::TCanvas::FillRect>},
    {"procedure FloodFill(X, Y: Integer; Color: TColor; FillStyle: Byte)", "", RW, &method<&ui::TCanvas::FloodFill>},
    {"procedure LineTo(X, Y: Integer)", "", RW, &method<&ui::TCanvas::LineTo>},
    {"procedure MoveTo(X, Y: Integer)", "", RW, &method<&ui::TCanvas::MoveTo>},
    {"procedure Pie(X1, Y1, X2, Y2, X3, Y3, X4, Y4: Integer)", "", RW, &method<&ui::TCanvas::Pie>},
    {"procedure Rectangle(X1, Y1, X2, Y2: Integer)", "", RW, &method<&ui::TCanvas::Rectangle>},
    {"procedure Refresh", "", RW, &method<&ui::TCanvas::Refresh>},
    {"procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)", "", RW, &method<&ui::TCanvas::RoundRect>},
    {"function TextHeight(Text: string): Integer", "", RW, &method<&ui::TCanvas::TextHeight>},
    {"procedure TextOut(X, Y: Integer; Text: string)", "", RW, &method<&ui::TCanvas::TextOut>},
    {"function TextWidth(Text: string): Integer", "", RW, &method<&ui::TCanvas::TextWidth>},
    {"Handle", "Integer", RW, &noEffect},
    {"Pixels", "Integer Integer Integer", RW, &property<&ui::TCanvas::Pixel, &ui::TCanvas::SetPixel>},
    {"Brush", "TBrush", RO, &partProperty<&canvasBrush>},
    {"CopyMode", "Byte", RW, &field<&ui::TCanvas::CopyMode>},
    {"Font", "TFont", RO, &partProperty<&canvasFont>},
    {"Pen", "TPen", RO, &partProperty<&canvasPen>},
    // Beyond the classic declaration: what Delphi scripts draw with as well.
    {"procedure FrameRect(const Rect: TRect)", "", RW, &method<&ui::TCanvas::FrameRect>},
    {"procedure Polygon(Points: array of TPoint)", "", RW, &polygonMethod},
    {"procedure StretchDraw(const Rect: TRect; Graphic: TGraphic)", "", RW, &method<&ui::TCanvas::StretchDraw>},
    {"procedure CopyRect(const Dest: TRect; Canvas: TCanvas; const Source: TRect)", "", RW, &method<&copyRect>},
    {"PenPos", "TPoint", RW, &property<&ui::TCanvas::PenPos, &ui::TCanvas::SetPenPos>},
    {"ClipRect", "TRect", RO, &property<&ui::TCanvas::ClipRect>},
};
// The two stream rows carry kStreams as an extra last field, which ties them to that option; the
// others leave it out. Palette, handle and clipboard members are declared so that scripts naming
// them compile, but they are bound to noEffect. Loading from a resource has a binder of its own,
// noResource. Monochrome and IgnorePalette are read and written straight in the C++ object, with
// no setter in between.
constexpr MemberRow kBitmapMembers[] = {
    {"procedure LoadFromStream(Stream: TStream)", "", RW, &method<&loadBitmapFromStream>, kStreams},
    {"procedure SaveToStream(Stream: TStream)", "", RW, &method<&saveBitmapToStream>, kStreams},
    {"procedure Dormant", "", RW, &noEffect},
    {"procedure FreeImage", "", RW, &noEffect},
    {"procedure LoadFromClipboardFormat(AFormat: Word; AData: THandle; APalette: HPALETTE)", "", RW, &noEffect},
    {"procedure LoadFromResourceName(Instance: THandle; const ResName: string)", "", RW, &noResource},
    {"procedure LoadFromResourceID(Instance: THandle; ResID: Integer)", "", RW, &noResource},
    {"function ReleaseHandle: HBITMAP", "", RW, &noEffect},
    {"function ReleasePalette: HPALETTE", "", RW, &noEffect},
    {"procedure SaveToClipboardFormat(var Format: Word; var Data: THandle; var APalette: HPALETTE)", "", RW, &noEffect},
    {"Canvas", "TCanvas", RO, &partProperty<&bitmapCanvas>},
    {"Handle", "HBITMAP", RW, &noEffect},
    {"Monochrome", "Boolean", RW, &field<&ui::TBitmap::Monochrome>},
    {"Palette", "HPALETTE", RW, &noEffect},
    {"IgnorePalette", "Boolean", RW, &field<&ui::TBitmap::IgnorePalette>},
    {"TransparentColor", "TColor", RO, &property<&ui::TBitmap::TransparentColor>},
};
// Writable, unlike the canvas parts: reading goes through pictureBitmap and gives the picture's
// own bitmap, while assigning calls setPictureBitmap. Create is missing here because addCreatable
// binds it.
constexpr MemberRow kPictureMembers[] = {
    {"Bitmap", "TBitmap", RW, &partProperty<&pictureBitmap, &setPictureBitmap>},
};
// The class has to exist by name even though its members do nothing, because the TStartDragEvent
// type has a parameter of type TDragObject.
constexpr MemberRow kDragObjectMembers[] = {
    {"procedure HideDragImage", "", RW, &noEffect},
    {"procedure ShowDragImage", "", RW, &noEffect},
};
// A declaration marked virtual is paired with virtualMethod and the others with method, so change
// the two together. Text is handled unevenly: SetTextBuf and GetTextLen work on the control's
// text, while GetTextBuf is bound to noEffect, as are Perform and the two drag calls. Align passes
// its ordinal, from alNone as 0 to alClient as 5, and so depends on the order in the TAlign row.
constexpr MemberRow kControlMembers[] = {
    {"constructor Create(AOwner: TComponent)", "", RW, &ownerConstructor<ui::TControl>},
    {"procedure BringToFront", "", RW, &method<&ui::TControl::BringToFront>},
    {"procedure Hide", "", RW, &method<&ui::TControl::Hide>},
    {"procedure Invalidate; virtual", "", RW, &virtualMethod<&ui::TControl::Invalidate>},
    {"procedure Refresh", "", RW, &method<&ui::TControl::Refresh>},
    {"procedure Repaint; virtual", "", RW, &virtualMethod<&ui::TControl::Repaint>},
    {"procedure SendToBack", "", RW, &method<&ui::TControl::SendToBack>},
    {"procedure Show", "", RW, &method<&ui::TControl::Show>},
    {"procedure Update; virtual", "", RW, &virtualMethod<&ui::TControl::Update>},
    {"procedure SetBounds(X,Y,w,h: Integer); virtual", "", RW, &virtualMethod<&ui::TControl::SetBounds>},
    {"function Dragging: Boolean", "", RW, &method<&ui::TControl::Dragging>},
    {"function HasParent: Boolean", "", RW, &method<&ui::TControl::HasParent>},
    {"procedure BeginDrag(Immediate: Boolean)", "", RW, &noEffect},
    {"function ClientToScreen(Point: TPoint): TPoint", "", RW, &method<&ui::TControl::ClientToScreen>},
    {"procedure EndDrag(Drop: Boolean)", "", RW, &noEffect},
    {"function GetTextBuf(Buffer: PChar; BufSize: Integer): Integer", "", RW, &noEffect},
    {"function GetTextLen: Integer", "", RW, &method<&textLength>},
    {"procedure SetTextBuf(Buffer: PChar)", "", RW, &method<&setControlText>},
    {"function Perform(Msg: Cardinal; WPARAM,LPARAM: LongInt): LongInt", "", RW, &noEffect},
    {"function ScreenToClient(Point: TPoint): TPoint", "", RW, &method<&ui::TControl::ScreenToClient>},
    {"Parent", "TWinControl", RW, kParent},
    {"Left", "Integer", RW, &property<&ui::TControl::Left, &ui::TControl::SetLeft>},
    {"Top", "Integer", RW, &property<&ui::TControl::Top, &ui::TControl::SetTop>},
    {"Width", "Integer", RW, &property<&ui::TControl::Width, &ui::TControl::SetWidth>},
    {"Height", "Integer", RW, &property<&ui::TControl::Height, &ui::TControl::SetHeight>},
    {"Hint", "string", RW, &property<&ui::TControl::Hint, &ui::TControl::SetHint>},
    {"Align", "TAlign", RW, &intProperty<&ui::TControl::Align, &ui::TControl::SetAlign>},
    {"ClientHeight", "LongInt", RW, &property<&ui::TControl::ClientHeight, &ui::TControl::SetClientHeight>},
    {"ClientWidth", "LongInt", RW, &property<&ui::TControl::ClientWidth, &ui::TControl::SetClientWidth>},
    {"ShowHint", "Boolean", RW, &property<&ui::TControl::ShowHint, &ui::TControl::SetShowHint>},
    {"Visible", "Boolean", RW, &property<&ui::TControl::Visible, &ui::TControl::SetVisible>},
    {"Enabled", "Boolean", RW, &property<&ui::TControl::Enabled, &ui::TControl::SetEnabled>},
    {"Cursor", "TCursor", RW, &property<&ui::TControl::Cursor, &ui::TControl::SetCursor>},
};
// Parent appears again with the same kParent binding as in kControlMembers. Showing is bound to a
// getter of ui::TControl but is first offered to scripts at this level, so TControl itself does
// not declare it. "TControl Integer" makes Controls an indexed property, Controls[I], giving a
// TControl; a valid range goes with ControlCount. PaintTo and UpdateControlState can be called but
// have no effect.
constexpr MemberRow kWinControlMembers[] = {
    {"function CanFocus: Boolean", "", RW, &method<&ui::TWinControl::CanFocus>},
    {"function Focused: Boolean", "", RW, &method<&ui::TWinControl::Focused>},
    {"function HandleAllocated: Boolean", "", RW, &method<&ui::TWinControl::HandleAllocated>},
    {"procedure HandleNeeded", "", RW, &method<&ui::TWinControl::HandleNeeded>},
    {"procedure EnableAlign", "", RW, &method<&ui::TWinControl::EnableAlign>},
    {"procedure RemoveControl(AControl: TControl)", "", RW, &method<&ui::TWinControl::RemoveControl>},
    {"procedure InsertControl(AControl: TControl)", "", RW, &method<&ui::TWinControl::InsertControl>},
    {"procedure Realign", "", RW, &method<&ui::TWinControl::Realign>},
    {"procedure ScaleBy(M, D: Integer)", "", RW, &method<&ui::TWinControl::ScaleBy>},
    {"procedure ScrollBy(DeltaX, DeltaY: Integer)", "", RW, &method<&ui::TWinControl::ScrollBy>},
    {"procedure SetFocus; virtual", "", RW, &virtualMethod<&ui::TWinControl::SetFocus>},
    {"procedure PaintTo(DC: LongInt; X,Y: Integer)", "", RW, &noEffect},
    {"function ContainsControl(Control: TControl): Boolean", "", RW, &method<&ui::TWinControl::ContainsControl>},
    {"procedure DisableAlign", "", RW, &method<&ui::TWinControl::DisableAlign>},
    {"procedure UpdateControlState", "", RW, &noEffect},
    {"Parent", "TWinControl", RW, kParent},
    {"Handle", "LongInt", RO, &property<&windowHandle>},
    {"Showing", "Boolean", RO, &property<&ui::TControl::Showing>},
    {"TabOrder", "Integer", RW, &property<&ui::TWinControl::TabOrder, &ui::TWinControl::SetTabOrder>},
    {"TabStop", "Boolean", RW, &property<&ui::TWinControl::TabStop, &ui::TWinControl::SetTabStop>},
    {"Controls", "TControl Integer", RO, &property<&ui::TWinControl::Controls>},
    {"ControlCount", "Integer", RO, &property<&ui::TWinControl::ControlCount>},
    {"Brush", "TBrush", RO, &partProperty<&windowBrush>},
    {"HelpContext", "LongInt", RW, &field<&ui::TWinControl::HelpContext>},
};
// A class row holds the script name, the script parent, the part, the run-time binder and the
// members. A parent from this table stands above its children; keep that order when adding a
// class. The C++ parent given to the binder has to mirror the script parent: TFont names
// TGraphicsObject in both places. TGraphicControl and TCustomControl add no members, so they have
// an empty list and live on what their parents declare.
constexpr ClassRow kClasses[] = {
    {"TGraphicsObject", "TPersistent", kGraphics, &addGraphicsObject, kGraphicsObjectMembers},
    {"TGraphic", "TPersistent", kGraphics, &addClass<ui::TGraphic>, kGraphicMembers},
    {"TFont", "TGraphicsObject", kGraphics, &addClass<ui::TFont, ui::TGraphicsObject>, kFontMembers},
    {"TPen", "TGraphicsObject", kGraphics, &addClass<ui::TPen, ui::TGraphicsObject>, kPenMembers},
    {"TBrush", "TGraphicsObject", kGraphics, &addClass<ui::TBrush, ui::TGraphicsObject>, kBrushMembers},
    {"TCanvas", "TPersistent", kGraphics, &addClass<ui::TCanvas>, kCanvasMembers},
    {"TBitmap", "TGraphic", kGraphics, &addCreatable<ui::TBitmap, ui::TGraphic>, kBitmapMembers},
    {"TPicture", "TPersistent", kGraphics, &addCreatable<ui::TPicture>, kPictureMembers},
    {"TDragObject", "TObject", kGraphics, &addClass<DragObject>, kDragObjectMembers},
    {"TControl", "TComponent", kControls, &addClass<ui::TControl, ui::TComponent>, kControlMembers},
    {"TWinControl", "TControl", kControls, &addClass<ui::TWinControl, ui::TControl>, kWinControlMembers},
    {"TGraphicControl", "TControl", kControls, &addClass<ui::TGraphicControl, ui::TControl>, {}},
    {"TCustomControl", "TWinControl", kControls, &addClass<ui::TCustomControl, ui::TWinControl>, {}},
};
// A type stands below those it names: TFontStyles after TFontStyle, TMouseEvent after TMouseButton
// and TShiftState. The position of a name in an enumeration is its value, so inserting one shifts
// those behind it. In a set that value is the bit number: ssCtrl is third in TEShiftState, hence
// bit 2, and [ssShift, ssCtrl] is 1 + 4 = 5. The sixteen shift names fill bits 0 to 15.
constexpr TypeRow kTypes[] = {
    {"TFontStyle", "(fsBold, fsItalic, fsUnderline, fsStrikeOut)", kGraphics},
    {"TFontStyles", "set of TFontStyle", kGraphics},
    {"TFontPitch", "(fpDefault, fpVariable, fpFixed)", kGraphics},
    {"TPenStyle", "(psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)", kGraphics},
    {"TPenMode", "(pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor)", kGraphics},
    {"TBrushStyle", "(bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross)", kGraphics},
    {"TColor", "Integer", kGraphics},
    {"HBITMAP", "Integer", kGraphics},
    {"HPALETTE", "Integer", kGraphics},
    {"TEShiftState", "(ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble,ssMeta, ssSuper, ssHyper, ssAltGr, ssCaps, ssNum,ssScroll,ssTriple,ssQuad)", kControls},
    {"TShiftState", "set of TEShiftState", kControls},
    {"TMouseButton", "(mbLeft, mbRight, mbMiddle)", kControls},
    {"TDragMode", "(dmManual, dmAutomatic)", kControls},
    {"TDragState", "(dsDragEnter, dsDragLeave, dsDragMove)", kControls},
    {"TDragKind", "(dkDrag, dkDock)", kControls},
    {"TMouseEvent", "procedure (Sender: TObject; Button: TMouseButton; Shift: TShiftState; X, Y: Integer);", kControls},
    {"TMouseMoveEvent", "procedure(Sender: TObject; Shift: TShiftState; X, Y: Integer);", kControls},
    {"TKeyEvent", "procedure (Sender: TObject; var Key: Word; Shift: TShiftState);", kControls},
    {"TKeyPressEvent", "procedure(Sender: TObject; var Key: Char);", kControls},
    {"TDragOverEvent", "procedure(Sender, Source: TObject; X, Y: Integer; State: TDragState; var Accept: Boolean)", kControls},
    {"TDragDropEvent", "procedure(Sender, Source: TObject; X, Y: Integer)", kControls},
    {"HWND", "LongInt", kControls},
    {"TEndDragEvent", "procedure(Sender, Target: TObject; X, Y: Integer)", kControls},
    {"TAlign", "(alNone, alTop, alBottom, alLeft, alRight, alClient)", kControls},
    {"TModalResult", "Integer", kControls},
    {"TCursor", "Integer", kControls},
    {"TPoint", "record X,Y: LongInt; end;", kControls},
    // Names TDragObject, a class of the graphics part.
    {"TStartDragEvent", "procedure (Sender: TObject; var DragObject: TDragObject)", kGraphics},
};
// Plain colours are laid out as blue, green, red from the high byte down: clRed is 255 or
// 0x0000FF, clBlue is 0xFF0000, and clOlive, 32896, is 0x008080, half green and half red. Values
// with the top bit set name a system colour by index, so clBtnFace is index 15; read as a 32-bit
// Integer, which TColor is, they are negative. clLtGray equals clSilver and clDkGray equals
// clGray. Cursor numbers run downwards from 0 and skip -5, so do not renumber them.
constexpr ConstantRow kConstants[] = {
    {"clScrollBar", 0x80000000, kGraphics},
    {"clBackground", 0x80000001, kGraphics},
    {"clActiveCaption", 0x80000002, kGraphics},
    {"clInactiveCaption", 0x80000003, kGraphics},
    {"clMenu", 0x80000004, kGraphics},
    {"clWindow", 0x80000005, kGraphics},
    {"clWindowFrame", 0x80000006, kGraphics},
    {"clMenuText", 0x80000007, kGraphics},
    {"clWindowText", 0x80000008, kGraphics},
    {"clCaptionText", 0x80000009, kGraphics},
    {"clActiveBorder", 0x8000000A, kGraphics},
    {"clInactiveBorder", 0x8000000B, kGraphics},
    {"clAppWorkSpace", 0x8000000C, kGraphics},
    {"clHighlight", 0x8000000D, kGraphics},
    {"clHighlightText", 0x8000000E, kGraphics},
    {"clBtnFace", 0x8000000F, kGraphics},
    {"clBtnShadow", 0x80000010, kGraphics},
    {"clGrayText", 0x80000011, kGraphics},
    {"clBtnText", 0x80000012, kGraphics},
    {"clInactiveCaptionText", 0x80000013, kGraphics},
    {"clBtnHighlight", 0x80000014, kGraphics},
    {"cl3DDkShadow", 0x80000015, kGraphics},
    {"cl3DLight", 0x80000016, kGraphics},
    {"clInfoText", 0x80000017, kGraphics},
    {"clInfoBk", 0x80000018, kGraphics},
    {"clBlack", 0, kGraphics},
    {"clMaroon", 128, kGraphics},
    {"clGreen", 32768, kGraphics},
    {"clOlive", 32896, kGraphics},
    {"clNavy", 0x800000, kGraphics},
    {"clPurple", 0x800080, kGraphics},
    {"clTeal", 0x808000, kGraphics},
    {"clGray", 0x808080, kGraphics},
    {"clSilver", 0xC0C0C0, kGraphics},
    {"clRed", 255, kGraphics},
    {"clLime", 65280, kGraphics},
    {"clYellow", 65535, kGraphics},
    {"clBlue", 0xFF0000, kGraphics},
    {"clFuchsia", 0xFF00FF, kGraphics},
    {"clAqua", 0xFFFF00, kGraphics},
    {"clLtGray", 0xC0C0C0, kGraphics},
    {"clDkGray", 0x808080, kGraphics},
    {"clWhite", 0xFFFFFF, kGraphics},
    {"clNone", 0x1FFFFFFF, kGraphics},
    {"clDefault", 0x20000000, kGraphics},
    {"mrNone", 0, kControls},
    {"mrOk", 1, kControls},
    {"mrCancel", 2, kControls},
    {"mrAbort", 3, kControls},
    {"mrRetry", 4, kControls},
    {"mrIgnore", 5, kControls},
    {"mrYes", 6, kControls},
    {"mrNo", 7, kControls},
    {"mrAll", 8, kControls},
    {"mrNoToAll", 9, kControls},
    {"mrYesToAll", 10, kControls},
    {"crDefault", 0, kControls},
    {"crNone", -1, kControls},
    {"crArrow", -2, kControls},
    {"crCross", -3, kControls},
    {"crIBeam", -4, kControls},
    {"crSizeNESW", -6, kControls},
    {"crSizeNS", -7, kControls},
    {"crSizeNWSE", -8, kControls},
    {"crSizeWE", -9, kControls},
    {"crUpArrow", -10, kControls},
    {"crHourGlass", -11, kControls},
    {"crDrag", -12, kControls},
    {"crNoDrop", -13, kControls},
    {"crHSplit", -14, kControls},
    {"crVSplit", -15, kControls},
    {"crMultiDrag", -16, kControls},
    {"crSQLWait", -17, kControls},
    {"crNo", -18, kControls},
    {"crAppStart", -19, kControls},
    {"crHelp", -20, kControls},
    {"crHandPoint", -21, kControls},
};

// The single source for both passes: CompileImport1 declares from it and ExecImport1 binds from
// it, so a declaration and its binding cannot drift into separate lists. The third slot is left
// empty here.
constexpr Table kTable{kTypes, kConstants, {}, kClasses};

// Turns the import options into the part mask. Graphics and controls without streams give 1 | 2 |
// 0 = 3. Streams alone give 4, but the rows with that bit belong to TBitmap, a class of the
// graphics part, so the option is of use together with EnableGraphics.
uint8_t partsOf(const ControlsImportOptions& o) {
  // The ors are computed as int, hence the cast back; the largest mask, 1 | 2 | 4 = 7, fits
  // easily.
  return uint8_t((o.EnableGraphics ? kGraphics : 0) | (o.EnableControls ? kControls : 0) |
                 (o.EnableStreams ? kStreams : 0));
}

}  // namespace

// kTable sits in the unnamed namespace and cannot be named from other source files, so this gives
// them access. The reference stays valid for the whole run, since the table is a constant with
// static storage.
const visual::Table& visual::ControlsTable() { return kTable; }

// The mask is worked out from Options at each call and not stored. Options should therefore stay
// the same between this and ExecImport1, or a script could compile against a member that is then
// not bound.
void TPSImport_Controls::CompileImport1(script::TPSScript& script) { DeclareTable(script, kTable, partsOf(Options)); }

// The run-time half: the same table with the same mask rule, so the parts declared for the
// compiler are the ones that get their bindings.
void TPSImport_Controls::ExecImport1(script::TPSScript& script) { BindTable(script, kTable, partsOf(Options)); }

// The test receives the script but not Options, so the answer does not depend on which parts are
// switched on.
bool TPSImport_Controls::NeededBy(const script::TPSScript& script) const { return visual::NamedBy(script); }

}  // namespace ostrel::bindings
