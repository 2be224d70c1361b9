#pragma once

// A typed constant value: a compile-time type plus its data.
//
// Which member holds the data depends on the type's base code:
// - Int: the integer codes 1..6, Int64, Char and WideChar (their codes), enumerations (the
//   ordinal), Currency (the value times 10000), procedure pointers (the procedure number). It is
//   kept normalised to the type's width: unsigned types zero-extended, signed ones sign-extended,
//   so that it always equals the value the type's bytes hold.
// - Real: Single, Double and Extended (a Single value is kept rounded to single precision).
// - Str: AnsiString and PChar bytes; for sets, the set's bytes (ByteSize of the set type).
// - WStr: WideString and UnicodeString as UTF-16 units.
// - TypeValue: the type held by a type value.

#include <cstdint>
#include <string>

namespace ostrel::front {

class TPSType;

struct TPSConstData {
  TPSType* Type = nullptr;  // the real type (links resolved)
  std::int64_t Int = 0;
  double Real = 0;
  std::string Str;
  std::u16string WStr;
  TPSType* TypeValue = nullptr;

  // The resolved type's base code (0 without a type).
  std::uint8_t Code() const;
};

// A zero value of `type` (an empty set gets its bytes, all zero).
TPSConstData ZeroConst(TPSType* type);

// `value` cut to the width of an integer, character or enumeration type's code and extended as
// the code's signedness says. Other codes give `value` unchanged.
std::int64_t NormalizeOrdinal(std::uint8_t code, std::int64_t value);

// The value in its type's container encoding: as a typed constant in code, or as an attribute
// value. False when the type has no such encoding (Currency has none in code, for instance).
bool EncodeConstData(const TPSConstData& value, bool forAttribute, std::string& out);

}  // namespace ostrel::front
