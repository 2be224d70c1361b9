// Library imports through dlopen/dlsym and libffi (the rules are in DllImport.h).
//
// Script values are packed (TypeRec.h) and strings are references to counted blocks, so nothing
// is handed to a library in place: every argument is converted into a C value in a buffer owned
// by the call (Marshal), and what the library may have changed (var parameters, arrays) is
// converted back after the call. The buffers live until the call has returned.
#include "ostrel/vm/DllImport.h"

#include <dlfcn.h>
#include <ffi.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "ostrel/vm/Memory.h"
#include "ostrel/vm/Stack.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/TypeRec.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {
namespace {

// ---- libffi -------------------------------------------------------------------------------------

// libffi, opened when the first library function is bound rather than at start-up (most scripts
// import none): its routines and the descriptions of the C scalar types, found all or none.
struct FfiLibrary {
  decltype(&::ffi_prep_cif) prep_cif = nullptr;
  decltype(&::ffi_call) call = nullptr;
  decltype(&::ffi_get_struct_offsets) get_struct_offsets = nullptr;
  ffi_type* type_double = nullptr;
  ffi_type* type_float = nullptr;
  ffi_type* type_pointer = nullptr;
  ffi_type* type_sint16 = nullptr;
  ffi_type* type_sint32 = nullptr;
  ffi_type* type_sint64 = nullptr;
  ffi_type* type_sint8 = nullptr;
  ffi_type* type_uint16 = nullptr;
  ffi_type* type_uint32 = nullptr;
  ffi_type* type_uint64 = nullptr;
  ffi_type* type_uint8 = nullptr;
  ffi_type* type_void = nullptr;
};

// The loaded library, or null when it cannot be loaded (then every library function fails to bind).
const FfiLibrary* loadedFfi() {
  static const FfiLibrary* const loaded = []() -> const FfiLibrary* {
    void* handle = dlopen(OSTREL_FFI_SONAME, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) return nullptr;
    static FfiLibrary library;
    bool complete = true;
    const auto get = [&](auto& address, const char* name) {
      address = reinterpret_cast<std::remove_reference_t<decltype(address)>>(dlsym(handle, name));
      complete = complete && address != nullptr;
    };
    get(library.prep_cif, "ffi_prep_cif");
    get(library.call, "ffi_call");
    get(library.get_struct_offsets, "ffi_get_struct_offsets");
    get(library.type_double, "ffi_type_double");
    get(library.type_float, "ffi_type_float");
    get(library.type_pointer, "ffi_type_pointer");
    get(library.type_sint16, "ffi_type_sint16");
    get(library.type_sint32, "ffi_type_sint32");
    get(library.type_sint64, "ffi_type_sint64");
    get(library.type_sint8, "ffi_type_sint8");
    get(library.type_uint16, "ffi_type_uint16");
    get(library.type_uint32, "ffi_type_uint32");
    get(library.type_uint64, "ffi_type_uint64");
    get(library.type_uint8, "ffi_type_uint8");
    get(library.type_void, "ffi_type_void");
    if (!complete) {
      dlclose(handle);
      return nullptr;
    }
    return &library;
  }();
  return loaded;
}

// The library, once a binding has loaded it (resolve).
const FfiLibrary& ffi() { return *loadedFfi(); }

// ---- Libraries and bindings ---------------------------------------------------------------------

struct Library {
  std::string name;
  uint32_t hash;
  void* handle;
};

// One per loaded executor (an executor resource): the libraries it loaded and the last errno.
struct DllState {
  std::vector<Library> libraries;
  int lastError = 0;
};

void releaseState(TPSExec&, void* data) {
  auto* state = static_cast<DllState*>(data);
  for (const Library& l : state->libraries) dlclose(l.handle);
  delete state;
}

DllState& stateOf(TPSExec& exec) {
  if (void* d = exec.FindResourceByRelease(&releaseState)) return *static_cast<DllState*>(d);
  auto state = std::make_unique<DllState>();
  exec.AttachResource(&releaseState, state.get());
  return *state.release();
}

// What the importer read from a declaration; the record's BinderData1.
struct DllBinding {
  std::string library;
  std::string function;
  std::string modes;  // result flag, then one byte per parameter
  bool delayLoad = false;
  void* address = nullptr;
  bool failed = false;  // the library or function was missing (until UnloadDll)
};

void releaseBinding(TPSExternalProcRec& proc) {
  delete static_cast<DllBinding*>(proc.BinderData1);
  proc.BinderData1 = nullptr;
}

// Parses "library\0function\0" + 3 flag bytes + modes (after "dll:"); false when malformed.
bool parseDeclaration(std::string_view rest, DllBinding& b) {
  const size_t libEnd = rest.find('\0');
  if (libEnd == std::string_view::npos || libEnd == 0) return false;
  const size_t fnEnd = rest.find('\0', libEnd + 1);
  if (fnEnd == std::string_view::npos || fnEnd == libEnd + 1) return false;
  // Calling convention, delay-load and search-path bytes, then at least the result flag.
  if (rest.size() - fnEnd - 1 < 4) return false;
  b.library = std::string(rest.substr(0, libEnd));
  b.function = std::string(rest.substr(libEnd + 1, fnEnd - libEnd - 1));
  b.delayLoad = rest[fnEnd + 2] != 0;
  b.modes = std::string(rest.substr(fnEnd + 4));
  return true;
}

void* loadLibrary(DllState& state, const std::string& name) {
  const uint32_t h = nameHash(name);
  for (const Library& l : state.libraries)
    if (l.hash == h && l.name == name) return l.handle;
  void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) return nullptr;
  state.libraries.push_back({name, h, handle});
  return handle;
}

