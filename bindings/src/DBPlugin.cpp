#include "ostrel/bindings/DBPlugin.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "DBTable.h"
#include "DeclarationText.h"
#include "ostrel/front/Compiler.h"
#include "ostrel/front/CompilerException.h"
#include "ostrel/script/Script.h"
#include "ostrel/ui/Component.h"
#include "ostrel/vm/ClassHostFunction.h"
#include "ostrel/vm/ClassImporter.h"

namespace ostrel::bindings {

namespace {

using db::ClassRow;
using db::kClasses;

constexpr std::size_t kNoRow = std::size(kClasses);

constexpr std::size_t rowIndex(std::string_view name) {
  for (std::size_t i = 0; i < std::size(kClasses); ++i)
    if (kClasses[i].name == name) return i;
  return kNoRow;
}

// Whether a class is a component: those can be created, the others refuse their constructors.
constexpr bool isComponent(const ClassRow& row) {
  std::string_view parent = row.parent;
  while (rowIndex(parent) != kNoRow) parent = kClasses[rowIndex(parent)].parent;
  return parent == "TComponent";
}

// ---- compile time -------------------------------------------------------------------------------

// Parents first; a parent of another plug-in that is missing leaves the class without one.
void declareClass(front::TPSPascalCompiler& c, const ClassRow& row) {
  if (c.FindClass(row.name) != nullptr) return;
  if (const std::size_t parent = rowIndex(row.parent); parent != kNoRow) declareClass(c, kClasses[parent]);
  checkDeclared(c.AddClassN(c.FindClass(row.parent), row.name) != nullptr, row.name);
}

void declareMembers(front::TPSPascalCompiler& c, const ClassRow& row) {
  front::TPSCompileTimeClass& cls = *c.FindClass(row.name);
  for (std::string_view method : row.methods) checkDeclared(cls.RegisterMethod(method), method);
  for (const db::DbProperty& p : row.properties) {
    // A type that nothing registers leaves its property out, as the list of the header says.
    if (!cls.RegisterProperty(p.name, p.types, p.access)) checkDeclared(!allTypesKnown(c, p.types), p.name);
  }
  if (!row.defaultProperty.empty()) checkDeclared(cls.SetDefaultProperty(row.defaultProperty), row.defaultProperty);
}

// ---- run time -----------------------------------------------------------------------------------

// What stands behind a data-access class that is no component: nothing is ever made of it (its
// constructors refuse), but the importer needs one C++ type per class to tell them apart.
class DbObjectBase {
 public:
  virtual ~DbObjectBase() = default;
};
template <std::size_t I>
class DbObject final : public DbObjectBase {};

// A data-access component: one C++ class per script class, deriving as the script's classes do,
// so the members of TComponent (owner, name, tag) and of the class's ancestors reach it.
template <std::size_t I>
class DbComponent;
template <std::size_t I>
using ComponentParent =
    std::conditional_t<rowIndex(kClasses[I].parent) == kNoRow, ui::TComponent, DbComponent<rowIndex(kClasses[I].parent)>>;

template <std::size_t I>
class DbComponent : public ComponentParent<I> {
 public:
  explicit DbComponent(ui::TComponent* owner) : ComponentParent<I>(owner) {}
  std::string ClassName() const override { return std::string(kClasses[I].name); }
};

// Members are numbered per row: its methods, then its properties, then "Create".
std::string_view memberAt(const ClassRow& row, std::size_t member) {
  if (member < row.methods.size()) return memberName(row.methods[member]);
  member -= row.methods.size();
  return member < row.properties.size() ? row.properties[member].name : "Create";
}

std::size_t createMember(const ClassRow& row) { return row.methods.size() + row.properties.size(); }

// Every script starts by binding hundreds of these, so a refusal holds only where its text comes
// from (small enough for std::function to keep without allocating) and spells it out when called.
vm::TPSClassMemberProc refusal(const ClassRow& row, std::size_t member) {
  return [&row, member](vm::TPSClassCall&) -> bool {
    throw vm::ClassFault(vm::erCustomError, std::string(row.name) + "." + std::string(memberAt(row, member)) +
                                                ": no data set storage is available");
  };
}

void bindMembers(vm::TPSRuntimeClass& cls, const ClassRow& row) {
  for (std::size_t i = 0; i < row.methods.size(); ++i) {
    if (row.methods[i].starts_with("constructor")) continue;  // "Create", bound below
    cls.RegisterMember(memberName(row.methods[i]), vm::mkMethod, refusal(row, i));
  }
  for (std::size_t i = 0; i < row.properties.size(); ++i) {
    const db::DbProperty& p = row.properties[i];
    const std::size_t member = row.methods.size() + i;
    cls.RegisterMember(p.name, vm::mkProperty, refusal(row, member),
                       p.access == db::RW ? refusal(row, member) : vm::TPSClassMemberProc());
  }
}

template <std::size_t I>
void addClass(vm::TPSRuntimeClassImporter& importer) {
  constexpr const ClassRow& row = kClasses[I];
  if (importer.FindClass(row.name) != nullptr) return;
  constexpr std::size_t parentRow = rowIndex(row.parent);
  if constexpr (parentRow != kNoRow) addClass<parentRow>(importer);
  // Every class binds "Create" itself, so a virtual constructor never builds an ancestor instead.
  if constexpr (isComponent(row)) {
    vm::TPSRuntimeClass& cls = importer.Add<DbComponent<I>, ComponentParent<I>>(row.name);
    vm::RegisterClassConstructor<DbComponent<I>, ui::TComponent*>(cls, "Create", true);
    bindMembers(cls, row);
  } else {
    vm::TPSRuntimeClass* parent = importer.FindClass(row.parent);
    vm::TPSRuntimeClass& cls =
        parent != nullptr ? importer.AddUnder<DbObject<I>>(row.name, *parent) : importer.Add<DbObject<I>>(row.name);
    cls.RegisterMember("Create", vm::mkVirtualConstructor, refusal(row, createMember(row)));
    bindMembers(cls, row);
  }
}

template <std::size_t... I>
void addClasses(vm::TPSRuntimeClassImporter& importer, std::index_sequence<I...>) {
  (addClass<I>(importer), ...);
}

}  // namespace

void TPSImport_DB::CompileImport1(script::TPSScript& script) {
  front::TPSPascalCompiler& c = script.Comp();
  // The classes first: the event types name them.
  for (const ClassRow& row : kClasses) declareClass(c, row);
  for (const db::TypeRow& type : db::kTypes) c.AddTypeS(type.name, type.declaration);
  for (const db::ConstantRow& constant : db::kConstants) c.AddConstantN(constant.name, "Integer")->SetInt(constant.value);
  for (const ClassRow& row : kClasses) declareMembers(c, row);
}

void TPSImport_DB::ExecImport1(script::TPSScript& script) {
  addClasses(script.ClassImporter(), std::make_index_sequence<std::size(kClasses)>());
}

bool TPSImport_DB::NeededBy(const script::TPSScript& script) const {
  // What a script can name of the data-access classes: their classes, types, enumerated values and
  // constants (their members are reached through those).
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> all;
    const auto add = [&all](std::string_view name) { all.push_back(name); };
    for (const ClassRow& row : kClasses) add(row.name);
    for (const db::TypeRow& type : db::kTypes) {
      add(type.name);
      forEachEnumValue(type.declaration, add);
    }
    for (const db::ConstantRow& constant : db::kConstants) add(constant.name);
    return all;
  }();
  return script.NamesAny(names);
}

}  // namespace ostrel::bindings
