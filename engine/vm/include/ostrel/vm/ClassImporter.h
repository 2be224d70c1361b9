// Host classes at run time: our own reflection of the C++ classes scripts may use, and the
// importer that binds the compiler's "class:" and "intf:" member procedures to them.
//
//   TPSRuntimeClassImporter importer;
//   TPSRuntimeClass& base = importer.Add<Base>("TBase");
//   TPSRuntimeClass& desc = importer.Add<Desc, Base>("TDesc");   // Base added first
//   base.RegisterMethod(...);                                     // ClassHostFunction.h adapters
//   importer.AttachTo(exec);                                      // before loading
//
// A class has a name (stored upper case), a parent, its members and the C++ conversions between
// itself and its parent. Members are matched by upper-case name; a class's own members come
// before its ancestors'.
//
// Member kinds (the numbers scripts' bindings are described by):
//   0 method                       Call runs on the object the script names
//   1 virtual method               resolved by name from the object's own class upwards, so a
//                                  descendant's registration of the same name overrides it
//   2 class-level method           no object: called with the class the script names (through the
//                                  class type, or the class of the object it names)
//   3 property                     Call reads it, Write writes it (none: read-only)
//   4 constructor                  builds the class that registered it
//   5 virtual constructor          resolved by name from the class the script names, so the class
//                                  actually named is built
//   6 property given its name      as 3; one pair of helpers may serve several properties and
//                                  reads the name from the call (TPSClassCall::Member)
//   7 event property               as 3 over a method pointer (ProcPtrValue) stored in the object
//   8 explicit call handler        Handler and Data bound as given (raw call-stack contract)
//   9 explicit property handlers   Handler reads, WriteHandler writes (raw call-stack contract)
//
// Call-stack contract of a member procedure (what the compiler emits): the declared parameters are
// preceded by one extra first parameter, the object (tcClass) or, for constructors and class
// methods named through the class type, a LongWord holding the container's class type number;
// a property write passes the value after the index parameters. Every handler checks the slots
// before it reads them (count, by-reference parameters as tcPointer slots, the first parameter's
// kind).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "ostrel/vm/ClassHandles.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::vm {

inline constexpr std::string_view kCannotCastObjectText = "Cannot cast an object";
inline constexpr std::string_view kCannotCastInterfaceText = "Cannot cast an interface";

class TPSRuntimeClass;
class TPSRuntimeClassImporter;
struct TPSRuntimeClassMember;

enum TPSClassMemberKind : uint8_t {
  mkMethod = 0,
  mkVirtualMethod = 1,
  mkClassMethod = 2,
  mkProperty = 3,
  mkConstructor = 4,
  mkVirtualConstructor = 5,
  mkNamedProperty = 6,
  mkEventProperty = 7,
  mkCallHandler = 8,
  mkPropertyHandlers = 9,
};

// One call of a member, as its helper sees it. Parameter i (0-based, declared parameters only)
// is stack slot Param(i); a function's result is slot -1.
class TPSClassCall {
public:
  TPSExec& Exec;
  TPSStack& Stack;
  TPSRuntimeClassImporter& Importer;
  const TPSRuntimeClassMember& Member;
  // The object as a pointer to the member's class's C++ type; nullptr for constructors and
  // class-level methods.
  void* Object;
  // The class the object has, or the class the script named for constructors and class methods.
  TPSRuntimeClass& Class;
  bool HasResult;

  int64_t Param(uint32_t i) const { return (HasResult ? -3 : -2) - int64_t(i); }
  // Stores an object in the result slot (tcClass); a new object passed as Script-owned belongs
  // to the script from now on.
  void SetResultObject(void* object, TPSRuntimeClass& cls, TPSObjectOwner owner);
};

// A member's helper; false without an error raised is "Could not call proc".
using TPSClassMemberProc = std::function<bool(TPSClassCall& call)>;