bool resolve(TPSExec& exec, DllBinding& b) {
  if (b.address != nullptr) return true;
  if (b.failed) return false;
  if (loadedFfi() == nullptr) {
    b.failed = true;  // no way to call it
    return false;
  }
  void* handle = loadLibrary(stateOf(exec), b.library);
  if (handle != nullptr) b.address = dlsym(handle, b.function.c_str());
  b.failed = b.address == nullptr;
  return !b.failed;
}

// ---- Types --------------------------------------------------------------------------------------

bool isOpenArray(const TPSTypeRec* t) {
  return t->BaseType == tcArray && t->ExportName.starts_with("!OPENARRAY");
}

ffi_type* setType(const TPSTypeRec* t) {
  switch (static_cast<const TPSTypeRec_Set*>(t)->ByteCount) {
    case 1: return ffi().type_uint8;
    case 2: return ffi().type_uint16;
    case 3:
    case 4: return ffi().type_uint32;
    case 5:
    case 6:
    case 7:
    case 8: return ffi().type_uint64;
    default: return ffi().type_pointer;
  }
}

// The C side of every value of one call: ffi type descriptions and value buffers.
class Marshal {
public:
  explicit Marshal(TPSExec& exec) : exec_(exec) {}

  // The C type of a value of t held in a struct, an array or passed by value; nullptr when the
  // type does not cross.
  ffi_type* typeOf(const TPSTypeRec* t) {
    switch (t->BaseType) {
      case tcU8:
      case tcChar: return ffi().type_uint8;
      case tcS8: return ffi().type_sint8;
      case tcU16:
      case tcWideChar: return ffi().type_uint16;
      case tcS16: return ffi().type_sint16;
      case tcU32: return ffi().type_uint32;
      case tcS32: return ffi().type_sint32;
      case tcS64:
      case tcCurrency: return ffi().type_sint64;
      case tcSingle: return ffi().type_float;
      case tcDouble:
      case tcExtended: return ffi().type_double;
      case tcAnsiString:
      case tcPChar:
      case tcUnicodeString:
      case tcWideString: return ffi().type_pointer;
      case tcSet: return setType(t);
      case tcRecord: {
        const auto* r = static_cast<const TPSTypeRec_Record*>(t);
        std::vector<ffi_type*> fields;
        for (const TPSTypeRec* f : r->FieldTypes) {
          ffi_type* ft = typeOf(f);
          if (ft == nullptr) return nullptr;
          fields.push_back(ft);
        }
        return structOf(std::move(fields));
      }
      case tcStaticArray: {
        // Inside a struct a C array is its elements in a row: a struct of them has that layout.
        const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
        ffi_type* et = typeOf(a->ElementType);
        if (et == nullptr || a->ElementCount == 0) return nullptr;
        return structOf(std::vector<ffi_type*>(a->ElementCount, et));
      }
      default: return nullptr;
    }
  }

