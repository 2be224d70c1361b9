// Reference-counted host interfaces as scripts hold them (tcInterface values, dispatch and unknown
// variants), and interface identifiers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel::vm {

// An interface identifier: the 16 bytes as they stand in the container.
struct Guid {
  std::array<uint8_t, 16> bytes{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

class ScriptDispatch;

// What a tcInterface value refers to. Host code implements it; the engine only counts references
// (AddRef when a value is copied, Release when one is finalised) and asks for other interfaces.
class ScriptInterface {
public:
  virtual void AddRef() noexcept = 0;
  virtual void Release() noexcept = 0;
  // The interface with the given identifier, with one reference added for the caller, or nullptr.
  virtual ScriptInterface* QueryInterface(const Guid& id) noexcept = 0;
  // The late-bound call interface of this object, nullptr when it has none (no reference added:
  // it lives as long as this interface).
  virtual ScriptDispatch* AsDispatch() noexcept { return nullptr; }

protected:
  ~ScriptInterface() = default;
};

// Late-bound calls by member name (the script's member access on variants, IdispatchInvoke).
class ScriptDispatch {
public:
  // The member's dispatch identifier; false when the object has no member of that name.
  virtual bool GetDispId(std::string_view name, int32_t& id) = 0;
  // Calls the member: a property write when propertySet (the value is the last argument), else
  // a method call or property read. `args` points at `count` consecutive 24-byte variants;
  // `result` is an initialised variant that receives the result. A failure throws an exception
  // whose message describes it.
  virtual void Invoke(int32_t id, bool propertySet, const void* args, size_t count,
                      void* result) = 0;

protected:
  ~ScriptDispatch() = default;
};

// How the executor asks about host objects (tcClass values are plain references to them; the
// class binding layer knows what they are).
class ObjectModel {
public:
  virtual ~ObjectModel() = default;
  // Whether the object (never nil) is an instance of the class named `className` (upper case, as
  // the container's class types name it) or of one of its descendants.
  virtual bool IsInstanceOf(void* object, std::string_view className) = 0;
  // The object's interface with that identifier, one reference added for the caller, or nullptr.
  virtual ScriptInterface* QueryInterface(void* object, const Guid& id) = 0;
};

inline void retainInterface(ScriptInterface* i) noexcept {
  if (i != nullptr) i->AddRef();
}
inline void releaseInterface(ScriptInterface* i) noexcept {
  if (i != nullptr) i->Release();
}

}  // namespace ostrel::vm
