// Both sides of the visual plug-ins, read from their tables (VisualTable.h).
#include "VisualTable.h"

#include <cctype>
#include <memory>

#include "ostrel/script/Script.h"
#include "ostrel/ui/Graphics.h"
#include "ostrel/vm/Memory.h"

namespace ostrel::bindings::visual {

namespace {

// Makes the side table's name keys independent of case. The cast matters because toupper is
// undefined for a negative char other than EOF.
std::string upper(std::string_view s) {
  std::string out(s);
  for (char& ch : out) ch = char(std::toupper(static_cast<unsigned char>(ch)));
  return out;
}

// One shared bit is enough: row part 0x02 passes with parts 0x03 but not with 0x01. A member left
// at the default 0xFF passes for any nonzero parts.
bool enabled(uint8_t rowPart, uint8_t parts) { return (rowPart & parts) != 0; }

// The comparison is exact, case included. Null means the parent is not a row of this table, though
// another table may hold it.
const ClassRow* rowNamed(const Table& table, std::string_view name) {
  for (const ClassRow& row : table.classes)
    if (row.name == name) return &row;
  return nullptr;
}

// ---- compile time ---------------------------------------------------------------------------------

std::vector<std::string_view> topLevelNames() {
  std::vector<std::string_view> names{"Self", "Application"};
  const auto add = [&names](std::string_view name) { names.push_back(name); };
  // Rows count whatever their part, since the options are not consulted here.
  for (const Table* table : {&ControlsTable(), &FormsTable(), &StdCtrlsTable()}) {
    for (const TypeRow& type : table->types) {
      add(type.name);
      // A script may use an enumerated value without ever naming its type, so the values are
      // listed too.
      forEachEnumValue(type.declaration, add);
    }
    for (const ConstantRow& constant : table->constants) add(constant.name);
    for (const VisualRoutine& routine : table->routines) add(memberName(routine.routine.declaration));
    for (const ClassRow& cls : table->classes) add(cls.name);
  }
  return names;
}

// Recursion puts the parent in first, so rows may stand in any order in the table. It does not
// look at the parent's part: an enabled class brings in its ancestors from this table even when
// their own part is off.
void declareClass(front::TPSPascalCompiler& c, const Table& table, const ClassRow& row) {
  if (c.FindClass(row.name) != nullptr) return;
  if (const ClassRow* parent = rowNamed(table, row.parent)) declareClass(c, table, *parent);
  // A parent nobody registers (TActionLink, TList, TStack) leaves the class without one.
  checkDeclared(c.AddClassN(c.FindClass(row.parent), row.name) != nullptr, row.name);
}

bool isIdentChar(char ch) { return std::isalnum(static_cast<unsigned char>(ch)) != 0 || ch == '_'; }

// Whether a type the declaration names after a ":" is unknown to the compiler.
bool namesUnknownType(front::TPSPascalCompiler& c, std::string_view declaration) {
  // Each colon is followed by one type name, the result type included: "function F(A: Integer):
  // TIcon" looks up Integer, then TIcon.
  for (std::size_t colon = declaration.find(':'); colon != std::string_view::npos;
       colon = declaration.find(':', colon + 1)) {
    std::size_t start = colon + 1;
    while (start < declaration.size() && declaration[start] == ' ') ++start;
    std::size_t end = start;
    while (end < declaration.size() && isIdentChar(declaration[end])) ++end;
    std::string_view name = declaration.substr(start, end - start);
    if (upper(name) == "ARRAY") continue;  // "array of T": T follows, checked by the compiler
    if (!name.empty() && c.FindType(name) == nullptr) return true;
  }
  return false;
}

// The class must already be declared, as the lookup is dereferenced unchecked; DeclareTable does
// that in its first pass.
void declareMembers(front::TPSPascalCompiler& c, const ClassRow& row, uint8_t parts) {
  front::TPSCompileTimeClass& cls = *c.FindClass(row.name);
  for (const MemberRow& m : row.members) {
    if (!enabled(m.part, parts)) continue;
    // A type that nothing registers (TIcon, TCustomImageList, ...) leaves its member out.
    if (m.IsMethod()) {
      // Registration is tried first and the reason sought only on refusal. A declaration refused
      // although its types are known hands false to checkDeclared, so a mistake in a row is not
      // taken for a missing type.
      if (!cls.RegisterMethod(m.text)) checkDeclared(namesUnknownType(c, m.text), m.text);
    } else if (!cls.RegisterProperty(m.text, m.types, m.access)) {
      checkDeclared(!allTypesKnown(c, m.types), m.text);
    }
  }
}

// ---- run time -------------------------------------------------------------------------------------

void addClassRow(vm::TPSRuntimeClassImporter& importer, const Table& table, const ClassRow& row) {
  if (importer.FindClass(row.name) != nullptr) return;
  // The parent has to exist before the row's adder runs, because the adder finds it through
  // parentClass and would otherwise add the class without it.
  if (const ClassRow* parent = rowNamed(table, row.parent)) addClassRow(importer, table, *parent);
  row.add(importer, row);
}

// Slot -1 is the result. Without storage there is nothing to write; a class result takes a nil
// handle, and other types take integer 0.
void setZeroResult(vm::TPSClassCall& c) {
  const vm::TPSSlotValue r = vm::slotValue(c.Stack, -1);
  if (r.Data == nullptr) return;
  if (r.Type->BaseType == vm::tcClass) vm::setSlotObjectHandle(c.Stack, -1, nullptr);
  else c.Stack.SetInt(-1, 0);
}

}  // namespace

bool NamedBy(const script::TPSScript& script) {
  // Built on the first call and kept, since the list depends on the tables alone and not on the
  // script.
  static const std::vector<std::string_view> names = topLevelNames();
  return script.NamesAny(names);
}

void DeclareTable(script::TPSScript& script, const Table& table, uint8_t parts) {
  front::TPSPascalCompiler& c = script.Comp();
  for (const ClassRow& row : table.classes)
    if (enabled(row.part, parts)) declareClass(c, table, row);
  for (const TypeRow& type : table.types)
    if (enabled(type.part, parts)) checkDeclared(c.AddTypeS(type.name, type.declaration) != nullptr, type.name);
  // The casts keep the low 32 bits and reread them as signed: 0x80000005 (2147483653) becomes
  // -2147483643.
  for (const ConstantRow& constant : table.constants)
    if (enabled(constant.part, parts))
      c.AddConstantN(constant.name, "Integer")->SetInt(int32_t(uint32_t(uint64_t(constant.value))));
  // The part sits outside the routine row, so routines are passed on one at a time, each as a span
  // of length 1.
  for (const VisualRoutine& routine : table.routines)
    if (enabled(routine.part, parts)) registerRoutines(script, std::span(&routine.routine, 1));
  // Members wait for a pass of their own because their declarations may name a class from a later
  // row or one of the types above.
  for (const ClassRow& row : table.classes)
    if (enabled(row.part, parts)) declareMembers(c, row, parts);
}

void BindTable(script::TPSScript& script, const Table& table, uint8_t parts) {
  vm::TPSRuntimeClassImporter& importer = script.ClassImporter();
  // Lives as long as the bindings: past the script's objects, whose destruction it hears of.
  auto side = std::make_shared<ObjectSideTable>(importer.Objects());
  // The callback does nothing when run; its captured pointer keeps the side table alive. The
  // binders hold only raw pointers to the table, which would dangle once this function returned.
  importer.AtEnd([side] {});
  for (const ClassRow& row : table.classes)
    if (enabled(row.part, parts)) addClassRow(importer, table, row);
  for (const ClassRow& row : table.classes) {
    if (!enabled(row.part, parts)) continue;
    vm::TPSRuntimeClass& cls = *importer.FindClass(row.name);
    for (const MemberRow& m : row.members) {
      if (!enabled(m.part, parts)) continue;
      // A method row holds a whole declaration, from which the name is taken; a property row's
      // text is already the name.
      const std::string_view name = m.IsMethod() ? memberName(m.text) : m.text;
      // The Bind is a temporary, so a binder must copy out whatever its callbacks use later.
      m.bind(Bind{importer, cls, row.name, name, m, *side});
    }
  }
}

// Null when the parent was never added; addClass then makes the class a root.
vm::TPSRuntimeClass* parentClass(vm::TPSRuntimeClassImporter& importer, const ClassRow& row) {
  return importer.FindClass(row.parent);
}

// ---- Side table -----------------------------------------------------------------------------------

ObjectSideTable::ObjectSideTable(vm::TPSObjectRegistry& registry) : registry_(registry) {
  ui::AddComponentObserver(this);
}

// The observer list holds this object's address, so it must be withdrawn before the object goes.
ObjectSideTable::~ObjectSideTable() { ui::RemoveComponentObserver(this); }

vm::ProcPtrValue ObjectSideTable::Event(const void* object, std::string_view name) const {
  auto it = events_.find(Key(object, upper(name)));
  return it == events_.end() ? vm::ProcPtrValue{} : it->second;
}

void ObjectSideTable::SetEvent(const void* object, std::string_view name, const vm::ProcPtrValue& value) {
  // An empty procedure value means nil and removes the entry, so reading it back gives the same
  // empty value as an event never set.
  if (value.ProcIndex == 0 && value.Code == nullptr) events_.erase(Key(object, upper(name)));
  else events_[Key(object, upper(name))] = value;
}

void* ObjectSideTable::Object(const void* object, std::string_view name) const {
  auto it = objects_.find(Key(object, upper(name)));
  // The handle is checked on each read, because the referenced object can go while the holder and
  // its entry remain.
  if (it == objects_.end() || registry_.Find(it->second) == nullptr) return nullptr;
  return it->second;
}

void ObjectSideTable::SetObject(const void* object, std::string_view name, void* handle) {
  if (handle == nullptr) objects_.erase(Key(object, upper(name)));
  else objects_[Key(object, upper(name))] = handle;
}

void ObjectSideTable::TrackPart(const void* object, void* handle) {
  if (handle == nullptr) return;
  // partProperty calls this on every read, so without the search the same handle would pile up.
  auto [first, last] = parts_.equal_range(object);
  for (auto it = first; it != last; ++it)
    if (it->second == handle) return;
  parts_.emplace(object, handle);
}

// Entries are keyed by address, so they must go with the object: a later object at the same
// address would otherwise inherit its events and references.
void ObjectSideTable::ObjectDestroyed(ui::TPersistent& object) {
  const void* key = &object;
  // Keys sort by object first: its entries are one run.
  auto eraseRun = [key](auto& map) {
    auto it = map.lower_bound(Key(key, std::string()));
    while (it != map.end() && it->first.first == key) it = map.erase(it);
  };
  eraseRun(events_);
  eraseRun(objects_);
  auto [first, last] = parts_.equal_range(key);
  // The part may have left the registry already, hence the lookup before Forget.
  for (auto it = first; it != last; ++it)
    if (const vm::TPSObjectRegistry::Entry* e = registry_.Find(it->second)) registry_.Forget(e->Object);
  parts_.erase(first, last);
}

// ---- Binders --------------------------------------------------------------------------------------

void storedEvent(const Bind& b) {
  ObjectSideTable* side = &b.side;
  const std::string name(b.member);
  vm::TPSRuntimeClassMember& m = b.cls.RegisterMember(
      b.member, vm::mkEventProperty,
      [side, name](vm::TPSClassCall& c) {
        vm::store(vm::classfn::procPtrSlot(c, -1), side->Event(c.Object, name));
        return true;
      },
      [side, name](vm::TPSClassCall& c) {
        // The new value arrives in the first parameter, while the getter above answers in slot -1.
        side->SetEvent(c.Object, name, vm::load<vm::ProcPtrValue>(vm::classfn::procPtrSlot(c, c.Param(0))));
        return true;
      });
  m.Modes = std::string(1, '\x01');
}

void storedObject(const Bind& b) {
  ObjectSideTable* side = &b.side;
  const std::string name(b.member);
  vm::TPSRuntimeClassMember& m = b.cls.RegisterMember(
      b.member, vm::mkProperty,
      [side, name](vm::TPSClassCall& c) {
        vm::setSlotObjectHandle(c.Stack, -1, side->Object(c.Object, name));
        return true;
      },
      [side, name](vm::TPSClassCall& c) {
        void* handle = vm::slotObjectHandle(c.Stack, c.Param(0));
        // A stale handle is refused before the table changes, so the earlier reference survives
        // the fault. Nil passes and clears the entry.
        if (handle != nullptr && c.Importer.Objects().Find(handle) == nullptr)
          throw vm::ClassFault(vm::erCustomError, std::string(vm::kStaleObjectText));
        side->SetObject(c.Object, name, handle);
        return true;
      });
  m.Modes = std::string(1, '\x01');
}

void noResource(const Bind& b) {
  const std::string text = std::string(b.className) + "." + std::string(b.member) + ": the program has no resources";
  // The message is built once at binding; the call throws without looking at its arguments.
  b.cls.RegisterMember(b.member, vm::mkMethod,
                       [text](vm::TPSClassCall&) -> bool { throw vm::ClassFault(vm::erCustomError, text); });
}

void noEffect(const Bind& b) {
  auto zero = [](vm::TPSClassCall& c) {
    // The same callback serves functions, procedures and property reads; only a call with a result
    // has a slot to fill.
    if (c.HasResult) setZeroResult(c);
    return true;
  };
  if (b.row.IsMethod()) b.cls.RegisterMember(b.member, vm::mkMethod, zero);
  else b.cls.RegisterMember(b.member, vm::mkProperty, zero, [](vm::TPSClassCall&) { return true; });
}

std::string controlText(ui::TControl& c) { return c.Text(); }
void setControlText(ui::TControl& c, std::string text) { c.SetText(std::move(text)); }
int32_t controlColor(ui::TControl& c) { return c.Color(); }
void setControlColor(ui::TControl& c, int32_t color) { c.SetColor(color); }
ui::TFont* controlFont(ui::TControl& c) { return &c.Font(); }
// Assigns into the control's own font instead of swapping the object, so handles to that font stay
// good. A nil font raises a null pointer fault through required.
void setControlFont(ui::TControl& c, ui::TFont* font) { c.Font().Assign(required(font)); }
ui::TCanvas* controlCanvas(ui::TControl& c) { return &c.Canvas(); }

}  // namespace ostrel::bindings::visual
