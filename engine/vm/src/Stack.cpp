/*
 * Keeps a stack's slots in fixed-size segments, gives a large value a heap block of its own, and
 * records each slot's address and place in an entry array. pushSlow enforces the byte limit and
 * moves on to the next segment; popSlow undoes that move or frees the own block. Both end in
 * updateRoom, since they change what roomEnd_ is worked out from. The typed getters and setters
 * reach their value through valueFor, which follows a pointer slot to its target.
 */
#include "ostrel/vm/Stack.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "ostrel/vm/Errors.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {

// A null result means the limit or an allocation stopped the push; count_ has not moved then, so
// the slots are as before.
Slot* TPSStack::pushSlow(const TPSTypeRec* t) {
  const uint32_t bytes = slotBytes(t);
  if (BytesInUse() + bytes > limit_) return nullptr;
  if (count_ == capacity_) {
    const size_t grown = std::max<size_t>(64, capacity_ * 2);
    auto* e = static_cast<Entry*>(std::realloc(entries_, grown * sizeof(Entry)));
    if (e == nullptr) return nullptr;
    entries_ = e;
    capacity_ = grown;
  }

  Slot* s;
  uint32_t segment;
  if (bytes > kOwnBlockThreshold) {
    s = static_cast<Slot*>(std::calloc(1, bytes));  // the value starts zeroed
    if (s == nullptr) return nullptr;
    segment = kOwnBlock;
    below_ += bytes;
  } else {
    // With no segment yet, segmentEnd_ and used_ are both 0, so the first push comes in here and
    // takes segment 0.
    if (bytes > segmentEnd_ - used_) {
      const uint32_t next = segmentEnd_ == 0 ? 0 : current_ + 1;
      if (next >= segments_.size()) {
        try {
          // Reserving first means push_back cannot throw and leak the block just allocated.
          segments_.reserve(next + 1);
        } catch (const std::bad_alloc&) {
          return nullptr;
        }
        auto* block = static_cast<uint8_t*>(std::malloc(kSegmentBytes + kClearSlack));
        if (block == nullptr) return nullptr;
        segments_.push_back(block);
      }
      below_ += used_;  // what the segment left behind holds
      selectSegment(next, 0);
    }
    s = reinterpret_cast<Slot*>(segmentBase_ + used_);
    used_ += bytes;
    segment = current_;
    std::memset(s->value(), 0, t->Size);
  }
  s->Type = t;
  entries_[count_++] = Entry{s, segment, ++serial_};
  updateRoom();
  return s;
}

// roomEnd_ is an offset in the current segment: with used_ 100, segmentEnd_ 1000 and 300 bytes
// left under the limit it becomes 400.
void TPSStack::updateRoom() {
  const uint64_t inUse = BytesInUse();
  // A limit already passed (lowered below what is in use) stops every fast push: popping frees
  // bytes without moving roomEnd_, and the slow path measures again.
  roomEnd_ = inUse > limit_ ? 0 : used_ + uint32_t(std::min<uint64_t>(segmentEnd_ - used_, limit_ - inUse));
}

// Leaves roomEnd_ stale, so callers must run updateRoom afterwards.
void TPSStack::selectSegment(uint32_t index, uint32_t used) {
  current_ = index;
  segmentBase_ = segments_[index];
  segmentEnd_ = kSegmentBytes;
  used_ = used;
}

void TPSStack::releaseSegmentsAbove(uint32_t index) {
  while (segments_.size() > size_t(index) + 1) {
    std::free(segments_.back());
    segments_.pop_back();
  }
}

void TPSStack::popSlow(const Entry& e, const TPSTypeRec* t) {
  Slot* s = e.slot;
  if (e.segment == kOwnBlock) {
    std::free(s);
    below_ -= slotBytes(t);
  } else {
    // The slot is the last of an earlier segment: the current one is empty.
    const auto offset = static_cast<uint32_t>(reinterpret_cast<uint8_t*>(s) - segments_[e.segment]);
    // Takes out all that pushSlow added on leaving this segment: if it held 900 bytes and its last
    // slot takes 40, below_ drops by 900 and used_ restarts at 860.
    below_ -= offset + slotBytes(t);
    selectSegment(e.segment, offset);
    releaseSegmentsAbove(e.segment + 1);  // keep one emptied segment as a spare
  }
  updateRoom();
}

