// Variable stacks: the global area, the temporary area and the call stack.
//
// A slot is its type reference (8 bytes) immediately followed by its value. Slot addresses never
// move while the slot exists: slots live in fixed segments of kSegmentBytes that are chained, not
// reallocated, and a slot larger than kOwnBlockThreshold gets a block of its own. So a
// by-reference slot that points at another slot, or a slot address handed to host code, stays
// valid however far the stack grows; nothing is ever relocated.
// Pushing costs no allocation in the common case; segments emptied by popping are kept one deep,
// so a stack that oscillates at a segment boundary does not allocate each time.
// Every push gets a serial number. A by-reference view of a slot names the slot by index and
// serial (Values.h, stack views), so a view that outlived its slot is recognised and read as nil,
// never as the memory a later slot reuses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ostrel/vm/TypeRec.h"
#include "ostrel/vm/Values.h"

#if defined(__GNUC__)
#define OSTREL_STACK_INLINE inline __attribute__((always_inline))
#define OSTREL_STACK_LIKELY(x) __builtin_expect(!!(x), 1)
#else
#define OSTREL_STACK_INLINE inline
#define OSTREL_STACK_LIKELY(x) (x)
#endif

namespace ostrel::vm {

struct Slot {
  const TPSTypeRec* Type;
  uint8_t* value() { return reinterpret_cast<uint8_t*>(this + 1); }
  const uint8_t* value() const { return reinterpret_cast<const uint8_t*>(this + 1); }
};
static_assert(sizeof(Slot) == 8);

class TPSStack {
public:
  static constexpr uint32_t kSegmentBytes = 16384;
  static constexpr uint32_t kOwnBlockThreshold = kSegmentBytes / 4;

  explicit TPSStack(uint64_t limit = kDefaultStackLimit) : limit_(limit) {}
  ~TPSStack() { Clear(); }
  TPSStack(const TPSStack&) = delete;
  TPSStack& operator=(const TPSStack&) = delete;

  // Pushes a slot of type t with its value initialised. nullptr (nothing pushed) when the stack
  // would exceed its byte limit or memory runs out: the caller reports "Out Of Memory".
  OSTREL_STACK_INLINE Slot* Push(const TPSTypeRec* t) {
    const uint32_t size = t->Size;
    const uint32_t bytes = (uint32_t(sizeof(Slot)) + size + 7u) & ~7u;
    // Members are read into locals and written back before the slot is filled, so the stores
    // into the slot cannot make the compiler read them again.
    const uint32_t used = used_;
    const size_t count = count_;
    if (bytes <= kOwnBlockThreshold && used + bytes <= roomEnd_ && count < capacity_) {
      auto* s = reinterpret_cast<Slot*>(segmentBase_ + used);
      Entry* e = entries_ + count;
      const uint32_t serial = serial_ + 1;
      const uint32_t segment = current_;
      used_ = used + bytes;
      count_ = count + 1;
      serial_ = serial;
      *e = Entry{s, segment, serial};
      s->Type = t;
      // The value area is whole words, and a segment has kClearSlack bytes beyond its end, so a
      // small value is cleared as three words whatever its size (past it lies free space).
      auto* w = reinterpret_cast<uint64_t*>(s->value());
      if (OSTREL_STACK_LIKELY(size <= kClearSlack)) {
        w[0] = 0;
        w[1] = 0;
        w[2] = 0;
      } else {
        std::memset(w, 0, size);
      }
      return s;
    }
    return pushSlow(t);
  }

  // Pops the top slot, finalising its value. The stack must not be empty.
  OSTREL_STACK_INLINE void Pop() {
    const Entry e = entries_[count_ - 1];
    Slot* s = e.slot;
    const TPSTypeRec* t = s->Type;
    if (t->Managed) finalizePopped(s->value(), t);
    --count_;
    if (e.segment == current_) {
      used_ = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(s) - segmentBase_);
      return;
    }
    popSlow(e, t);
  }
  // Pops until Count() == count (no-op when count >= Count()).
  void PopTo(size_t count);
  // Finalises every slot and releases all memory.
  void Clear();

  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  // Slot i from the bottom (0 is the first pushed); i must be below Count().
  Slot* operator[](size_t i) const { return entries_[i].slot; }
  Slot* Top() const { return entries_[count_ - 1].slot; }
  // Slot i from the bottom, or counted from the top when negative (-1 is the last slot);
  // nullptr when out of range.
  Slot* At(int64_t i) const;

