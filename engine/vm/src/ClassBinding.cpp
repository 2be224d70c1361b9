// The "class" and "intf" special importers: binding the compiler's member procedures to the
// class importer's members, and their call handlers.
//
// Import declarations (names upper case, "|" is 0x7C):
//   method or constructor  CLASS "|" MEMBER "|" 0x00 mode-bytes
//   property read          CLASS "|" PROPERTY "|" u32(index parameters + 1)
//   property write         CLASS "|" PROPERTY "@|" u32(index parameters + 1)
//   conversion             "+"          set to nil   "-"
//   interface method       "." u32(slot) calling-convention mode-bytes   (after "intf:")
// The tail after the second "|" is binary and may itself hold the byte "|", so a declaration is
// split at its first two only; every length is checked before anything is read.
//
// Rules the handlers keep:
// 1. Nothing is read from the call stack before the handler has checked that it holds the slots
//    the declaration promises, with by-reference parameters as tcPointer slots.
// 2. An object reaches a helper only through a live handle: nil is "Null Pointer Exception", a
//    stale or foreign handle kStaleObjectText; never a pointer the registry does not know.
#include <memory>

#include "ostrel/vm/ClassImporter.h"
#include "ostrel/vm/ClassInterface.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/ValueAccess.h"

namespace ostrel::vm {

// ---- Slots ----------------------------------------------------------------------------------------

TPSSlotValue slotValue(TPSStack& stack, int64_t i) {
  Slot* s = stack.At(i);
  if (s == nullptr) throw ClassFault(erOutOfStackRange);
  if (s->Type->BaseType != tcPointer) return {s->value(), s->Type};
  const auto p = load<PointerValue>(s->value());
  if (p.Data == nullptr || p.Type == nullptr) return {};
  // A view of a call-stack slot that is gone designates nothing.
  if (isStackViewKeep(p.Keep) && !stack.ViewAlive(p.Keep)) return {};
  return {p.Data, p.Type};
}

namespace {

bool isIntegerCode(uint8_t c) {
  return (c >= tcU8 && c <= tcS32) || c == tcS64;
}

}  // namespace

void* slotObjectHandle(TPSStack& stack, int64_t i) {
  const TPSSlotValue v = slotValue(stack, i);
  if (v.Data == nullptr) throw ClassFault(erNullPointerException);
  if (v.Type->BaseType == tcClass) return load<void*>(v.Data);
  // The compiler lets the constant 0 stand for nil.
  if (isIntegerCode(v.Type->BaseType) && readInteger(v.Data, v.Type) == 0) return nullptr;
  throw ClassFault(ErTypeMismatch);
}

void setSlotObjectHandle(TPSStack& stack, int64_t i, void* handle) {
  const TPSSlotValue v = slotValue(stack, i);
  if (v.Data == nullptr) throw ClassFault(erNullPointerException);
  if (v.Type->BaseType != tcClass) throw ClassFault(ErTypeMismatch);
  store<void*>(v.Data, handle);
}

void TPSClassCall::SetResultObject(void* object, TPSRuntimeClass& cls, TPSObjectOwner owner) {
  setSlotObjectHandle(Stack, -1, Importer.wrap(object, cls, owner));
}

namespace {

// ---- Binding records ------------------------------------------------------------------------------

struct MemberBinding {
  TPSRuntimeClassImporter* importer;
  TPSRuntimeClassMember* member;
  bool write;
  bool hasResult;
  std::string byRef;  // per declared parameter: non-zero when by reference
};

struct InterfaceBinding {
  uint32_t slot;
  uint8_t callingConvention;
  std::string modes;
};

template <class T>
void releaseBinding(TPSExternalProcRec& proc) {
  delete static_cast<T*>(proc.BinderData1);
  proc.BinderData1 = nullptr;
}

void releaseScriptObjects(TPSExec&, void* data) {
  static_cast<TPSRuntimeClassImporter*>(data)->Objects().FreeScriptObjects();
}

// Script objects go when the executor unloads: the release is attached once per load.
void attachObjectRelease(TPSExec& exec, TPSRuntimeClassImporter& importer) {
  if (exec.FindResourceByRelease(&releaseScriptObjects) != &importer)
    exec.AttachResource(&releaseScriptObjects, &importer);
}

uint32_t readU32(std::string_view s) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[size_t(i)]);
  return v;
}