  // Writes the C form of the value at v (of t) to c, laid out as typeOf(t).
  void toC(uint8_t* c, const uint8_t* v, const TPSTypeRec* t, ffi_type* ct) {
    switch (t->BaseType) {
      case tcAnsiString:
        storePtr(c, ansiView(v).empty() ? "" : ansiView(v).data());
        return;
      case tcPChar: {
        const char* p = load<const char*>(v);
        storePtr(c, p == nullptr ? "" : p);
        return;
      }
      case tcUnicodeString:
      case tcWideString:
        storePtr(c, unicodeView(v).empty() ? u"" : unicodeView(v).data());
        return;
      case tcSet:
        if (ct == ffi().type_pointer) storePtr(c, v);
        else std::memcpy(c, v, static_cast<const TPSTypeRec_Set*>(t)->ByteCount);
        return;
      case tcRecord: {
        const auto* r = static_cast<const TPSTypeRec_Record*>(t);
        const std::vector<size_t> offsets = offsetsOf(ct);
        for (size_t i = 0; i < r->FieldTypes.size(); ++i)
          toC(c + offsets[i], v + r->FieldOffsets[i], r->FieldTypes[i], ct->elements[i]);
        return;
      }
      case tcStaticArray: {
        const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
        const std::vector<size_t> offsets = offsetsOf(ct);
        for (uint32_t i = 0; i < a->ElementCount; ++i)
          toC(c + offsets[i], v + size_t(i) * a->ElementType->Size, a->ElementType, ct->elements[i]);
        return;
      }
      default:
        std::memcpy(c, v, t->Size);  // numbers: same width, little-endian on both sides
        return;
    }
  }

  // Reads the C form back into the value. `before` is the C form the call started with (nullptr
  // for a result): a string pointer the library left alone keeps the script's string.
  void fromC(uint8_t* v, const uint8_t* c, const uint8_t* before, const TPSTypeRec* t, ffi_type* ct) {
    switch (t->BaseType) {
      case tcAnsiString:
      case tcPChar:
      case tcUnicodeString:
      case tcWideString: {
        const void* p = load<const void*>(c);
        if (before != nullptr && load<const void*>(before) == p) return;
        if (t->BaseType == tcPChar) {
          store(v, exec_.InternPChar(p == nullptr ? "" : static_cast<const char*>(p)));
        } else if (t->BaseType == tcAnsiString) {
          writeAnsi(v, t, p == nullptr ? "" : static_cast<const char*>(p));
        } else {
          writeUnicode(v, t, p == nullptr ? u"" : static_cast<const char16_t*>(p));
        }
        return;
      }
      case tcSet:
        if (ct != ffi().type_pointer) std::memcpy(v, c, static_cast<const TPSTypeRec_Set*>(t)->ByteCount);
        return;  // a large set was passed by its own address
      case tcRecord: {
        const auto* r = static_cast<const TPSTypeRec_Record*>(t);
        const std::vector<size_t> offsets = offsetsOf(ct);
        for (size_t i = 0; i < r->FieldTypes.size(); ++i)
          fromC(v + r->FieldOffsets[i], c + offsets[i], before ? before + offsets[i] : nullptr,
                r->FieldTypes[i], ct->elements[i]);
        return;
      }
      case tcStaticArray: {
        const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
        const std::vector<size_t> offsets = offsetsOf(ct);
        for (uint32_t i = 0; i < a->ElementCount; ++i)
          fromC(v + size_t(i) * a->ElementType->Size, c + offsets[i],
                before ? before + offsets[i] : nullptr, a->ElementType, ct->elements[i]);
        return;
      }
      default:
        std::memcpy(v, c, t->Size);
        return;
    }
  }

  // A zeroed buffer for one C value (aligned for any scalar), kept until the call returns.
  uint8_t* buffer(size_t bytes) {
    buffers_.emplace_back(new uint64_t[(std::max<size_t>(bytes, 8) + 7) / 8]());
    return reinterpret_cast<uint8_t*>(buffers_.back().get());
  }

