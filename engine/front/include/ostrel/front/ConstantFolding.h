#pragma once

// Folding of constant operations: binary operators, negation, `not` and conversions.
//
// The rules are chosen by the left operand's type and the result keeps that type (comparisons
// give Boolean; Char + x gives a string, WideChar + x a UnicodeString). Integer results wrap to
// the left type's width. The folder only computes: it reports what went wrong and the compiler
// turns that into its message at the current position.

#include <cstdint>
#include <string>

#include "ostrel/front/ConstData.h"

namespace ostrel::front {

class TPSType;

// Operator codes shared by expression trees and folding.
enum class TPSBinOperator : std::uint8_t {
  otAdd = 0,
  otSub = 1,
  otMul = 2,
  otDivide = 3,
  otMod = 4,
  otShl = 5,
  otShr = 6,
  otAnd = 7,
  otOr = 8,
  otXor = 9,
  otAs = 10,
  otIntDiv = 11,
  otGreaterEqual = 12,
  otLessEqual = 13,
  otGreater = 14,
  otLess = 15,
  otEqual = 16,
  otNotEqual = 17,
  otIs = 18,
  otIn = 19,
};

enum class TPSUnOperator : std::uint8_t {
  otNot = 0,
  otMinus = 1,
  otCast = 2,  // conversion to the node's type
};

enum class FoldResult : std::uint8_t {
  Ok,
  TypeMismatch,  // "Type mismatch"
  DivideByZero,  // "Divide by Zero"
  MathError,     // "Math Error": floating overflow or invalid operation, Currency overflow
};

// The types that folding may introduce.
struct FoldTypes {
  TPSType* Boolean = nullptr;        // comparison results
  TPSType* String = nullptr;         // Char + x
  TPSType* UnicodeString = nullptr;  // WideChar + x
  TPSType* Int64 = nullptr;          // the negation of an unsigned value
};

// left := left op right.
FoldResult FoldBinary(TPSConstData& left, const TPSConstData& right, TPSBinOperator op, const FoldTypes& types);

// Unary minus: integer types (unsigned ones into Int64, so that -3000000000 is negative), Int64
// and Currency in their width; Single, Double and Extended by their sign.
FoldResult FoldNegate(TPSConstData& value, const FoldTypes& types);

// `not`: the bitwise complement of integer types and Int64 in their width; with `booleanAllowed`,
// also the logical complement of a Boolean.
FoldResult FoldNot(TPSConstData& value, bool booleanAllowed, const FoldTypes& types);

// A conversion `T(x)`: targets U8, S8, U16, S16, U32, S32, S64 and Char; sources the integer
// types, Int64, Char and WideChar (not for a Char target) and, for integer targets, enumerations.
FoldResult FoldConvert(TPSConstData& value, TPSType* target);

// The reads by which an operand enters a domain; false when the value's type is not accepted.
// Ordinal: integer types, Int64, Char and WideChar codes, enumeration ordinals.
bool ConstAsOrdinal(const TPSConstData& value, std::int64_t& out);
// Real: the ordinal reads above (enumerations excepted), the floating types, Currency / 10000.
bool ConstAsReal(const TPSConstData& value, double& out);
// Strings: AnsiString, Char, WideString, UnicodeString and WideChar (8-bit text is UTF-8).
bool ConstAsNarrowString(const TPSConstData& value, std::string& out);
bool ConstAsWideString(const TPSConstData& value, std::u16string& out);

}  // namespace ostrel::front
