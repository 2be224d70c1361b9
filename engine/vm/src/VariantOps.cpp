/*
 * Calculates, negates, inverts and compares variants whose types are known only at run time.
 * variantCalc tries its rules in order: Null, text joining, logic on two Booleans, integer
 * operations, exact currency and finally double arithmetic. numberOf turns an operand into an
 * exact integer or a double, and results return through the variant setters into dst. Both
 * operands are read before dst is written, so src may be the same variant.
 */
#include "ostrel/vm/VariantOps.h"

#include <charconv>
#include <cmath>
#include <string>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

[[noreturn]] void mismatch() { throw ValueError(kTypeMismatchText); }

bool isNull(const Variant& v) { return v.VType == varNull; }
bool isText(const Variant& v) { return v.VType == varString || v.VType == varOleStr; }
bool isInteger(const Variant& v) { return v.VType == varEmpty || isOrdinalVariantType(v.VType); }

// A variant as a number: an exact integer, or a double.
struct Number {
  bool integer;
  int64_t i;
  double d;
  double real() const { return integer ? double(i) : d; }
};

// Text is tried as a whole number first, so that its digits survive beyond 2^53: 12 yields an
// integer, 1.5 a double. Null, arrays and interfaces fall to the mismatch.
Number numberOf(const void* p) {
  const Variant v = loadVariant(p);
  if (isInteger(v)) return {true, variantToInt64(p), 0};
  if (isText(v)) {
    const std::string text = variantToAnsi(p);
    std::string_view t = text;
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.remove_suffix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    int64_t i = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), i);
    if (!t.empty() && ec == std::errc() && end == t.data() + t.size()) return {true, i, 0};
  }
  switch (v.VType) {
    case varSingle:
    case varDouble:
    case varDate:
    case varCurrency:
    case varString:
    case varOleStr:
      return {false, 0, variantToDouble(p)};
    default:
      mismatch();
  }
}

// A real result: an overflow or an invalid operation of finite operands is a math error.
double checkedReal(double r, double a, double b) {
  if (std::isfinite(r) || !std::isfinite(a) || !std::isfinite(b)) return r;
  throw MathError();
}

void setInteger(void* v, int64_t value) {
  // Picks the narrower type that holds the value: 2147483647 stays varInteger, 2147483648 becomes
  // varInt64.
  variantSetOrdinal(v, value == int64_t(int32_t(value)) ? varInteger : varInt64, value);
}

void realCalc(void* dst, double a, double b, uint8_t op) {
  double r;
  switch (op) {
    case calcAdd: r = a + b; break;
    case calcSub: r = a - b; break;
    case calcMul: r = a * b; break;
    case calcDiv:
      if (b == 0) {
        // 0/0 and NaN/0 have no defined quotient and are math errors; 1/0 is a division by zero.
        if (a == 0 || std::isnan(a)) throw MathError();
        throw DivideByZeroError();
      }
      r = a / b;
      break;
    default: mismatch();
  }
  variantSetReal(dst, varDouble, checkedReal(r, a, b));
}

// Sums, differences and products that overflow 64 bits are redone in double, so the result type
// can change to varDouble. Division truncates towards zero: -7 and 2 give -3 with remainder -1.
void integerCalc(void* dst, int64_t a, int64_t b, uint8_t op) {
  int64_t r = 0;
  switch (op) {
    case calcAdd:
      if (__builtin_add_overflow(a, b, &r)) return realCalc(dst, double(a), double(b), op);
      break;
    case calcSub:
      if (__builtin_sub_overflow(a, b, &r)) return realCalc(dst, double(a), double(b), op);
      break;
    case calcMul:
      if (__builtin_mul_overflow(a, b, &r)) return realCalc(dst, double(a), double(b), op);
      break;
    case calcDiv:
    case calcMod:
      if (b == 0) throw DivideByZeroError();
      if (b == -1) r = op == calcDiv ? int64_t(0 - uint64_t(a)) : 0;  // no trap at INT64_MIN
      else r = op == calcDiv ? a / b : a % b;
      break;
    case calcShl: r = b < 0 || b >= 64 ? 0 : int64_t(uint64_t(a) << b); break;
    // Shifts the unsigned bits, so zeros enter from the left: -1 shifted right by 60 gives 15.
    case calcShr: r = b < 0 || b >= 64 ? 0 : int64_t(uint64_t(a) >> b); break;
    case calcAnd: r = a & b; break;
    case calcOr: r = a | b; break;
    case calcXor: r = a ^ b; break;
    default: mismatch();
  }
  setInteger(dst, r);
}

void concatenate(void* dst, const Variant& a, const void* src) {
  const Variant b = loadVariant(src);
  // One wide operand is enough to make the result wide.
  if (a.VType == varOleStr || b.VType == varOleStr) {
    std::u16string text = variantToUnicode(dst);
    const std::u16string tail = variantToUnicode(src);
    checkJoinedLength<char16_t>(text.size(), tail.size());
    text += tail;
    variantSetUnicode(dst, text);
  } else {
    std::string text = variantToAnsi(dst);
    const std::string tail = variantToAnsi(src);
    checkJoinedLength<char>(text.size(), tail.size());
    text += tail;
    variantSetAnsi(dst, text);
  }
}

}  // namespace

