// Host interfaces whose methods scripts call by slot ("intf:" member procedures).
//
// The compiler numbers an interface's methods from 0 across its ancestors (IUnknown's three come
// first); a script's call of a method names its slot. The executor hands such a call to the
// interface value's CallSlot when the value is a TPSHostInterface; any other interface gives
// "Interface not supported".
//
// Call-stack contract: as for class members, the interface value is an extra first parameter
// ahead of the declared ones; the handler has checked the slots (count, by-reference parameters
// as tcPointer slots, the interface slot) before CallSlot runs.
#pragma once

#include <cstdint>
#include <string>

#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::vm {

struct TPSInterfaceCall {
  TPSExec& Exec;
  TPSStack& Stack;
  uint32_t Slot;
  uint8_t CallingConvention;
  // The parameter-mode string of the declaration: result flag, then one byte per parameter.
  const std::string& Modes;

  bool HasResult() const { return Modes[0] != 0; }
  uint32_t ParamCount() const { return uint32_t(Modes.size() - 1); }
  // Declared parameter i (0-based) and the result slot.
  int64_t Param(uint32_t i) const { return (HasResult() ? -3 : -2) - int64_t(i); }
};

class TPSHostInterface : public ScriptInterface {
public:
  // Runs the method in call.Slot; false when this interface has no such method ("Could not call
  // proc"). May throw like any host code.
  virtual bool CallSlot(TPSInterfaceCall& call) = 0;

protected:
  ~TPSHostInterface() = default;
};

}  // namespace ostrel::vm
