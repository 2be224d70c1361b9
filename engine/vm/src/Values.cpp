/*
 * Stores, copies, finalises and resizes script values by walking their type records, and decodes
 * constants from the container. Interfaces and dynamic arrays are counted references, so an
 * assignment retains the new one, stores it and then releases the old. An array block carries its
 * element type in a word ahead of its header, which lets a release finalise the elements unaided.
 * copyValues and finalizeManaged recurse through records and static arrays; thread-local counters
 * limit nested copies and move deeply nested releases to a queue that the outermost release
 * drains.
 */
#include "ostrel/vm/Values.h"

#include <algorithm>
#include <bit>
#include <new>
#include <vector>

#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {

static_assert(std::endian::native == std::endian::little,
              "values are stored in the container's little-endian layout");

namespace {

// ---- Deferred release (rule 4 of Values.h) ------------------------------------------------------

// Releases nested deeper than this are queued instead of recursing.
constexpr int kInlineReleaseDepth = 64;

struct PendingRelease {
  ArrayBlock* array;  // a block whose last reference went
};

// Counts the runRelease calls active on this thread; when it falls back to zero, tPending has to
// be drained.
thread_local int tReleaseDepth = 0;
thread_local std::vector<PendingRelease> tPending;
thread_local uint32_t tCopyDepth = 0;

// blockFree and blockRealloc need the address of this word, while values hold the address just
// after it; rawOf and blockOf convert between the two.
constexpr size_t kArrayPrefix = sizeof(void*);  // the hidden element-type word

uint8_t* rawOf(ArrayBlock* b) { return reinterpret_cast<uint8_t*>(b) - kArrayPrefix; }
ArrayBlock* blockOf(void* raw) {
  return reinterpret_cast<ArrayBlock*>(static_cast<uint8_t*>(raw) + kArrayPrefix);
}

void runRelease(const PendingRelease& r) noexcept {
  // The elements go first because their type and count are read from the block itself. Finalising
  // them may drop the last reference to further blocks and so re-enter scheduleRelease.
  finalizeValues(r.array->data(), r.array->elementType(), size_t(r.array->length()));
  blockFree(rawOf(r.array));
}

// Releases inline while nesting is shallow and queues beyond that, so a long chain of arrays
// within arrays does not use stack in proportion to its length. With 100 nested blocks, 64 are
// released recursively, the 65th is queued, and the outermost call resumes there after unwinding.
void scheduleRelease(const PendingRelease& r) noexcept {
  if (tReleaseDepth >= kInlineReleaseDepth) {
    try {
      tPending.push_back(r);
      return;
    } catch (...) {
      // No memory to queue it: release it here, one level deeper.
    }
  }
  ++tReleaseDepth;
  runRelease(r);
  --tReleaseDepth;
  if (tReleaseDepth == 0) {
    while (!tPending.empty()) {
      // Copied out and popped before it runs, because runRelease may push to the same vector.
      const PendingRelease next = tPending.back();
      tPending.pop_back();
      // With the depth above zero, releases nested in this one cannot start a second drain loop.
      ++tReleaseDepth;
      runRelease(next);
      --tReleaseDepth;
    }
  }
}

struct CopyDepthGuard {
  CopyDepthGuard() {
    // Thrown before the increment: a constructor that throws gets no destructor call, so the count
    // stays balanced.
    if (tCopyDepth >= kMaxCopyDepth) throw std::bad_alloc();
    ++tCopyDepth;
  }
  ~CopyDepthGuard() { --tCopyDepth; }
  CopyDepthGuard(const CopyDepthGuard&) = delete;
  CopyDepthGuard& operator=(const CopyDepthGuard&) = delete;
};

// ---- Pointers -----------------------------------------------------------------------------------

void releasePointerState(const PointerValue& p) noexcept { releaseArray(pointerHeldBlock(p)); }

// A private, initialised copy of src owned by a pointer, or nullptr when the type cannot be copied.
void* makeCopy(const void* src, const TPSTypeRec* type) {
  // The block starts zeroed, so copyValues overwrites valid empty values and a half-made copy can
  // be released normally after a failure.
  void* p = newOwnedValue(type);
  bool ok;
  try {
    ok = copyValues(p, src, type);
  } catch (...) {
    releaseOwnedValue(p);
    throw;
  }
  if (ok) return p;
  releaseOwnedValue(p);
  return nullptr;
}

// A pointer that owns its target gets a copy of that target; any other shares the address and
// retains the block behind it. The new state is complete before dst changes, so a failure leaves
// dst as it was and self-assignment does not free the target early.
bool copyPointer(void* dst, const void* src) {
  const auto s = load<PointerValue>(src);
  const auto d = load<PointerValue>(dst);
  if (s.Keep == 0 && d.Keep == 0) {
    store(dst, s);
    return true;
  }
  PointerValue fresh{nullptr, s.Type, 0};
  if (s.Data != nullptr) {
    if (s.Keep == kPointerOwnsCopy) {
      fresh.Data = makeCopy(s.Data, s.Type);
      if (fresh.Data == nullptr) return false;
      fresh.Keep = kPointerOwnsCopy;
    } else {
      fresh = s;
      retainArray(pointerHeldBlock(s));
    }
  }
  store(dst, fresh);
  releasePointerState(d);
  return true;
}

// ---- Copies of counted references ---------------------------------------------------------------

void assignInterface(void* dst, const void* src) {
  auto* fresh = load<ScriptInterface*>(src);
  // Retained before the old reference is released, so that assigning a value to itself cannot drop
  // the last count.
  retainInterface(fresh);
  auto* old = load<ScriptInterface*>(dst);
  store(dst, fresh);
  releaseInterface(old);
}

// Shares the block and copies no elements; setArrayLength separates the sharers when one of them
// changes length.
void assignArray(void* dst, const void* src) {
  auto* fresh = load<ArrayBlock*>(src);
  retainArray(fresh);
  auto* old = load<ArrayBlock*>(dst);
  store(dst, fresh);
  releaseArray(old);
}

template <class Fn>
void forEach(void* dst, const void* src, size_t stride, size_t n, Fn fn) {
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  for (size_t i = 0; i < n; ++i) fn(d + i * stride, s + i * stride);
}

// Sets n consecutive 8-byte references to nil, releasing what they held.
template <class T>
void clearReferences(uint8_t* q, size_t n, void (*release)(T*) noexcept) {
  for (size_t i = 0; i < n; ++i) {
    T* old = load<T*>(q + 8 * i);
    // Emptied before the release, so that anything reaching this slot during it finds nil and not
    // a dying reference.
    store<T*>(q + 8 * i, nullptr);
    release(old);
  }
}

const TPSTypeRec_Array* asArrayType(const TPSTypeRec* t) {
  if (t->BaseType != tcArray) throw ValueError(kInvalidArrayText);
  return static_cast<const TPSTypeRec_Array*>(t);
}

}  // namespace

