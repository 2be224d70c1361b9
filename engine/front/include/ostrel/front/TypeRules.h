#pragma once

// Classes of types and the assignment rule shared by declarations, constants and expressions.

#include <cstdint>

#include "ostrel/front/CompileTypes.h"

namespace ostrel::front {

// The integer types: codes 1 to 6.
bool IsIntTypeCode(std::uint8_t code);
// The integer types and Int64.
bool IsIntegerCode(std::uint8_t code);
// Single, Double and Extended.
bool IsFloatCode(std::uint8_t code);
// Byte, Word and LongWord.
bool IsUnsignedCode(std::uint8_t code);
// AnsiString, PChar, WideString and UnicodeString.
bool IsStringCode(std::uint8_t code);
// Char and WideChar.
bool IsCharCode(std::uint8_t code);
// Width in bits of an integer, character or enumeration code (enumerations count as 32); 0 for
// the others.
std::uint32_t OrdinalBits(std::uint8_t code);

// Whether a value of type `src` may be assigned to `dest`. With `allowEnumInt`, integers and
// enumerations mix (attribute arguments). Null types are never compatible.
bool IsCompatibleType(const TPSType* dest, const TPSType* src, bool allowEnumInt);

// The bytes a value of the type occupies at run time, computed in 64 bits (records and static
// arrays included); enumerations take 1, 2 or 4 bytes by their high value.
std::uint64_t RuntimeSize(const TPSType* type);

// The container code an enumeration is written as: U8 below 256 values, U16 below 65536, else U32.
std::uint8_t EnumStorageCode(const TPSEnumType& type);

}  // namespace ostrel::front
