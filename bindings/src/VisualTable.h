// The visual plug-ins (controls, forms, standard controls) as tables: each row holds what the
// compiler is told (a type, a constant, a routine, a class, a method's declaration or a property's
// name, type and access) and, side by side, the binder that gives that member its run-time side.
// The compile-time and run-time hooks of the three plug-ins read the same rows (VisualTable.cpp),
// so a declared member cannot be left without its binding; the tests walk the tables to prove it.
//
// Rows belong to parts (bits of `part`) that the plug-ins' options switch on and off.
#pragma once

#include <bitset>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "DeclarationText.h"
#include "RoutineTable.h"
#include "ostrel/front/CompileTimeClasses.h"
#include "ostrel/ui/Controls.h"
#include "ostrel/ui/Graphics.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/ScriptCall.h"

namespace ostrel::script {
class TPSScript;
}

namespace ostrel::bindings::visual {

// Per-object values the component layer has no field for (drag and owner-draw events, popup menus
// of controls) and the parts of objects (fonts, item lists, scroll bars) handed to the script, so
// their handles go stale with the object that holds them. One per plug-in and class importer.
class ObjectSideTable : public ui::TComponentObserver {
 public:
  explicit ObjectSideTable(vm::TPSObjectRegistry& registry);
  ~ObjectSideTable() override;
  ObjectSideTable(const ObjectSideTable&) = delete;
  ObjectSideTable& operator=(const ObjectSideTable&) = delete;

  vm::ProcPtrValue Event(const void* object, std::string_view name) const;
  void SetEvent(const void* object, std::string_view name, const vm::ProcPtrValue& value);
  // An object reference kept by handle: a freed object reads as nil.
  void* Object(const void* object, std::string_view name) const;
  void SetObject(const void* object, std::string_view name, void* handle);
  // `handle` names a part of `object`: it goes stale when `object` is destroyed.
  void TrackPart(const void* object, void* handle);

  void ObjectDestroyed(ui::TPersistent& object) override;

