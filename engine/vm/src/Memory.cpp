/*
 * Wraps the C allocator for value blocks, throwing bad_alloc on failure or beyond the size cap,
 * and counts live blocks per thread. Zero-byte requests ask for one byte, so null can only mean
 * failure.
 */
#include "ostrel/vm/Memory.h"

#include <cstdlib>
#include <new>

#include "ostrel/vm/Bytecode.h"

namespace ostrel::vm {
namespace {

// Block headers are 16 bytes; anything beyond the cap is refused before malloc sees it.
constexpr size_t kMaxAllocation = kMaxBlockBytes + 64;

// A block freed on another thread lowers that thread's count, which can go negative.
thread_local int64_t gLiveBlocks = 0;

void checkSize(size_t bytes) {
  if (bytes > kMaxAllocation) throw std::bad_alloc();
}

}  // namespace

void* blockAlloc(size_t bytes) {
  checkSize(bytes);
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  ++gLiveBlocks;
  return p;
}

void* blockAllocZeroed(size_t bytes) {
  checkSize(bytes);
  void* p = std::calloc(1, bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  ++gLiveBlocks;
  return p;
}

void* blockRealloc(void* block, size_t bytes) {
  if (block == nullptr) return blockAlloc(bytes);
  checkSize(bytes);
  // On failure the old block stays valid and still belongs to the caller.
  void* p = std::realloc(block, bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void blockFree(void* block) noexcept {
  if (block == nullptr) return;
  --gLiveBlocks;
  std::free(block);
}

int64_t liveValueBlocks() noexcept { return gLiveBlocks; }

}  // namespace ostrel::vm
