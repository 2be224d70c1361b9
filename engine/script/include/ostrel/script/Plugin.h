#pragma once

// Plug-ins of the script component: each one adds what scripts may use (types, classes, routines)
// at compile time and binds it at run time. The component calls the six hooks of every plug-in in
// the order of its plug-in list, at the points its Compile fixes (Script.h).

#include <functional>

namespace ostrel::script {

class TPSScript;

class TPSPlugin {
 public:
  virtual ~TPSPlugin() = default;

  // The compiler asks for the standard unit: before anything else is registered.
  virtual void CompOnUses(TPSScript&) {}
  // Run-time registrations, after all ExecImport hooks.
  virtual void ExecOnUses(TPSScript&) {}
  // Compile-time registrations, before and after the host's own (OnCompImport).
  virtual void CompileImport1(TPSScript&) {}
  virtual void CompileImport2(TPSScript&) {}
  // Run-time registrations, before and after the host's own (OnExecImport).
  virtual void ExecImport1(TPSScript&) {}
  virtual void ExecImport2(TPSScript&) {}
  // Whether the script being compiled can use anything of this plug-in (TPSScript::Names tells
  // what it names); one that says no has none of its hooks run for that compile.
  virtual bool NeededBy(const TPSScript&) const { return true; }
};

// A plug-in whose hooks are events, for hosts and tests that need no class of their own.
class TPSCustomPlugin : public TPSPlugin {
 public:
  using Hook = std::function<void(TPSScript&)>;
  Hook OnCompOnUses;
  Hook OnExecOnUses;
  Hook OnCompileImport1;
  Hook OnCompileImport2;
  Hook OnExecImport1;
  Hook OnExecImport2;

  void CompOnUses(TPSScript& s) override { Fire(OnCompOnUses, s); }
  void ExecOnUses(TPSScript& s) override { Fire(OnExecOnUses, s); }
  void CompileImport1(TPSScript& s) override { Fire(OnCompileImport1, s); }
  void CompileImport2(TPSScript& s) override { Fire(OnCompileImport2, s); }
  void ExecImport1(TPSScript& s) override { Fire(OnExecImport1, s); }
  void ExecImport2(TPSScript& s) override { Fire(OnExecImport2, s); }

 private:
  static void Fire(const Hook& hook, TPSScript& s) {
    if (hook) hook(s);
  }
};

}  // namespace ostrel::script
