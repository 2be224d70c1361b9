// Host functions as plain C++ functions: the call handler is generated from the signature, and
// the signature is checked against the script's declaration when a container binds it.
//
//   int32_t strLength(const std::string& s);
//   void swapValues(std::string& a, std::string& b);
//   RegisterHostFunction<&strLength>(exec, "strLength");
//
// Parameter types, each by value or const reference (a value parameter) or by non-const reference
// (a var parameter, written back after the call); the same types serve as results:
//   int32_t, uint32_t, int64_t, double, bool      numbers, converted from and to the script's type
//   std::string (8-bit text), std::u16string       strings
//   any enum type                                  the script's enumeration (its ordinal)
//   HostVariant                                    a variant; any script value converts to one,
//                                                  and one converts back to the script's type
//   std::bitset<N>                                 a set: bit e is element e; elements past the
//                                                  script set's size are dropped either way
//   RecordView                                     a record in place: its fields read and written
//                                                  by number, converted like parameters (a var
//                                                  RecordView writes the script's variable)
//   a trivially copyable struct (record image)     a record or static array of exactly the
//                                                  struct's size and no strings, copied byte for
//                                                  byte; declare it packed (#pragma pack(1)),
//                                                  since script records have no padding
// Values are read and written through the stack's typed accessors, so the script's argument may
// be of any type that converts ("Type Mismatch" otherwise). Exceptions the function throws become
// script errors like any host exception's (Errors.h).
//
// Binding checks the parameter-mode string the compiler wrote for the procedure (a result flag,
// then 1 per var parameter, 0 per value parameter) against the signature's: a function declared
// to the compiler with another shape fails the load with "Cannot Import".
#pragma once

#include <bitset>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {

// A variant owned by host code (a copy of the script's value, or a value to hand back).
class HostVariant {
public:
  HostVariant() = default;
  HostVariant(const HostVariant& other) { variantCopy(&v_, &other.v_); }
  HostVariant& operator=(const HostVariant& other) {
    variantCopy(&v_, &other.v_);
    return *this;
  }
  ~HostVariant() { variantClear(&v_); }

  static HostVariant Int(int64_t v) { return Make([&](void* p) { variantSetOrdinal(p, varInt64, v); }); }
  static HostVariant Real(double v) { return Make([&](void* p) { variantSetReal(p, varDouble, v); }); }
  static HostVariant Text(std::string_view v) { return Make([&](void* p) { variantSetAnsi(p, v); }); }
  static HostVariant Null() { return Make([](void* p) { variantSetNull(p); }); }

  uint16_t Type() const { return v_.VType; }
  bool IsEmpty() const { return v_.VType == varEmpty; }
  bool IsNull() const { return v_.VType == varNull; }
  // Conversions; "Type Mismatch" (a host exception) where the value has no such form.
  int64_t ToInt() const { return variantToInt64(&v_); }
  double ToReal() const { return variantToDouble(&v_); }
  std::string ToText() const { return variantToAnsi(&v_); }

  // The raw 24-byte value (Variant.h) for the variant routines.
  Variant* Raw() { return &v_; }
  const Variant* Raw() const { return &v_; }

private:
  template <class F>
  static HostVariant Make(F set) {
    HostVariant h;
    set(&h.v_);
    return h;
  }
  Variant v_;
};

// A script record seen in place: a view of the argument's value (for a var parameter, of the
// script's variable). Fields are numbered from 0; a number past the fields or a field that does
// not convert is "Type Mismatch" / "Out Of Range" (host exceptions).
class RecordView {
public:
  RecordView() = default;
  RecordView(uint8_t* data, const TPSTypeRec_Record* type) : data_(data), type_(type) {}

  size_t FieldCount() const;
  const TPSTypeRec* FieldType(size_t i) const;
  int64_t Int(size_t i) const;
  double Real(size_t i) const;
  std::string Text(size_t i) const;
  std::u16string UnicodeText(size_t i) const;
  RecordView Record(size_t i) const;  // a field that is a record itself
  void SetInt(size_t i, int64_t v) const;
  void SetReal(size_t i, double v) const;
  void SetText(size_t i, std::string_view v) const;
  void SetUnicodeText(size_t i, std::u16string_view v) const;

private:
  uint8_t* field(size_t i) const;
  uint8_t* data_ = nullptr;
  const TPSTypeRec_Record* type_ = nullptr;
};

