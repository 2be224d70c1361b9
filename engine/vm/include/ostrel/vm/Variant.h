// Variants: the engine's own 24-byte tagged value with the script-visible variant type codes.
//
// Layout (at any alignment; accessed through load/store):
//   u16 VType, 6 reserved bytes, u64 Bits (the payload), u64 spare (always 0).
// Payload by VType:
//   varEmpty, varNull                         none
//   varShortInt .. varInt64, varError         the integer, sign- or zero-extended to 64 bits
//   varBoolean                                0 or 1
//   varSingle                                 the float's bits in the low 32 bits
//   varDouble, varDate                        the double's bits
//   varCurrency                               the value times 10000
//   varString                                 AnsiBlock reference (counted, shared, never written)
//   varOleStr                                 UnicodeBlock reference (counted, shared, never written)
//   varDispatch, varUnknown                   ScriptInterface reference (counted)
//   varArray | varVariant                     ArrayBlock of variants (counted; copied before a
//                                             write while shared, so a variant array behaves as a
//                                             value)
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {

enum VarType : uint16_t {
  varEmpty = 0,
  varNull = 1,
  varSmallInt = 2,
  varInteger = 3,
  varSingle = 4,
  varDouble = 5,
  varCurrency = 6,
  varDate = 7,
  varOleStr = 8,
  varDispatch = 9,
  varError = 10,
  varBoolean = 11,
  varVariant = 12,
  varUnknown = 13,
  varShortInt = 16,
  varByte = 17,
  varWord = 18,
  varLongWord = 19,
  varInt64 = 20,
  varString = 256,
  varTypeMask = 0x0FFF,
  varArray = 0x2000,
  varByRef = 0x4000,
};

struct Variant {
  uint16_t VType = varEmpty;
  uint16_t Reserved[3] = {0, 0, 0};
  uint64_t Bits = 0;
  uint64_t Spare = 0;
};
static_assert(sizeof(Variant) == 24);

inline Variant loadVariant(const void* v) { return load<Variant>(v); }
// The variant types whose payload is an integer: the integer types, varError and varBoolean.
inline bool isOrdinalVariantType(uint16_t vtype) {
  switch (vtype) {
    case varShortInt:
    case varByte:
    case varSmallInt:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
    case varError:
    case varBoolean: return true;
    default: return false;
  }
}
inline uint16_t variantType(const void* v) { return load<uint16_t>(v); }

// Releases the payload; the variant becomes varEmpty.
void variantClear(void* v) noexcept;
// dst := src, sharing counted payloads (the new reference is taken first).
void variantCopy(void* dst, const void* src);

// Setters: each releases the old payload after storing the new one.
void variantSetNull(void* v) noexcept;
// vtype: one of varShortInt, varByte, varSmallInt, varWord, varInteger, varLongWord, varInt64,
// varError, varBoolean; the value is narrowed to that type's width.
void variantSetOrdinal(void* v, uint16_t vtype, int64_t value);
// vtype: varSingle, varDouble or varDate.
void variantSetReal(void* v, uint16_t vtype, double value);
void variantSetCurrency(void* v, int64_t scaled);
void variantSetAnsi(void* v, std::string_view text);
void variantSetUnicode(void* v, std::u16string_view text);
// Takes a new reference to i; nil gives varEmpty.
void variantSetInterface(void* v, ScriptInterface* i, bool dispatch);
// A variant array of `length` empty variants.
void variantSetArray(void* v, int64_t length);

// The array block of a variant array, nullptr for any other variant (or an empty array).
ArrayBlock* variantArrayBlock(const void* v);
// Element i of a variant array made writable (the block is copied first when shared);
// ValueError("Invalid array") when v is not a variant array or i is outside it.
void* variantArrayElementForWrite(void* v, int64_t index);

// Conversions. Empty gives 0, "" or false; Null, objects, arrays and text that is not a number
// raise ValueError("Type Mismatch").
int64_t variantToInt64(const void* v);
double variantToDouble(const void* v);
bool variantToBool(const void* v);
std::string variantToAnsi(const void* v);
std::u16string variantToUnicode(const void* v);

}  // namespace ostrel::vm