struct TPSRuntimeClassMember {
  std::string Name;  // upper case
  uint32_t NameHash = 0;
  TPSClassMemberKind Kind = mkMethod;
  TPSRuntimeClass* Owner = nullptr;
  TPSClassMemberProc Call;   // methods and constructors; the read side of properties
  TPSClassMemberProc Write;  // the write side of properties; empty when read-only
  TPSCallHandler Handler = nullptr;       // kinds 8 and 9
  TPSCallHandler WriteHandler = nullptr;  // kind 9
  void* Data = nullptr;                   // kinds 8 and 9: BinderData1 of the bound procedure
  // The parameter-mode string the helpers were made for (a property's: of its read side); a
  // declaration of another shape does not bind. Empty: not checked.
  std::string Modes;

  bool IsProperty() const {
    return Kind == mkProperty || Kind == mkNamedProperty || Kind == mkEventProperty ||
           Kind == mkPropertyHandlers;
  }
  bool IsConstructor() const { return Kind == mkConstructor || Kind == mkVirtualConstructor; }
};

// Builds the interface of an object (typed as its class's C++ type), one reference added for the
// caller, or nullptr.
using TPSInterfaceFactory = std::function<ScriptInterface*(void* object)>;

class TPSRuntimeClass {
public:
  TPSRuntimeClass(const TPSRuntimeClass&) = delete;
  TPSRuntimeClass& operator=(const TPSRuntimeClass&) = delete;

  const std::string& Name() const { return name_; }  // upper case
  uint32_t NameHash() const { return hash_; }
  TPSRuntimeClass* Parent() const { return parent_; }
  TPSRuntimeClassImporter& Importer() const { return *importer_; }
  // Whether this class is `other` or descends from it.
  bool InheritsFrom(const TPSRuntimeClass& other) const;
  // Whether this class is the class named `upperName` or descends from it.
  bool InheritsFrom(std::string_view upperName) const;

  // Members. The name is stored upper case; a later registration of a name replaces the earlier
  // one of this class. The returned member stays valid as long as the importer.
  TPSRuntimeClassMember& RegisterMember(std::string_view name, TPSClassMemberKind kind,
                                        TPSClassMemberProc call, TPSClassMemberProc write = {});
  TPSRuntimeClassMember& RegisterCallHandler(std::string_view name, TPSCallHandler handler,
                                             void* data = nullptr);
  TPSRuntimeClassMember& RegisterPropertyHandlers(std::string_view name, TPSCallHandler read,
                                                  TPSCallHandler write, void* data = nullptr);
  // "FREE": destroys an object the script made; does nothing for host objects and nil.
  TPSRuntimeClassMember& RegisterFree(std::string_view name = "FREE");
  // The interface with that identifier that objects of this class offer.
  void RegisterInterface(const Guid& id, TPSInterfaceFactory factory);

  // This class's own member, or nullptr.
  TPSRuntimeClassMember* FindOwnMember(std::string_view upperName) const;
  // The member of this class or its nearest ancestor that has one, or nullptr.
  TPSRuntimeClassMember* FindMember(std::string_view upperName) const;
  // The object's interface (this class's registrations, then the ancestors'), or nullptr.
  ScriptInterface* QueryInterface(void* object, const Guid& id) const;

  // `object` (typed as this class) as a pointer to the ancestor `target`'s C++ type; nullptr
  // when target is not an ancestor or the object is nil.
  void* Upcast(void* object, const TPSRuntimeClass& target) const;
  // The most derived registered class of `object` (typed as this class), and the object as a
  // pointer to that class's type (polymorphic C++ classes only; others stay as they are).
  TPSRuntimeClass& MostDerived(void*& object);

private:
  friend class TPSRuntimeClassImporter;
  friend class TPSObjectRegistry;
  TPSRuntimeClass(TPSRuntimeClassImporter& importer, std::string_view name, TPSRuntimeClass* parent,
                  std::type_index type);