void variantCalc(void* dst, const void* src, uint8_t op) {
  const Variant a = loadVariant(dst);
  const Variant b = loadVariant(src);
  // The later range tests rely on the numeric order of the operation codes: integer operations
  // start at calcMod, bitwise ones at calcAnd.
  if (op > calcXor) mismatch();
  if (isNull(a) || isNull(b)) {
    variantSetNull(dst);
    return;
  }
  // Joins when neither side is a number: 5 and 1 both as text give 51, but text 5 plus integer 1
  // goes on to numberOf and gives 6.
  if (op == calcAdd && (isText(a) || isText(b)) &&
      (isText(a) || a.VType == varEmpty) && (isText(b) || b.VType == varEmpty)) {
    concatenate(dst, a, src);
    return;
  }
  // Two Booleans stay Boolean. Mixed with an integer, True counts as 1, so True and 2 gives 0.
  if (op >= calcAnd && a.VType == varBoolean && b.VType == varBoolean) {
    const bool x = a.Bits != 0, y = b.Bits != 0;
    const bool r = op == calcAnd ? (x && y) : op == calcOr ? (x || y) : (x != y);
    variantSetOrdinal(dst, varBoolean, r);
    return;
  }
  const Number x = numberOf(dst);
  const Number y = numberOf(src);
  if (op >= calcMod) {
    // Integer operations: reals take part rounded to integers.
    const int64_t i = x.integer ? x.i : variantToInt64(dst);
    // Reals are rounded by variantToInt64: 7.5 mod 2 becomes 8 mod 2 and gives 0.
    const int64_t j = y.integer ? y.i : variantToInt64(src);
    integerCalc(dst, i, j, op);
    return;
  }
  if (x.integer && y.integer) {
    integerCalc(dst, x.i, y.i, op);
    return;
  }
  if (op <= calcSub && a.VType == varCurrency && (b.VType == varCurrency || y.integer)) {
    // Currency plus or minus currency or an integer stays exact.
    int64_t scaled = int64_t(b.Bits);
    // An integer is scaled first: 1.5 plus 2 is 15000 plus 20000, giving 35000, or 3.5.
    if (b.VType != varCurrency && __builtin_mul_overflow(y.i, int64_t(10000), &scaled))
      throw MathError();
    int64_t r = 0;
    if (op == calcAdd ? __builtin_add_overflow(int64_t(a.Bits), scaled, &r)
                      : __builtin_sub_overflow(int64_t(a.Bits), scaled, &r))
      throw MathError();
    variantSetCurrency(dst, r);
    return;
  }
  realCalc(dst, x.real(), y.real(), op);
}

void variantNegate(void* v) {
  const Variant a = loadVariant(v);
  if (isNull(a)) return;
  if (a.VType == varCurrency) {
    variantSetCurrency(v, int64_t(0 - a.Bits));
    return;
  }
  const Number x = numberOf(v);
  if (x.integer) {
    // Negating the smallest int64 would overflow, so the result becomes the double 2^63.
    if (x.i == INT64_MIN) variantSetReal(v, varDouble, -double(x.i));
    else setInteger(v, -x.i);
    return;
  }
  variantSetReal(v, a.VType == varSingle ? varSingle : varDouble, -x.d);
}

void variantNot(void* v) {
  const Variant a = loadVariant(v);
  if (isNull(a)) return;
  if (a.VType == varBoolean) {
    variantSetOrdinal(v, varBoolean, a.Bits == 0);
    return;
  }
  setInteger(v, ~variantToInt64(v));
}

VariantOrder variantCompare(const void* pa, const void* pb) {
  const Variant a = loadVariant(pa);
  const Variant b = loadVariant(pb);
  if (isNull(a) || isNull(b)) return isNull(a) && isNull(b) ? VariantOrder::Equal : VariantOrder::Unordered;
  auto order = [](auto x, auto y) {
    return x < y ? VariantOrder::Less : y < x ? VariantOrder::Greater : VariantOrder::Equal;
  };
  // Empty compares as an empty string against text. Two texts compare as text, so 10 is less than
  // 9, whereas text 10 against integer 9 compares as numbers and is greater.
  const bool textA = isText(a) || (a.VType == varEmpty && isText(b));
  const bool textB = isText(b) || (b.VType == varEmpty && isText(a));
  if (textA && textB) {
    if (a.VType == varOleStr || b.VType == varOleStr) return order(variantToUnicode(pa), variantToUnicode(pb));
    const std::string x = variantToAnsi(pa), y = variantToAnsi(pb);
    const int c = x.compare(y);  // std::string compares as unsigned bytes
    return c < 0 ? VariantOrder::Less : c > 0 ? VariantOrder::Greater : VariantOrder::Equal;
  }
  if (a.VType == varCurrency && b.VType == varCurrency) return order(int64_t(a.Bits), int64_t(b.Bits));
  const Number x = numberOf(pa);
  const Number y = numberOf(pb);
  // Compared as integers, because 2^53 and 2^53 + 1 are the same double.
  if (x.integer && y.integer) return order(x.i, y.i);
  const double dx = x.real(), dy = y.real();
  // Checked before order, which would report Equal for NaN since neither side is less.
  if (std::isnan(dx) || std::isnan(dy)) return VariantOrder::Unordered;
  return order(dx, dy);
}

}  // namespace ostrel::vm
