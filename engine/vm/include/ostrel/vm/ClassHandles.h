// The object handles through which host objects reach scripts.
//
// A tcClass value never holds a host pointer: it holds a handle, an opaque word that this registry
// maps to the object, its run-time class and its owner. What must hold:
// 1. Handles are never reused (a 64-bit counter), so a handle that outlived its object is
//    recognised as stale and gives a script error instead of reaching freed or reused memory.
// 2. One object has one handle while it is registered, so identity comparisons of tcClass values
//    work; the object is keyed by its address as its most derived registered class.
// 3. Objects the script made (constructors) belong to the script: `Free` destroys them, and
//    whatever the script did not free is destroyed when the executor unloads (or the registry
//    goes). Objects the host registered stay the host's: `Free` on them does nothing, and the
//    host calls Forget before it destroys one, which makes its handle stale.
// 4. Objects the host binds to the script's own variables (Self, Application, the components of
//    the host's form) are Fixed: the script's `Free` of one is refused with a script error
//    (kCannotFreeFixedText), as the script did not make it and the host still needs it.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ostrel::vm {

class TPSRuntimeClass;

enum class TPSObjectOwner : uint8_t { Host, Script, Fixed };

// The error text for a handle that names no live object (freed, forgotten or never made here).
inline constexpr std::string_view kStaleObjectText = "Object was freed or is unknown";
// The error text for the script's Free of a Fixed object.
inline constexpr std::string_view kCannotFreeFixedText = "Cannot free an object the runtime owns";

// An integer kept where an object goes (`TObject(n)`, a list's Objects): a handle of its own kind
// that holds the number. Registered handles are multiples of 16, these never are, so no number
// reaches an object: a member called through one finds no live object (kStaleObjectText).
inline void* integerHandle(uint32_t n) {
  return n == 0 ? nullptr : reinterpret_cast<void*>((uintptr_t(n) << 4) | 8);
}
// The number an integer handle holds (0 for nil); false for a handle of a real object.
inline bool integerOfHandle(const void* handle, uint32_t& n) {
  const auto h = reinterpret_cast<uintptr_t>(handle);
  if (h != 0 && (h & 15) != 8) return false;
  n = uint32_t(h >> 4);
  return true;
}

class TPSObjectRegistry {
public:
  struct Entry {
    void* Object;            // the object as a pointer to Class's C++ type
    TPSRuntimeClass* Class;  // its most derived registered class
    TPSObjectOwner Owner;
  };

  TPSObjectRegistry() = default;
  ~TPSObjectRegistry() { FreeScriptObjects(); }
  TPSObjectRegistry(const TPSObjectRegistry&) = delete;
  TPSObjectRegistry& operator=(const TPSObjectRegistry&) = delete;

  // The handle of the object (`object` typed as `cls`'s C++ type, `cls` its most derived
  // registered class); an object already registered keeps its handle and owner.
  void* Register(void* object, TPSRuntimeClass& cls, TPSObjectOwner owner);
  // The live entry of a handle, nullptr for nil, stale and foreign handles.
  const Entry* Find(const void* handle) const;
  // The handle of a registered object (typed as its most derived registered class), or nullptr.
  void* HandleOf(const void* object) const;
  // The host is about to destroy the object: its handle becomes stale. False when unknown.
  bool Forget(const void* object);
  // The script's Free: a script object is destroyed and its handle becomes stale; a host object
  // (Host or Fixed: the caller refuses Fixed ones) is left alone. False for a stale or foreign
  // handle (nothing happens then).
  bool Free(const void* handle);
  // Destroys every object the script still owns and forgets the rest.
  void FreeScriptObjects();

  // While a member call runs (held), the script's Free only makes the handle stale: the object
  // goes when the last hold ends, since the code running the member may still use it (a list
  // freed by its own change handler, a form closed from its own button).
  void Hold() { ++holds_; }
  void Unhold();
  struct Holding {
    explicit Holding(TPSObjectRegistry& r) : registry(r) { r.Hold(); }
    ~Holding() { registry.Unhold(); }
    Holding(const Holding&) = delete;
    Holding& operator=(const Holding&) = delete;
    TPSObjectRegistry& registry;
  };

  size_t Count() const { return entries_.size(); }

private:
  static uintptr_t key(const void* p) { return reinterpret_cast<uintptr_t>(p); }
  void destroy(const Entry& e);
  void destroyDeferred();

  std::unordered_map<uintptr_t, Entry> entries_;      // by handle
  std::unordered_map<uintptr_t, uintptr_t> handles_;  // object address -> handle
  uint64_t next_ = 1;
  uint32_t holds_ = 0;
  std::vector<Entry> deferred_;  // freed while held
};

}  // namespace ostrel::vm