  TPSRuntimeClassImporter* importer_;
  std::string name_;
  uint32_t hash_;
  TPSRuntimeClass* parent_;
  std::type_index type_;
  std::vector<TPSRuntimeClass*> children_;
  std::vector<std::unique_ptr<TPSRuntimeClassMember>> members_;
  std::vector<std::pair<Guid, TPSInterfaceFactory>> interfaces_;
  // Conversions: this class to its parent (static), parent to this class (dynamic; nullptr when
  // the parent is not polymorphic), and destruction of a script-owned object.
  void* (*toParent_)(void*) = nullptr;
  void* (*fromParent_)(void*) = nullptr;
  void (*destroy_)(void*) = nullptr;
};

class TPSRuntimeClassImporter : public ObjectModel {
public:
  TPSRuntimeClassImporter() = default;
  ~TPSRuntimeClassImporter() override;
  TPSRuntimeClassImporter(const TPSRuntimeClassImporter&) = delete;
  TPSRuntimeClassImporter& operator=(const TPSRuntimeClassImporter&) = delete;

  // Adds the C++ class T under `name`, a root of the class tree; a class already present (by C++
  // type) is returned as it is.
  template <class T>
  TPSRuntimeClass& Add(std::string_view name) {
    return add(name, typeid(T), nullptr, nullptr, nullptr, &destroyAs<T>);
  }
  // Adds T as a descendant of the already added class of Parent.
  template <class T, class Parent>
  TPSRuntimeClass& Add(std::string_view name) {
    static_assert(std::is_base_of_v<Parent, T>, "the parent must be a base class");
    TPSRuntimeClass* parent = ClassOf<Parent>();
    if (parent == nullptr) throw std::logic_error("parent class not added: " + std::string(name));
    return add(name, typeid(T), parent, &toParentAs<T, Parent>, fromParentAs<T, Parent>(),
               &destroyAs<T>);
  }

  // Adds T under a script-side parent its C++ type does not derive from (a C++ root class shown
  // below an ancestor such as TPersistent). The parent's members that need the object cannot
  // reach a T ("Cannot cast an object"); Free, class-level members, ancestry tests and virtual
  // members that T registers itself work.
  template <class T>
  TPSRuntimeClass& AddUnder(std::string_view name, TPSRuntimeClass& parent) {
    return add(name, typeid(T), &parent, &unrelated, nullptr, &destroyAs<T>);
  }

  // The class of a name (any letter case) or of a C++ type, nullptr when not added.
  TPSRuntimeClass* FindClass(std::string_view name) const;
  template <class T>
  TPSRuntimeClass* ClassOf() const {
    auto it = byType_.find(typeid(T));
    return it == byType_.end() ? nullptr : it->second;
  }
  size_t ClassCount() const { return classes_.size(); }
  TPSRuntimeClass& ClassAt(size_t i) const { return *classes_[i]; }

  TPSObjectRegistry& Objects() { return objects_; }

  // The handle scripts see for a host object (nullptr for nil); T's class must be added. A
  // polymorphic object gets the class added for its dynamic type when that is a descendant of T's
  // (a TButton handed out as a TComponent is a TButton to the script), else the most derived one
  // the class tree reaches.
  template <class T>
  void* HandleFor(T* object, TPSObjectOwner owner = TPSObjectOwner::Host) {
    if (object == nullptr) return nullptr;
    TPSRuntimeClass* cls = ClassOf<T>();
    if (cls == nullptr) throw std::logic_error("class not added");
    if constexpr (std::is_polymorphic_v<T>) {
      auto it = byType_.find(typeid(*object));
      if (it != byType_.end() && it->second != cls && it->second->InheritsFrom(*cls))
        return objects_.Register(dynamic_cast<void*>(const_cast<std::remove_cv_t<T>*>(object)), *it->second, owner);
    }
    return wrap(object, *cls, owner);
  }
  // The handle of `object`, typed as `cls`'s C++ type.
  void* wrap(void* object, TPSRuntimeClass& cls, TPSObjectOwner owner);
  // The object behind a handle as a pointer to T: nullptr for nil; EPSException with
  // kStaleObjectText for a stale handle and kCannotCastObjectText when it is no T.
  template <class T>
  T* ObjectOf(const void* handle) const {
    TPSRuntimeClass* cls = ClassOf<T>();
    if (cls == nullptr) throw std::logic_error("class not added");
    return static_cast<T*>(unwrap(handle, *cls));
  }
  void* unwrap(const void* handle, const TPSRuntimeClass& as) const;
  // Throws EPSException (erCustomError with the text) at the attached executor's position.
  [[noreturn]] void CustomError(std::string_view text) const;

