// The run-time value model: the layouts of script values and the operations every value supports
// (initialise, finalise, copy, dynamic-array length, free-standing values, decoded constants).
//
// Layouts (the value part of a slot; records and static arrays are packed, so values may sit at
// any alignment and are read and written through load/store):
//   1-, 2-, 4-, 8-byte numbers     little-endian integers, IEEE single or double (tcExtended is a
//                                  double), tcCurrency an integer holding the value times 10000
//   strings                        one reference, nil for empty (Strings.h)
//   tcPChar                        pointer to zero-terminated 8-bit characters, not owned
//   tcArray                        ArrayBlock reference, nil for empty
//   tcRecord, tcStaticArray        the fields / elements without gaps
//   tcSet                          ByteCount bytes, element e at bit e mod 8 of byte e div 8
//   tcPointer                      PointerValue
//   tcVariant                      our 24-byte variant (Variant.h)
//   tcProcPtr                      ProcPtrValue
//   tcClass                        reference to a host object, nil allowed, not counted
//   tcInterface                    ScriptInterface reference, counted, nil allowed
//   tcReturnAddress                ReturnAddressValue
//
// Every initial value is all zero bytes. Rules that keep the model sound:
// 1. A copy takes its new references (or makes its private copies) before releasing the old ones,
//    so copying a value onto itself, or onto the only holder of what it copies, is harmless.
// 2. A dynamic array block records its element type in a hidden word before its header, so any
//    holder can release it; blocks are made only by newArrayBlock.
// 3. A tcPointer that designates something inside a dynamic array block holds one reference to
//    that block, so resizing the array while the pointer is in use never frees what it designates;
//    a private copy a pointer owns lives in a block of its own for the same reason.
// 4. Releasing heap contents nests only a bounded number of levels; deeper releases are queued and
//    drained by the outermost release, so long chains never exhaust the native stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "ostrel/vm/Memory.h"
#include "ostrel/vm/TypeRec.h"

