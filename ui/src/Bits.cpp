/*
 * Keeps a growable row of flags: writing past the end lengthens the row with false bits, while
 * reading past the end throws.
 */
#include "ostrel/ui/Bits.h"

#include <string>

namespace ostrel::ui {

namespace {

[[noreturn]] void outOfRange() { throw EBitsError("Bits index out of range"); }

}  // namespace

void TBits::SetSize(int32_t size) {
  if (size < 0 || size > kMaxSize) outOfRange();
  bits_.resize(size_t(size), false);
}

bool TBits::Bits(int32_t index) const {
  if (index < 0 || index >= Size()) outOfRange();
  return bits_[size_t(index)];
}

void TBits::SetBits(int32_t index, bool value) {
  if (index < 0 || index >= kMaxSize) outOfRange();
  if (index >= Size()) SetSize(index + 1);
  bits_[size_t(index)] = value;
}

int32_t TBits::OpenBit() const {
  for (size_t i = 0; i < bits_.size(); ++i)
    if (!bits_[i]) return int32_t(i);
  // With no clear bit, or no bits at all, the answer is Size(), one past the last index.
  return Size();
}

}  // namespace ostrel::ui
