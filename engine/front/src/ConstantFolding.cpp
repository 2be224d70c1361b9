/*
 * Computes operators on constants at compile time. FoldBinary first lifts an integer on the left
 * to a floating or Currency type on the right, then picks a helper by the left operand's type
 * code. The helper writes the result over the left operand, and comparisons turn it into a
 * Boolean. Failures come back as a FoldResult for the caller to report, and the left operand may
 * have changed by then, so it must not be used after one. The ConstAs functions decide which kinds
 * of constant can be read as an ordinal, a real or a string.
 */
#include "ostrel/front/ConstantFolding.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "ostrel/front/CompileTypes.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/Utf.h"

// Integer folding works on exact 64-bit values: every ordinal constant is kept normalised to its
// type (ConstData.h), so the left value and the right value are the numbers they stand for. The
// result is then cut to the left type's width. This gives the same bits as reading the right
// operand at the left's width for +, -, *, and, or, xor, and the right answer where a narrower read
// would not (division and comparisons against values outside the left type's range).

namespace ostrel::front {
namespace {

using Op = TPSBinOperator;

// `in` is not listed, because FoldBinary sends it to FoldIn before operators are sorted this way.
bool IsComparison(Op op) {
  switch (op) {
    case Op::otGreaterEqual:
    case Op::otLessEqual:
    case Op::otGreater:
    case Op::otLess:
    case Op::otEqual:
    case Op::otNotEqual:
      return true;
    default:
      return false;
  }
}

template <class T>
bool Compare(Op op, const T& l, const T& r) {
  switch (op) {
    case Op::otGreaterEqual: return l >= r;
    case Op::otLessEqual: return l <= r;
    case Op::otGreater: return l > r;
    case Op::otLess: return l < r;
    case Op::otEqual: return l == r;
    // Anything that is not one of the five above counts as not-equal, so callers must make sure
    // first that the operator is a comparison.
    default: return l != r;
  }
}

// The argument `b` is computed before `v` is cleared, so a caller can compare the fields of the
// very constant it passes here.
void SetBoolean(TPSConstData& v, bool b, const FoldTypes& types) {
  v = TPSConstData{};
  v.Type = types.Boolean;
  v.Int = b ? 1 : 0;
}

}  // namespace

// Currency is refused although it is also kept in Int: 1.5 is held there as 15000, which is not
// its value.
bool ConstAsOrdinal(const TPSConstData& v, std::int64_t& out) {
  const std::uint8_t c = v.Code();
  if (!IsIntegerCode(c) && !IsCharCode(c) && c != btEnum) return false;
  out = v.Int;
  return true;
}

// Characters count by their code, so 'A' reads as 65.0, but enumerations are refused. Currency is
// scaled back, 15000 giving 1.5. Integers beyond 2^53 may be rounded.
bool ConstAsReal(const TPSConstData& v, double& out) {
  const std::uint8_t c = v.Code();
  if (IsIntegerCode(c) || IsCharCode(c)) {
    out = static_cast<double>(v.Int);
  } else if (IsFloatCode(c)) {
    out = v.Real;
  } else if (c == vm::tcCurrency) {
    out = static_cast<double>(v.Int) / 10000.0;
  } else {
    return false;
  }
  return true;
}

// Wide text becomes UTF-8, so one WideChar can yield several bytes: #$20AC gives three. A Char is
// copied as its single byte.
bool ConstAsNarrowString(const TPSConstData& v, std::string& out) {
  switch (v.Code()) {
    case vm::tcAnsiString: out = v.Str; return true;
    case vm::tcChar: out.assign(1, static_cast<char>(v.Int)); return true;
    case vm::tcWideString:
    case vm::tcUnicodeString: out = vm::utf16ToUtf8(v.WStr); return true;
    case vm::tcWideChar: out = vm::utf16ToUtf8(std::u16string(1, static_cast<char16_t>(v.Int))); return true;
    default: return false;
  }
}

// A Char is decoded as a one-byte UTF-8 text and not simply widened, which matters for codes above
// 127.
bool ConstAsWideString(const TPSConstData& v, std::u16string& out) {
  switch (v.Code()) {
    case vm::tcAnsiString: out = vm::utf8ToUtf16(v.Str); return true;
    case vm::tcChar: out = vm::utf8ToUtf16(std::string(1, static_cast<char>(v.Int))); return true;
    case vm::tcWideString:
    case vm::tcUnicodeString: out = v.WStr; return true;
    case vm::tcWideChar: out.assign(1, static_cast<char16_t>(v.Int)); return true;
    default: return false;
  }
}

namespace {

// Currency values are integers scaled by 10000; a scaled value outside 64 bits is a math error.
bool ScaleToCurrency(double value, std::int64_t& out) {
  const double scaled = std::nearbyint(value * 10000.0);
  // Casting a double outside Int64's range is undefined, so the range is tested first. The bound
  // is 2^63, which does not fit while -2^63 does; hence `>=` on one side and `<` on the other.
  if (!std::isfinite(scaled) || scaled >= 9.2233720368547758e18 || scaled < -9.2233720368547758e18) return false;
  out = static_cast<std::int64_t>(scaled);
  return true;
}

// The left operand alone sets the type of the result; the right one contributes just its number.
FoldResult FoldInteger(TPSConstData& left, std::int64_t r, Op op, const FoldTypes& types) {
  const std::uint8_t code = left.Code();
  const bool isEnum = code == btEnum;
  const std::int64_t l = left.Int;
  // Sums, differences and products are done unsigned, because signed overflow is undefined in C++
  // while unsigned arithmetic wraps.
  const auto ul = static_cast<std::uint64_t>(l);
  const auto ur = static_cast<std::uint64_t>(r);
  std::int64_t result = 0;

  if (IsComparison(op)) {
    // Enumerations can only be tested for equality here.
    if (isEnum && op != Op::otEqual && op != Op::otNotEqual) return FoldResult::TypeMismatch;
    SetBoolean(left, Compare(op, l, r), types);
    return FoldResult::Ok;
  }
  switch (op) {
    case Op::otAdd: result = static_cast<std::int64_t>(ul + ur); break;
    case Op::otSub: result = static_cast<std::int64_t>(ul - ur); break;
    case Op::otAnd: result = l & r; break;
    case Op::otOr: result = l | r; break;
    case Op::otXor: result = l ^ r; break;
    default:
      // Enumerations may use the five operators above, but not multiplication, division or shifts.
      if (isEnum) return FoldResult::TypeMismatch;
      switch (op) {
        case Op::otMul: result = static_cast<std::int64_t>(ul * ur); break;
        // On two integers `/` divides like `div`: 7 / 2 gives 3.
        case Op::otDivide:
        case Op::otIntDiv:
          if (r == 0) return FoldResult::DivideByZero;
          // The one quotient that does not fit: it wraps, as the run-time division does.
          result = (l == std::numeric_limits<std::int64_t>::min() && r == -1) ? l : l / r;
          break;
        case Op::otMod:
          if (r == 0) return FoldResult::DivideByZero;
          // Int64's minimum % -1 overflows in C++, so -1 is answered directly; its remainder is 0
          // anyway. Otherwise the sign follows the left operand: -7 mod 4 is -3.
          result = r == -1 ? 0 : l % r;
          break;
        case Op::otShl:
        case Op::otShr:
          if (code == vm::tcS64) {
            // The count is taken modulo the width, as a C++ shift by 64 or more is undefined: `shl
            // 65` shifts by 1.
            const unsigned count = static_cast<unsigned>(ur & 63);
            result = static_cast<std::int64_t>(op == Op::otShl ? ul << count : ul >> count);
          } else {
            // Widened to 32 bits (the normalised value already carries its sign), shifted logically.
            const auto wide = static_cast<std::uint32_t>(ul);
            // Here the count is taken modulo 32. For a tcS8 value of -8, `shr 1` turns $FFFFFFF8
            // into $7FFFFFFC, and the final cut to eight bits gives -4.
            const unsigned count = static_cast<unsigned>(ur & 31);
            result = static_cast<std::uint32_t>(op == Op::otShl ? wide << count : wide >> count);
          }
          break;
        default:
          return FoldResult::TypeMismatch;
      }
  }
  // An overflowing result wraps silently: 250 + 10 in a Byte is 260, cut to 4.
  left.Int = NormalizeOrdinal(code, result);
  return FoldResult::Ok;
}

// Writes `out` only on success. For Single the limit is tested on the double before narrowing, so
// a result that is too large is a math error and not an infinity.
FoldResult CheckReal(double value, std::uint8_t code, double& out) {
  if (!std::isfinite(value)) return FoldResult::MathError;
  if (code == vm::tcSingle) {
    if (std::fabs(value) > FLT_MAX) return FoldResult::MathError;
    value = static_cast<float>(value);
  }
  out = value;
  return FoldResult::Ok;
}

FoldResult FoldFloat(TPSConstData& left, double r, Op op, const FoldTypes& types) {
  const double l = left.Real;
  double result = 0;
  if (IsComparison(op)) {
    // Both sides are compared as doubles, so a Single constant 0.1, already rounded to Single,
    // does not equal the literal 0.1.
    SetBoolean(left, Compare(op, l, r), types);
    return FoldResult::Ok;
  }
  switch (op) {
    case Op::otAdd: result = l + r; break;
    case Op::otSub: result = l - r; break;
    case Op::otMul: result = l * r; break;
    case Op::otDivide:
    case Op::otIntDiv:
      // Without this test a division by zero would give an infinity or a NaN and be reported by
      // CheckReal as a math error.
      if (r == 0) return FoldResult::DivideByZero;
      result = l / r;
      break;
    default:
      return FoldResult::TypeMismatch;
  }
  return CheckReal(result, left.Code(), left.Real);
}

// `left` is held scaled by 10000, while `r` arrives as the plain number.
FoldResult FoldCurrency(TPSConstData& left, double r, Op op, const FoldTypes& types) {
  const std::int64_t l = left.Int;
  std::int64_t scaled = 0;
  // Division uses the unscaled divisor, since scaling would round small ones away: 1 / 0.00001
  // gives 100000, although 0.00001 scales to 0. In scaled terms, 100000 (10.0) divided by 4 is
  // stored as 25000 (2.5).
  if (op == Op::otDivide || op == Op::otIntDiv) {
    if (r == 0) return FoldResult::DivideByZero;
    return ScaleToCurrency((static_cast<double>(l) / 10000.0) / r, left.Int) ? FoldResult::Ok : FoldResult::MathError;
  }
  // The right side is rounded to four decimals before it is compared or added, so 1.5 equals
  // 1.50001 here.
  if (!ScaleToCurrency(r, scaled)) return FoldResult::MathError;
  if (IsComparison(op)) {
    SetBoolean(left, Compare(op, l, scaled), types);
    return FoldResult::Ok;
  }
  switch (op) {
    case Op::otAdd:
      return __builtin_add_overflow(l, scaled, &left.Int) ? FoldResult::MathError : FoldResult::Ok;
    case Op::otSub:
      return __builtin_sub_overflow(l, scaled, &left.Int) ? FoldResult::MathError : FoldResult::Ok;
    case Op::otMul: {
      // Both factors carry the scale, so one is divided out: 15000 * 25000 / 10000 = 37500, that
      // is 1.5 * 2.5 = 3.75. The 128-bit product cannot overflow.
      const __int128 product = static_cast<__int128>(l) * scaled / 10000;  // truncates toward zero
      if (product > std::numeric_limits<std::int64_t>::max() || product < std::numeric_limits<std::int64_t>::min()) {
        return FoldResult::MathError;
      }
      left.Int = static_cast<std::int64_t>(product);
      return FoldResult::Ok;
    }
    default:
      return FoldResult::TypeMismatch;
  }
}

// Strings in one width: 8-bit (Char, AnsiString) or 16-bit (WideChar, WideString, UnicodeString).
// A character on the left becomes a one-character string, and its sum is `charSum`.
template <class Str>
FoldResult FoldString(TPSConstData& left, const TPSConstData& right, Op op, const FoldTypes& types,
                      bool (*read)(const TPSConstData&, Str&), std::uint8_t charCode, TPSType* charSum,
                      Str TPSConstData::*field) {
  Str r;
  // The right operand is converted to the left's width, so an AnsiString plus a UnicodeString
  // stays an AnsiString, with the right part in UTF-8.
  if (!read(right, r)) return FoldResult::TypeMismatch;
  const bool isChar = left.Code() == charCode;
  Str l = isChar ? Str(1, static_cast<typename Str::value_type>(left.Int)) : left.*field;
  if (op == Op::otEqual || op == Op::otNotEqual) {
    SetBoolean(left, Compare(op, l, r), types);
    return FoldResult::Ok;
  }
  // Strings can be joined and tested for equality; ordering comparisons are refused.
  if (op != Op::otAdd) return FoldResult::TypeMismatch;
  // The type must be picked before `left` is cleared on the next line. Two Chars add up to
  // `charSum`, while a string keeps its own type.
  TPSType* type = isChar ? charSum : left.Type;
  left = TPSConstData{};
  left.Type = type;
  left.*field = std::move(l) + r;
  return FoldResult::Ok;
}

FoldResult FoldSet(TPSConstData& left, const TPSConstData& right, Op op, const FoldTypes& types) {
  // Equal lengths are what lets the loop index both operands with one counter.
  if (ResolveType(right.Type) != ResolveType(left.Type) || right.Str.size() != left.Str.size()) {
    return FoldResult::TypeMismatch;
  }
  std::string& l = left.Str;
  const std::string& r = right.Str;
  bool test = true;
  // Sets are worked on byte by byte. With [0, 1] as $03 and [1, 2] as $06, the union is $07, the
  // difference $01 and the intersection $02. An operator that does not apply is refused at the
  // first byte, before anything has been changed.
  for (std::size_t i = 0; i < l.size(); ++i) {
    const auto lb = static_cast<unsigned char>(l[i]);
    const auto rb = static_cast<unsigned char>(r[i]);
    switch (op) {
      case Op::otAdd: l[i] = static_cast<char>(lb | rb); break;
      case Op::otSub: l[i] = static_cast<char>(lb & ~rb); break;
      case Op::otMul: l[i] = static_cast<char>(lb & rb); break;
      case Op::otEqual: test = test && lb == rb; break;
      case Op::otNotEqual: test = test && lb == rb; break;
      case Op::otGreaterEqual: test = test && (rb & ~lb) == 0; break;  // right within left
      case Op::otLessEqual: test = test && (lb & ~rb) == 0; break;     // left within right
      default: return FoldResult::TypeMismatch;
    }
  }
  // Inequality is gathered as equality over the whole set and inverted once; inverting per byte
  // would demand that every byte differ.
  if (op == Op::otNotEqual) test = !test;
  if (IsComparison(op)) SetBoolean(left, test, types);
  return FoldResult::Ok;
}

// `left in right`: the right operand must be a set whose elements are of the left's type (a Byte
// set also takes any integer, being the set of small numbers).
FoldResult FoldIn(TPSConstData& left, const TPSConstData& right, const FoldTypes& types) {
  const TPSType* setType = ResolveType(right.Type);
  if (setType == nullptr || setType->BaseType() != vm::tcSet) return FoldResult::TypeMismatch;
  const auto* set = static_cast<const TPSSetType*>(setType);
  const TPSType* element = ResolveType(set->SetType);
  const TPSType* leftType = ResolveType(left.Type);
  // Types are compared by address after resolving, so an alias matches its target but two separate
  // declarations do not match.
  const bool sameType = element == leftType;
  const bool smallNumber = BaseCodeOf(element) == vm::tcU8 && IsIntegerCode(BaseCodeOf(leftType));
  std::int64_t ordinal = 0;
  if ((!sameType && !smallNumber) || !ConstAsOrdinal(left, ordinal)) return FoldResult::TypeMismatch;
  bool member = false;
  // A number outside the set is simply not a member, not an error: 300 in a Byte set gives False.
  // The sign is tested before the unsigned casts, and the length check keeps the byte index inside
  // the stored bytes.
  if (ordinal >= 0 && static_cast<std::uint64_t>(ordinal) < set->BitSize() &&
      static_cast<std::uint64_t>(ordinal / 8) < right.Str.size()) {
    // Elements are stored lowest bit first: element 10 is bit 2 of byte 1.
    member = (static_cast<unsigned char>(right.Str[static_cast<std::size_t>(ordinal / 8)]) >> (ordinal % 8)) & 1;
  }
  SetBoolean(left, member, types);
  return FoldResult::Ok;
}

}  // namespace

FoldResult FoldBinary(TPSConstData& left, const TPSConstData& right, TPSBinOperator op, const FoldTypes& types) {
  if (op == Op::otIn) return FoldIn(left, right, types);
  if (op == Op::otAs || op == Op::otIs) return FoldResult::TypeMismatch;

  std::uint8_t code = left.Code();
  const std::uint8_t rightCode = right.Code();
  // An integer meeting a floating value is computed in the floating value's type.
  if (IsIntegerCode(code) && (IsFloatCode(rightCode) || rightCode == vm::tcCurrency)) {
    if (rightCode == vm::tcCurrency) {
      // Currency needs the integer scaled, so 3 becomes 30000, and one too large for that is a
      // math error.
      if (__builtin_mul_overflow(left.Int, std::int64_t{10000}, &left.Int)) return FoldResult::MathError;
    } else {
      left.Real = static_cast<double>(left.Int);
      left.Int = 0;
    }
    // The type must change before the helper runs, because FoldFloat reads the result's precision
    // from it. Only the left side is lifted; an integer on the right is converted by ConstAsReal
    // further down.
    left.Type = ResolveType(right.Type);
    code = rightCode;
  }

  if (IsIntegerCode(code) || code == btEnum) {
    std::int64_t r = 0;
    // The right side may be any ordinal kind, characters included; strings and reals end as a type
    // mismatch.
    if (!ConstAsOrdinal(right, r)) return FoldResult::TypeMismatch;
    return FoldInteger(left, r, op, types);
  }
  if (IsFloatCode(code) || code == vm::tcCurrency) {
    double r = 0;
    if (!ConstAsReal(right, r)) return FoldResult::TypeMismatch;
    return code == vm::tcCurrency ? FoldCurrency(left, r, op, types) : FoldFloat(left, r, op, types);
  }
  // For text the right side must be text as well: a Char plus an integer fails inside FoldString.
  switch (code) {
    case vm::tcAnsiString:
    case vm::tcChar:
      return FoldString<std::string>(left, right, op, types, ConstAsNarrowString, vm::tcChar, types.String,
                                     &TPSConstData::Str);
    case vm::tcWideString:
    case vm::tcUnicodeString:
    case vm::tcWideChar:
      return FoldString<std::u16string>(left, right, op, types, ConstAsWideString, vm::tcWideChar,
                                        types.UnicodeString, &TPSConstData::WStr);
    case vm::tcSet:
      return FoldSet(left, right, op, types);
    default:
      return FoldResult::TypeMismatch;
  }
}

FoldResult FoldNegate(TPSConstData& value, const FoldTypes& types) {
  const std::uint8_t code = value.Code();
  if (IsIntegerCode(code)) {
    if (IsUnsignedCode(code)) {
      // An unsigned value has no negative in its own width: the negation is an Int64.
      value.Type = types.Int64;
      // A Byte 5 thus becomes the Int64 -5 and not 251.
      value.Int = -value.Int;
    } else {
      // Subtracting from zero unsigned avoids the undefined negation of Int64's minimum. A type's
      // lowest value wraps back to itself: -(-128) in eight signed bits is 128, cut to -128.
      value.Int = NormalizeOrdinal(code, static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value.Int)));
    }
    return FoldResult::Ok;
  }
  if (code == vm::tcCurrency) {
    value.Int = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(value.Int));
    return FoldResult::Ok;
  }
  if (IsFloatCode(code)) {
    value.Real = -value.Real;
    return FoldResult::Ok;
  }
  return FoldResult::TypeMismatch;
}

