// Built-ins on numbers: integer and real text conversions and the arithmetic functions.
//
// A real result that is not a number, or infinite, where the arguments were finite is "Math
// error", and so is a real that does not fit the integer it is converted to: the script never
// sees a value the floating-point unit would have refused.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>

#include "Builtins.h"

namespace ostrel::vm::builtin {
namespace {

std::string_view skipSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// Integer text: leading spaces, an optional sign, then decimal digits, or hexadecimal ones after
// "$" or "0x"; nothing after. False when it is not one or does not fit [min, max].
bool parseInt(std::string_view text, int64_t min, int64_t max, int64_t& out) {
  std::string_view s = skipSpaces(text);
  bool negative = false;
  if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == '$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  uint64_t magnitude = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude, base);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return false;
  if (negative) {
    if (magnitude > uint64_t(0) - uint64_t(min)) return false;
    out = int64_t(0 - magnitude);
  } else {
    if (magnitude > uint64_t(max)) return false;
    out = int64_t(magnitude);
  }
  return out >= min && out <= max;
}

std::string notAnInteger(std::string_view text) {
  return "'" + std::string(text) + "' is not a valid integer value";
}

template <int64_t Min, int64_t Max>
void StrToIntT(BuiltinCall& c) {
  const std::string s = ansiOf(c.Param(0));
  int64_t v;
  if (!parseInt(s, Min, Max, v)) throw std::runtime_error(notAnInteger(s));
  setInt(c.Result(), v);
}

template <int64_t Min, int64_t Max>
void StrToIntDefT(BuiltinCall& c) {
  int64_t v;
  if (!parseInt(ansiOf(c.Param(0)), Min, Max, v)) v = intOf(c.Param(1));
  setInt(c.Result(), v);
}

void IntToStr(BuiltinCall& c) { setAnsi(c, c.Result(), std::to_string(intOf(c.Param(0)))); }

// ---- Reals ------------------------------------------------------------------------------------

double checked(double result, double argument) {
  if (!std::isfinite(result) && std::isfinite(argument)) throw MathError();
  return result;
}

template <double (*F)(double)>
void RealFunction(BuiltinCall& c) {
  const double x = realOf(c.Param(0));
  setReal(c.Result(), checked(F(x), x));
}

double sinOf(double x) { return std::sin(x); }
double cosOf(double x) { return std::cos(x); }
double sqrtOf(double x) { return std::sqrt(x); }
double intOfReal(double x) { return std::trunc(x); }
double absOf(double x) { return std::fabs(x); }

// A real converted to an integer: NaN, infinities and values outside 64 bits are "Math error".
int64_t toInteger(double r) {
  if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) throw MathError();
  return int64_t(r);
}

void Round(BuiltinCall& c) { setInt(c.Result(), toInteger(std::nearbyint(realOf(c.Param(0))))); }
void Trunc(BuiltinCall& c) { setInt(c.Result(), toInteger(std::trunc(realOf(c.Param(0))))); }
void Pi(BuiltinCall& c) { setReal(c.Result(), std::numbers::pi); }

// Real text: optional spaces around, a sign, digits with "." as the decimal separator, and an
// optional exponent.
// The general format with 15 significant digits: fixed notation while the exponent is from -5 to
// 14, else d.dddE[-]x; trailing zeros dropped, "." only when a fraction remains.
std::string floatText(double v);

void StrToFloat(BuiltinCall& c) {
  const std::string text = ansiOf(c.Param(0));
  std::string_view s = skipSpaces(text);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
    throw std::runtime_error("'" + text + "' is not a valid floating point value");
  setReal(c.Result(), v);
}

std::string floatText(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
  if (v == 0) return "0";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.14e", v);  // [-]d.dddddddddddddde[+-]x
  std::string_view s = buf;
  const bool negative = s.front() == '-';
  if (negative) s.remove_prefix(1);
  const size_t e = s.find('e');
  std::string digits(1, s[0]);
  digits.append(s.substr(2, e - 2));
  int exponent = std::atoi(std::string(s.substr(e + 1)).c_str());
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string out = negative ? "-" : "";
  if (exponent >= -5 && exponent < 15) {
    if (exponent >= 0) {
      const auto intDigits = size_t(exponent) + 1;
      if (digits.size() <= intDigits) {
        out += digits + std::string(intDigits - digits.size(), '0');
      } else {
        out.append(digits, 0, intDigits).append(".").append(digits, intDigits);
      }
    } else {
      out.append("0.").append(size_t(-exponent - 1), '0').append(digits);
    }
    return out;
  }
  out.append(digits, 0, 1);
  if (digits.size() > 1) out.append(".").append(digits, 1);
  return out.append("E").append(std::to_string(exponent));
}

void FloatToStr(BuiltinCall& c) { setAnsi(c, c.Result(), floatText(realOf(c.Param(0)))); }

double expOf(double x) { return std::exp(x); }
double lnOf(double x) { return std::log(x); }
double fracOf(double x) { return x - std::trunc(x); }

void Power(BuiltinCall& c) {
  const double base = realOf(c.Param(0)), exponent = realOf(c.Param(1));
  setReal(c.Result(), checked(std::pow(base, exponent), base + exponent));
}

// Ceil and Floor give an Integer: a value beyond its range is "Math error".
template <double (*F)(double)>
void ToInteger32(BuiltinCall& c) {
  const int64_t v = toInteger(F(realOf(c.Param(0))));
  if (v < INT32_MIN || v > INT32_MAX) throw MathError();
  setInt(c.Result(), v);
}
double ceilOf(double x) { return std::ceil(x); }
double floorOf(double x) { return std::floor(x); }

void Odd(BuiltinCall& c) { setBool(c.Result(), (intOf(c.Param(0)) & 1) != 0); }

// Max and Min take and give Variants, so integers and reals mix as in Delphi's overloads; the
// larger (smaller) argument is given back unchanged, the first one on a tie.
template <bool Larger>
void Extreme(BuiltinCall& c) {
  const Value a = c.Param(0), b = c.Param(1);
  const double x = realOf(a), y = realOf(b);
  const Value& pick = (Larger ? x >= y : x <= y) ? a : b;
  const Value result = c.Result();
  if (!copyValues(result.p, pick.p, pick.t)) raise(ErTypeMismatch);
}

void BoolToStr(BuiltinCall& c) {
  const bool b = intOf(c.Param(0)) != 0;
  const bool words = intOf(c.Param(1)) != 0;
  setAnsi(c, c.Result(), words ? (b ? "True" : "False") : (b ? "-1" : "0"));
}

// IntToHex(Value, Digits): upper-case hexadecimal of at least Digits digits; a negative Int64 is
// its 64-bit pattern, any other negative integer its 32-bit one.
void IntToHex(BuiltinCall& c) {
  const Value v = c.Param(0);
  uint64_t bits = uint64_t(intOf(v));
  if (v.code() != tcS64) bits &= 0xFFFFFFFFu;
  const int64_t digits = std::clamp<int64_t>(intOf(c.Param(1)), 0, 64);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(bits));
  std::string text(buf);
  if (int64_t(text.size()) < digits) text.insert(0, size_t(digits) - text.size(), '0');
  setAnsi(c, c.Result(), text);
}

