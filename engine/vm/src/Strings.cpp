/*
 * Makes and changes the reference-counted blocks behind string variables, for 8-bit and 16-bit
 * units through shared templates. Each `value` argument is the address of a variable holding a
 * block pointer, with null for the empty string. Assigning builds a fresh block, while makeUnique
 * copies a shared one before it is written to.
 */
#include "ostrel/vm/Strings.h"

#include <malloc.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "ostrel/vm/Bytecode.h"

namespace ostrel::vm {
namespace {

template <class Unit>
StringBlock<Unit>* newBlock(size_t length) {
  if (length == 0) return nullptr;
  // Dividing the limit keeps the size computed below from overflowing.
  if (length > kMaxBlockBytes / sizeof(Unit)) throw std::bad_alloc();
  auto* b = static_cast<StringBlock<Unit>*>(
      blockAlloc(sizeof(StringBlock<Unit>) + (length + 1) * sizeof(Unit)));
  b->RefCount = 1;
  b->Length = static_cast<int64_t>(length);
  b->data()[length] = Unit(0);
  return b;
}

template <class Unit>
StringBlock<Unit>* newBlock(std::basic_string_view<Unit> text) {
  StringBlock<Unit>* b = newBlock<Unit>(text.size());
  if (b != nullptr) std::memcpy(b->data(), text.data(), text.size() * sizeof(Unit));
  return b;
}

template <class Unit>
void setString(void* value, std::basic_string_view<Unit> text) {
  // The copy is made before the old block is released, since text may point into it; if the
  // allocation throws, the variable keeps its old string.
  StringBlock<Unit>* fresh = newBlock<Unit>(text);
  StringBlock<Unit>* old = stringRef<Unit>(value);
  store(value, fresh);
  releaseString(old);
}

template <class Unit>
Unit* makeUnique(void* value) {
  StringBlock<Unit>* b = stringRef<Unit>(value);
  if (b == nullptr) return nullptr;
  if (b->RefCount == 1) return b->data();
  StringBlock<Unit>* copy = newBlock<Unit>(b->view());
  store(value, copy);
  releaseString(b);
  return copy->data();
}

}  // namespace

AnsiBlock* newAnsiBlock(std::string_view text) { return newBlock<char>(text); }
UnicodeBlock* newUnicodeBlock(std::u16string_view text) { return newBlock<char16_t>(text); }
AnsiBlock* newAnsiBlock(size_t length) { return newBlock<char>(length); }
UnicodeBlock* newUnicodeBlock(size_t length) { return newBlock<char16_t>(length); }

void setAnsi(void* value, std::string_view text) { setString<char>(value, text); }
void setUnicode(void* value, std::u16string_view text) { setString<char16_t>(value, text); }

void assignWide(void* dst, const void* src) {
  if (dst == src) return;
  setString<char16_t>(dst, unicodeView(src));
}

// The variable must hold a non-empty string that it alone owns, because the block is changed in
// place; tail must not point into it, as the realloc may move the block.
void appendAnsi(void* value, std::string_view tail) {
  AnsiBlock* b = stringRef<char>(value);
  const size_t length = size_t(b->Length);
  if (tail.size() > kMaxBlockBytes - length) throw std::bad_alloc();
  const size_t needed = sizeof(AnsiBlock) + length + tail.size() + 1;
  if (malloc_usable_size(b) < needed) {
    // Doubling keeps repeated appends from reallocating each time: at length 100 plus 10 it asks
    // for 202 bytes and two headers, not 111 and one.
    const size_t grown = std::min(std::max(needed, 2 * (sizeof(AnsiBlock) + length + 1)),
                                  sizeof(AnsiBlock) + kMaxBlockBytes + 1);
    b = static_cast<AnsiBlock*>(blockRealloc(b, grown));
    store(value, b);
  }
  std::memcpy(b->data() + length, tail.data(), tail.size());
  b->Length = int64_t(length + tail.size());
  b->data()[b->Length] = '\0';
}

char* makeUniqueAnsi(void* value) { return makeUnique<char>(value); }
char16_t* makeUniqueUnicode(void* value) { return makeUnique<char16_t>(value); }

}  // namespace ostrel::vm