// Checks rule 1: `params` declared parameters after the first (object) one, a result slot when
// hasResult; byRef (may be shorter) marks parameters that must be tcPointer slots.
void checkSlots(TPSStack& stack, bool hasResult, size_t params, std::string_view byRef) {
  const size_t needed = size_t(hasResult) + 1 + params;
  if (stack.Count() < needed) throw ClassFault(erOutOfStackRange);
  for (size_t k = 0; k < needed; ++k) {
    const TypeCode c = stack.At(-1 - int64_t(k))->Type->BaseType;
    // A return address means the caller pushed fewer slots than declared.
    if (c == tcReturnAddress) throw ClassFault(erOutOfStackRange);
  }
  if (hasResult && stack.At(-1)->Type->BaseType != tcPointer) throw ClassFault(ErTypeMismatch);
  const int64_t first = hasResult ? -3 : -2;
  for (size_t k = 0; k < params && k < byRef.size(); ++k) {
    if (byRef[k] != 0 && stack.At(first - int64_t(k))->Type->BaseType != tcPointer)
      throw ClassFault(ErTypeMismatch);
  }
}

// Runs a handler body; a ClassFault becomes the script error it names.
template <class F>
bool guarded(TPSExec& exec, F&& body) {
  try {
    return body();
  } catch (const ClassFault& f) {
    exec.RaiseError(f.Code, f.Param);
    return true;
  }
}

// The class a LongWord first parameter names: a class type of the container, added to the
// importer, and `base` or a descendant of it.
TPSRuntimeClass& namedClass(TPSExec& exec, TPSRuntimeClassImporter& importer, const TPSSlotValue& v,
                            const TPSRuntimeClass& base) {
  const TPSTypeRec* t = exec.TypeAt(size_t(readInteger(v.Data, v.Type)));
  if (t == nullptr || t->BaseType != tcClass) throw ClassFault(ErTypeMismatch);
  TPSRuntimeClass* cls = importer.FindClass(static_cast<const TPSTypeRec_Class*>(t)->ClassName);
  if (cls == nullptr || !cls->InheritsFrom(base)) throw ClassFault(ErTypeMismatch);
  return *cls;
}

// The member a virtual member resolves to in `cls`: its own registration of the name, when it is
// of the same sort, else the bound one.
const TPSRuntimeClassMember& resolveVirtual(const TPSRuntimeClassMember& bound, TPSRuntimeClass& cls) {
  const TPSRuntimeClassMember* m = cls.FindMember(bound.Name);
  if (m == nullptr || !m->Owner->InheritsFrom(*bound.Owner)) return bound;
  if (bound.IsConstructor() ? !m->IsConstructor() : (m->Kind != mkMethod && m->Kind != mkVirtualMethod))
    return bound;
  // An override must read the slots the call was bound for.
  if (!m->Call || (!m->Modes.empty() && !bound.Modes.empty() && m->Modes != bound.Modes)) return bound;
  return *m;
}