namespace ostrel::vm {

class TPSProcRec;

// Dynamic array block: the reference is the address of RefCount.
struct ArrayBlock {
  int64_t RefCount;   // negative: never counted or freed
  int64_t HighIndex;  // length - 1
  uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  int64_t length() const { return HighIndex + 1; }
  // The element type, kept in the hidden word before the header.
  const TPSTypeRec* elementType() const {
    return load<const TPSTypeRec*>(reinterpret_cast<const uint8_t*>(this) - sizeof(void*));
  }
};
static_assert(sizeof(ArrayBlock) == 16);

// A new block of `length` zero-initialised elements with a reference count of 1, or nullptr when
// length is 0. Throws std::bad_alloc beyond kMaxArrayLength or kMaxBlockBytes.
ArrayBlock* newArrayBlock(const TPSTypeRec* elementType, int64_t length);
inline void retainArray(ArrayBlock* b) {
  if (b != nullptr && b->RefCount >= 0) ++b->RefCount;
}
// Drops one reference; the last one finalises the elements and frees the block.
void releaseArray(ArrayBlock* b) noexcept;

// tcPointer value: a by-reference view of another value.
struct PointerValue {
  void* Data;               // the designated value, nullptr for nil
  const TPSTypeRec* Type;   // what Data holds
  uintptr_t Keep;           // what keeps Data alive, below
};
static_assert(sizeof(PointerValue) == 24);

// The Keep word, told apart by its value and low three bits:
//   0                  a plain view (globals, host values): nothing is held
//   kPointerOwnsCopy   Data is a private copy owned by this value: element 0 of a one-element
//                      block (ownedValueBlock) of which this value holds one reference
//   block address      (low bits 000) Data lies in that ArrayBlock, of which one reference is held
//   stack view         (low bits 010) Data lies in a call-stack slot; the word names the slot by
//                      index and push serial (TPSStack::ViewKeep), so a view that outlived its
//                      slot reads as nil instead of as reused memory
// A view made of a value that another pointer owns holds that copy's block, so the copy lives as
// long as any view of it.
inline constexpr uintptr_t kPointerOwnsCopy = 1;
inline constexpr uintptr_t kKeepTagMask = 7;
inline constexpr uintptr_t kKeepStackView = 2;

inline bool isStackViewKeep(uintptr_t keep) { return (keep & kKeepTagMask) == kKeepStackView; }
inline uintptr_t stackViewKeep(uint32_t index, uint32_t serial) {
  return (uintptr_t(index) << 32) | (uintptr_t(serial & 0x0FFFFFFF) << 4) | kKeepStackView;
}
inline uint32_t stackViewIndex(uintptr_t keep) { return uint32_t(keep >> 32); }
inline uint32_t stackViewSerial(uintptr_t keep) { return uint32_t(keep >> 4) & 0x0FFFFFFF; }

// The block of a private copy made by newOwnedValue.
inline ArrayBlock* ownedValueBlock(void* data) {
  return reinterpret_cast<ArrayBlock*>(static_cast<uint8_t*>(data) - sizeof(ArrayBlock));
}
// The array block a pointer holds a reference to (its own copy's block, or the block Data lies
// in), nullptr for views that hold nothing.
inline ArrayBlock* pointerHeldBlock(const PointerValue& p) {
  if (p.Keep == kPointerOwnsCopy) return p.Data == nullptr ? nullptr : ownedValueBlock(p.Data);
  if (p.Keep != 0 && (p.Keep & kKeepTagMask) == 0) return reinterpret_cast<ArrayBlock*>(p.Keep);
  return nullptr;
}
// The Keep word for a new view of what `p` designates: a stack view stays one, an owned copy or
// a held block is held by the view too (its reference is taken by pointerSetView).
inline uintptr_t viewKeepOf(const PointerValue& p) {
  if (isStackViewKeep(p.Keep)) return p.Keep;
  return reinterpret_cast<uintptr_t>(pointerHeldBlock(p));
}

// A new, initialised value of `t` in a block of its own (reference count 1) for a pointer to own
// (Keep kPointerOwnsCopy), and the release of such a value. Throws std::bad_alloc.
void* newOwnedValue(const TPSTypeRec* t);
inline void releaseOwnedValue(void* data) noexcept {
  if (data != nullptr) releaseArray(ownedValueBlock(data));
}

// Makes the pointer at `value` designate `data` of `type` with the given Keep word (0, a stack
// view, or an array block address of which a reference is taken here). The old state is
// released last.
void pointerSetView(void* value, void* data, const TPSTypeRec* type, uintptr_t keep);
inline void pointerSetView(void* value, void* data, const TPSTypeRec* type,
                           ArrayBlock* holder = nullptr) {
  pointerSetView(value, data, type, reinterpret_cast<uintptr_t>(holder));
}
// Makes the pointer at `value` own a fresh copy of `src` (of `type`); false, nothing changed,
// when the type cannot be copied. Throws std::bad_alloc.
bool pointerSetCopy(void* value, const void* src, const TPSTypeRec* type);

// tcProcPtr value: a procedure index (non-zero: an entry of the procedure list), or, with index 0
// and Code set, a host method (Object, Code); all zero is nil.
struct ProcPtrValue {
  uint64_t ProcIndex;  // u32 index in an 8-byte field
  void* Object;
  void* Code;
};
static_assert(sizeof(ProcPtrValue) == 24);

// tcReturnAddress value: where a call returns to.
struct ReturnAddressValue {
  const TPSProcRec* Proc;  // the calling procedure, nullptr ends the run loop on return
  uint32_t Position;       // return position in its code
  uint32_t FrameBase;      // the caller's frame base (0xFFFFFFFF: the main body)
};
static_assert(sizeof(ReturnAddressValue) == 16);

// ---- Operations on n consecutive values of one type -------------------------------------------

inline void initValues(void* p, const TPSTypeRec* t, size_t n = 1) {
  std::memset(p, 0, size_t(t->Size) * n);
}

void finalizeManaged(void* p, const TPSTypeRec* t, size_t n) noexcept;
// Releases what the values hold and leaves them initialised (zero).
inline void finalizeValues(void* p, const TPSTypeRec* t, size_t n = 1) noexcept {
  if (t->Managed) finalizeManaged(p, t, n);
}
inline void finalizeValue(void* p, const TPSTypeRec* t) noexcept { finalizeValues(p, t, 1); }

// dst := src for n values: bitwise for unmanaged types, counted references shared, wide strings,
// private pointer copies, records and static arrays copied deeply. dst and src may be the same.
// False for codes that cannot be copied (tcReturnAddress, 15, tcNotificationVariant); throws
// std::bad_alloc when memory runs out or the copy nests deeper than kMaxCopyDepth.
bool copyValues(void* dst, const void* src, const TPSTypeRec* t, size_t n = 1);

// Length of the dynamic array at `value`; ValueError("Invalid array") when t is not tcArray.
int64_t arrayLength(const void* value, const TPSTypeRec* t);
// Sets the length (negative counts as 0). A block held elsewhere too is never changed: the value
// gets a fresh block with copies of the kept elements. ValueError("Invalid array") when t is not
// tcArray; std::bad_alloc beyond kMaxArrayLength or kMaxBlockBytes (nothing changed then).
void setArrayLength(void* value, const TPSTypeRec* t, int64_t length);

// A free-standing, initialised value of a type, and its release.
void* allocValue(const TPSTypeRec* t);
void freeValue(void* p, const TPSTypeRec* t) noexcept;

// ---- Constants ----------------------------------------------------------------------------------

enum class DecodeStatus : uint8_t { Ok, Truncated, NoEncoding };

// Decodes a constant encoded for `t` (the code encoding, or the attribute encoding when
// forAttribute) from `bytes` into `dest`, an initialised value of t; `consumed` receives its
// length. A tcPChar value points at `pcharText`, which receives the characters and must outlive
// the value (NoEncoding when it is nullptr). Throws std::bad_alloc.
DecodeStatus decodeConstant(const TPSTypeRec* t, bool forAttribute, std::span<const uint8_t> bytes,
                            void* dest, size_t& consumed, std::string* pcharText);

}  // namespace ostrel::vm
