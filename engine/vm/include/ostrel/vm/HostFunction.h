// Host functions as plain C++ functions: the call handler is generated from the signature, and
// the signature is checked against the script's declaration when a container binds it.
//
//   int32_t strLength(const std::string& s);
//   void swapValues(std::string& a, std::string& b);
//   RegisterHostFunction<&strLength>(exec, "strLength");
//
// Parameter types: int32_t, uint32_t, int64_t, double, bool, std::string (8-bit text),
// std::u16string, each by value or const reference (a value parameter) or by non-const reference
// (a var parameter, written back after the call). Results: void or one of the value types.
// Values are read and written through the stack's typed accessors, so the script's argument may
// be of any type that converts ("Type Mismatch" otherwise). Exceptions the function throws become
// script errors like any host exception's (Errors.h).
//
// Binding checks the parameter-mode string the compiler wrote for the procedure (a result flag,
// then 1 per var parameter, 0 per value parameter) against the signature's: a function declared
// to the compiler with another shape fails the load with "Cannot Import".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ostrel/vm/Exec.h"

namespace ostrel::vm {
namespace hostfn {

template <class T>
using Plain = std::remove_cvref_t<T>;

// A var parameter: a non-const lvalue reference.
template <class T>
constexpr bool kByRef = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;

template <class T>
T get(TPSStack& s, int64_t i) {
  if constexpr (std::is_same_v<T, bool>) return s.GetInt64(i) != 0;
  else if constexpr (std::is_same_v<T, int32_t>) return s.GetInt(i);
  else if constexpr (std::is_same_v<T, uint32_t>) return s.GetUInt(i);
  else if constexpr (std::is_same_v<T, int64_t>) return s.GetInt64(i);
  else if constexpr (std::is_same_v<T, double>) return s.GetReal(i);
  else if constexpr (std::is_same_v<T, std::string>) return s.GetAnsiString(i);
  else if constexpr (std::is_same_v<T, std::u16string>) return s.GetUnicodeString(i);
  else static_assert(sizeof(T) == 0, "unsupported host function parameter type");
}

template <class T>
void set(TPSStack& s, int64_t i, const T& v) {
  if constexpr (std::is_same_v<T, bool>) s.SetInt64(i, v ? 1 : 0);
  else if constexpr (std::is_same_v<T, int32_t>) s.SetInt(i, v);
  else if constexpr (std::is_same_v<T, uint32_t>) s.SetUInt(i, v);
  else if constexpr (std::is_same_v<T, int64_t>) s.SetInt64(i, v);
  else if constexpr (std::is_same_v<T, double>) s.SetReal(i, v);
  else if constexpr (std::is_same_v<T, std::string>) s.SetAnsiString(i, v);
  else if constexpr (std::is_same_v<T, std::u16string>) s.SetUnicodeString(i, v);
  else static_assert(sizeof(T) == 0, "unsupported host function result type");
}

template <class>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
  static constexpr bool kHasResult = !std::is_void_v<R>;
  static constexpr size_t kArity = sizeof...(A);
  // The parameter-mode string of the signature.
  static std::string Modes() { return std::string{char(kHasResult ? 1 : 0), char(kByRef<A> ? 1 : 0)...}; }

  template <auto Fn, size_t... I>
  static bool Call(TPSStack& stack, std::index_sequence<I...>) {
    // Slot -1 is the result of a function; the parameters follow it in order.
    constexpr int64_t first = kHasResult ? -2 : -1;
    std::tuple<Plain<A>...> args{get<Plain<A>>(stack, first - int64_t(I))...};
    if constexpr (kHasResult) {
      set<R>(stack, -1, Fn(std::get<I>(args)...));
    } else {
      Fn(std::get<I>(args)...);
    }
    (writeBack<A>(stack, first - int64_t(I), std::get<I>(args)), ...);
    return true;
  }

  template <class T>
  static void writeBack(TPSStack& stack, int64_t i, const Plain<T>& v) {
    if constexpr (kByRef<T>) set<Plain<T>>(stack, i, v);
  }
};

template <auto Fn>
bool handler(TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack& stack) {
  using S = Signature<decltype(Fn)>;
  return S::template Call<Fn>(stack, std::make_index_sequence<S::kArity>{});
}

}  // namespace hostfn

// Registers the function under `name` (stored upper case) with its generated call handler and
// the parameter-mode string bindings are checked against.
template <auto Fn>
void RegisterHostFunction(TPSExec& exec, std::string_view name) {
  exec.RegisterHostProc(name, &hostfn::handler<Fn>, nullptr, nullptr,
                        hostfn::Signature<decltype(Fn)>::Modes());
}

}  // namespace ostrel::vm