  // C size of a type (prepared on first use).
  size_t sizeOf(ffi_type* t) {
    if (t->size == 0) {
      ffi_cif cif;
      if (ffi().prep_cif(&cif, FFI_DEFAULT_ABI, 0, t, nullptr) != FFI_OK) return 0;
    }
    return t->size;
  }

private:
  static void storePtr(uint8_t* c, const void* p) { store(c, p); }

  ffi_type* structOf(std::vector<ffi_type*> fields) {
    fields.push_back(nullptr);
    elementLists_.push_back(std::move(fields));
    ffi_type& s = structs_.emplace_back();
    s.size = 0;
    s.alignment = 0;
    s.type = FFI_TYPE_STRUCT;
    s.elements = elementLists_.back().data();
    return &s;
  }

  std::vector<size_t> offsetsOf(ffi_type* st) {
    size_t n = 0;
    while (st->elements[n] != nullptr) ++n;
    std::vector<size_t> offsets(n);
    if (ffi().get_struct_offsets(FFI_DEFAULT_ABI, st, offsets.data()) != FFI_OK) offsets.assign(n, 0);
    return offsets;
  }

  TPSExec& exec_;
  std::deque<ffi_type> structs_;
  std::deque<std::vector<ffi_type*>> elementLists_;
  std::vector<std::unique_ptr<uint64_t[]>> buffers_;
};

// ---- The call -----------------------------------------------------------------------------------

// A value the library may change, converted back after the call.
struct WriteBack {
  uint8_t* value;              // the script's value
  const TPSTypeRec* type;
  ffi_type* ctype;
  uint8_t* c;                  // its C form
  uint8_t* before;             // a copy of the C form as passed
  size_t count;                // elements (arrays), else 1
  size_t stride;               // C bytes per element
};

class Call {
public:
  explicit Call(TPSExec& exec) : exec_(exec), m_(exec) {}

  // One parameter from its slot; false when it cannot be passed.
  bool argument(Slot* slot, bool byRef) {
    const TPSTypeRec* t = slot->Type;
    uint8_t* v = slot->value();
    if (byRef) {
      if (t->BaseType != tcPointer) return false;
      const auto pv = load<PointerValue>(v);
      if (pv.Data == nullptr || pv.Type == nullptr) return false;
      if (isStackViewKeep(pv.Keep) && !exec_.CallStack().ViewAlive(pv.Keep)) return false;
      return reference(static_cast<uint8_t*>(pv.Data), pv.Type);
    }
    switch (t->BaseType) {
      case tcPointer: {
        const auto pv = load<PointerValue>(v);
        const bool alive = !isStackViewKeep(pv.Keep) || exec_.CallStack().ViewAlive(pv.Keep);
        return pass(ffi().type_pointer, [&](uint8_t* c) { store(c, alive ? pv.Data : nullptr); });
      }
      case tcStaticArray: {
        // By value: the address of a C copy, not written back.
        uint8_t* c = nullptr;
        if (!array(v, t, false, &c)) return false;
        return pass(ffi().type_pointer, [&](uint8_t* p) { store(p, c); });
      }
      case tcArray: return dynamicArray(v, t);
      case tcSet:
        if (setType(t) == ffi().type_pointer) {
          uint8_t* copy = m_.buffer(t->Size);
          std::memcpy(copy, v, t->Size);
          return pass(ffi().type_pointer, [&](uint8_t* c) { store(c, copy); });
        }
        break;
      default: break;
    }
    ffi_type* ct = m_.typeOf(t);
    if (ct == nullptr) return false;
    return pass(ct, [&](uint8_t* c) { m_.toC(c, v, t, ct); });
  }

  // The result's C type from its slot (a fresh slot, or a view of the variable that receives
  // it); false when it cannot be returned.
  bool result(Slot* slot) {
    resultType_ = slot->Type;
    resultValue_ = slot->value();
    if (resultType_->BaseType == tcPointer) {
      const auto pv = load<PointerValue>(resultValue_);
      if (pv.Data == nullptr || pv.Type == nullptr) return false;
      if (isStackViewKeep(pv.Keep) && !exec_.CallStack().ViewAlive(pv.Keep)) return false;
      resultType_ = pv.Type;
      resultValue_ = static_cast<uint8_t*>(pv.Data);
    }
    const uint8_t code = resultType_->BaseType;
    if (code == tcStaticArray || (code == tcSet && setType(resultType_) == ffi().type_pointer))
      return false;
    rtype_ = m_.typeOf(resultType_);
    return rtype_ != nullptr;
  }

