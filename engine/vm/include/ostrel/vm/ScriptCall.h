// Host code calling script procedures: events and callbacks.
//
//   ProcPtrValue onChange = list->OnChange;           // what the script assigned, or nil
//   if (!CallScript(exec, onChange, list)) return;    // procedure (Sender: TObject)
//   bool accept = true;
//   CallScript(exec, onFilter, dataSet, Var(accept)); // var Accept: Boolean, written back
//   bool result = false;
//   CallScriptFunction(exec, onHelp, result, command, data, Var(callHelp));
//
// Arguments convert as host function parameters do (HostFunction.h, ClassHostFunction.h):
// numbers, text, enums, sets, records, variants, and pointers to classes of the class importer,
// which reach the script as those objects' handles. The procedure must have the call's shape: as
// many parameters, by reference exactly where the call passes Var(...), a result exactly when the
// call asks for one. Any other shape, or an argument that does not convert, is "Type Mismatch"
// raised at the host call, and nothing runs: the procedure never reads a slot it was not given.
//
// The result tells the host code whether to go on: true when the procedure ran to its end or the
// target is nil (nothing assigned); false when nothing ran (no run in progress, paused, an error
// already pending) or the procedure ended with an error it did not handle. That error is pending
// then, and the script sees it raised at the host call once the host code returns.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ostrel/vm/ClassHostFunction.h"

namespace ostrel::vm {

// A var argument: the script procedure's changes are written back into `value`.
template <class T>
struct ScriptVar {
  T& value;
};
template <class T>
ScriptVar<T> Var(T& value) {
  return ScriptVar<T>{value};
}

namespace scriptcall {

template <class T>
struct VarOf {
  static constexpr bool kIsVar = false;
  using Type = T;
};
template <class T>
struct VarOf<ScriptVar<T>> {
  static constexpr bool kIsVar = true;
  using Type = T;
};

template <class A>
const auto& valueOf(const A& a) {
  if constexpr (VarOf<A>::kIsVar) return a.value;
  else return a;
}

// Whether the script procedure's parameters are the call's shape.
bool shapeMatches(const std::vector<TPSExec::ScriptParam>& params, const TPSTypeRec* result,
                  bool wantsResult, std::string_view byRef);

// Raises the failure of preparing or finishing a call (a conversion that failed) at the host
// call; the stack goes back to `count` slots.
void fail(TPSExec& exec, size_t count, std::exception_ptr error);

// Push a slot of `type` / a by-reference slot designating slot i; false, with "Out Of Memory"
// raised, when the stack is full.
bool push(TPSExec& exec, const TPSTypeRec* type);
bool pushReference(TPSExec& exec, size_t i);

template <class A>
void readBack(TPSExec& exec, size_t at, const A& arg) {
  if constexpr (VarOf<A>::kIsVar)
    arg.value = classfn::get<typename VarOf<A>::Type>(exec, exec.CallStack(), int64_t(at));
}

template <class R, class... A, size_t... I>
bool call(TPSExec& exec, const ProcPtrValue& target, R* result, std::index_sequence<I...>,
          const A&... args) {
  constexpr bool kWantsResult = !std::is_void_v<R>;
  constexpr size_t kCount = sizeof...(A);
  if (target.ProcIndex == 0 && target.Code == nullptr) return true;  // nothing assigned
  if (!exec.CanCallScript()) return false;
  const TPSTypeRec* resultType = nullptr;
  std::vector<TPSExec::ScriptParam> params;
  const std::string byRef{char(VarOf<A>::kIsVar ? 1 : 0)...};
  if (target.ProcIndex == 0 || target.ProcIndex > UINT32_MAX ||
      !exec.ScriptProcSignature(uint32_t(target.ProcIndex), resultType, params) ||
      !shapeMatches(params, resultType, kWantsResult, byRef)) {
    exec.RaiseError(ErTypeMismatch);
    return false;
  }
  TPSStack& cs = exec.CallStack();
  const size_t base = cs.Count();
  // Slot numbers of the values var arguments designate (by parameter), and of the result.
  size_t valueAt[kCount + 1] = {};
  try {
    bool ok = true;
    // The values that var parameters and the result designate come first: they outlive the call.
    auto pushValue = [&](size_t i, const TPSTypeRec* type, const auto& v) {
      if (!push(exec, type)) return false;
      valueAt[i] = cs.Count() - 1;
      classfn::set(exec, cs, -1, v);
      return true;
    };
    ((ok = ok && (!VarOf<A>::kIsVar || pushValue(I, params[I].Type, valueOf(args)))), ...);
    if (kWantsResult && ok) {
      ok = push(exec, resultType);
      valueAt[kCount] = cs.Count() - 1;
    }
    // Then the arguments from the last to the first, and the result's reference on top.
    const auto all = std::forward_as_tuple(args...);
    auto pushArg = [&]<size_t J>(std::integral_constant<size_t, J>) {
      constexpr size_t k = kCount - 1 - J;
      using Ak = std::tuple_element_t<k, std::tuple<A...>>;
      if constexpr (VarOf<Ak>::kIsVar) {
        return pushReference(exec, valueAt[k]);
      } else {
        if (!push(exec, params[k].Type)) return false;
        classfn::set(exec, cs, -1, std::get<k>(all));
        return true;
      }
    };
    ((ok = ok && pushArg(std::integral_constant<size_t, I>{})), ...);
    if (kWantsResult && ok) ok = pushReference(exec, valueAt[kCount]);
    if (!ok) {
      cs.PopTo(base);
      return false;
    }
    const bool ran = exec.CallScriptProc(uint32_t(target.ProcIndex));
    if (ran) {
      (readBack(exec, valueAt[I], args), ...);
      if constexpr (kWantsResult) *result = classfn::get<R>(exec, cs, int64_t(valueAt[kCount]));
    }
    cs.PopTo(base);
    return ran;
  } catch (...) {
    fail(exec, base, std::current_exception());
    return false;
  }
}

}  // namespace scriptcall

// Calls the script procedure `target` holds with `args` (Var(x) for var parameters).
template <class... A>
bool CallScript(TPSExec& exec, const ProcPtrValue& target, const A&... args) {
  return scriptcall::call<void>(exec, target, static_cast<void*>(nullptr),
                                std::index_sequence_for<A...>{}, args...);
}

// Calls the script function `target` holds; its result goes to `result` when it ran.
template <class R, class... A>
bool CallScriptFunction(TPSExec& exec, const ProcPtrValue& target, R& result, const A&... args) {
  return scriptcall::call<R>(exec, target, &result, std::index_sequence_for<A...>{}, args...);
}

// ---- Event properties held as std::function --------------------------------------------------

// How a host event's argument A reaches the script: a polymorphic object passed by reference as
// that object (Sender), another non-const reference as a var parameter, the rest by value.
template <class A>
constexpr bool kScriptArgumentByRef =
    std::is_lvalue_reference_v<A> && !std::is_const_v<std::remove_reference_t<A>> &&
    !std::is_polymorphic_v<std::remove_cvref_t<A>>;

template <class A>
decltype(auto) scriptArgument(std::remove_reference_t<A>& a) {
  using P = std::remove_cvref_t<A>;
  if constexpr (std::is_polymorphic_v<P>) return const_cast<P*>(&a);
  else if constexpr (kScriptArgumentByRef<A>) return Var(a);
  else return static_cast<const P&>(a);
}

// A script procedure installed as a host object's event (a std::function of the host's own
// signature). It keeps the procedure, so the property reads back what was assigned, and the load
// it belongs to: after that is gone it calls nothing. A function event gives R{} when the
// procedure did not run to its end.
template <class R, class... A>
struct ScriptHandler {
  std::weak_ptr<TPSExec* const> load;
  ProcPtrValue target;

