// String values: reference-counted 8-bit (tcAnsiString, UTF-8) and UTF-16 (tcUnicodeString)
// blocks, and UTF-16 wide strings (tcWideString) that are copied on every assignment.
//
// A string value is one 8-byte reference: nil for the empty string, else a StringBlock. Blocks
// are immutable while shared: a writer first makes its reference unique (copy-on-write), which is
// what gives strings value semantics although assignment only shares the block.
// Every assignment takes the new reference before it releases the old one, so assigning a string
// to itself, or to a variable that holds its only reference, never frees what it copies.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Memory.h"

namespace ostrel::vm {

template <class Unit>
struct StringBlock {
  int64_t RefCount;  // negative: a constant block, never counted or freed
  int64_t Length;    // in units; the units follow the header, then one zero unit
  Unit* data() { return reinterpret_cast<Unit*>(this + 1); }
  const Unit* data() const { return reinterpret_cast<const Unit*>(this + 1); }
  std::basic_string_view<Unit> view() const {
    return {data(), static_cast<size_t>(Length)};
  }
};
static_assert(sizeof(StringBlock<char>) == 16);

using AnsiBlock = StringBlock<char>;
using UnicodeBlock = StringBlock<char16_t>;

// New block with a reference count of 1, or nullptr for empty text. Throws std::bad_alloc.
AnsiBlock* newAnsiBlock(std::string_view text);
UnicodeBlock* newUnicodeBlock(std::u16string_view text);
// New block of `length` units, contents undefined except the terminating zero.
AnsiBlock* newAnsiBlock(size_t length);
UnicodeBlock* newUnicodeBlock(size_t length);

template <class Unit>
inline void retainString(StringBlock<Unit>* b) {
  if (b != nullptr && b->RefCount >= 0) ++b->RefCount;
}
template <class Unit>
inline void releaseString(StringBlock<Unit>* b) {
  if (b != nullptr && b->RefCount > 0 && --b->RefCount == 0) blockFree(b);
}

// Operations on a string value stored at `value` (an 8-byte reference at any alignment).
template <class Unit>
inline StringBlock<Unit>* stringRef(const void* value) {
  return load<StringBlock<Unit>*>(value);
}
template <class Unit>
inline std::basic_string_view<Unit> stringView(const void* value) {
  const StringBlock<Unit>* b = stringRef<Unit>(value);
  return b == nullptr ? std::basic_string_view<Unit>() : b->view();
}
inline std::string_view ansiView(const void* value) { return stringView<char>(value); }
inline std::u16string_view unicodeView(const void* value) { return stringView<char16_t>(value); }

// Shares src's block with dst (reference-counted codes).
template <class Unit>
inline void assignSharedString(void* dst, const void* src) {
  StringBlock<Unit>* fresh = stringRef<Unit>(src);
  retainString(fresh);
  StringBlock<Unit>* old = stringRef<Unit>(dst);
  store(dst, fresh);
  releaseString(old);
}
// Drops the reference and leaves nil.
template <class Unit>
inline void clearString(void* value) {
  StringBlock<Unit>* old = stringRef<Unit>(value);
  store<StringBlock<Unit>*>(value, nullptr);
  releaseString(old);
}

// Replaces the value with a new block holding `text`.
void setAnsi(void* value, std::string_view text);
void setUnicode(void* value, std::u16string_view text);

// Wide strings are never shared: assignment copies the units into a block of its own.
void assignWide(void* dst, const void* src);

// Throws std::bad_alloc when `length` plus `tail` units exceed the longest string. A sum is checked
// before anything is copied: doubling a string in a loop fails at the limit at once, instead of
// after building a text twice that size.
template <class Unit>
void checkJoinedLength(size_t length, size_t tail) {
  constexpr size_t kMaxUnits = kMaxBlockBytes / sizeof(Unit);
  if (length > kMaxUnits || tail > kMaxUnits - length) throw std::bad_alloc();
}

// Appends to the 8-bit string at `value`, whose block must be held only there (RefCount 1) and
// must not contain `tail`. The block grows geometrically, so repeated appends cost linear time.
void appendAnsi(void* value, std::string_view tail);

// Makes the block of `value` unique (copying it when shared or constant) so that its units may be
// written; returns the units, nullptr for the empty string.
char* makeUniqueAnsi(void* value);
char16_t* makeUniqueUnicode(void* value);

}  // namespace ostrel::vm
