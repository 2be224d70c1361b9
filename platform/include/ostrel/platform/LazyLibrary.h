// Shared libraries opened on the first call of one of their functions.
//
// A script that never compresses, hashes or talks to the network should not pay for loading
// libcurl, OpenSSL and the rest at start-up (with what they drag in, that is most of the time an
// empty script takes). The code that calls such a library keeps calling it by its own names: a
// private header of the subsystem declares, inside the namespace its code lives in, one
// LazyLibrary and one object per function it calls, named like the function:
//
//   inline constinit platform::LazyLibrary libbz2{OSTREL_BZ2_SONAME};
//   OSTREL_LAZY_FUNCTION(libbz2, BZ2_bzDecompress);
//
// Unqualified calls in that namespace find the object and not the library's own declaration
// (an object, so argument-dependent lookup never brings the global one back). A header macro
// that renames a call works as long as the name it expands to is declared. Variadic functions
// are called through their variadic pointer, so arguments are promoted as in a direct call.
//
// Rules that keep this sound:
// - The first call of any function opens the library (dlopen, RTLD_NOW | RTLD_LOCAL) and resolves
//   every function declared for it, all or none: a library that lacks one of them fails on its
//   first use, never later inside a destructor that cannot throw.
// - A failure raises LibraryError naming the library and the loader's reason; nothing is kept,
//   so every later call fails the same way. The library stays open for the life of the process.
// - The library object is constant-initialised and the function objects enrol in it during
//   static initialisation, so they may be used from any static initialiser that follows them.
#pragma once

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ostrel::platform {

// Raised when a library, or a function it should have, cannot be loaded. what() is the text a
// script sees, e.g. "libcurl.so.4 cannot be loaded: <the loader's reason>".
class LibraryError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class LazyLibrary;

// One function of a LazyLibrary, without its type: its name and, once loaded, its address.
class LazySymbol {
public:
  LazySymbol(LazyLibrary& library, const char* name);
  LazySymbol(const LazySymbol&) = delete;
  LazySymbol& operator=(const LazySymbol&) = delete;

  const char* name() const { return name_; }

protected:
  // The function's address, loading its library first if need be; raises LibraryError.
  void* address() const {
    void* known = address_.load(std::memory_order_acquire);
    return known != nullptr ? known : load();
  }

private:
  friend class LazyLibrary;
  void* load() const;

  LazyLibrary& library_;
  const char* name_;
  LazySymbol* next_ = nullptr;  // the next function enrolled in the same library
  mutable std::atomic<void*> address_ = nullptr;
};

class LazyLibrary {
public:
  // `soname` is the name the loader looks for, e.g. "libbz2.so.1.0".
  constexpr explicit LazyLibrary(const char* soname) : soname_(soname) {}
  LazyLibrary(const LazyLibrary&) = delete;
  LazyLibrary& operator=(const LazyLibrary&) = delete;

  const char* soname() const { return soname_; }
  // Opens the library and resolves every enrolled function, unless done before; raises LibraryError.
  void load();

private:
  friend class LazySymbol;

  const char* soname_;
  LazySymbol* symbols_ = nullptr;
  std::mutex mutex_;
  bool loaded_ = false;
};

template <class Signature>
class LazyFunction;

// A function with a fixed parameter list. Library declarations may carry noexcept; a call
// through the object may still raise LibraryError, so the object's call operator does not.
template <class R, class... Args, bool NoExcept>
class LazyFunction<R(Args...) noexcept(NoExcept)> : public LazySymbol {
public:
  using LazySymbol::LazySymbol;
  R operator()(Args... args) const {
    return reinterpret_cast<R (*)(Args...) noexcept(NoExcept)>(address())(std::forward<Args>(args)...);
  }
};

// A C variadic function: the extra arguments go through the ellipsis of the real pointer.
template <class R, class... Args, bool NoExcept>
class LazyFunction<R(Args..., ...) noexcept(NoExcept)> : public LazySymbol {
public:
  using LazySymbol::LazySymbol;
  template <class... Extra>
  R operator()(Args... args, Extra... extra) const {
    return reinterpret_cast<R (*)(Args..., ...) noexcept(NoExcept)>(address())(std::forward<Args>(args)..., extra...);
  }
};

namespace detail {
// The type of a function without the attributes of its declaration (warn_unused_result and the
// like), which a template argument would drop with a warning.
template <class R, class... Args, bool NoExcept>
std::type_identity<R(Args...) noexcept(NoExcept)> plainType(R (*)(Args...) noexcept(NoExcept));
template <class R, class... Args, bool NoExcept>
std::type_identity<R(Args..., ...) noexcept(NoExcept)> plainType(R (*)(Args..., ...) noexcept(NoExcept));
}  // namespace detail

}  // namespace ostrel::platform

// Declares the function object NAME of LIBRARY with the type of the global declaration ::NAME.
#define OSTREL_LAZY_FUNCTION(library, name)                                                       \
  inline ::ostrel::platform::LazyFunction<                                                        \
      decltype(::ostrel::platform::detail::plainType(&::name))::type> name { library, #name }
