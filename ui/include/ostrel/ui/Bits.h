// TBits: a growable array of bits. Writing a bit past the end grows the array; reading one past
// it, a negative index or size, or a size past kMaxSize raises EBitsError, so a script's index
// can never make it allocate more than kMaxSize / 8 bytes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace ostrel::ui {

class EBitsError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

class TBits {
public:
  // 2^27 bits (16 MiB): far beyond any flag set a script keeps, far below what would starve
  // the process.
  static constexpr int32_t kMaxSize = 1 << 27;

  int32_t Size() const { return static_cast<int32_t>(bits_.size()); }
  void SetSize(int32_t size);
  bool Bits(int32_t index) const;
  void SetBits(int32_t index, bool value);
  // The first clear bit, or Size when every bit is set.
  int32_t OpenBit() const;

private:
  std::vector<bool> bits_;
};

}  // namespace ostrel::ui