bool memberHandler(TPSExec& exec, TPSExternalProcRec& proc, TPSStack&, TPSStack& stack) {
  return guarded(exec, [&] {
    const auto& b = *static_cast<const MemberBinding*>(proc.BinderData1);
    const TPSRuntimeClassMember& bound = *b.member;
    TPSRuntimeClassImporter& importer = *b.importer;
    // The member may fire events whose handlers free the object it runs on.
    TPSObjectRegistry::Holding hold(importer.Objects());
    checkSlots(stack, b.hasResult, b.byRef.size(), b.byRef);
    const int64_t selfIndex = b.hasResult ? -2 : -1;
    const TPSSlotValue self = slotValue(stack, selfIndex);
    if (self.Data == nullptr) throw ClassFault(erNullPointerException);

    const bool classLevel = bound.IsConstructor() || bound.Kind == mkClassMethod;
    if (classLevel && self.Type->BaseType != tcClass) {
      // Named through the class type: no object.
      if (!isIntegerCode(self.Type->BaseType)) throw ClassFault(ErTypeMismatch);
      TPSRuntimeClass& named = namedClass(exec, importer, self, *bound.Owner);
      const TPSRuntimeClassMember& m =
          bound.Kind == mkVirtualConstructor ? resolveVirtual(bound, named) : bound;
      // A virtual constructor builds the class named or nothing: a class without its own
      // registration of the constructor (abstract on the host's side) is not built as an ancestor.
      if (bound.Kind == mkVirtualConstructor && m.IsConstructor() && m.Owner != &named) return false;
      TPSRuntimeClass& built = bound.Kind == mkConstructor ? *bound.Owner : named;
      TPSClassCall call{exec, stack, importer, m, nullptr, built, b.hasResult};
      return m.Call(call);
    }

    void* handle = slotObjectHandle(stack, selfIndex);
    const bool isFree = bound.Kind == mkMethod && !bound.Call;
    if (handle == nullptr) {
      if (isFree) return true;  // Free on nil does nothing
      throw ClassFault(erNullPointerException);
    }
    const TPSObjectRegistry::Entry* e = importer.Objects().Find(handle);
    if (e == nullptr) throw ClassFault(erCustomError, std::string(kStaleObjectText));
    if (!e->Class->InheritsFrom(*bound.Owner))
      throw ClassFault(erCustomError, std::string(kCannotCastObjectText));
    if (isFree) {
      if (e->Owner == TPSObjectOwner::Fixed) throw ClassFault(erCustomError, std::string(kCannotFreeFixedText));
      importer.Objects().Free(handle);
      return true;
    }
    // Calling a constructor on an object (re-running it in place) has no C++ counterpart.
    if (bound.IsConstructor()) throw ClassFault(ErTypeMismatch);
    TPSRuntimeClass& cls = *e->Class;
    const TPSRuntimeClassMember& m =
        bound.Kind == mkVirtualMethod ? resolveVirtual(bound, cls) : bound;
    void* object = cls.Upcast(e->Object, *m.Owner);
    // A member of a script-side ancestor the object's C++ type does not derive from.
    if (object == nullptr && m.Kind != mkClassMethod)
      throw ClassFault(erCustomError, std::string(kCannotCastObjectText));
    TPSClassCall call{exec, stack, importer, m, m.Kind == mkClassMethod ? nullptr : object, cls,
                      b.hasResult};
    return b.write ? m.Write(call) : m.Call(call);
  });
}

// ---- Conversions ----------------------------------------------------------------------------------

void storeInterface(const TPSSlotValue& dst, ScriptInterface* fresh) {
  auto* old = load<ScriptInterface*>(dst.Data);
  store(dst.Data, fresh);
  releaseInterface(old);
}

// "class:+": Value, TypeNo -> the value as the target class or interface type.
bool castHandler(TPSExec& exec, TPSExternalProcRec& proc, TPSStack&, TPSStack& stack) {
  auto& importer = *static_cast<TPSRuntimeClassImporter*>(proc.BinderData1);
  return guarded(exec, [&] {
    checkSlots(stack, true, 1, {});
    const TPSSlotValue typeNo = slotValue(stack, -3);
    if (typeNo.Data == nullptr || !isIntegerCode(typeNo.Type->BaseType))
      throw ClassFault(ErTypeMismatch);
    const TPSTypeRec* target = exec.TypeAt(size_t(readInteger(typeNo.Data, typeNo.Type)));
    const TPSSlotValue src = slotValue(stack, -2);
    const TPSSlotValue dst = slotValue(stack, -1);
    if (target == nullptr || src.Data == nullptr || dst.Data == nullptr ||
        dst.Type->BaseType != target->BaseType)
      throw ClassFault(ErTypeMismatch);
    const auto cannotCastInterface = [] {
      return ClassFault(erCustomError, std::string(kCannotCastInterfaceText));
    };
    if (target->BaseType == tcClass) {
      void* handle = slotObjectHandle(stack, -2);
      if (handle != nullptr) {
        const TPSObjectRegistry::Entry* e = importer.Objects().Find(handle);
        if (e == nullptr) throw ClassFault(erCustomError, std::string(kStaleObjectText));
        if (!e->Class->InheritsFrom(static_cast<const TPSTypeRec_Class*>(target)->ClassName))
          throw ClassFault(erCustomError, std::string(kCannotCastObjectText));
      }
      store<void*>(dst.Data, handle);
      return true;
    }
    if (target->BaseType != tcInterface) throw ClassFault(ErTypeMismatch);
    const Guid& id = static_cast<const TPSTypeRec_Interface*>(target)->InterfaceGuid;
    ScriptInterface* fresh = nullptr;
    if (src.Type->BaseType == tcInterface) {
      if (auto* from = load<ScriptInterface*>(src.Data)) {
        fresh = from->QueryInterface(id);
        if (fresh == nullptr) throw cannotCastInterface();
      }
    } else {
      void* handle = slotObjectHandle(stack, -2);
      if (handle != nullptr) {
        if (importer.Objects().Find(handle) == nullptr)
          throw ClassFault(erCustomError, std::string(kStaleObjectText));
        fresh = importer.QueryInterface(handle, id);
        if (fresh == nullptr) throw cannotCastInterface();
      }
    }
    storeInterface(dst, fresh);
    return true;
  });
}