// ---- Dynamic array blocks -----------------------------------------------------------------------

ArrayBlock* newArrayBlock(const TPSTypeRec* elementType, int64_t length) {
  if (length <= 0) return nullptr;
  if (length > kMaxArrayLength) throw std::bad_alloc();
  const uint64_t bytes = uint64_t(elementType->Size) * uint64_t(length);
  if (bytes > kMaxBlockBytes) throw std::bad_alloc();
  void* raw = blockAllocZeroed(kArrayPrefix + sizeof(ArrayBlock) + bytes);
  store(raw, elementType);
  ArrayBlock* b = blockOf(raw);
  b->RefCount = 1;
  b->HighIndex = length - 1;
  return b;
}

void releaseArray(ArrayBlock* b) noexcept {
  // A negative count marks a block outside counting, which is left alone.
  if (b == nullptr || b->RefCount < 0) return;
  if (--b->RefCount == 0) scheduleRelease({b});
}

// Allocates the value as a one-element array, so its type travels with it and the array release
// path can free it.
void* newOwnedValue(const TPSTypeRec* t) {
  // A zero-size value still gets its block: the pointer needs an address to own.
  ArrayBlock* b = newArrayBlock(t, 1);
  if (b == nullptr) throw std::bad_alloc();
  return b->data();
}

void pointerSetView(void* value, void* data, const TPSTypeRec* type, uintptr_t keep) {
  // Without tag bits, keep is itself a block address that the pointer must hold. The order matters
  // when the old state refers to the same block.
  if ((keep & kKeepTagMask) == 0) retainArray(reinterpret_cast<ArrayBlock*>(keep));
  const auto old = load<PointerValue>(value);
  store(value, PointerValue{data, type, keep});
  releasePointerState(old);
}

bool pointerSetCopy(void* value, const void* src, const TPSTypeRec* type) {
  // Copied while the old target is alive, so src may lie inside it.
  void* copy = makeCopy(src, type);
  if (copy == nullptr) return false;
  const auto old = load<PointerValue>(value);
  store(value, PointerValue{copy, type, kPointerOwnsCopy});
  releasePointerState(old);
  return true;
}

// ---- Finalise -----------------------------------------------------------------------------------

