// Reading and writing numbers and text in values of any type, converting by the value's type.
// Host code (through the stack's typed accessors) and the executor use these; a type that does
// not convert raises ValueError("Type Mismatch").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ostrel/vm/TypeRec.h"

namespace ostrel::vm {

// Integers of codes 1 to 6, tcS64, tcChar, tcWideChar, and variants (converted).
int64_t readInteger(const void* value, const TPSTypeRec* t);
// The above, reals (tcSingle, tcDouble, tcExtended) and tcCurrency (divided by 10000).
double readReal(const void* value, const TPSTypeRec* t);
// 8-bit and UTF-16 strings, tcPChar, tcChar, tcWideChar, variants; UTF-16 is converted to UTF-8.
std::string readAnsi(const void* value, const TPSTypeRec* t);
// The same sources; 8-bit text is converted from UTF-8.
std::u16string readUnicode(const void* value, const TPSTypeRec* t);

// Stores v in the destination's width (integers, characters wrap), as a real, as currency (times
// 10000) or as an integer variant.
void writeInteger(void* value, const TPSTypeRec* t, int64_t v);
// Reals, tcCurrency (times 10000, rounded) and variants; an integer destination is a mismatch.
void writeReal(void* value, const TPSTypeRec* t, double v);
// 8-bit strings, UTF-16 strings (converted), variants.
void writeAnsi(void* value, const TPSTypeRec* t, std::string_view text);
void writeUnicode(void* value, const TPSTypeRec* t, std::u16string_view text);

}  // namespace ostrel::vm