// "class:-": sets the object or interface variable its one by-reference parameter names to nil.
bool nilHandler(TPSExec& exec, TPSExternalProcRec&, TPSStack&, TPSStack& stack) {
  return guarded(exec, [&] {
    checkSlots(stack, false, 0, {});
    if (stack.At(-1)->Type->BaseType != tcPointer) throw ClassFault(erNullPointerException);
    const TPSSlotValue v = slotValue(stack, -1);
    if (v.Data == nullptr) throw ClassFault(erNullPointerException);
    if (v.Type->BaseType == tcClass) {
      store<void*>(v.Data, nullptr);
    } else if (v.Type->BaseType == tcInterface) {
      storeInterface(v, nullptr);
    } else {
      throw ClassFault(erNullPointerException);
    }
    return true;
  });
}

// ---- Interfaces -----------------------------------------------------------------------------------

bool interfaceHandler(TPSExec& exec, TPSExternalProcRec& proc, TPSStack&, TPSStack& stack) {
  return guarded(exec, [&] {
    const auto& b = *static_cast<const InterfaceBinding*>(proc.BinderData1);
    const bool hasResult = b.modes[0] != 0;
    const std::string_view byRef = std::string_view(b.modes).substr(1);
    checkSlots(stack, hasResult, byRef.size(), byRef);
    const TPSSlotValue self = slotValue(stack, hasResult ? -2 : -1);
    if (self.Data == nullptr || self.Type->BaseType != tcInterface) throw ClassFault(ErTypeMismatch);
    auto* iface = load<ScriptInterface*>(self.Data);
    if (iface == nullptr) throw ClassFault(erNullPointerException);
    auto* host = dynamic_cast<TPSHostInterface*>(iface);
    if (host == nullptr) throw ClassFault(erInterfaceNotSupported);
    // The call may drop the script's last reference (by assigning to the variable it was read
    // from); the interface stays alive until the call returns.
    iface->AddRef();
    struct Release {
      ScriptInterface* i;
      ~Release() { i->Release(); }
    } hold{iface};
    TPSInterfaceCall call{exec, stack, b.slot, b.callingConvention, b.modes};
    return host->CallSlot(call);
  });
}

// ---- Importers ------------------------------------------------------------------------------------