void finalizeManaged(void* p, const TPSTypeRec* t, size_t n) noexcept {
  auto* q = static_cast<uint8_t*>(p);
  switch (t->BaseType) {
    case tcAnsiString:
      for (size_t i = 0; i < n; ++i) clearString<char>(q + 8 * i);
      break;
    case tcWideString:
    case tcUnicodeString:
      for (size_t i = 0; i < n; ++i) clearString<char16_t>(q + 8 * i);
      break;
    case tcVariant:
      for (size_t i = 0; i < n; ++i) variantClear(q + sizeof(Variant) * i);
      break;
    case tcInterface:
      clearReferences<ScriptInterface>(q, n, releaseInterface);
      break;
    case tcArray:
      clearReferences<ArrayBlock>(q, n, releaseArray);
      break;
    case tcPointer:
      for (size_t i = 0; i < n; ++i) {
        const auto old = load<PointerValue>(q + sizeof(PointerValue) * i);
        store(q + sizeof(PointerValue) * i, PointerValue{nullptr, nullptr, 0});
        releasePointerState(old);
      }
      break;
    case tcRecord: {
      const auto* r = static_cast<const TPSTypeRec_Record*>(t);
      for (size_t i = 0; i < n; ++i)
        for (const auto& f : r->ManagedFields) finalizeManaged(q + i * t->Size + f.offset, f.type, 1);
      break;
    }
    case tcStaticArray: {
      const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
      // Static arrays lie end to end, so two arrays of three elements are finalised as one run of
      // six.
      finalizeValues(q, a->ElementType, n * a->ElementCount);
      break;
    }
    default:
      break;
  }
}

// ---- Copy ---------------------------------------------------------------------------------------

bool copyValues(void* dst, const void* src, const TPSTypeRec* t, size_t n) {
  switch (t->BaseType) {
    case tcReturnAddress:
    case tcReserved15:
    case tcNotificationVariant:
      return false;
    default:
      break;
  }
  if (!t->Managed) {
    if (dst != src) std::memmove(dst, src, size_t(t->Size) * n);
    return true;
  }
  // Unmanaged data has returned already and costs no depth. Depth can follow the data, not just
  // the type, because an owning pointer copies its target through makeCopy and comes back here.
  CopyDepthGuard guard;
  switch (t->BaseType) {
    case tcAnsiString:
      forEach(dst, src, 8, n, assignSharedString<char>);
      return true;
    case tcUnicodeString:
      forEach(dst, src, 8, n, assignSharedString<char16_t>);
      return true;
    case tcWideString:
      forEach(dst, src, 8, n, assignWide);
      return true;
    case tcVariant:
      forEach(dst, src, sizeof(Variant), n, variantCopy);
      return true;
    case tcInterface:
      forEach(dst, src, 8, n, assignInterface);
      return true;
    case tcArray:
      forEach(dst, src, 8, n, assignArray);
      return true;
    case tcPointer: {
      // copyPointer stands left of && so that later elements are still copied after one fails;
      // false can therefore mean a partly overwritten dst.
      bool ok = true;
      forEach(dst, src, sizeof(PointerValue), n,
              [&](void* d, const void* s) { ok = copyPointer(d, s) && ok; });
      return ok;
    }
    case tcRecord: {
      const auto* r = static_cast<const TPSTypeRec_Record*>(t);
      bool ok = true;
      forEach(dst, src, t->Size, n, [&](uint8_t* d, const uint8_t* s) {
        for (size_t f = 0; f < r->FieldTypes.size(); ++f) {
          const TPSTypeRec* ft = r->FieldTypes[f];
          const uint32_t off = r->FieldOffsets[f];
          ok = copyValues(d + off, s + off, ft, 1) && ok;
        }
      });
      return ok;
    }
    case tcStaticArray: {
      const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
      return copyValues(dst, src, a->ElementType, n * a->ElementCount);
    }
    default:
      return false;
  }
}

// ---- Dynamic array length -----------------------------------------------------------------------

int64_t arrayLength(const void* value, const TPSTypeRec* t) {
  asArrayType(t);
  const auto* b = load<ArrayBlock*>(value);
  return b == nullptr ? 0 : b->length();
}