 private:
  using Key = std::pair<const void*, std::string>;
  vm::TPSObjectRegistry& registry_;
  std::map<Key, vm::ProcPtrValue> events_;
  std::map<Key, void*> objects_;
  std::multimap<const void*, void*> parts_;
};

constexpr front::TPSPropertyAccess RW = front::TPSPropertyAccess::ReadWrite;
constexpr front::TPSPropertyAccess RO = front::TPSPropertyAccess::ReadOnly;

// What stands behind a declared class nothing is ever made of (drag objects, classes whose
// parents no plug-in registers): the importer needs one C++ type per class.
template <int Id>
class NothingMade {
 public:
  virtual ~NothingMade() = default;
};

struct MemberRow;

// What a member's binder gets.
struct Bind {
  vm::TPSRuntimeClassImporter& importer;
  vm::TPSRuntimeClass& cls;
  std::string_view className;  // as declared
  std::string_view member;     // the member's name as declared
  const MemberRow& row;
  ObjectSideTable& side;
};
using Binder = void (*)(const Bind&);

struct TypeRow {
  std::string_view name;
  std::string_view declaration;
  uint8_t part;
};

struct ConstantRow {
  std::string_view name;
  int64_t value;  // an Integer (colours above 0x7FFFFFFF keep their 32 bits)
  uint8_t part;
};

struct VisualRoutine {
  RoutineRow routine;
  uint8_t part;
};

struct MemberRow {
  std::string_view text;   // a method's full declaration, or a property's name
  std::string_view types;  // a property's type, then its index types; empty for a method
  front::TPSPropertyAccess access;
  Binder bind;
  uint8_t part = 0xFF;  // a part of its own within its class's (stream members)
  bool IsMethod() const { return types.empty(); }
};

struct ClassRow;
using ClassAdder = vm::TPSRuntimeClass& (*)(vm::TPSRuntimeClassImporter& importer, const ClassRow& row);

struct ClassRow {
  std::string_view name;
  std::string_view parent;  // a class of this table, of another plug-in, or one nobody registers
  uint8_t part;
  ClassAdder add;
  std::span<const MemberRow> members;
};

struct Table {
  std::span<const TypeRow> types;
  std::span<const ConstantRow> constants;
  std::span<const VisualRoutine> routines;
  std::span<const ClassRow> classes;
};

const Table& ControlsTable();
const Table& FormsTable();
const Table& StdCtrlsTable();

// Whether the script names anything the three visual plug-ins declare at the top (a class, type,
// enumerated value, constant or routine of their tables), or Self or Application, the host's
// objects of their classes. The three are declared together or not at all: they build on one
// another in both directions.
bool NamedBy(const script::TPSScript& script);

// Declares the enabled parts of `table` to the compiler that is compiling: the classes first (the
// event types name them), then types, constants, routines and the classes' members. A property or
// method whose types nothing registers is left out.
void DeclareTable(script::TPSScript& script, const Table& table, uint8_t parts);
// Adds the enabled classes to the class importer and binds each member row.
void BindTable(script::TPSScript& script, const Table& table, uint8_t parts);

// ---- Class adders ---------------------------------------------------------------------------------

vm::TPSRuntimeClass* parentClass(vm::TPSRuntimeClassImporter& importer, const ClassRow& row);

// The C++ class T below the script's parent class, whose C++ class is Parent when given (a root
// of the C++ side shown under a script-side ancestor otherwise). A component with a constructor
// taking its owner gets the virtual "Create" of its own, so each class builds itself.
template <class T, class Parent = void>
vm::TPSRuntimeClass& addClass(vm::TPSRuntimeClassImporter& importer, const ClassRow& row) {
  vm::TPSRuntimeClass* parent = parentClass(importer, row);
  vm::TPSRuntimeClass* cls = nullptr;
  if constexpr (!std::is_void_v<Parent>) {
    if (importer.ClassOf<Parent>() != nullptr) cls = &importer.Add<T, Parent>(row.name);
  }
  if (cls == nullptr) cls = parent != nullptr ? &importer.AddUnder<T>(row.name, *parent) : &importer.Add<T>(row.name);
  if constexpr (std::is_constructible_v<T, ui::TComponent*> && !std::is_abstract_v<T>)
    vm::RegisterClassConstructor<T, ui::TComponent*>(*cls, "Create", true);
  return *cls;
}

// ---- Member binders -------------------------------------------------------------------------------

template <auto Fn>
void method(const Bind& b) {
  vm::RegisterClassMethod<Fn>(b.cls, b.member);
}
template <auto Fn>
void virtualMethod(const Bind& b) {
  vm::RegisterClassMethod<Fn>(b.cls, b.member, true);
}
template <auto Get, auto Set = nullptr>
void property(const Bind& b) {
  vm::RegisterClassProperty<Get, Set>(b.cls, b.member);
}
// A property whose value is a part of the object (its font, items, scroll bar): the part's
// handle goes stale with the object.
template <auto Get, auto Set = nullptr>
void partProperty(const Bind& b) {
  vm::TPSRuntimeClassMember& m = vm::RegisterClassProperty<Get, Set>(b.cls, b.member);
  m.Call = [read = std::move(m.Call), side = &b.side](vm::TPSClassCall& c) {
    const bool ok = read(c);
    side->TrackPart(c.Object, vm::slotObjectHandle(c.Stack, -1));
    return ok;
  };
}
template <class T>
void ownerConstructor(const Bind& b) {
  vm::RegisterClassConstructor<T, ui::TComponent*>(b.cls, b.member, true);
}
template <class T>
void plainConstructor(const Bind& b) {
  vm::RegisterClassConstructor<T>(b.cls, b.member, false);
}
// A constructor without parameters that each class below registers for itself (addClass does not
// for classes other than components).
template <class T>
void virtualConstructor(const Bind& b) {
  vm::RegisterClassConstructor<T>(b.cls, b.member, true);
}
// An event held in the object's std::function field.
template <auto Field>
void event(const Bind& b) {
  vm::RegisterClassEvent<Field>(b.cls, b.member);
}

// An event whose host signature differs from the script's type: Adapter holds the script's
// handler (a vm::ScriptHandler, member `script`) and converts the arguments both ways.
template <auto Field, class Adapter>
void adaptedEvent(const Bind& b) {
  using C = typename vm::scriptcall::FunctionField<decltype(Field)>::Class;
  vm::classfn::requireClass<C>(b.cls);
  vm::TPSRuntimeClassMember& m = b.cls.RegisterMember(
      b.member, vm::mkEventProperty,
      [](vm::TPSClassCall& c) {
        const Adapter* a = (static_cast<C*>(c.Object)->*Field).template target<Adapter>();
        vm::store(vm::classfn::procPtrSlot(c, -1), a != nullptr ? a->script.target : vm::ProcPtrValue{});
        return true;
      },
      [](vm::TPSClassCall& c) {
        const auto value = vm::load<vm::ProcPtrValue>(vm::classfn::procPtrSlot(c, c.Param(0)));
        vm::scriptcall::checkEventTarget(c.Exec, value, decltype(Adapter::script)::Modes());
        auto& field = static_cast<C*>(c.Object)->*Field;
        if (value.ProcIndex == 0 && value.Code == nullptr) field = nullptr;
        else field = Adapter{{c.Exec.LoadToken(), value}};
        return true;
      });
  m.Modes = std::string(1, '\x01');
}

// An event the component layer never fires (drags, owner drawing): assignable and read back.
void storedEvent(const Bind& b);
// An object reference the component layer has no field for: kept and read back (nil once freed).
void storedObject(const Bind& b);
// Loading from the program's resources: the runtime has none, so "<Class>.<Member>: the program
// has no resources".
void noResource(const Bind& b);
// A member with nothing to do on this platform (window handles, OLE, MDI, clipboard formats,
// hints, help): a function gives 0, False or nil, a property reads so and ignores what is written,
// a procedure does nothing.
void noEffect(const Bind& b);

// ---- Values between the script and the component layer ----------------------------------------------

// Sets of up to 16 elements held as bits.
using SetBits = std::bitset<16>;
inline SetBits toSet(unsigned bits) { return SetBits(bits); }
inline unsigned fromSet(const SetBits& set) { return unsigned(set.to_ulong()); }

// How a value of the component classes of type T reaches the script: as itself (Boolean,
// text), as an Integer (enumerations, bytes, words), or as a set's bits (V = SetBits).
template <class T>
using ScriptValue = std::conditional_t<std::is_same_v<T, bool> || std::is_same_v<T, std::string>, T, int32_t>;

template <class V, class T>
V toScript(const T& value) {
  if constexpr (std::is_same_v<V, SetBits>) return toSet(unsigned(value));
  else return V(value);
}
template <class T, class V>
T fromScript(const V& value) {
  if constexpr (std::is_same_v<V, SetBits>) return static_cast<T>(fromSet(value));
  else return static_cast<T>(value);
}

// A public field of a component class.
template <class>
struct FieldOf;
template <class C, class T>
struct FieldOf<T C::*> {
  using Class = C;
  using Type = T;
};
template <auto Field>
using FieldClass = typename FieldOf<decltype(Field)>::Class;
template <auto Field>
using FieldType = typename FieldOf<decltype(Field)>::Type;

template <auto Field, class V>
V getField(FieldClass<Field>& c) {
  return toScript<V>(c.*Field);
}
template <auto Field, class V>
void setField(FieldClass<Field>& c, V v) {
  c.*Field = fromScript<FieldType<Field>>(v);
}
// A property that is a public field of the component class: read back as written.
template <auto Field, class V = ScriptValue<FieldType<Field>>>
void field(const Bind& b) {
  vm::RegisterClassProperty<&getField<Field, V>, &setField<Field, V>>(b.cls, b.member);
}
template <auto Field>
void bitsField(const Bind& b) {
  field<Field, SetBits>(b);
}

// A getter and setter pair of a component class whose values are small integers or set bits.
template <class>
struct Accessor;
template <class C, class R>
struct Accessor<R (C::*)() const> {
  using Class = C;
};
template <class C, class A>
struct Accessor<void (C::*)(A)> {
  using Class = C;
  using Value = std::remove_cvref_t<A>;
};
template <auto Fn>
using AccessorClass = typename Accessor<decltype(Fn)>::Class;

template <auto Get, class V>
V getAs(AccessorClass<Get>& c) {
  return toScript<V>((c.*Get)());
}
template <auto Set, class V>
void setAs(AccessorClass<Set>& c, V v) {
  (c.*Set)(fromScript<typename Accessor<decltype(Set)>::Value>(v));
}
template <auto Get, auto Set = nullptr, class V = int32_t>
void intProperty(const Bind& b) {
  if constexpr (std::is_null_pointer_v<decltype(Set)>) vm::RegisterClassProperty<&getAs<Get, V>>(b.cls, b.member);
  else vm::RegisterClassProperty<&getAs<Get, V>, &setAs<Set, V>>(b.cls, b.member);
}
template <auto Get, auto Set>
void setProperty(const Bind& b) {
  intProperty<Get, Set, SetBits>(b);
}

// ---- Event adapters -------------------------------------------------------------------------------

using vm::ScriptHandler;

struct KeyAdapter {  // TKeyEvent
  ScriptHandler<void, ui::TComponent&, int32_t&, SetBits> script;
  void operator()(ui::TComponent& sender, uint16_t& key, uint16_t shift) const {
    int32_t k = key;
    script(sender, k, toSet(shift));
    key = uint16_t(k);
  }
};
struct KeyPressAdapter {  // TKeyPressEvent
  ScriptHandler<void, ui::TComponent&, int32_t&> script;
  void operator()(ui::TComponent& sender, char& key) const {
    int32_t k = uint8_t(key);
    script(sender, k);
    key = char(k);
  }
};
struct MouseAdapter {  // TMouseEvent
  ScriptHandler<void, ui::TComponent&, ui::TMouseButton, SetBits, int32_t, int32_t> script;
  void operator()(ui::TComponent& sender, uint8_t button, uint16_t shift, int32_t x, int32_t y) const {
    script(sender, ui::TMouseButton(button), toSet(shift), x, y);
  }
};
struct MouseMoveAdapter {  // TMouseMoveEvent
  ScriptHandler<void, ui::TComponent&, SetBits, int32_t, int32_t> script;
  void operator()(ui::TComponent& sender, uint16_t shift, int32_t x, int32_t y) const {
    script(sender, toSet(shift), x, y);
  }
};

template <auto Field>
void keyEvent(const Bind& b) {
  adaptedEvent<Field, KeyAdapter>(b);
}
template <auto Field>
void mouseEvent(const Bind& b) {
  adaptedEvent<Field, MouseAdapter>(b);
}

// Binders shared by the tables: TControl's events and stored-only fields, by the names the
// classes declare them with.
inline constexpr Binder kOnClick = &event<&ui::TControl::OnClick>;
inline constexpr Binder kOnDblClick = &event<&ui::TControl::OnDblClick>;
inline constexpr Binder kOnEnter = &event<&ui::TControl::OnEnter>;
inline constexpr Binder kOnExit = &event<&ui::TControl::OnExit>;
inline constexpr Binder kOnResize = &event<&ui::TControl::OnResize>;
inline constexpr Binder kOnChange = &event<&ui::TControl::OnChange>;
inline constexpr Binder kOnPaint = &event<&ui::TControl::OnPaint>;
inline constexpr Binder kOnKeyDown = &keyEvent<&ui::TControl::OnKeyDown>;
inline constexpr Binder kOnKeyUp = &keyEvent<&ui::TControl::OnKeyUp>;
inline constexpr Binder kOnKeyPress = &adaptedEvent<&ui::TControl::OnKeyPress, KeyPressAdapter>;
inline constexpr Binder kOnMouseDown = &mouseEvent<&ui::TControl::OnMouseDown>;
inline constexpr Binder kOnMouseUp = &mouseEvent<&ui::TControl::OnMouseUp>;
inline constexpr Binder kOnMouseMove = &adaptedEvent<&ui::TControl::OnMouseMove, MouseMoveAdapter>;
inline constexpr Binder kParentColor = &field<&ui::TControl::ParentColor>;
inline constexpr Binder kParentFont = &field<&ui::TControl::ParentFont>;
inline constexpr Binder kParentShowHint = &field<&ui::TControl::ParentShowHint>;
inline constexpr Binder kCtl3D = &field<&ui::TControl::Ctl3D>;
inline constexpr Binder kParentCtl3D = &field<&ui::TControl::ParentCtl3D>;
inline constexpr Binder kDragCursor = &field<&ui::TControl::DragCursor>;
inline constexpr Binder kDragMode = &field<&ui::TControl::DragMode>;
inline constexpr Binder kParent = &property<&ui::TControl::Parent, &ui::TControl::SetParent>;

// Caption, Text, Color and Font of every control.
std::string controlText(ui::TControl& c);
void setControlText(ui::TControl& c, std::string text);
int32_t controlColor(ui::TControl& c);
void setControlColor(ui::TControl& c, int32_t color);
ui::TFont* controlFont(ui::TControl& c);
void setControlFont(ui::TControl& c, ui::TFont* font);
inline constexpr Binder kText = &property<&controlText, &setControlText>;
inline constexpr Binder kColor = &property<&controlColor, &setControlColor>;
inline constexpr Binder kFont = &partProperty<&controlFont, &setControlFont>;
// A bitmap the object holds (a button's Glyph, a menu item's Bitmap): the script gets the object's
// own; assigning one copies its picture, nil empties it.
template <class>
struct BitmapGetter;
template <class C>
struct BitmapGetter<ui::TBitmap& (C::*)()> {
  using Class = C;
};
template <auto Get>
ui::TBitmap* ownBitmap(typename BitmapGetter<decltype(Get)>::Class& c) {
  return &(c.*Get)();
}
template <auto Get>
void setOwnBitmap(typename BitmapGetter<decltype(Get)>::Class& c, ui::TBitmap* bitmap) {
  if (bitmap != nullptr) (c.*Get)().Assign(*bitmap);
  else (c.*Get)().SetImage(nullptr);
}
template <auto Get>
void bitmapProperty(const Bind& b) {
  partProperty<&ownBitmap<Get>, &setOwnBitmap<Get>>(b);
}
// The Canvas of forms, paint boxes, labels and lists.
ui::TCanvas* controlCanvas(ui::TControl& c);
inline constexpr Binder kCanvas = &partProperty<&controlCanvas>;

// An object parameter the member cannot do without.
template <class T>
T& required(T* object) {
  if (object == nullptr) throw vm::ClassFault(vm::erNullPointerException);
  return *object;
}

}  // namespace ostrel::bindings::visual