bool classImporter(TPSExec& exec, TPSExternalProcRec& proc, void* user) {
  auto& importer = *static_cast<TPSRuntimeClassImporter*>(user);
  const std::string_view decl = proc.Declaration;
  constexpr std::string_view prefix = "class:";
  if (decl.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = decl.substr(prefix.size());
  if (rest == "+" || rest == "-") {
    proc.CallHandler = rest == "+" ? &castHandler : &nilHandler;
    proc.BinderData1 = &importer;
    proc.BinderData2 = nullptr;
    attachObjectRelease(exec, importer);
    return true;
  }
  const size_t bar1 = rest.find('|');
  if (bar1 == std::string_view::npos) return false;
  const size_t bar2 = rest.find('|', bar1 + 1);
  if (bar2 == std::string_view::npos) return false;
  const std::string_view className = rest.substr(0, bar1);
  std::string_view memberName = rest.substr(bar1 + 1, bar2 - bar1 - 1);
  const std::string_view tail = rest.substr(bar2 + 1);
  const bool write = !memberName.empty() && memberName.back() == '@';
  if (write) memberName.remove_suffix(1);

  TPSRuntimeClass* cls = importer.FindClass(className);
  if (cls == nullptr) return false;
  TPSRuntimeClassMember* member = cls->FindMember(memberName);
  if (member == nullptr) return false;

  auto binding = std::make_unique<MemberBinding>();
  binding->importer = &importer;
  binding->member = member;
  binding->write = write;
  if (member->IsProperty()) {
    if (tail.size() != 4) return false;
    const uint32_t count = readU32(tail);  // index parameters + 1
    if (count == 0 || count > 256) return false;
    binding->hasResult = !write;
    binding->byRef.assign(write ? count : count - 1, '\0');
    const bool readable = member->Kind == mkPropertyHandlers ? member->Handler != nullptr : bool(member->Call);
    const bool writable =
        member->Kind == mkPropertyHandlers ? member->WriteHandler != nullptr : bool(member->Write);
    if (write ? !writable : !readable) return false;
    if (!member->Modes.empty() && member->Modes != "\x01" + std::string(count - 1, '\0')) return false;
  } else {
    // 0x00, then the parameter-mode string (its result flag at least).
    if (write || tail.size() < 2 || tail[0] != '\0') return false;
    binding->hasResult = tail[1] != 0;
    binding->byRef = std::string(tail.substr(2));
    if (!member->Modes.empty() && member->Modes != tail.substr(1)) return false;
  }

  if (member->Kind == mkCallHandler || member->Kind == mkPropertyHandlers) {
    // Explicit handlers keep the raw contract: their data as BinderData1, the member as BinderData2.
    proc.CallHandler = write ? member->WriteHandler : member->Handler;
    if (proc.CallHandler == nullptr) return false;
    proc.BinderData1 = member->Data;
    proc.BinderData2 = member;
  } else {
    // Every member but Free has a helper.
    if (!member->IsProperty() && !member->Call && member->Kind != mkMethod) return false;
    proc.CallHandler = &memberHandler;
    proc.BinderData1 = binding.release();
    proc.BinderData2 = member;
    proc.ReleaseBinderData = &releaseBinding<MemberBinding>;
  }
  attachObjectRelease(exec, importer);
  return true;
}

bool interfaceImporter(TPSExec&, TPSExternalProcRec& proc, void*) {
  const std::string_view decl = proc.Declaration;
  constexpr std::string_view prefix = "intf:";
  if (decl.substr(0, prefix.size()) != prefix) return false;
  const std::string_view rest = decl.substr(prefix.size());
  // "." u32 slot, calling convention, then at least the result flag.
  if (rest.size() < 7 || rest[0] != '.') return false;
  auto binding = std::make_unique<InterfaceBinding>();
  binding->slot = readU32(rest.substr(1, 4));
  binding->callingConvention = uint8_t(rest[5]);
  binding->modes = std::string(rest.substr(6));
  proc.CallHandler = &interfaceHandler;
  proc.BinderData1 = binding.release();
  proc.BinderData2 = nullptr;
  proc.ReleaseBinderData = &releaseBinding<InterfaceBinding>;
  return true;
}

}  // namespace

void TPSRuntimeClassImporter::AttachTo(TPSExec& exec) {
  Detach();
  exec.RegisterSpecialImporter("class", &classImporter, this);
  exec.RegisterSpecialImporter("intf", &interfaceImporter, this);
  exec.SetObjectModel(this);
  attached_ = &exec;
}

void TPSRuntimeClassImporter::Detach() {
  if (attached_ == nullptr) return;
  TPSExec& exec = *attached_;
  attached_ = nullptr;
  exec.UnregisterSpecialImporter(&classImporter, this);
  exec.UnregisterSpecialImporter(&interfaceImporter, this);
  exec.DetachResource(this);
  if (exec.GetObjectModel() == this) exec.SetObjectModel(nullptr);
}

}  // namespace ostrel::vm