namespace hostfn {

template <class T>
using Plain = std::remove_cvref_t<T>;

// A var parameter: a non-const lvalue reference.
template <class T>
constexpr bool kByRef = std::is_lvalue_reference_v<T> && !std::is_const_v<std::remove_reference_t<T>>;

template <class T>
struct IsBitset : std::false_type {};
template <size_t N>
struct IsBitset<std::bitset<N>> : std::true_type {
  static constexpr size_t kBits = N;
};

// A struct passed as the byte image of a script record.
template <class T>
constexpr bool kIsRecordImage = std::is_class_v<T> && std::is_trivially_copyable_v<T> &&
                                std::is_standard_layout_v<T> && !IsBitset<T>::value &&
                                !std::is_same_v<T, RecordView>;

// Non-template parts (HostFunction.cpp).
void readVariant(TPSStack& s, int64_t i, HostVariant& out);
void writeVariant(TPSStack& s, int64_t i, const HostVariant& v);
// The set's bytes and its bit count; "Type Mismatch" when the value is no set.
uint8_t* setBytes(TPSStack& s, int64_t i, uint32_t& bits);
RecordView recordView(TPSStack& s, int64_t i);
// The value of a plain record or static array of exactly `size` bytes.
uint8_t* recordImage(TPSStack& s, int64_t i, size_t size);

template <class T>
T get(TPSStack& s, int64_t i) {
  if constexpr (std::is_same_v<T, bool>) return s.GetInt64(i) != 0;
  else if constexpr (std::is_same_v<T, int32_t>) return s.GetInt(i);
  else if constexpr (std::is_same_v<T, uint32_t>) return s.GetUInt(i);
  else if constexpr (std::is_same_v<T, int64_t>) return s.GetInt64(i);
  else if constexpr (std::is_same_v<T, double>) return s.GetReal(i);
  else if constexpr (std::is_same_v<T, std::string>) return s.GetAnsiString(i);
  else if constexpr (std::is_same_v<T, std::u16string>) return s.GetUnicodeString(i);
  else if constexpr (std::is_enum_v<T>) return static_cast<T>(s.GetInt64(i));
  else if constexpr (std::is_same_v<T, HostVariant>) {
    HostVariant v;
    readVariant(s, i, v);
    return v;
  } else if constexpr (IsBitset<T>::value) {
    uint32_t bits = 0;
    const uint8_t* bytes = setBytes(s, i, bits);
    T out;
    for (size_t e = 0; e < bits && e < out.size(); ++e) out[e] = (bytes[e / 8] >> (e % 8)) & 1;
    return out;
  } else if constexpr (std::is_same_v<T, RecordView>) {
    return recordView(s, i);
  } else if constexpr (kIsRecordImage<T>) {
    T out;
    std::memcpy(&out, recordImage(s, i, sizeof(T)), sizeof(T));
    return out;
  } else {
    static_assert(sizeof(T) == 0, "unsupported host function parameter type");
  }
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
  else if constexpr (std::is_enum_v<T>) s.SetInt64(i, static_cast<int64_t>(v));
  else if constexpr (std::is_same_v<T, HostVariant>) writeVariant(s, i, v);
  else if constexpr (IsBitset<T>::value) {
    uint32_t bits = 0;
    uint8_t* bytes = setBytes(s, i, bits);
    for (size_t e = 0; e < bits; ++e) {
      const bool on = e < v.size() && v[e];
      bytes[e / 8] = uint8_t((bytes[e / 8] & ~(1u << (e % 8))) | (unsigned(on) << (e % 8)));
    }
  } else if constexpr (std::is_same_v<T, RecordView>) {
    // Written in place through the view already.
  } else if constexpr (kIsRecordImage<T>) {
    std::memcpy(recordImage(s, i, sizeof(T)), &v, sizeof(T));
  } else {
    static_assert(sizeof(T) == 0, "unsupported host function result type");
  }
}

template <class>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
  static constexpr bool kHasResult = !std::is_void_v<R>;
  static constexpr size_t kArity = sizeof...(A);
  // The parameter-mode string of the signature.
  static std::string Modes() { return std::string{char(kHasResult ? 1 : 0), char(kByRef<A> ? 1 : 0)...}; }

  static_assert(!std::is_same_v<Plain<R>, RecordView>,
                "a record view is no result: return a record image or fill a var RecordView");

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
