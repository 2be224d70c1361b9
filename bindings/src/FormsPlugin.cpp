// Forms, the application object and menus, as one table: each declaration beside the binding
// behind it (VisualTable.h). Builds on the controls plug-in, so it registers in the second
// compile-time and run-time hooks, after every plug-in's first.
#include "ostrel/bindings/FormsPlugin.h"

#include <string>
#include <vector>

#include "VisualTable.h"
#include "ostrel/platform/Executable.h"
#include "ostrel/script/Script.h"
#include "ostrel/ui/Forms.h"
#include "ostrel/ui/MessageBox.h"
#include "ostrel/vm/HostFunction.h"
#include "ostrel/vm/Values.h"

namespace ostrel::bindings {

namespace {

using namespace visual;

// A bit for the forms part. Type, routine and class rows carry the bit of their part, and partsOf
// builds the mask of parts to register from the options.
constexpr uint8_t kForms = 1;
// A further part would take the next free bit, 4, so that masks can still be combined.
constexpr uint8_t kMenus = 2;

// Classes nothing is made of: EMenuError is raised as an Exception; the parents of the others
// (TActionLink, TList, TStack) are registered by no plug-in.
using MenuError = NothingMade<11>;
using MenuActionLink = NothingMade<12>;
using PopupList = NothingMade<13>;
using MenuItemStack = NothingMade<14>;

// ---- Forms ----------------------------------------------------------------------------------------

ui::TControlScrollBar* horzScrollBar(ui::TScrollingWinControl& c) { return &c.HorzScrollBar(); }
// The bar belongs to the control. The setter hands the script's bar to Assign on that bar instead
// of exchanging pointers, so what horzScrollBar returned earlier still points at the bar in use.
void setHorzScrollBar(ui::TScrollingWinControl& c, ui::TControlScrollBar* s) { c.HorzScrollBar().Assign(required(s)); }
ui::TControlScrollBar* vertScrollBar(ui::TScrollingWinControl& c) { return &c.VertScrollBar(); }
// Works like setHorzScrollBar: the control keeps its own bar and takes over from the one given.
void setVertScrollBar(ui::TScrollingWinControl& c, ui::TControlScrollBar* s) { c.VertScrollBar().Assign(required(s)); }

// The unnamed bool is the Removing parameter of the script's declaration; it has no influence here
// but has to be accepted. Focus is cleared just when the given control holds it, so nil or some
// other control changes nothing.
void defocusControl(ui::TForm& f, ui::TWinControl* control, bool) {
  if (control != nullptr && f.ActiveControl() == control) f.SetActiveControl(nullptr);
}

// The runtime's own form hides as soon as it is shown: a modal run of it ends at once.
int32_t showModal(ui::TForm& f) { return &f == ui::Application().HostForm() ? ui::mrCancel : f.ShowModal(); }

// The result is true whatever SetActiveControl did, so a script cannot learn from it whether the
// control took the focus. A nil control is passed on, which is also how defocusControl clears the
// focus.
bool setFocusedControl(ui::TForm& f, ui::TWinControl* control) {
  f.SetActiveControl(control);
  return true;
}

// The active control moves through the form's focusable controls in the order the form lists
// them, wrapping around.
void moveFocus(ui::TForm& f, int step) {
  // Collected anew for each move, since controls may have been added, hidden or disabled in the
  // meantime.
  std::vector<ui::TWinControl*> focusable;
  // The cast drops controls that are not windowed, as those cannot hold the focus; the form itself
  // is left out too. CanFocus and TabStop are both asked, so a control that could take the focus
  // but is not a tab stop is passed over.
  for (ui::TControl* c : f.AllControls())
    if (auto* w = dynamic_cast<ui::TWinControl*>(c); w != nullptr && w != &f && w->CanFocus() && w->TabStop())
      focusable.push_back(w);
  // Leaves the active control as it is, and keeps n from being 0 in the modulo below.
  if (focusable.empty()) return;
  // Signed on purpose: at + step can be -1, which would wrap to a huge number in the unsigned type
  // of size().
  const int n = int(focusable.size());
  // Stays -1 when the active control is not among the candidates, for instance when there is none
  // or it is no tab stop.
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (focusable[i] == f.ActiveControl()) at = i;
  // From -1 a forward step starts at the first control and a backward step at the last. Otherwise
  // the index wraps: with n = 3, going on from 2 gives (3 % 3 + 3) % 3 = 0, and going back from 0
  // gives (-1 % 3 + 3) % 3 = 2. The + n is needed because % in C++ keeps the minus sign.
  const int next = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
  f.SetActiveControl(focusable[next]);
}
void focusNext(ui::TForm& f) { moveFocus(f, 1); }
void focusPrevious(ui::TForm& f) { moveFocus(f, -1); }

// Stands between the form's close event, which holds the action in one byte, and a script
// procedure, whose var parameter is reached as a 32-bit integer.
struct CloseAdapter {  // TCloseEvent
  ScriptHandler<void, ui::TComponent&, int32_t&> script;
  void operator()(ui::TComponent& sender, uint8_t& action) const {
    // The script writes to this wider copy; handing it the single byte would let it write past the
    // end of action.
    int32_t a = action;
    script(sender, a);
    // An answer outside the enumeration is ignored and the action the form proposed stays. Without
    // the test the cast would cut it to some other value: 300 would become 44.
    if (a >= ui::caNone && a <= ui::caMinimize) action = uint8_t(a);
  }
};

// ---- The application ------------------------------------------------------------------------------

void bringApplicationToFront(ui::TApplication& a) {
  // Does nothing as long as the application has no main form.
  if (a.MainForm() != nullptr) a.MainForm()->BringToFront();
}
// The application is taken because the binding passes the object of the call first; the box does
// not depend on it. The PChar parameters of the script's declaration arrive as strings.
int32_t applicationMessageBox(ui::TApplication&, std::string text, std::string caption, int32_t flags) {
  // Flags is a Word in the script's declaration but arrives in 32 bits; the mask keeps the low 16,
  // so -1 becomes 65535 and 0x10024 becomes 0x24.
  return ui::messageBox(text, caption, unsigned(flags) & 0xFFFFu);
}
// Takes the application because a property getter gets the object it is read from; the path is
// that of the running program.
std::string exeName(ui::TApplication&) { return platform::executablePath(); }

// Bridges two signatures: the application's event passes a component first, and the script's
// procedure has no parameter for it.
struct HelpAdapter {  // THelpEvent: no sender
  ScriptHandler<bool, int32_t, int32_t, bool&> script;
  bool operator()(ui::TComponent&, uint16_t command, int32_t data, bool& callHelp) const {
    // The command widens from 16 to 32 bits without loss. callHelp goes through by reference, so
    // what the script sets reaches the application, as does the returned result.
    return script(command, data, callHelp);
  }
};

// ---- Menus ----------------------------------------------------------------------------------------

// The menu for an item at the top of it, else the item it is in.
ui::TComponent* parentComponent(ui::TMenuItem& item) {
  // Null when the item is in no menu yet; the function then falls back to the parent item, which
  // may be null as well.
  ui::TMenu* menu = item.GetParentMenu();
  // A menu keeps its top entries in a root item. An entry directly under that root reports the
  // menu, so that scripts do not get the root as a parent component.
  if (menu != nullptr && item.Parent() == &menu->Items()) return menu;
  return item.Parent();
}
// Asks for the parent item, not for the component parentComponent would give. An entry at the top
// of a menu has the root item as its parent and so counts as having one.
bool menuItemHasParent(ui::TMenuItem& item) { return item.Parent() != nullptr; }
// A separator at the top (bottom) of the item's entries unless one is there: its index; -1 when
// there are no entries to separate.
int32_t newTopLine(ui::TMenuItem& item) {
  // Has to come before the next line, which reads the first entry.
  if (item.Count() == 0) return -1;
  // The existing separator is the first entry, hence index 0; a second call thus adds nothing.
  if (item.Items(0)->IsLine()) return 0;
  // The result is the index that the insertion reports for the new line.
  return item.InsertNewLineBefore(item.Items(0));
}
int32_t newBottomLine(ui::TMenuItem& item) {
  // Without entries the index Count() - 1 below would be -1.
  if (item.Count() == 0) return -1;
  // Gives the index of the line that is already there: with four entries, 3.
  if (item.Items(item.Count() - 1)->IsLine()) return item.Count() - 1;
  return item.InsertNewLineAfter(item.Items(item.Count() - 1));
}

// The command arrives as a 32-bit integer and menus number their commands in 16 bits, so higher
// bits are dropped.
bool dispatchCommand(ui::TMenu& m, int32_t command) { return m.DispatchCommand(uint16_t(command)); }
// The kind is the ordinal of TFindItemKind, passed on as a byte; the value stays at its full 32
// bits.
ui::TMenuItem* findItem(ui::TMenu& m, int32_t value, int32_t kind) { return m.FindItem(value, uint8_t(kind)); }
// Items are found by command only: they have no window handles.
int32_t menuHelpContext(ui::TMenu& m, int32_t value, bool byCommand) {
  ui::TMenuItem* item = byCommand ? m.FindItem(value, ui::fkCommand) : nullptr;
  // The result 0 has two meanings: there is no such item, or the item found has help context 0.
  return item != nullptr ? item->HelpContext : 0;
}
// Only mode 0 counts as left to right; each of the other modes answers true, without telling them
// apart.
bool menuRightToLeft(ui::TMenu& m) { return m.BiDiMode != 0; }
// Turns the reference to the root item into the pointer that object properties are bound with. The
// item stays part of the menu.
ui::TMenuItem* menuItems(ui::TMenu& m) { return &m.Items(); }

// The shortcut code is a Word for scripts; the cast cuts it to the 16 bits the user interface
// layer works with.
std::string shortCutToText(int32_t shortCut) { return ui::ShortCutToText(uint16_t(shortCut)); }
int32_t textToShortCut(std::string text) { return ui::TextToShortCut(text); }

// ---- Menu routines --------------------------------------------------------------------------------
// They build menus from open arrays of items, which the typed adapters do not take: their
// handlers read the stack themselves (the result in slot -1, the parameters from slot -2 down).
// What they make belongs to the script, like what its constructors make; an owner given
// destroys it as well, whichever comes first.

vm::TPSRuntimeClassImporter& importerOf(vm::TPSExec& exec) {
  // Looked up on each call instead of being kept, as one function serves whichever executor is
  // running.
  vm::TPSRuntimeClassImporter* importer = vm::classImporterOf(exec);
  // Without an importer, handles could be neither read nor made, so this counts as an internal
  // error and not as a mistake of the script. Callers can rely on the reference.
  if (importer == nullptr) throw vm::ClassFault(vm::ErInternalError);
  return *importer;
}

// The items of an open array parameter, in order; nil items are skipped.
std::vector<ui::TMenuItem*> menuItemsOf(vm::TPSRuntimeClassImporter& importer, vm::TPSStack& stack, int64_t i) {
  // Index i counts from the top of the stack, so callers pass negative numbers, such as -4 for the
  // Items of NewMenu.
  const vm::TPSSlotValue v = vm::slotValue(stack, i);
  // An empty slot or a value that is no array is refused before its data is read as a pointer to
  // an array block.
  if (v.Data == nullptr || v.Type->BaseType != vm::tcArray) throw vm::ClassFault(vm::ErTypeMismatch);
  std::vector<ui::TMenuItem*> items;
  // The slot holds a pointer to the block, not the elements themselves. A null pointer is an array
  // without elements and gives an empty list, not an error.
  const auto* block = vm::load<const vm::ArrayBlock*>(v.Data);
  if (block == nullptr) return items;
  // Has to come before the loop: in an array of integers the elements would otherwise be taken for
  // object handles.
  if (block->elementType()->BaseType != vm::tcClass) throw vm::ClassFault(vm::ErTypeMismatch);
  for (int64_t k = 0; k < block->length(); ++k) {
    // Elements are handles the size of a pointer, one after the other, so with 8-byte pointers
    // element 2 is at byte 16. ObjectOf turns a handle into the menu item behind it.
    ui::TMenuItem* item = importer.ObjectOf<ui::TMenuItem>(vm::load<void*>(block->data() + k * sizeof(void*)));
    if (item != nullptr) items.push_back(item);
  }
  return items;
}

// Adds in array order, so the entries appear in the menu in the order the script listed them. The
// target is a menu's root item or a submenu's own item.
void addItems(ui::TMenuItem& to, const std::vector<ui::TMenuItem*>& items) {
  for (ui::TMenuItem* item : items) to.Add(item);
}

// The last step of each routine that makes something: it puts the handle into the result slot and
// passes ownership from the unique_ptr to the script.
template <class T>
void handOut(vm::TPSRuntimeClassImporter& importer, vm::TPSStack& stack, std::unique_ptr<T> made) {
  // Slot -1 is the function result. The object is registered with the script as its owner, so it
  // is cleaned up even when the script never frees it.
  vm::setSlotObjectHandle(stack, -1, importer.HandleFor<T>(made.get(), vm::TPSObjectOwner::Script));
  // Comes last so that the unique_ptr still destroys the object if no handle can be made for it.
  // From here on the script's registry is the owner.
  made.release();
}

// Runs a routine's body with the script's objects held, so an item freed by an event while the
// routine runs is not destroyed under it.
template <auto Body>
bool menuRoutine(vm::TPSExec& exec, vm::TPSExternalProcRec&, vm::TPSStack&, vm::TPSStack& stack) {
  // Fetched once here, so the bodies get it as a parameter and do not repeat the lookup or its
  // check.
  vm::TPSRuntimeClassImporter& importer = importerOf(exec);
  // A local object whose destructor ends the hold, so it also ends when Body leaves with an
  // exception.
  vm::TPSObjectRegistry::Holding hold(importer.Objects());
  Body(exec, importer, stack);
  // Reports the call as handled. A body signals failure by throwing and has no other way to do so,
  // since its return type is void.
  return true;
}
// Has the same shape as RegisterHostFunction, so kRoutines can hold both kinds of binder in one
// column. Each Body makes its own instance, which lets a plain function pointer be registered
// without extra data.
template <auto Body>
void bindMenuRoutine(vm::TPSExec& exec, std::string_view name) {
  exec.RegisterHostProc(name, &menuRoutine<Body>);
}

// NewMenu(Owner, AName, Items): TMainMenu
void newMenu(vm::TPSExec&, vm::TPSRuntimeClassImporter& importer, vm::TPSStack& s) {
  // The unique_ptr keeps the menu until handOut, so a fault while the items are read destroys the
  // half-built menu. The owner is the first parameter, in slot -2, below the result.
  auto menu = std::make_unique<ui::TMainMenu>(importer.ObjectOf<ui::TComponent>(vm::slotObjectHandle(s, -2)));
  menu->SetName(s.GetAnsiString(-3));
  // The list is complete before the first item is added, so an array of the wrong type is refused
  // while the menu is still empty.
  addItems(menu->Items(), menuItemsOf(importer, s, -4));
  handOut(importer, s, std::move(menu));
}
// NewPopupMenu(Owner, AName, Alignment, AutoPopup, Items): TPopupMenu
void newPopupMenu(vm::TPSExec&, vm::TPSRuntimeClassImporter& importer, vm::TPSStack& s) {
  // Parameters go down in the order of the declaration: Owner -2, AName -3, Alignment -4,
  // AutoPopup -5, Items -6. A parameter put in between would shift those after it.
  auto menu = std::make_unique<ui::TPopupMenu>(importer.ObjectOf<ui::TComponent>(vm::slotObjectHandle(s, -2)));
  menu->SetName(s.GetAnsiString(-3));
  menu->Alignment = uint8_t(s.GetInt(-4));
  // A Boolean is read as an integer, where any value but 0 counts as true.
  menu->AutoPopup = s.GetInt64(-5) != 0;
  addItems(menu->Items(), menuItemsOf(importer, s, -6));
  handOut(importer, s, std::move(menu));
}
// NewSubMenu(ACaption, HCTX, AName, Items, AEnabled): TMenuItem
void newSubMenu(vm::TPSExec&, vm::TPSRuntimeClassImporter& importer, vm::TPSStack& s) {
  // Made without an owner, as the declaration has no parameter for one; the item belongs to the
  // script alone until something else takes it on.
  auto item = std::make_unique<ui::TMenuItem>(nullptr);
  item->SetCaption(s.GetAnsiString(-2));
  item->HelpContext = s.GetInt(-3);
  item->SetName(s.GetAnsiString(-4));
  // The new item is itself the parent of the entries, which is what makes it a submenu. An empty
  // array leaves it an ordinary entry.
  addItems(*item, menuItemsOf(importer, s, -5));
  // AEnabled stands after Items in the declaration and is therefore in slot -6, although it is set
  // last here.
  item->SetEnabled(s.GetInt64(-6) != 0);
  handOut(importer, s, std::move(item));
}
// NewItem(ACaption, AShortCut, AChecked, AEnabled, AOnClick, HCTX, AName): TMenuItem
void newItem(vm::TPSExec& exec, vm::TPSRuntimeClassImporter& importer, vm::TPSStack& s) {
  // Seven parameters fill the slots -2 to -8. AChecked and AEnabled share one type in the
  // declaration but take a slot each, -4 and -5.
  auto item = std::make_unique<ui::TMenuItem>(nullptr);
  item->SetCaption(s.GetAnsiString(-2));
  item->SetShortCut(uint16_t(s.GetInt(-3)));
  item->SetChecked(s.GetInt64(-4) != 0);
  item->SetEnabled(s.GetInt64(-5) != 0);
  // Taken as a raw slot, not through one of the stack's getters, because a procedure value
  // consists of several parts.
  const vm::TPSSlotValue onClick = vm::slotValue(s, -6);
  // The type test protects the load below, which reads the slot's bytes as a ProcPtrValue.
  if (onClick.Data == nullptr || onClick.Type->BaseType != vm::tcProcPtr) throw vm::ClassFault(vm::ErTypeMismatch);
  const auto proc = vm::load<vm::ProcPtrValue>(onClick.Data);
  // The handler the OnClick property installs, so reading it back gives this procedure.
  using Handler = vm::scriptcall::FunctionField<decltype(&ui::TMenuItem::OnClick)>::Handler;
  // Done before the handler is installed, so a procedure that is refused here does not end up in
  // the item. The exception destroys the item, which the unique_ptr still holds.
  vm::scriptcall::checkEventTarget(exec, proc, Handler::Modes());
  // With index 0 and no code the script passed nil; OnClick then stays empty and a click calls
  // nothing. Otherwise the handler keeps the executor's load token beside the procedure.
  if (proc.ProcIndex != 0 || proc.Code != nullptr) item->OnClick = Handler{exec.LoadToken(), proc};
  item->HelpContext = s.GetInt(-7);
  item->SetName(s.GetAnsiString(-8));
  handOut(importer, s, std::move(item));
}
// Takes no parameters, so the result in slot -1 is the only slot it touches.
void newLine(vm::TPSExec&, vm::TPSRuntimeClassImporter& importer, vm::TPSStack& s) {
  auto item = std::make_unique<ui::TMenuItem>(nullptr);
  // A caption of a single hyphen is the VCL's mark for a separator line.
  item->SetCaption("-");
  handOut(importer, s, std::move(item));
}

// Two kinds of binding. The shortcut routines have simple parameters and go through the typed
// adapter. The others make an object and read their own slots, so their headings and the slot
// numbers in the bodies have to change together. NewPopupMenu uses TCMenuItem as its element type,
// an alias that kTypes has to declare.
constexpr VisualRoutine kRoutines[] = {
    {{"function ShortCutToText(ShortCut: TShortCut): string", &vm::RegisterHostFunction<&shortCutToText>}, kMenus},
    {{"function TextToShortCut(Text: string): TShortCut", &vm::RegisterHostFunction<&textToShortCut>}, kMenus},
    {{"function NewMenu(Owner: TComponent; const AName: string; Items: array of TMenuItem): TMainMenu",
      &bindMenuRoutine<&newMenu>},
     kMenus},
    {{"function NewPopupMenu(Owner: TComponent; const AName: string; Alignment: TPopupAlignment; AutoPopup: Boolean; const Items: array of TCMenuItem): TPopupMenu",
      &bindMenuRoutine<&newPopupMenu>},
     kMenus},
    {{"function NewSubMenu(const ACaption: string; HCTX: Word; const AName: string; Items: array of TMenuItem; AEnabled: Boolean): TMenuItem",
      &bindMenuRoutine<&newSubMenu>},
     kMenus},
    {{"function NewItem(const ACaption: string; AShortCut: TShortCut; Achecked, AEnabled: Boolean; AOnClick: TNotifyEvent; HCTX: Word; const AName: string): TMenuItem",
      &bindMenuRoutine<&newItem>},
     kMenus},
    {{"function NewLine: TMenuItem", &bindMenuRoutine<&newLine>}, kMenus},
};

// ScrollPos and Position read the same value, but just Position has a setter. Range and Position
// go through setters so that the bar can react to a change, while Margin or Increment are written
// straight into their fields.
constexpr MemberRow kControlScrollBarMembers[] = {
    {"Kind", "TScrollBarKind", RO, &intProperty<&ui::TControlScrollBar::Kind>},
    {"ScrollPos", "Integer", RO, &property<&ui::TControlScrollBar::Position>},
    {"Margin", "Word", RW, &field<&ui::TControlScrollBar::Margin>},
    {"Increment", "TScrollBarInc", RW, &field<&ui::TControlScrollBar::Increment>},
    {"Range", "Integer", RW, &property<&ui::TControlScrollBar::Range, &ui::TControlScrollBar::SetRange>},
    {"Position", "Integer", RW, &property<&ui::TControlScrollBar::Position, &ui::TControlScrollBar::SetPosition>},
    {"Tracking", "Boolean", RW, &field<&ui::TControlScrollBar::Tracking>},
    {"Visible", "Boolean", RW, &field<&ui::TControlScrollBar::Visible>},
};
// Rows for methods have the whole heading in the first column and an empty type; rows for
// properties have the name and the type apart. The scroll bars use partProperty because assigning
// one copies into the control's own part.
constexpr MemberRow kScrollingWinControlMembers[] = {
    {"procedure ScrollInView(AControl: TControl)", "", RW, &method<&ui::TScrollingWinControl::ScrollInView>},
    {"HorzScrollBar", "TControlScrollBar", RW, &partProperty<&horzScrollBar, &setHorzScrollBar>},
    {"VertScrollBar", "TControlScrollBar", RW, &partProperty<&vertScrollBar, &setVertScrollBar>},
};
// AutoScroll is a field of TScrollingWinControl but is listed here and in kFormMembers, not in
// that class's own table, so scripts see it on scroll boxes and forms. The names beginning with k
// are bindings shared with other controls; the drag and drop events go to storedEvent instead.
constexpr MemberRow kScrollBoxMembers[] = {
    {"BorderStyle", "TBorderStyle", RW, &intProperty<&ui::TScrollBox::BorderStyle, &ui::TScrollBox::SetBorderStyle>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"AutoScroll", "Boolean", RW, &field<&ui::TScrollingWinControl::AutoScroll>},
    {"ParentColor", "Boolean", RW, kParentColor},
    {"ParentFont", "Boolean", RW, kParentFont},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnEnter", "TNotifyEvent", RW, kOnEnter},
    {"OnExit", "TNotifyEvent", RW, kOnExit},
    {"OnResize", "TNotifyEvent", RW, kOnResize},
    {"DragCursor", "TCursor", RW, kDragCursor},
    {"DragMode", "TDragMode", RW, kDragMode},
    {"ParentShowHint", "Boolean", RW, kParentShowHint},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"CTL3D", "Boolean", RW, kCtl3D},
    {"ParentCtl3D", "Boolean", RW, kParentCtl3D},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnEndDrag", "TEndDragEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
};
// Rows bound to noEffect let scripts that use the member compile and run, though the call does
// nothing. Some rows are bound to the functions above because the form's own method does not fit:
// ShowModal has to handle the host form, and Next and Previous walk the focus list. FocusControl
// is the plain setter of the active control, so it equals an assignment to ActiveControl.
// MDIChildren has the index type Integer after its own type.
constexpr MemberRow kFormMembers[] = {
    {"constructor CreateNew(AOwner: TComponent)", "", RW, &ownerConstructor<ui::TForm>},
    {"procedure Close", "", RW, &method<&ui::TForm::Close>},
    {"procedure Hide", "", RW, &method<&ui::TForm::Hide>},
    {"procedure Show", "", RW, &method<&ui::TControl::Show>},
    {"function ShowModal: Integer", "", RW, &method<&showModal>},
    {"procedure Release", "", RW, &method<&ui::TForm::Release>},
    {"procedure ArrangeIcons", "", RW, &noEffect},
    {"procedure Print", "", RW, &noEffect},
    {"procedure SendCancelMode(Sender: TControl)", "", RW, &noEffect},
    {"procedure Cascade", "", RW, &noEffect},
    {"function CloseQuery: Boolean", "", RW, &method<&ui::TForm::CloseQuery>},
    {"procedure DefocusControl(Control: TWinControl; Removing: Boolean)", "", RW, &method<&defocusControl>},
    {"procedure FocusControl(Control: TWinControl)", "", RW, &method<&ui::TForm::SetActiveControl>},
    {"procedure Next", "", RW, &method<&focusNext>},
    {"procedure Previous", "", RW, &method<&focusPrevious>},
    {"function SetFocusedControl(Control: TWinControl): Boolean", "", RW, &method<&setFocusedControl>},
    {"procedure Tile", "", RW, &noEffect},
    {"Active", "Boolean", RO, &property<&ui::TForm::Active>},
    {"ActiveControl", "TWinControl", RW, &property<&ui::TForm::ActiveControl, &ui::TForm::SetActiveControl>},
    {"BorderIcons", "TBorderIcons", RW, &setProperty<&ui::TForm::BorderIcons, &ui::TForm::SetBorderIcons>},
    {"BorderStyle", "TFormBorderStyle", RW, &intProperty<&ui::TForm::BorderStyle, &ui::TForm::SetBorderStyle>},
    {"Caption", "NativeString", RW, kText},
    {"AutoScroll", "Boolean", RW, &field<&ui::TScrollingWinControl::AutoScroll>},
    {"Color", "TColor", RW, kColor},
    {"Font", "TFont", RW, kFont},
    {"FormStyle", "TFormStyle", RW, &field<&ui::TForm::FormStyle>},
    {"KeyPreview", "Boolean", RW, &field<&ui::TForm::KeyPreview>},
    {"Position", "TPosition", RW, &intProperty<&ui::TForm::Position, &ui::TForm::SetPosition>},
    {"OnActivate", "TNotifyEvent", RW, &event<&ui::TForm::OnActivate>},
    {"OnClick", "TNotifyEvent", RW, kOnClick},
    {"OnDblClick", "TNotifyEvent", RW, kOnDblClick},
    {"OnClose", "TCloseEvent", RW, &adaptedEvent<&ui::TForm::OnClose, CloseAdapter>},
    {"OnCloseQuery", "TCloseQueryEvent", RW, &event<&ui::TForm::OnCloseQuery>},
    {"OnCreate", "TNotifyEvent", RW, &event<&ui::TForm::OnCreate>},
    {"OnDestroy", "TNotifyEvent", RW, &event<&ui::TForm::OnDestroy>},
    {"OnDeactivate", "TNotifyEvent", RW, &event<&ui::TForm::OnDeactivate>},
    {"OnHide", "TNotifyEvent", RW, &event<&ui::TForm::OnHide>},
    {"OnKeyDown", "TKeyEvent", RW, kOnKeyDown},
    {"OnKeyPress", "TKeyPressEvent", RW, kOnKeyPress},
    {"OnKeyUp", "TKeyEvent", RW, kOnKeyUp},
    {"OnResize", "TNotifyEvent", RW, kOnResize},
    {"OnShow", "TNotifyEvent", RW, &event<&ui::TForm::OnShow>},
    {"ActiveOleControl", "TWinControl", RW, &noEffect},
    {"OleFormObject", "TOLEFormObject", RW, &noEffect},
    {"ClientHandle", "LongInt", RO, &noEffect},
    {"TileMode", "TTileMode", RW, &field<&ui::TForm::TileMode>},
    {"ActiveMDIChild", "TForm", RO, &noEffect},
    {"Canvas", "TCanvas", RO, kCanvas},
    {"DropTarget", "Boolean", RW, &field<&ui::TForm::DropTarget>},
    {"ModalResult", "LongInt", RW, &property<&ui::TForm::ModalResult, &ui::TForm::SetModalResult>},
    {"MDIChildCount", "Integer", RO, &noEffect},
    {"MDIChildren", "TForm Integer", RO, &noEffect},
    {"Icon", "TIcon", RW, &noEffect},
    {"Menu", "TMainMenu", RW, &property<&ui::TForm::Menu, &ui::TForm::SetMenu>},
    {"ObjectMenuItem", "TMenuItem", RW, &storedObject},
    {"PixelsPerInch", "Integer", RW, &field<&ui::TForm::PixelsPerInch>},
    {"PrintScale", "TPrintScale", RW, &field<&ui::TForm::PrintScale>},
    {"Scaled", "Boolean", RW, &field<&ui::TForm::Scaled>},
    {"WindowState", "TWindowState", RW, &intProperty<&ui::TForm::WindowState, &ui::TForm::SetWindowState>},
    {"WindowMenu", "TMenuItem", RW, &storedObject},
    {"CTL3D", "Boolean", RW, &field<&ui::TForm::Ctl3D>},
    {"PopupMenu", "TPopupMenu", RW, &property<&ui::TControl::PopupMenu, &ui::TControl::SetPopupMenu>},
    {"OnDragDrop", "TDragDropEvent", RW, &storedEvent},
    {"OnDragOver", "TDragOverEvent", RW, &storedEvent},
    {"OnMouseDown", "TMouseEvent", RW, kOnMouseDown},
    {"OnMouseMove", "TMouseMoveEvent", RW, kOnMouseMove},
    {"OnMouseUp", "TMouseEvent", RW, kOnMouseUp},
    {"OnPaint", "TNotifyEvent", RW, kOnPaint},
};
// HandleMessage and ProcessMessages share one binding, so a script's own loop around HandleMessage
// does not wait for a message differently than with ProcessMessages. The hint settings are plain
// fields, whereas hint and help methods such as CancelHint and HelpCommand have no effect. OnHelp
// needs HelpAdapter because its parameters differ from the application's event.
constexpr MemberRow kApplicationMembers[] = {
    {"procedure BringToFront", "", RW, &method<&bringApplicationToFront>},
    {"function MessageBox(Text,Caption: PChar; Flags: Word): Integer", "", RW, &method<&applicationMessageBox>},
    {"procedure Minimize", "", RW, &method<&ui::TApplication::Minimize>},
    {"procedure ProcessMessages", "", RW, &method<&ui::TApplication::ProcessMessages>},
    {"procedure Restore", "", RW, &method<&ui::TApplication::Restore>},
    {"procedure Terminate", "", RW, &method<&ui::TApplication::Terminate>},
    {"procedure ControlDestroyed(Control: TControl)", "", RW, &noEffect},
    {"procedure CancelHint", "", RW, &noEffect},
    {"procedure HandleException(Sender: TObject)", "", RW, &noEffect},
    {"procedure HandleMessage", "", RW, &method<&ui::TApplication::ProcessMessages>},
    {"procedure HideHint", "", RW, &noEffect},
    {"procedure Initialize", "", RW, &noEffect},
    {"procedure NormalizeTopMosts", "", RW, &noEffect},
    {"procedure RestoreTopMosts", "", RW, &noEffect},
    {"procedure Run", "", RW, &method<&ui::TApplication::Run>},
    {"function HelpCommand(Command: Integer; Data: LongInt): Boolean", "", RW, &noEffect},
    {"function HelpContext(Context: THelpContext): Boolean", "", RW, &noEffect},
    {"function HelpJump(JumpID: NativeString): Boolean", "", RW, &noEffect},
    {"procedure CreateHandle", "", RW, &noEffect},
    {"Active", "Boolean", RO, &property<&ui::TApplication::Active>},
    {"ExeName", "NativeString", RO, &property<&exeName>},
    {"Handle", "LongInt", RW, &noEffect},
    {"UpdateFormatSettings", "Boolean", RW, &field<&ui::TApplication::UpdateFormatSettings>},
    {"Hint", "NativeString", RW, &field<&ui::TApplication::Hint>},
    {"MainForm", "TForm", RO, &property<&ui::TApplication::MainForm>},
    {"ShowHint", "Boolean", RW, &field<&ui::TApplication::ShowHint>},
    {"ShowMainForm", "Boolean", RW, &field<&ui::TApplication::ShowMainForm>},
    {"Terminated", "Boolean", RO, &property<&ui::TApplication::Terminated>},
    {"Title", "NativeString", RW, &field<&ui::TApplication::Title>},
    {"OnActivate", "TNotifyEvent", RW, &event<&ui::TApplication::OnActivate>},
    {"OnDeactivate", "TNotifyEvent", RW, &event<&ui::TApplication::OnDeactivate>},
    {"OnIdle", "TIdleEvent", RW, &event<&ui::TApplication::OnIdle>},
    {"OnHint", "TNotifyEvent", RW, &event<&ui::TApplication::OnHint>},
    {"OnMinimize", "TNotifyEvent", RW, &event<&ui::TApplication::OnMinimize>},
    {"OnRestore", "TNotifyEvent", RW, &event<&ui::TApplication::OnRestore>},
    {"DialogHandle", "LongInt", RW, &field<&ui::TApplication::DialogHandle>},
    {"HelpFile", "NativeString", RW, &field<&ui::TApplication::HelpFile>},
    {"HintColor", "TColor", RW, &field<&ui::TApplication::HintColor>},
    {"HintPause", "Integer", RW, &field<&ui::TApplication::HintPause>},
    {"HintShortPause", "Integer", RW, &field<&ui::TApplication::HintShortPause>},
    {"HintHidePause", "Integer", RW, &field<&ui::TApplication::HintHidePause>},
    {"Icon", "TIcon", RW, &noEffect},
    {"OnHelp", "THelpEvent", RW, &adaptedEvent<&ui::TApplication::OnHelp, HelpAdapter>},
};
// Caption, Checked, Enabled and the like go through setters, while Hint, ImageIndex and
// HelpContext are written directly as fields. Items is indexed and read-only: entries change
// through Add, Insert, Delete and Remove. Command, GroupIndex and ShortCut use intProperty, which
// fits the narrower integers of the item to the script's types.
constexpr MemberRow kMenuItemMembers[] = {
    {"constructor Create(AOwner: TComponent)", "", RW, &ownerConstructor<ui::TMenuItem>},
    {"procedure InitiateAction", "", RW, &noEffect},
    {"procedure Insert(Index: Integer; Item: TMenuItem)", "", RW, &method<&ui::TMenuItem::Insert>},
    {"procedure Delete(Index: Integer)", "", RW, &method<&ui::TMenuItem::Delete>},
    {"procedure Clear", "", RW, &method<&ui::TMenuItem::Clear>},
    {"procedure Click", "", RW, &method<&ui::TMenuItem::Click>},
    {"function Find(ACaption: string): TMenuItem", "", RW, &method<&ui::TMenuItem::Find>},
    {"function IndexOf(Item: TMenuItem): Integer", "", RW, &method<&ui::TMenuItem::IndexOf>},
    {"function IsLine: Boolean", "", RW, &method<&ui::TMenuItem::IsLine>},
    {"function GetImageList: TCustomImageList", "", RW, &noEffect},
    {"function GetParentComponent: TComponent", "", RW, &method<&parentComponent>},
    {"function GetParentMenu: TMenu", "", RW, &method<&ui::TMenuItem::GetParentMenu>},
    {"function HasParent: Boolean", "", RW, &method<&menuItemHasParent>},
    {"function NewTopLine: Integer", "", RW, &method<&newTopLine>},
    {"function NewBottomLine: Integer", "", RW, &method<&newBottomLine>},
    {"function InsertNewLineBefore(AItem: TMenuItem): Integer", "", RW, &method<&ui::TMenuItem::InsertNewLineBefore>},
    {"function InsertNewLineAfter(AItem: TMenuItem): Integer", "", RW, &method<&ui::TMenuItem::InsertNewLineAfter>},
    {"procedure Add(Item: TMenuItem)", "", RW, &method<&ui::TMenuItem::Add>},
    {"procedure Remove(Item: TMenuItem)", "", RW, &method<&ui::TMenuItem::Remove>},
    {"function RethinkHotkeys: Boolean", "", RW, &noEffect},
    {"function RethinkLines: Boolean", "", RW, &noEffect},
    {"Command", "Word", RO, &intProperty<&ui::TMenuItem::Command>},
    {"Handle", "HMENU", RO, &noEffect},
    {"Count", "Integer", RO, &property<&ui::TMenuItem::Count>},
    {"Items", "TMenuItem Integer", RO, &property<&ui::TMenuItem::Items>},
    {"MenuIndex", "Integer", RW, &property<&ui::TMenuItem::MenuIndex, &ui::TMenuItem::SetMenuIndex>},
    {"Parent", "TMenuItem", RO, &property<&ui::TMenuItem::Parent>},
    {"AutoHotkeys", "TMenuItemAutoFlag", RW, &field<&ui::TMenuItem::AutoHotkeys>},
    {"AutoLineReduction", "TMenuItemAutoFlag", RW, &field<&ui::TMenuItem::AutoLineReduction>},
    {"Bitmap", "TBitmap", RW, &bitmapProperty<&ui::TMenuItem::Bitmap>},
    {"Caption", "string", RW, &property<&ui::TMenuItem::Caption, &ui::TMenuItem::SetCaption>},
    {"Checked", "Boolean", RW, &property<&ui::TMenuItem::Checked, &ui::TMenuItem::SetChecked>},
    {"SubMenuImages", "TCustomImageList", RW, &noEffect},
    {"Default", "Boolean", RW, &property<&ui::TMenuItem::Default, &ui::TMenuItem::SetDefault>},
    {"Enabled", "Boolean", RW, &property<&ui::TMenuItem::Enabled, &ui::TMenuItem::SetEnabled>},
    {"GroupIndex", "Byte", RW, &intProperty<&ui::TMenuItem::GroupIndex, &ui::TMenuItem::SetGroupIndex>},
    {"HelpContext", "THelpContext", RW, &field<&ui::TMenuItem::HelpContext>},
    {"Hint", "string", RW, &field<&ui::TMenuItem::Hint>},
    {"ImageIndex", "TImageIndex", RW, &field<&ui::TMenuItem::ImageIndex>},
    {"RadioItem", "Boolean", RW, &property<&ui::TMenuItem::RadioItem, &ui::TMenuItem::SetRadioItem>},
    {"ShortCut", "TShortCut", RW, &intProperty<&ui::TMenuItem::ShortCut, &ui::TMenuItem::SetShortCut>},
    {"Visible", "Boolean", RW, &property<&ui::TMenuItem::Visible, &ui::TMenuItem::SetVisible>},
    {"OnClick", "TNotifyEvent", RW, &event<&ui::TMenuItem::OnClick>},
};
// Items has no index type here: it is the root item, and the entries are reached through its own
// Items, as in Menu.Items.Items[0]. Handle and WindowHandle are bound to noEffect, in keeping with
// menus that have no window handles.
constexpr MemberRow kMenuMembers[] = {
    {"constructor Create(AOwner: TComponent)", "", RW, &ownerConstructor<ui::TMenu>},
    {"function DispatchCommand(ACommand: Word): Boolean", "", RW, &method<&dispatchCommand>},
    {"function DispatchPopup(AHandle: HMENU): Boolean", "", RW, &noEffect},
    {"function FindItem(Value: Integer; Kind: TFindItemKind): TMenuItem", "", RW, &method<&findItem>},
    {"function GetHelpContext(Value: Integer; ByCommand: Boolean): THelpContext", "", RW, &method<&menuHelpContext>},
    {"function IsRightToLeft: Boolean", "", RW, &method<&menuRightToLeft>},
    {"procedure ParentBiDiModeChanged(AControl: TObject)", "", RW, &noEffect},
    {"procedure ProcessMenuChar(var Message: TWMMenuChar)", "", RW, &noEffect},
    {"Images", "TCustomImageList", RW, &noEffect},
    {"AutoHotkeys", "TMenuAutoFlag", RW, &field<&ui::TMenu::AutoHotkeys>},
    {"AutoLineReduction", "TMenuAutoFlag", RW, &field<&ui::TMenu::AutoLineReduction>},
    {"BiDiMode", "TBiDiMode", RW, &field<&ui::TMenu::BiDiMode>},
    {"Handle", "HMENU", RO, &noEffect},
    {"OwnerDraw", "Boolean", RW, &field<&ui::TMenu::OwnerDraw>},
    {"ParentBiDiMode", "Boolean", RW, &field<&ui::TMenu::ParentBiDiMode>},
    {"WindowHandle", "HWND", RW, &noEffect},
    {"Items", "TMenuItem", RO, &property<&menuItems>},
};
// Merge and Unmerge work on the menu; the OLE members are there for the compiler and do nothing
// when called.
constexpr MemberRow kMainMenuMembers[] = {
    {"procedure Merge(Menu: TMainMenu)", "", RW, &method<&ui::TMainMenu::Merge>},
    {"procedure Unmerge(Menu: TMainMenu)", "", RW, &method<&ui::TMainMenu::Unmerge>},
    {"procedure PopulateOle2Menu(SharedMenu: HMENU; Groups: array of Integer; var Widths: array of LongInt)", "", RW, &noEffect},
    {"procedure GetOle2AcceleratorTable(var AccelTable: HACCEL; var AccelCount: Integer; Groups: array of Integer)", "", RW, &noEffect},
    {"procedure SetOle2MenuHandle(Handle: HMENU)", "", RW, &noEffect},
    {"AutoMerge", "Boolean", RW, &field<&ui::TMainMenu::AutoMerge>},
};
// Create is bound anew so that the constructor makes a TPopupMenu and not the TMenu of the
// parent's row. MenuAnimation is a set and therefore uses bitsField, where Alignment and
// TrackButton hold a single value and use field.
constexpr MemberRow kPopupMenuMembers[] = {
    {"constructor Create(AOwner: TComponent)", "", RW, &ownerConstructor<ui::TPopupMenu>},
    {"procedure Popup(X, Y: Integer)", "", RW, &method<&ui::TPopupMenu::Popup>},
    {"PopupMenu", "TPopupMenu", RW, &storedObject},
    {"PopupMenu", "TPopupMenu", RW, &storedObject},
    {"PopupComponent", "TComponent", RW, &storedObject},
    {"Alignment", "TPopupAlignment", RW, &field<&ui::TPopupMenu::Alignment>},
    {"AutoPopup", "Boolean", RW, &field<&ui::TPopupMenu::AutoPopup>},
    {"HelpContext", "THelpContext", RW, &field<&ui::TPopupMenu::HelpContext>},
    {"MenuAnimation", "TMenuAnimation", RW, &bitsField<&ui::TPopupMenu::MenuAnimation>},
    {"TrackButton", "TTrackButton", RW, &field<&ui::TPopupMenu::TrackButton>},
    {"OnPopup", "TNotifyEvent", RW, &event<&ui::TPopupMenu::OnPopup>},
};
// No object of this class is made, so the rows serve the compiler and have nothing to act on.
constexpr MemberRow kPopupListMembers[] = {
    {"procedure Add(Popup: TPopupMenu)", "", RW, &noEffect},
    {"procedure Remove(Popup: TPopupMenu)", "", RW, &noEffect},
    {"Window", "HWND", RO, &noEffect},
};
// Declared for the same reason as the members of TPopupList: the name has to exist, though there
// is no object behind it.
constexpr MemberRow kMenuItemStackMembers[] = {
    {"procedure ClearItem(AItem: TMenuItem)", "", RW, &noEffect},
};
// Parents stand before their descendants, as TMenu before TMainMenu and TPopupMenu. The parent is
// given twice, as a name for the compiler and as a template argument for the binding, and the two
// have to agree. TControlScrollBar gives no C++ parent, and neither do the classes built on
// NothingMade.
constexpr ClassRow kClasses[] = {
    {"TControlScrollBar", "TPersistent", kForms, &addClass<ui::TControlScrollBar>, kControlScrollBarMembers},
    {"TScrollingWinControl", "TWinControl", kForms, &addClass<ui::TScrollingWinControl, ui::TWinControl>, kScrollingWinControlMembers},
    {"TScrollBox", "TScrollingWinControl", kForms, &addClass<ui::TScrollBox, ui::TScrollingWinControl>, kScrollBoxMembers},
    {"TForm", "TScrollingWinControl", kForms, &addClass<ui::TForm, ui::TScrollingWinControl>, kFormMembers},
    {"TApplication", "TComponent", kForms, &addClass<ui::TApplication, ui::TComponent>, kApplicationMembers},
    {"EMenuError", "Exception", kMenus, &addClass<MenuError>, {}},
    {"TMenuActionLink", "TActionLink", kMenus, &addClass<MenuActionLink>, {}},
    {"TMenuItem", "TComponent", kMenus, &addClass<ui::TMenuItem, ui::TComponent>, kMenuItemMembers},
    {"TMenu", "TComponent", kMenus, &addClass<ui::TMenu, ui::TComponent>, kMenuMembers},
    {"TMainMenu", "TMenu", kMenus, &addClass<ui::TMainMenu, ui::TMenu>, kMainMenuMembers},
    {"TPopupMenu", "TMenu", kMenus, &addClass<ui::TPopupMenu, ui::TMenu>, kPopupMenuMembers},
    {"TPopupList", "TList", kMenus, &addClass<PopupList>, kPopupListMembers},
    {"TMenuItemStack", "TStack", kMenus, &addClass<MenuItemStack>, kMenuItemStackMembers},
};
// A type stands after those its declaration names: TBorderIcon before its set, TCloseAction before
// TCloseEvent. Enumerated values reach the host as ordinals, wsMaximized as 2 for example, so
// their order has to match the constants of the user interface layer. TBorderStyle is another name
// for TFormBorderStyle, so scroll boxes and forms share one list of values.
constexpr TypeRow kTypes[] = {
    {"TIdleEvent", "procedure (Sender: TObject; var Done: Boolean)", kForms},
    {"TScrollBarKind", "(sbHorizontal, sbVertical)", kForms},
    {"TScrollBarInc", "SmallInt", kForms},
    {"TFormBorderStyle", "(bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin)", kForms},
    {"TBorderStyle", "TFormBorderStyle", kForms},
    {"TWindowState", "(wsNormal, wsMinimized, wsMaximized)", kForms},
    {"TFormStyle", "(fsNormal, fsMDIChild, fsMDIForm, fsStayOnTop)", kForms},
    {"TPosition", "(poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter)", kForms},
    {"TPrintScale", "(poNone, poProportional, poPrintToFit)", kForms},
    {"TCloseAction", "(caNone, caHide, caFree, caMinimize)", kForms},
    {"TCloseEvent", "procedure(Sender: TObject; var Action: TCloseAction)", kForms},
    {"TCloseQueryEvent", "procedure(Sender: TObject; var CanClose: Boolean)", kForms},
    {"TBorderIcon", "(biSystemMenu, biMinimize, biMaximize, biHelp)", kForms},
    {"TBorderIcons", "set of TBorderIcon", kForms},
    {"THelpContext", "LongInt", kForms},
    {"HMENU", "Cardinal", kMenus},
    {"HACCEL", "Cardinal", kMenus},
    {"TMenuBreak", "(mbNone, mbBreak, mbBarBreak)", kMenus},
    {"TMenuItemAutoFlag", "(maAutomatic, maManual, maParent)", kMenus},
    {"TMenuAutoFlag", "TMenuItemAutoFlag", kMenus},
    {"TShortCut", "Word", kMenus},
    {"TMenuChangeEvent", "procedure (Sender: TObject; Source: TMenuItem; Rebuild: Boolean)", kMenus},
    {"TFindItemKind", "(fkCommand, fkHandle, fkShortCut)", kMenus},
    {"TPopupAlignment", "(paLeft, paRight, paCenter)", kMenus},
    {"TTrackButton", "(tbRightButton, tbLeftButton)", kMenus},
    {"TMenuAnimations", "(maLeftToRight, maRightToLeft, maTopToBottom, maBottomToTop, maNone)", kMenus},
    {"TMenuAnimation", "set of TMenuAnimations", kMenus},
    {"TCMenuItem", "TMenuItem", kMenus},
};

// The one object that the compile-time and run-time hooks both read, which keeps declarations and
// bindings in step. The second entry is empty because this plug-in has no rows of that kind.
constexpr Table kTable{kTypes, {}, kRoutines, kClasses};

// With both options on the mask is 1 | 2 = 3, with menus alone 2, and with neither 0, which
// matches no row.
uint8_t partsOf(const FormsImportOptions& o) {
  return uint8_t((o.EnableForms ? kForms : 0) | (o.EnableMenus ? kMenus : 0));
}

}  // namespace

// Hands the table to code outside this file, where the unnamed namespace hides kTable itself. The
// reference stays valid for the whole run, as the table is static.
const visual::Table& visual::FormsTable() { return kTable; }

// The mask is worked out from the options at this moment, so they have to be set before the script
// is compiled.
void TPSImport_Forms::CompileImport2(script::TPSScript& script) { DeclareTable(script, kTable, partsOf(Options)); }

// Works out the mask again instead of keeping the earlier one. Options changed between compiling
// and running would make the bindings differ from the declarations.
void TPSImport_Forms::ExecImport2(script::TPSScript& script) { BindTable(script, kTable, partsOf(Options)); }

// The answer comes from the script alone; the options for forms and menus play no part in it.
bool TPSImport_Forms::NeededBy(const script::TPSScript& script) const { return visual::NamedBy(script); }

}  // namespace ostrel::bindings