  bool invoke(void* address, int& lastError) {
    ffi_cif cif;
    if (ffi().prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(types_.size()), rtype_, types_.data()) != FFI_OK)
      return false;
    uint8_t* r = m_.buffer(std::max<size_t>(rtype_->size, sizeof(ffi_arg)));
    errno = 0;
    ffi().call(&cif, FFI_FN(address), r, values_.data());
    lastError = errno;
    for (const WriteBack& w : writeBacks_)
      for (size_t i = 0; i < w.count; ++i)
        m_.fromC(w.value + i * w.type->Size, w.c + i * w.stride, w.before + i * w.stride, w.type, w.ctype);
    if (resultValue_ != nullptr) m_.fromC(resultValue_, r, nullptr, resultType_, rtype_);
    return true;
  }

private:
  template <class Fill>
  bool pass(ffi_type* ct, Fill fill) {
    const size_t size = m_.sizeOf(ct);
    if (size == 0) return false;
    uint8_t* c = m_.buffer(size);
    fill(c);
    types_.push_back(ct);
    values_.push_back(c);
    return true;
  }

  // A var parameter: the address of a C copy that is written back.
  bool reference(uint8_t* v, const TPSTypeRec* t) {
    uint8_t* c = nullptr;
    switch (t->BaseType) {
      case tcAnsiString:
      case tcPChar:
      case tcUnicodeString:
      case tcWideString: return false;  // the library cannot hand a string back to the script
      case tcStaticArray:
        if (!array(v, t, true, &c)) return false;
        break;
      case tcArray: return dynamicArray(v, t);
      case tcSet:
        if (setType(t) == ffi().type_pointer) {
          c = v;  // a large set is its bytes in both worlds
          break;
        }
        [[fallthrough]];
      default: {
        ffi_type* ct = m_.typeOf(t);
        if (ct == nullptr) return false;
        const size_t size = m_.sizeOf(ct);
        if (size == 0) return false;
        c = m_.buffer(size);
        m_.toC(c, v, t, ct);
        uint8_t* before = m_.buffer(size);
        std::memcpy(before, c, size);
        writeBacks_.push_back({v, t, ct, c, before, 1, size});
        break;
      }
    }
    return pass(ffi().type_pointer, [&](uint8_t* p) { store(p, c); });
  }

  // The elements of a static array as a C array at *out.
  bool array(uint8_t* v, const TPSTypeRec* t, bool writeBack, uint8_t** out) {
    const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
    return elements(v, a->ElementType, a->ElementCount, writeBack, out);
  }

  bool elements(uint8_t* v, const TPSTypeRec* et, size_t count, bool writeBack, uint8_t** out) {
    ffi_type* ct = m_.typeOf(et);
    if (ct == nullptr) return false;
    const size_t stride = m_.sizeOf(ct);
    if (stride == 0) return false;
    uint8_t* c = m_.buffer(stride * count);
    for (size_t i = 0; i < count; ++i) m_.toC(c + i * stride, v + i * et->Size, et, ct);
    if (writeBack && count > 0) {
      uint8_t* before = m_.buffer(stride * count);
      std::memcpy(before, c, stride * count);
      writeBacks_.push_back({v, et, ct, c, before, count, stride});
    }
    *out = count > 0 ? c : nullptr;
    return true;
  }

  // A dynamic or open array: its elements as a C array (written back), an open array also its
  // highest index.
  bool dynamicArray(uint8_t* v, const TPSTypeRec* t) {
    auto* block = load<ArrayBlock*>(v);
    const int64_t length = block == nullptr ? 0 : block->length();
    const auto* at = static_cast<const TPSTypeRec_Array*>(t);
    uint8_t* c = nullptr;
    if (!elements(block == nullptr ? nullptr : block->data(), at->ElementType, size_t(length), true, &c))
      return false;
    if (!pass(ffi().type_pointer, [&](uint8_t* p) { store(p, c); })) return false;
    if (!isOpenArray(t)) return true;
    return pass(ffi().type_sint64, [&](uint8_t* p) { store(p, int64_t(length - 1)); });
  }

  TPSExec& exec_;
  Marshal m_;
  std::vector<ffi_type*> types_;
  std::vector<void*> values_;
  std::vector<WriteBack> writeBacks_;
  uint8_t* resultValue_ = nullptr;
  const TPSTypeRec* resultType_ = nullptr;
  ffi_type* rtype_ = ffi().type_void;
};