constexpr Entry kEntries[] = {
    OSTREL_BUILTIN_FUNCTION("INTTOSTR", IntToStr),
    OSTREL_BUILTIN_FUNCTION("INT64TOSTR", IntToStr),
    OSTREL_BUILTIN_FUNCTION("STRTOINT", (StrToIntT<INT32_MIN, INT32_MAX>)),
    OSTREL_BUILTIN_FUNCTION("STRTOINT64", (StrToIntT<INT64_MIN, INT64_MAX>)),
    OSTREL_BUILTIN_FUNCTION("STRTOINTDEF", (StrToIntDefT<INT32_MIN, INT32_MAX>)),
    OSTREL_BUILTIN_FUNCTION("STRTOINT64DEF", (StrToIntDefT<INT64_MIN, INT64_MAX>)),
    OSTREL_BUILTIN_FUNCTION("SIN", RealFunction<sinOf>),
    OSTREL_BUILTIN_FUNCTION("COS", RealFunction<cosOf>),
    OSTREL_BUILTIN_FUNCTION("SQRT", RealFunction<sqrtOf>, kInlineSqrt),
    OSTREL_BUILTIN_FUNCTION("INT", RealFunction<intOfReal>),
    OSTREL_BUILTIN_FUNCTION("ABS", RealFunction<absOf>),
    OSTREL_BUILTIN_FUNCTION("ROUND", Round),
    OSTREL_BUILTIN_FUNCTION("TRUNC", Trunc),
    OSTREL_BUILTIN_FUNCTION("PI", Pi),
    OSTREL_BUILTIN_FUNCTION("STRTOFLOAT", StrToFloat),
    OSTREL_BUILTIN_FUNCTION("FLOATTOSTR", FloatToStr),
    OSTREL_BUILTIN_FUNCTION("EXP", RealFunction<expOf>),
    OSTREL_BUILTIN_FUNCTION("LN", RealFunction<lnOf>),
    OSTREL_BUILTIN_FUNCTION("FRAC", RealFunction<fracOf>),
    OSTREL_BUILTIN_FUNCTION("POWER", Power),
    OSTREL_BUILTIN_FUNCTION("CEIL", ToInteger32<ceilOf>),
    OSTREL_BUILTIN_FUNCTION("FLOOR", ToInteger32<floorOf>),
    OSTREL_BUILTIN_FUNCTION("ODD", Odd),
    OSTREL_BUILTIN_FUNCTION("MAX", Extreme<true>),
    OSTREL_BUILTIN_FUNCTION("MIN", Extreme<false>),
    OSTREL_BUILTIN_FUNCTION("BOOLTOSTR", BoolToStr),
    OSTREL_BUILTIN_FUNCTION("INTTOHEX", IntToHex),
};

}  // namespace

std::span<const Entry> numberBuiltins() { return kEntries; }

}  // namespace ostrel::vm::builtin
