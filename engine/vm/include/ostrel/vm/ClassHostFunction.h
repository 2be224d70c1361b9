// Typed adapters for class members and for host functions that take or return objects: the
// member helpers are generated from C++ signatures, as HostFunction.h does for plain functions.
//
//   TPSRuntimeClass& cls = importer.Add<TList>("TList");
//   RegisterClassMethod<&TList::Add>(cls, "Add");                 // int (TList::*)(std::string)
//   RegisterClassProperty<&TList::Count>(cls, "Count");           // read-only
//   RegisterClassProperty<&TList::Get, &TList::Put>(cls, "Strings");  // indexed by the getter's
//                                                                 // parameters
//   RegisterClassConstructor<TList>(cls, "Create", true);        // virtual, no parameters
//   RegisterClassConstructor<TItem, TList*>(cls, "Create", false);
//   RegisterHostObjectFunction<&findList>(exec, "FindList");      // TList* findList(std::string)
//
// Besides the types of HostFunction.h, parameters and results may be pointers to classes added to
// the importer: a parameter is read from the slot's handle (nil gives nullptr; a stale handle and
// an object of another class are script errors, never a pointer the registry does not know), a
// result becomes the object's handle (the host keeps owning it; a constructor's new object is
// the script's). std::string_view parameters receive the text as std::string.
//
// Methods may also be plain functions whose first parameter is the object (C& or C*): a helper
// that exposes more than a C++ member does. A member's parameter-mode string is recorded, so a
// declaration of another shape does not bind ("Cannot Import").
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/HostFunction.h"
#include "ostrel/vm/Memory.h"

namespace ostrel::vm {

// A var parameter the function only sets and never reads (`Out<TList*>& made`): its incoming value
// is not looked at, so a variable that still names a freed object is no error (`listCreate(L)`
// after `L.Free`).
template <class T>
struct Out {
  T value{};
};

namespace classfn {

using hostfn::kByRef;
using hostfn::Plain;

template <class T>
constexpr bool kIsObject = std::is_pointer_v<T> && std::is_class_v<std::remove_pointer_t<T>>;
template <class T>
constexpr bool kIsOut = false;
template <class T>
constexpr bool kIsOut<Out<T>> = true;

// How a parameter is held while the call runs.
template <class A>
using Stored = std::conditional_t<std::is_same_v<Plain<A>, std::string_view>, std::string, Plain<A>>;

inline TPSRuntimeClassImporter& importerOf(TPSExec& exec) {
  TPSRuntimeClassImporter* importer = classImporterOf(exec);
  if (importer == nullptr) throw ClassFault(ErInternalError);
  return *importer;
}

template <class T>
T get(TPSExec& exec, TPSStack& s, int64_t i) {
  if constexpr (kIsOut<T>) {
    return T{};
  } else if constexpr (kIsObject<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    return importerOf(exec).template ObjectOf<C>(slotObjectHandle(s, i));
  } else {
    return hostfn::get<T>(s, i);
  }
}

// An object the script has not seen before gets `owner`; a known one keeps its handle and owner.
template <class T>
void set(TPSExec& exec, TPSStack& s, int64_t i, const T& v, TPSObjectOwner owner = TPSObjectOwner::Host) {
  if constexpr (kIsOut<T>) {
    set(exec, s, i, v.value, owner);
  } else if constexpr (kIsObject<T>) {
    using C = std::remove_cv_t<std::remove_pointer_t<T>>;
    setSlotObjectHandle(s, i, importerOf(exec).HandleFor(const_cast<C*>(v), owner));
  } else {
    hostfn::set<T>(s, i, v);
  }
}

// The declared parameters A... read from the stack from slot `first` down, the callable run on
// them, the result stored in slot -1 and the var parameters written back. An object a var
// parameter newly refers to gets `handedOut` as its owner when the script has not seen it before.
template <class R, class... A>
struct Invoker {
  static constexpr bool kHasResult = !std::is_void_v<R>;
  static std::string Modes() { return std::string{char(kHasResult ? 1 : 0), char(kByRef<A> ? 1 : 0)...}; }