bool callLibrary(TPSExec& exec, TPSExternalProcRec& proc, TPSStack&, TPSStack& stack) {
  auto* b = static_cast<DllBinding*>(proc.BinderData1);
  if (b == nullptr || !resolve(exec, *b)) return false;
  const bool hasResult = b->modes[0] != 0;
  const size_t params = b->modes.size() - 1;
  const size_t slots = params + (hasResult ? 1 : 0);
  if (stack.Count() < slots) return false;
  Call call(exec);
  if (hasResult && !call.result(stack.At(-1))) return false;
  const int64_t first = hasResult ? -2 : -1;
  for (size_t i = 0; i < params; ++i) {
    Slot* s = stack.At(first - int64_t(i));
    if (s == nullptr || s->Type->BaseType == tcReturnAddress) return false;
    if (!call.argument(s, b->modes[i + 1] != 0)) return false;
  }
  return call.invoke(b->address, stateOf(exec).lastError);
}

bool importLibraryFunction(TPSExec& exec, TPSExternalProcRec& proc, void*) {
  constexpr std::string_view kPrefix = "dll:";
  const std::string_view decl = proc.Declaration;
  if (!decl.starts_with(kPrefix)) return false;
  auto b = std::make_unique<DllBinding>();
  if (!parseDeclaration(decl.substr(kPrefix.size()), *b)) return false;
  if (!b->delayLoad && !resolve(exec, *b)) return false;
  if (proc.ReleaseBinderData != nullptr) proc.ReleaseBinderData(proc);
  proc.CallHandler = &callLibrary;
  proc.BinderData1 = b.release();
  proc.BinderData2 = nullptr;
  proc.ReleaseBinderData = &releaseBinding;
  return true;
}

// UnloadDll(name): unloads the library and clears the functions bound to it.
bool unloadDll(TPSExec& exec, TPSExternalProcRec&, TPSStack&, TPSStack& stack) {
  if (stack.Count() < 1) return false;
  const std::string name = stack.GetAnsiString(-1);
  for (size_t i = 0; i < exec.ProcCount(); ++i) {
    auto* p = exec.ProcAt(i);
    if (!p->IsExternal()) continue;
    auto* e = static_cast<TPSExternalProcRec*>(p);
    if (e->CallHandler != &callLibrary) continue;
    auto* b = static_cast<DllBinding*>(e->BinderData1);
    if (b->library != name) continue;
    b->address = nullptr;
    b->failed = false;
  }
  if (void* d = exec.FindResourceByRelease(&releaseState)) {
    auto& libs = static_cast<DllState*>(d)->libraries;
    const uint32_t h = nameHash(name);
    for (auto it = libs.begin(); it != libs.end(); ++it) {
      if (it->hash == h && it->name == name) {
        dlclose(it->handle);
        libs.erase(it);
        break;
      }
    }
  }
  return true;
}

bool dllGetLastError(TPSExec& exec, TPSExternalProcRec&, TPSStack&, TPSStack& stack) {
  if (stack.Count() < 1) return false;
  void* d = exec.FindResourceByRelease(&releaseState);
  stack.SetInt(-1, d == nullptr ? 0 : static_cast<DllState*>(d)->lastError);
  return true;
}

}  // namespace

void RegisterDllImports(TPSExec& exec) {
  exec.RegisterSpecialImporter("dll", &importLibraryFunction);
  exec.RegisterHostProc("UnloadDll", &unloadDll);
  exec.RegisterHostProc("DllGetLastError", &dllGetLastError);
}

}  // namespace ostrel::vm
