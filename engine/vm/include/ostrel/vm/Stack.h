// Variable stacks: the global area, the temporary area and the call stack.
//
// A slot is its type reference (8 bytes) immediately followed by its value. Slot addresses never
// move while the slot exists: slots live in fixed segments of kSegmentBytes that are chained, not
// reallocated, and a slot larger than kOwnBlockThreshold gets a block of its own. So a
// by-reference slot that points at another slot, or a slot address handed to host code, stays
// valid however far the stack grows; nothing is ever relocated.
// Pushing costs no allocation in the common case; segments emptied by popping are kept one deep,
// so a stack that oscillates at a segment boundary does not allocate each time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ostrel/vm/TypeRec.h"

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
  Slot* Push(const TPSTypeRec* t) {
    const uint32_t bytes = slotBytes(t);
    if (bytes <= kOwnBlockThreshold && bytes <= segmentEnd_ - used_ &&
        bytesInUse_ + bytes <= limit_ && entries_.size() < entries_.capacity()) {
      auto* s = reinterpret_cast<Slot*>(segmentBase_ + used_);
      used_ += bytes;
      bytesInUse_ += bytes;
      s->Type = t;
      std::memset(s->value(), 0, t->Size);
      entries_.push_back({s, current_});
      return s;
    }
    return pushSlow(t);
  }

  // Pops the top slot, finalising its value. The stack must not be empty.
  void Pop();
  // Pops until Count() == count (no-op when count >= Count()).
  void PopTo(size_t count);
  // Finalises every slot and releases all memory.
  void Clear();

  size_t Count() const { return entries_.size(); }
  bool Empty() const { return entries_.empty(); }
  // Slot i from the bottom (0 is the first pushed); i must be below Count().
  Slot* operator[](size_t i) const { return entries_[i].slot; }
  Slot* Top() const { return entries_.back().slot; }
  // Slot i from the bottom, or counted from the top when negative (-1 is the last slot);
  // nullptr when out of range.
  Slot* At(int64_t i) const;

  uint64_t BytesInUse() const { return bytesInUse_; }
  uint64_t Limit() const { return limit_; }
  void SetLimit(uint64_t limit) { limit_ = limit; }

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

  static uint32_t slotBytes(const TPSTypeRec* t) {
    return (uint32_t(sizeof(Slot)) + t->Size + 7u) & ~7u;
  }

private:
  static constexpr uint32_t kOwnBlock = 0xFFFFFFFF;  // segment number of a slot with its own block

  struct Entry {
    Slot* slot;
    uint32_t segment;
  };

  Slot* pushSlow(const TPSTypeRec* t);
  void selectSegment(uint32_t index, uint32_t used);
  void releaseSegmentsAbove(uint32_t index);
  // The value to read or write for slot i, and its type, through a tcPointer slot.
  uint8_t* valueFor(int64_t i, const TPSTypeRec*& type) const;

  std::vector<Entry> entries_;
  std::vector<uint8_t*> segments_;
  uint8_t* segmentBase_ = nullptr;
  uint32_t segmentEnd_ = 0;  // kSegmentBytes once a segment is selected
  uint32_t used_ = 0;        // bytes used in the current segment
  uint32_t current_ = 0;     // index of the current segment
  uint64_t bytesInUse_ = 0;
  uint64_t limit_;
};

}  // namespace ostrel::vm