  template <class F>
  static bool Run(TPSExec& exec, TPSStack& s, int64_t first, F&& f,
                  TPSObjectOwner handedOut = TPSObjectOwner::Host) {
    return run(exec, s, first, std::forward<F>(f), handedOut, std::index_sequence_for<A...>{});
  }

private:
  template <class F, size_t... I>
  static bool run(TPSExec& exec, TPSStack& s, int64_t first, F&& f, [[maybe_unused]] TPSObjectOwner handedOut,
                  std::index_sequence<I...>) {
    std::tuple<Stored<A>...> args{get<Stored<A>>(exec, s, first - int64_t(I))...};
    if constexpr (kHasResult) {
      set<Plain<R>>(exec, s, -1, f(std::get<I>(args)...));
    } else {
      f(std::get<I>(args)...);
    }
    (writeBack<A>(exec, s, first - int64_t(I), std::get<I>(args), handedOut), ...);
    return true;
  }
  template <class T>
  static void writeBack(TPSExec& exec, TPSStack& s, int64_t i, const Stored<T>& v, TPSObjectOwner handedOut) {
    if constexpr (kByRef<T>) set<Stored<T>>(exec, s, i, v, handedOut);
  }
};

// The parts of a member callable: the object's class C, the result R and the declared
// parameters A..., and how to call it with the object.
template <class>
struct Member;

template <class C, class R, class... A>
struct Member<R (C::*)(A...)> {
  using Class = C;
  using Call = Invoker<R, A...>;
  template <auto Fn>
  static bool Run(TPSClassCall& c) {
    auto* object = static_cast<C*>(c.Object);
    return Call::Run(c.Exec, c.Stack, c.Param(0), [object](auto&&... a) -> R {
      return (object->*Fn)(std::forward<decltype(a)>(a)...);
    });
  }
};

template <class C, class R, class... A>
struct Member<R (C::*)(A...) const> : Member<R (C::*)(A...)> {
  template <auto Fn>
  static bool Run(TPSClassCall& c) {
    auto* object = static_cast<const C*>(c.Object);
    return Invoker<R, A...>::Run(c.Exec, c.Stack, c.Param(0), [object](auto&&... a) -> R {
      return (object->*Fn)(std::forward<decltype(a)>(a)...);
    });
  }
};

// A plain function whose first parameter is the object.
template <class Self, class R, class... A>
struct Member<R (*)(Self, A...)> {
  using Class = std::remove_cv_t<std::remove_pointer_t<std::remove_reference_t<Self>>>;
  using Call = Invoker<R, A...>;
  template <auto Fn>
  static bool Run(TPSClassCall& c) {
    auto* object = static_cast<Class*>(c.Object);
    return Call::Run(c.Exec, c.Stack, c.Param(0), [object](auto&&... a) -> R {
      if constexpr (std::is_pointer_v<Self>) {
        return Fn(object, std::forward<decltype(a)>(a)...);
      } else {
        return Fn(*object, std::forward<decltype(a)>(a)...);
      }
    });
  }
};

template <class>
struct Function;

template <class R, class... A>
struct Function<R (*)(A...)> {
  using Call = Invoker<R, A...>;
};

template <class C>
void requireClass(const TPSRuntimeClass& cls) {
  if (cls.Importer().template ClassOf<C>() == nullptr || !cls.InheritsFrom(*cls.Importer().template ClassOf<C>()))
    throw std::logic_error("member of another class: " + cls.Name());
}

}  // namespace classfn

// A method (kind 0, or 1 when `isVirtual`): a member function of the class or of an ancestor, or
// a plain function taking the object first.
template <auto Fn>
TPSRuntimeClassMember& RegisterClassMethod(TPSRuntimeClass& cls, std::string_view name,
                                           bool isVirtual = false) {
  using M = classfn::Member<decltype(Fn)>;
  classfn::requireClass<typename M::Class>(cls);
  TPSRuntimeClassMember& m = cls.RegisterMember(name, isVirtual ? mkVirtualMethod : mkMethod,
                                                &M::template Run<Fn>);
  m.Modes = M::Call::Modes();
  return m;
}

// A class-level method (kind 2): a plain function of the declared parameters alone.
template <auto Fn>
TPSRuntimeClassMember& RegisterClassLevelMethod(TPSRuntimeClass& cls, std::string_view name) {
  using F = classfn::Function<decltype(Fn)>;
  TPSRuntimeClassMember& m = cls.RegisterMember(name, mkClassMethod, [](TPSClassCall& c) {
    return F::Call::Run(c.Exec, c.Stack, c.Param(0), [](auto&&... a) { return Fn(std::forward<decltype(a)>(a)...); });
  });
  m.Modes = F::Call::Modes();
  return m;
}

// A property (kind 3) read by `Get` (its parameters are the index parameters) and written by
// `Set` (the index parameters, then the value), both members or plain functions taking the object
// first; without `Set` the property is read-only.
template <auto Get, auto Set = nullptr>
TPSRuntimeClassMember& RegisterClassProperty(TPSRuntimeClass& cls, std::string_view name,
                                             TPSClassMemberKind kind = mkProperty) {
  using G = classfn::Member<decltype(Get)>;
  classfn::requireClass<typename G::Class>(cls);
  TPSClassMemberProc write;
  if constexpr (!std::is_null_pointer_v<decltype(Set)>) {
    using S = classfn::Member<decltype(Set)>;
    classfn::requireClass<typename S::Class>(cls);
    // The write side is a procedure: its first declared parameter sits right below the object.
    write = [](TPSClassCall& c) { return S::template Run<Set>(c); };
  }
  TPSRuntimeClassMember& m = cls.RegisterMember(name, kind, &G::template Run<Get>, std::move(write));
  m.Modes = G::Call::Modes();
  return m;
}

// A constructor (kind 4, or 5 when `isVirtual`) that builds a C from the declared parameters A...;
// the new object belongs to the script. Register it on every class a virtual constructor should
// build: a virtual constructor builds the nearest class, from the one the script names upwards,
// that registered it.
template <class C, class... A>
TPSRuntimeClassMember& RegisterClassConstructor(TPSRuntimeClass& cls, std::string_view name,
                                                bool isVirtual) {
  using I = classfn::Invoker<C*, A...>;
  TPSRuntimeClass* own = cls.Importer().template ClassOf<C>();
  if (own != &cls) throw std::logic_error("constructor of another class: " + cls.Name());
  TPSRuntimeClassMember& m = cls.RegisterMember(
      name, isVirtual ? mkVirtualConstructor : mkConstructor, [own](TPSClassCall& c) {
        // Built first and then handed to the script: a result stored as an object result would
        // make it the host's.
        std::unique_ptr<C> made;
        classfn::Invoker<void, A...>::Run(c.Exec, c.Stack, c.Param(0), [&made](auto&&... a) {
          made = std::make_unique<C>(std::forward<decltype(a)>(a)...);
        });
        c.SetResultObject(made.get(), *own, TPSObjectOwner::Script);
        made.release();
        return true;
      });
  m.Modes = I::Modes();
  return m;
}

// A plain host function whose parameters or result may be objects (see above); registered like
// RegisterHostFunction, its declaration checked the same way. `HandedOut` is the owner of objects
// the function puts into var parameters and the script has not seen before: Script for functions
// that make objects for their caller (`listCreate(var L)`), so the script's Free and the unload
// destroy them; objects the script already holds keep their owner either way.
template <auto Fn, TPSObjectOwner HandedOut = TPSObjectOwner::Host>
void RegisterHostObjectFunction(TPSExec& exec, std::string_view name) {
  using F = classfn::Function<decltype(Fn)>;
  exec.RegisterHostProc(
      name,
      [](TPSExec& e, TPSExternalProcRec&, TPSStack&, TPSStack& s) {
        // The function may fire events whose handlers free the objects it works on.
        TPSObjectRegistry::Holding hold(classfn::importerOf(e).Objects());
        return F::Call::Run(
            e, s, F::Call::kHasResult ? -2 : -1, [](auto&&... a) { return Fn(std::forward<decltype(a)>(a)...); },
            HandedOut);
      },
      nullptr, nullptr, F::Call::Modes());
}

// ---- Event properties -----------------------------------------------------------------------------

namespace classfn {
// The method pointer in slot i as the script holds it (a tcProcPtr value).
inline void* procPtrSlot(TPSClassCall& c, int64_t i) {
  const TPSSlotValue v = slotValue(c.Stack, i);
  if (v.Data == nullptr || v.Type->BaseType != tcProcPtr) throw ClassFault(ErTypeMismatch);
  return v.Data;
}
}  // namespace classfn

template <class>
struct EventField;
template <class C>
struct EventField<ProcPtrValue C::*> {
  using Class = C;
};

// An event property (kind 7): the method pointer held in the object's ProcPtrValue field `Field`.
// (ScriptCall.h binds events held as std::function.)
template <auto Field>
  requires requires { typename EventField<decltype(Field)>::Class; }
TPSRuntimeClassMember& RegisterClassEvent(TPSRuntimeClass& cls, std::string_view name) {
  using C = typename EventField<decltype(Field)>::Class;
  classfn::requireClass<C>(cls);
  TPSRuntimeClassMember& m = cls.RegisterMember(
      name, mkEventProperty,
      [](TPSClassCall& c) {
        store(classfn::procPtrSlot(c, -1), static_cast<C*>(c.Object)->*Field);
        return true;
      },
      [](TPSClassCall& c) {
        static_cast<C*>(c.Object)->*Field = load<ProcPtrValue>(classfn::procPtrSlot(c, c.Param(0)));
        return true;
      });
  m.Modes = std::string(1, '\x01');
  return m;
}

}  // namespace ostrel::vm