void setArrayLength(void* value, const TPSTypeRec* t, int64_t length) {
  const TPSTypeRec* elem = asArrayType(t)->ElementType;
  if (length < 0) length = 0;
  if (length > kMaxArrayLength || uint64_t(elem->Size) * uint64_t(length) > kMaxBlockBytes)
    throw std::bad_alloc();
  auto* old = load<ArrayBlock*>(value);
  const int64_t oldLength = old == nullptr ? 0 : old->length();
  // An unchanged length also leaves a shared block shared.
  if (length == oldLength) return;
  const size_t size = elem->Size;

  if (old != nullptr && old->RefCount == 1) {
    // Only this reference: resize in place.
    if (length == 0) {
      store<ArrayBlock*>(value, nullptr);
      releaseArray(old);
      return;
    }
    if (length < oldLength) {
      // Shrinking from 5 to 3 finalises elements 3 and 4. HighIndex drops before the reallocation,
      // so the block is consistent even if that fails.
      finalizeValues(old->data() + size * length, elem, size_t(oldLength - length));
      old->HighIndex = length - 1;
      try {
        void* raw = blockRealloc(rawOf(old), kArrayPrefix + sizeof(ArrayBlock) + size * length);
        store(value, blockOf(raw));
      } catch (const std::bad_alloc&) {
        // The larger block still serves.
      }
      return;
    }
    void* raw = blockRealloc(rawOf(old), kArrayPrefix + sizeof(ArrayBlock) + size * length);
    ArrayBlock* b = blockOf(raw);
    // The added tail must read as empty values, since later copies and releases would take
    // leftover bytes for references.
    std::memset(b->data() + size * oldLength, 0, size * size_t(length - oldLength));
    b->HighIndex = length - 1;
    store(value, b);
    return;
  }

  // Shared (or constant): never touch the old block; give this value a block of its own.
  ArrayBlock* fresh = newArrayBlock(elem, length);
  if (fresh != nullptr && old != nullptr) {
    const size_t keep = size_t(std::min(length, oldLength));
    bool ok;
    try {
      ok = copyValues(fresh->data(), old->data(), elem, keep);
    } catch (...) {
      releaseArray(fresh);
      throw;
    }
    if (!ok) {
      releaseArray(fresh);
      throw ValueError(kTypeMismatchText);
    }
  }
  // Unless nil, fresh already has a count of one, which passes to value without another retain.
  store(value, fresh);
  releaseArray(old);
}

// ---- Free-standing values -----------------------------------------------------------------------

void* allocValue(const TPSTypeRec* t) { return blockAllocZeroed(t->Size); }

void freeValue(void* p, const TPSTypeRec* t) noexcept {
  if (p == nullptr) return;
  finalizeValues(p, t);
  blockFree(p);
}

// ---- Constants ----------------------------------------------------------------------------------

DecodeStatus decodeConstant(const TPSTypeRec* t, bool forAttribute, std::span<const uint8_t> bytes,
                            void* dest, size_t& consumed, std::string* pcharText) {
  const TypeCodeInfo& info = typeCodeInfo(t->BaseType);
  const ValueEncoding enc = forAttribute ? info.attribute : info.constant;
  const uint32_t setBytes =
      t->BaseType == tcSet ? static_cast<const TPSTypeRec_Set*>(t)->ByteCount : 0;
  // The length is settled before anything is read, so the cases below can rely on that many bytes
  // being present; consumed is set on success alone.
  const int64_t length = encodedValueLength(enc, setBytes, bytes.data(), bytes.size());
  if (length == kNoEncoding) return DecodeStatus::NoEncoding;
  if (length == kEncodingTruncated) return DecodeStatus::Truncated;
  const uint8_t* p = bytes.data();

  switch (enc) {
    case ValueEncoding::Fixed1:
    case ValueEncoding::Fixed2:
    case ValueEncoding::Fixed4:
    case ValueEncoding::Fixed8:
      if (t->BaseType == tcProcPtr) {
        store(dest, ProcPtrValue{load<uint32_t>(p), nullptr, nullptr});
      } else {
        std::memcpy(dest, p, size_t(length));
      }
      break;
    case ValueEncoding::Counted8: {
      // length includes the four-byte count: 7 bytes leave 3 characters.
      const std::string_view text(reinterpret_cast<const char*>(p + 4), size_t(length - 4));
      if (t->BaseType == tcPChar) {
        if (pcharText == nullptr) return DecodeStatus::NoEncoding;
        pcharText->assign(text);
        // dest points into pcharText, which must outlive the value and stay unchanged.
        store<const char*>(dest, pcharText->c_str());
      } else {
        setAnsi(dest, text);
      }
      break;
    }
    case ValueEncoding::Counted16: {
      std::u16string units(size_t(length - 4) / 2, u'\0');
      std::memcpy(units.data(), p + 4, size_t(length - 4));
      setUnicode(dest, units);
      break;
    }
    case ValueEncoding::SetBytes:
      std::memcpy(dest, p, setBytes);
      break;
    case ValueEncoding::None:
      return DecodeStatus::NoEncoding;
  }
  consumed = size_t(length);
  return DecodeStatus::Ok;
}

}  // namespace ostrel::vm