FoldResult FoldNot(TPSConstData& value, bool booleanAllowed, const FoldTypes& types) {
  const std::uint8_t code = value.Code();
  if (IsIntegerCode(code)) {
    // Complementing sets the high bits too, so the cut is needed: `not 5` is -6, which a Byte
    // keeps as 250.
    value.Int = NormalizeOrdinal(code, ~value.Int);
    return FoldResult::Ok;
  }
  // Boolean is recognised by its type and not by its code, so other enumerations are refused.
  if (booleanAllowed && types.Boolean != nullptr && ResolveType(value.Type) == ResolveType(types.Boolean)) {
    value.Int = value.Int == 0 ? 1 : 0;
    return FoldResult::Ok;
  }
  return FoldResult::TypeMismatch;
}

// Folds a type cast to an integer type or Char. WideChar and enumeration values may become
// integers, but not Char.
FoldResult FoldConvert(TPSConstData& value, TPSType* target) {
  TPSType* to = ResolveType(target);
  const std::uint8_t targetCode = BaseCodeOf(to);
  if (!IsIntegerCode(targetCode) && targetCode != vm::tcChar) return FoldResult::TypeMismatch;
  const std::uint8_t sourceCode = value.Code();
  const bool sourceOk = IsIntegerCode(sourceCode) || sourceCode == vm::tcChar ||
                        (sourceCode == vm::tcWideChar && targetCode != vm::tcChar) ||
                        (sourceCode == btEnum && targetCode != vm::tcChar);
  if (!sourceOk) return FoldResult::TypeMismatch;
  // The source is already extended by its own signedness; cutting to the target finishes it.
  const std::int64_t ordinal = value.Int;
  // The old value is wiped whole so that no field of the source type lingers; the ordinal was
  // saved just before.
  value = TPSConstData{};
  value.Type = to;
  // Values wrap as in a cast: -1 becomes 255 as a Byte and 4294967295 as a LongWord.
  value.Int = NormalizeOrdinal(targetCode, ordinal);
  return FoldResult::Ok;
}

}  // namespace ostrel::front