  // Registers the "class" and "intf" special importers with the executor and makes this its
  // object model (detached from an executor it was attached to before). Script objects are
  // destroyed when the executor unloads. A container bound through the importer must be unloaded
  // before the importer goes: its member procedures refer to the importer's members.
  void AttachTo(TPSExec& exec);
  // Undoes AttachTo; the destructor does it too, so an attached importer must go (or be
  // detached) before its executor.
  void Detach();

  // Runs `done` when the importer goes, after the script's objects (last registered first): a
  // plug-in's state that must live exactly as long as the importer's bindings.
  void AtEnd(std::function<void()> done) { atEnd_.push_back(std::move(done)); }

  // ObjectModel
  bool IsInstanceOf(void* object, std::string_view className) override;
  ScriptInterface* QueryInterface(void* object, const Guid& id) override;

private:
  TPSRuntimeClass& add(std::string_view name, std::type_index type, TPSRuntimeClass* parent,
                       void* (*toParent)(void*), void* (*fromParent)(void*), void (*destroy)(void*));

  static void* unrelated(void*) { return nullptr; }
  template <class T>
  static void destroyAs(void* p) {
    if constexpr (std::is_destructible_v<T>) delete static_cast<T*>(p);
  }
  template <class T, class Parent>
  static void* toParentAs(void* p) {
    return static_cast<Parent*>(static_cast<T*>(p));
  }
  template <class T, class Parent>
  static constexpr auto fromParentAs() -> void* (*)(void*) {
    if constexpr (std::is_polymorphic_v<Parent>) {
      return [](void* p) -> void* { return dynamic_cast<T*>(static_cast<Parent*>(p)); };
    } else {
      return nullptr;
    }
  }

  std::vector<std::unique_ptr<TPSRuntimeClass>> classes_;
  std::unordered_map<std::type_index, TPSRuntimeClass*> byType_;
  TPSObjectRegistry objects_;
  TPSExec* attached_ = nullptr;
  std::vector<std::function<void()>> atEnd_;
};

// ---- Reading and writing object and interface slots (ClassBinding.cpp) -------------------------

// An error a member helper reports: the class importer's handlers raise it as a script error of
// that code and parameter; escaping elsewhere it is an ordinary host exception.
class ClassFault : public std::runtime_error {
public:
  ClassFault(TIFException code, std::string param = {})
      : std::runtime_error(exceptionToString(code, param)), Code(code), Param(std::move(param)) {}
  TIFException Code;
  std::string Param;
};

// The value and type a call-stack slot holds, through a by-reference (tcPointer) slot; Data is
// nullptr for a nil reference or one whose slot is gone.
struct TPSSlotValue {
  void* Data = nullptr;
  const TPSTypeRec* Type = nullptr;
};
TPSSlotValue slotValue(TPSStack& stack, int64_t i);

// The handle in slot i: a tcClass value, or the integer 0 that stands for nil; ClassFault
// otherwise (a nil reference: erNullPointerException; another type: ErTypeMismatch).
void* slotObjectHandle(TPSStack& stack, int64_t i);
// Stores a handle into the tcClass value slot i holds or designates.
void setSlotObjectHandle(TPSStack& stack, int64_t i, void* handle);

// The class importer of an executor (its object model), or nullptr.
TPSRuntimeClassImporter* classImporterOf(TPSExec& exec);

}  // namespace ostrel::vm