void TPSStack::PopTo(size_t count) {
  while (count_ > count) Pop();
}

// Popping comes first: the values lie in the segments, and an own block is in no list but its
// entry. limit_ and serial_ stay as they are.
void TPSStack::Clear() {
  PopTo(0);
  for (uint8_t* block : segments_) std::free(block);
  segments_.clear();
  std::free(entries_);
  entries_ = nullptr;
  count_ = 0;
  capacity_ = 0;
  segmentBase_ = nullptr;
  segmentEnd_ = 0;
  used_ = 0;
  current_ = 0;
  below_ = 0;
  roomEnd_ = 0;
}

// Negative numbers count from the top: with 5 slots, -1 is entry 4, -5 is entry 0 and -6 gives
// null.
Slot* TPSStack::At(int64_t i) const {
  const auto count = static_cast<int64_t>(count_);
  if (i < 0) i += count;
  if (i < 0 || i >= count) return nullptr;
  return entries_[size_t(i)].slot;
}

uint8_t* TPSStack::valueFor(int64_t i, const TPSTypeRec*& type) const {
  Slot* s = At(i);
  if (s == nullptr) throw ValueError(exceptionTemplate(erOutOfStackRange));
  // A pointer into a stack view counts as null once viewStack_ no longer reports the view alive.
  if (s->Type->BaseType == tcPointer) {
    const auto p = load<PointerValue>(s->value());
    if (p.Data == nullptr || (isStackViewKeep(p.Keep) && !viewStack_->ViewAlive(p.Keep)))
      throw ValueError(exceptionTemplate(erNullPointerException));
    type = p.Type;
    return static_cast<uint8_t*>(p.Data);
  }
  type = s->Type;
  return s->value();
}

int32_t TPSStack::GetInt(int64_t i) const {
  const TPSTypeRec* t;
  const uint8_t* v = valueFor(i, t);
  return static_cast<int32_t>(readInteger(v, t));
}

uint32_t TPSStack::GetUInt(int64_t i) const {
  const TPSTypeRec* t;
  const uint8_t* v = valueFor(i, t);
  return static_cast<uint32_t>(readInteger(v, t));
}

int64_t TPSStack::GetInt64(int64_t i) const {
  const TPSTypeRec* t;
  const uint8_t* v = valueFor(i, t);
  return readInteger(v, t);
}

double TPSStack::GetReal(int64_t i) const {
  const TPSTypeRec* t;
  const uint8_t* v = valueFor(i, t);
  return readReal(v, t);
}

std::string TPSStack::GetAnsiString(int64_t i) const {
  const TPSTypeRec* t;
  const uint8_t* v = valueFor(i, t);
  return readAnsi(v, t);
}

std::u16string TPSStack::GetUnicodeString(int64_t i) const {
  const TPSTypeRec* t;
  const uint8_t* v = valueFor(i, t);
  return readUnicode(v, t);
}

void TPSStack::SetInt(int64_t i, int32_t v) { SetInt64(i, v); }
// Widening from unsigned keeps 4294967295 positive; passing it through int32_t would store -1.
void TPSStack::SetUInt(int64_t i, uint32_t v) { SetInt64(i, int64_t(v)); }

void TPSStack::SetInt64(int64_t i, int64_t v) {
  const TPSTypeRec* t;
  uint8_t* p = valueFor(i, t);
  writeInteger(p, t, v);
}

void TPSStack::SetReal(int64_t i, double v) {
  const TPSTypeRec* t;
  uint8_t* p = valueFor(i, t);
  writeReal(p, t, v);
}

void TPSStack::SetAnsiString(int64_t i, std::string_view v) {
  const TPSTypeRec* t;
  uint8_t* p = valueFor(i, t);
  writeAnsi(p, t, v);
}

void TPSStack::SetUnicodeString(int64_t i, std::u16string_view v) {
  const TPSTypeRec* t;
  uint8_t* p = valueFor(i, t);
  writeUnicode(p, t, v);
}

}  // namespace ostrel::vm