  static std::string Modes() { return std::string{char(std::is_void_v<R> ? 0 : 1), char(kScriptArgumentByRef<A>)...}; }

  R operator()(A... args) const {
    // Copied first: the handler may assign the event again, which destroys this object.
    const ProcPtrValue proc = target;
    const std::shared_ptr<TPSExec* const> exec = load.lock();
    if constexpr (std::is_void_v<R>) {
      if (exec) CallScript(**exec, proc, scriptArgument<A>(args)...);
    } else {
      R result{};
      if (exec) CallScriptFunction(**exec, proc, result, scriptArgument<A>(args)...);
      return result;
    }
  }
};

namespace scriptcall {

template <class>
struct FunctionField;
template <class C, class R, class... A>
struct FunctionField<std::function<R(A...)> C::*> {
  using Class = C;
  using Handler = ScriptHandler<R, A...>;
};

// Whether `value` (a script's procedure value) may go into an event of this shape: nil, or a
// script procedure with exactly these parameters. Raises ClassFault(Type Mismatch) otherwise.
void checkEventTarget(TPSExec& exec, const ProcPtrValue& value, std::string_view modes);

}  // namespace scriptcall

// An event property (kind 7) over the object's std::function field `Field`: assigning a script
// procedure installs a ScriptHandler (a procedure of another shape is "Type Mismatch" right
// there), nil clears it, and reading gives the procedure assigned (nil when none, or when the
// host installed a handler of its own).
template <auto Field>
  requires requires { typename scriptcall::FunctionField<decltype(Field)>::Class; }
TPSRuntimeClassMember& RegisterClassEvent(TPSRuntimeClass& cls, std::string_view name) {
  using F = scriptcall::FunctionField<decltype(Field)>;
  using C = typename F::Class;
  using Handler = typename F::Handler;
  classfn::requireClass<C>(cls);
  TPSRuntimeClassMember& m = cls.RegisterMember(
      name, mkEventProperty,
      [](TPSClassCall& c) {
        const auto& field = static_cast<C*>(c.Object)->*Field;
        const Handler* h = field.template target<Handler>();
        store(classfn::procPtrSlot(c, -1), h != nullptr ? h->target : ProcPtrValue{});
        return true;
      },
      [](TPSClassCall& c) {
        const auto value = load<ProcPtrValue>(classfn::procPtrSlot(c, c.Param(0)));
        scriptcall::checkEventTarget(c.Exec, value, Handler::Modes());
        auto& field = static_cast<C*>(c.Object)->*Field;
        if (value.ProcIndex == 0 && value.Code == nullptr) field = nullptr;
        else field = Handler{c.Exec.LoadToken(), value};
        return true;
      });
  m.Modes = std::string(1, '\x01');
  return m;
}

}  // namespace ostrel::vm