  // The Keep word of a view of (something inside) slot i, and whether a view's slot still exists.
  uintptr_t ViewKeep(size_t i) const { return stackViewKeep(uint32_t(i), entries_[i].serial); }
  bool ViewAlive(uintptr_t keep) const {
    const uint32_t i = stackViewIndex(keep);
    return i < count_ && (entries_[i].serial & 0x0FFFFFFF) == stackViewSerial(keep);
  }
  // The stack whose slots the stack views met by the typed accessors refer to (this one unless
  // set: an executor points its global and temporary areas at its call stack).
  void SetViewStack(const TPSStack* s) { viewStack_ = s; }

  // Whether a slot of type t would fit the byte limit.
  bool Fits(const TPSTypeRec* t) const { return FitsBytes(slotBytes(t)); }
  // Whether slots of `bytes` in all would fit the byte limit.
  bool FitsBytes(uint64_t bytes) const { return used_ + bytes <= roomEnd_ || BytesInUse() + bytes <= limit_; }

  uint64_t BytesInUse() const { return below_ + used_; }
  uint64_t Limit() const { return limit_; }
  void SetLimit(uint64_t limit) {
    limit_ = limit;
    updateRoom();
  }

  // Typed access for host code: the value of slot i (negative counts from the top), converted by
  // the slot's type (ValueAccess.h). A tcPointer slot is read and written through what it
  // designates. ValueError("Out Of Stack Range") for a bad index, "Null Pointer Exception" for a
  // nil by-reference slot, "Type Mismatch" when the type does not convert.
  int32_t GetInt(int64_t i) const;
  uint32_t GetUInt(int64_t i) const;
  int64_t GetInt64(int64_t i) const;
  double GetReal(int64_t i) const;
  std::string GetAnsiString(int64_t i) const;
  std::u16string GetUnicodeString(int64_t i) const;
  std::u16string GetWideString(int64_t i) const { return GetUnicodeString(i); }
  void SetInt(int64_t i, int32_t v);
  void SetUInt(int64_t i, uint32_t v);
  void SetInt64(int64_t i, int64_t v);
  void SetReal(int64_t i, double v);
  void SetAnsiString(int64_t i, std::string_view v);
  void SetUnicodeString(int64_t i, std::u16string_view v);
  void SetWideString(int64_t i, std::u16string_view v) { SetUnicodeString(i, v); }

  // The value of slot i (negative counts from the top) and its type, read through a tcPointer
  // slot: what the typed accessors work on. ValueError as they raise it.
  uint8_t* ValueAt(int64_t i, const TPSTypeRec*& type) const { return valueFor(i, type); }

  static uint32_t slotBytes(const TPSTypeRec* t) {
    return (uint32_t(sizeof(Slot)) + t->Size + 7u) & ~7u;
  }

private:
  static constexpr uint32_t kOwnBlock = 0xFFFFFFFF;  // segment number of a slot with its own block
  static constexpr uint32_t kClearSlack = 24;        // bytes a push may clear past a segment's end

  struct Entry {
    Slot* slot;
    uint32_t segment;
    uint32_t serial;
  };

  Slot* pushSlow(const TPSTypeRec* t);
  void popSlow(const Entry& e, const TPSTypeRec* t);
  // Sets roomEnd_ from the segment, the bytes in use and the limit.
  void updateRoom();
  // Finalising a popped value: a by-reference slot that holds nothing needs no call. The slot's
  // memory is cleared by the next push, not here.
  static void finalizePopped(uint8_t* value, const TPSTypeRec* t) {
    if (t->BaseType == tcPointer) {
      const auto keep = load<uintptr_t>(value + offsetof(PointerValue, Keep));
      if (keep == 0 || isStackViewKeep(keep)) return;
    }
    finalizeManaged(value, t, 1);
  }
  void selectSegment(uint32_t index, uint32_t used);
  void releaseSegmentsAbove(uint32_t index);
  // The value to read or write for slot i, and its type, through a tcPointer slot.
  uint8_t* valueFor(int64_t i, const TPSTypeRec*& type) const;

  Entry* entries_ = nullptr;  // count_ used of capacity_, grown by doubling
  size_t count_ = 0;
  size_t capacity_ = 0;
  std::vector<uint8_t*> segments_;
  uint8_t* segmentBase_ = nullptr;
  uint32_t segmentEnd_ = 0;  // kSegmentBytes once a segment is selected
  uint32_t used_ = 0;        // bytes used in the current segment
  // How far pushes may fill the current segment with no other check: its end, or less where the
  // limit comes first, 0 when the limit is already exceeded. Pushing and popping in the segment
  // move the bytes in use and the room left under the limit alike, so it stays right until the
  // slow paths or the limit change it.
  uint32_t roomEnd_ = 0;
  uint32_t current_ = 0;     // index of the current segment
  uint64_t below_ = 0;       // bytes in use outside the current segment (earlier ones, own blocks)
  uint64_t limit_;
  uint32_t serial_ = 0;
  const TPSStack* viewStack_ = this;
};

}  // namespace ostrel::vm
