// Heap blocks behind script values, and unaligned access to values inside packed layouts.
//
// Values sit at any byte offset (records are packed), so every read and write of a multi-byte
// value goes through load/store, which compile to plain moves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace ostrel::vm {

template <class T>
inline T load(const void* p) {
  static_assert(std::is_trivially_copyable_v<T>);
  T v;
  std::memcpy(&v, p, sizeof(T));
  return v;
}

template <class T>
inline void store(void* p, T v) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(p, &v, sizeof(T));
}

// Allocation of value blocks (strings, dynamic arrays, private copies, variant arrays).
// blockAlloc throws std::bad_alloc on failure or when `bytes` exceeds kMaxBlockBytes plus the
// block header, so a corrupt size becomes "Out Of Memory" instead of an attempt to map it.
void* blockAlloc(size_t bytes);
void* blockAllocZeroed(size_t bytes);
// Resizes a block in place or moves it; throws std::bad_alloc and keeps the old block on failure.
void* blockRealloc(void* block, size_t bytes);
void blockFree(void* block) noexcept;

// Number of value blocks currently allocated by this thread's engine code. Tests and the fuzz
// target use it to prove that finalisation leaves nothing behind.
int64_t liveValueBlocks() noexcept;

}  // namespace ostrel::vm
