// A bounds-checked reader over a byte span: every read either succeeds whole or leaves the
// cursor unchanged and reports false.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace ostrel::vm {

// Walks a borrowed byte span from front to back, with each read testing the bytes left before it
// moves the position. Spans and texts handed out are views into the same bytes, so the underlying
// buffer must outlive both the cursor and its results.
class ByteCursor {
public:
  ByteCursor(std::span<const uint8_t> bytes, size_t pos = 0) : bytes_(bytes), pos_(pos) {}

  size_t pos() const { return pos_; }
  // A position past the end counts as nothing left, which keeps the subtraction from wrapping.
  size_t left() const { return pos_ <= bytes_.size() ? bytes_.size() - pos_ : 0; }
  const uint8_t* here() const { return bytes_.data() + pos_; }

  bool u8(uint8_t& v) {
    if (left() < 1) return false;
    v = bytes_[pos_++];
    return true;
  }
  bool u32(uint32_t& v) {
    if (left() < 4) return false;
    // Copied because the position need not be aligned for a 32-bit load.
    std::memcpy(&v, bytes_.data() + pos_, 4);
    pos_ += 4;
    return true;
  }
  bool s32(int32_t& v) {
    uint32_t u;
    if (!u32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool take(size_t n, std::span<const uint8_t>& out) {
    if (left() < n) return false;
    out = bytes_.subspan(pos_, n);
    pos_ += n;
    return true;
  }
  bool text(size_t n, std::string_view& out) {
    std::span<const uint8_t> s;
    if (!take(n, s)) return false;
    out = std::string_view(reinterpret_cast<const char*>(s.data()), s.size());
    return true;
  }
  void skip(size_t n) { pos_ += n; }

private:
  std::span<const uint8_t> bytes_;
  size_t pos_;
};

}  // namespace ostrel::vm
