// Reference-counted host interfaces as scripts hold them (tcInterface values, dispatch and unknown
// variants), and interface identifiers.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel::vm {

// An interface identifier: the 16 bytes as they stand in the container.
struct Guid {
  std::array<uint8_t, 16> bytes{};
  friend bool operator==(const Guid&, const Guid&) = default;
};

// What a tcInterface value refers to. Host code implements it; the engine only counts references
// (AddRef when a value is copied, Release when one is finalised) and asks for other interfaces.
class ScriptInterface {
public:
  virtual void AddRef() noexcept = 0;
  virtual void Release() noexcept = 0;
  // The interface with the given identifier, with one reference added for the caller, or nullptr.
  virtual ScriptInterface* QueryInterface(const Guid& id) noexcept = 0;

protected:
  ~ScriptInterface() = default;
};

inline void retainInterface(ScriptInterface* i) noexcept {
  if (i != nullptr) i->AddRef();
}
inline void releaseInterface(ScriptInterface* i) noexcept {
  if (i != nullptr) i->Release();
}

}  // namespace ostrel::vm
