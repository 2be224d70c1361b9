// Built-ins that turn values into text by a format: Format and FormatFloat.
//
// Numbers are rounded as decimal text, the way Delphi does it: the value is first written with 15
// significant digits and that text is rounded half away from zero, so 2.675 gives "2.68" although
// the nearest double lies just below it. The separators are fixed: "." for decimals, "," for
// thousands, "$" before money.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "Builtins.h"
#include "ValueOps.h"
#include "ostrel/vm/FormatText.h"
#include "ostrel/vm/ValueAccess.h"

namespace ostrel::vm::builtin {
namespace {

// ---- Decimal digits -------------------------------------------------------------------------------

// |value| = 0.Digits x 10^Point: Point digits stand before the decimal point.
struct Decimal {
  // Taken from the sign bit, so it is also set for -0.0 and for values later rounded to nothing.
  // The writers therefore drop the minus when Digits is empty.
  bool Negative = false;
  std::string Digits;  // no leading zeros; empty for zero
  int Point = 0;
};

// Decimal text of up to 15 significant digits survives a trip through a double, so the noise
// beyond that never reaches the rounding.
constexpr int kSignificant = 15;

// 2.675 gives Digits "2675" and Point 1; 0.05 gives "5" and Point -1. The value must be finite, as
// the text of an infinity or NaN has no exponent to find; callers test this first.
Decimal decimalOf(double v) {
  Decimal d;
  d.Negative = std::signbit(v);
  if (v == 0) return d;
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.*e", kSignificant - 1, std::fabs(v));  // d.dddde[+-]x
  const std::string_view s = buf;
  const size_t e = s.find('e');
  d.Digits.assign(1, s[0]);
  d.Digits.append(s.substr(2, e - 2));
  // printf puts one digit before the point while Point counts from 0.Digits, hence the extra 1.
  d.Point = std::atoi(buf + e + 1) + 1;
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  return d;
}

// Keeps `count` digits (counted from the first), rounding half away from zero.
void roundTo(Decimal& d, int count) {
  // With no digit beyond the kept ones there is nothing to round, and missing places are later
  // read as zeros by digitAt.
  if (count >= int(d.Digits.size())) return;
  // The first digit lies at least two places below the last kept one, so the value rounds to zero:
  // 0.004 to one decimal has Point -2 and count -1.
  if (count < 0) {
    d.Digits.clear();
    return;
  }
  // Only the first dropped digit decides. For 2.675 to two decimals, count is 3, the digit is "5",
  // and "267" becomes "268".
  const bool up = d.Digits[size_t(count)] >= '5';
  d.Digits.resize(size_t(count));
  if (up) {
    int i = count - 1;
    while (i >= 0 && d.Digits[size_t(i)] == '9') d.Digits[size_t(i--)] = '0';
    // When every kept digit was 9, a new leading 1 is needed: 9.99 to one decimal goes from "99"
    // to "100" with Point 2, which is 10. It also covers count 0, where 0.5 becomes 1.
    if (i >= 0) {
      ++d.Digits[size_t(i)];
    } else {
      d.Digits.insert(0, 1, '1');
      ++d.Point;
    }
  }
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) d.Point = 0;
}

// Positions outside the digits read as "0". This supplies the zeros after the point in 0.05 as
// well as those that fill up a long number on the right.
char digitAt(const Decimal& d, int i) { return i >= 0 && i < int(d.Digits.size()) ? d.Digits[size_t(i)] : '0'; }

// Expects bare digits without a sign. A comma goes wherever a multiple of three digits remains, so
// "1234567" becomes "1,234,567".
std::string groupThousands(const std::string& whole) {
  std::string out;
  for (size_t i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  return out;
}

// Fixed notation with `decimals` digits after the point (at least `minInt` before it).
std::string fixedText(double v, int decimals, bool thousands, int minInt = 1) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
  Decimal d = decimalOf(v);
  // Point digits stand before the decimal point, so adding the decimals gives the count from the
  // first digit. The rounding may raise Point, which is why the whole part is built afterwards.
  roundTo(d, d.Point + decimals);
  std::string whole;
  for (int i = 0; i < d.Point; ++i) whole += digitAt(d, i);
  // A value below 1 yields no whole digits, and this padding writes its leading "0"; with minInt 0
  // the text starts at the point. Padding precedes grouping, so the added zeros get commas too.
  if (int(whole.size()) < minInt) whole.insert(0, size_t(minInt) - whole.size(), '0');
  if (thousands) whole = groupThousands(whole);
  // After rounding, -0.001 with two decimals has no digits left and is written "0.00" without a
  // sign.
  std::string out = d.Negative && !d.Digits.empty() ? "-" : "";
  out += whole;
  if (decimals > 0) {
    out += '.';
    for (int i = 0; i < decimals; ++i) out += digitAt(d, d.Point + i);
  }
  return out;
}

// d.ddd E sign exponent, `precision` significant digits, the exponent at least `expDigits` long.
std::string scientificText(double v, int precision, int expDigits, bool alwaysSign) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
  Decimal d = decimalOf(v);
  roundTo(d, precision);
  // Read after rounding so that a carry counts: 9.99 with two digits becomes 1.0 with exponent 1.
  const int exponent = d.Digits.empty() ? 0 : d.Point - 1;
  std::string out = d.Negative && !d.Digits.empty() ? "-" : "";
  out += digitAt(d, 0);
  if (precision > 1) {
    out += '.';
    for (int i = 1; i < precision; ++i) out += digitAt(d, i);
  }
  out += 'E';
  if (exponent < 0) out += '-';
  else if (alwaysSign) out += '+';
  std::string e = std::to_string(std::abs(exponent));
  if (int(e.size()) < expDigits) e.insert(0, size_t(expDigits) - e.size(), '0');
  return out + e;
}

// The shortest of fixed and scientific notation with `precision` significant digits.
std::string generalText(double v, int precision) {
  if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : v < 0 ? "-INF" : "INF";
  Decimal d = decimalOf(v);
  roundTo(d, precision);
  if (d.Digits.empty()) return "0";
  const int exponent = d.Point - 1;
  std::string out = d.Negative ? "-" : "";
  // 0.00001 has exponent -5 and is still written in full, while 1234567 with precision 3 has
  // exponent 6 and becomes "1.23E6".
  if (exponent >= -5 && exponent < precision) {
    if (d.Point <= 0) {
      out.append("0.").append(size_t(-d.Point), '0').append(d.Digits);
    } else {
      for (int i = 0; i < d.Point; ++i) out += digitAt(d, i);
      if (int(d.Digits.size()) > d.Point) out.append(".").append(d.Digits, size_t(d.Point));
    }
    return out;
  }
  out += d.Digits[0];
  if (d.Digits.size() > 1) out.append(".").append(d.Digits, 1);
  return out.append("E").append(std::to_string(exponent));
}

// ---- Format -----------------------------------------------------------------------------------------

[[noreturn]] void formatError(std::string_view format) {
  throw std::runtime_error("Format '" + std::string(format) + "' invalid or incompatible with argument");
}

// The arguments of an `array of const`: each element designates a copy of the value given.
class FormatArgs {
 public:
  // Neither the block nor the format text is owned, so both must outlive this object. A nil array
  // simply has no arguments, and the format is kept for error messages only.
  FormatArgs(const Value& array, std::string_view format) : format_(format) {
    if (array.code() != tcArray) raise(ErTypeMismatch);
    block_ = load<ArrayBlock*>(array.p);
    count_ = block_ == nullptr ? 0 : block_->length();
  }
  // A missing argument and a nil element both end as a format error. The returned Value points at
  // the copy the element designates, not into the array.
  Value At(int64_t i) const {
    if (i < 0 || i >= count_) formatError(format_);
    const auto pv = load<PointerValue>(block_->data() + size_t(i) * sizeof(PointerValue));
    if (pv.Data == nullptr) formatError(format_);
    return Value{static_cast<uint8_t*>(pv.Data), pv.Type};
  }

 private:
  std::string_view format_;
  ArrayBlock* block_ = nullptr;
  int64_t count_ = 0;
};

bool isIntegerArg(const Value& v) {
  const TypeCode c = v.code();
  return (c >= tcU8 && c <= tcS32) || c == tcS64 ||
         (c == tcVariant && [&] {
           // A Variant counts as an integer only when its ordinal and real readings agree: 3.0
           // passes, 2.5 does not.
           int64_t x;
           double r;
           return getOrdinal(v.p, v.t, x) && getReal(v.p, v.t, r) && r == double(x);
         }());
}

bool isRealArg(const Value& v) {
  const TypeCode c = v.code();
  return c == tcSingle || c == tcDouble || c == tcExtended || c == tcCurrency || c == tcVariant;
}

// Integers and reals are not text, so "%s" refuses them unless they arrive inside a Variant.
bool isTextArg(const Value& v) {
  const TypeCode c = v.code();
  return c == tcAnsiString || c == tcWideString || c == tcUnicodeString || c == tcPChar || c == tcChar ||
         c == tcWideChar || c == tcVariant;
}

std::string hexOf(uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(v));
  return buf;
}

// The minus is set aside so that the zeros land behind it: "-5" with min 3 gives "-005". A min of
// -1, meaning no precision, adds nothing.
std::string withMinDigits(std::string digits, int64_t min) {
  const bool negative = !digits.empty() && digits[0] == '-';
  if (negative) digits.erase(0, 1);
  if (int64_t(digits.size()) < min) digits.insert(0, size_t(min) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

// Reads specifiers of the form %[index:][-][width][.precision]type and copies other text. Whatever
// does not fit its argument leaves through formatError, so no partial text is returned.
std::string formatText(std::string_view format, const FormatArgs& args) {
  std::string out;
  int64_t next = 0;  // the argument the next specifier takes
  size_t i = 0;
  const auto number = [&](int64_t& value) {
    // A count or "*" (the next argument, an integer); false when there is none.
    if (i < format.size() && format[i] == '*') {
      ++i;
      // Each "*" uses up an argument before the value itself, so "%*.*f" takes width, precision
      // and value in that order.
      const Value v = args.At(next++);
      if (!isIntegerArg(v)) formatError(format);
      value = intOf(v);
      return true;
    }
    if (i >= format.size() || format[i] < '0' || format[i] > '9') return false;
    value = 0;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
      // Capped at 1048576 after each digit, so a long run of digits can neither overflow nor ask
      // for enormous padding.
      value = std::min<int64_t>(value * 10 + (format[i] - '0'), 1 << 20);
      ++i;
    }
    return true;
  };
  while (i < format.size()) {
    const char ch = format[i++];
    if (ch != '%') {
      out += ch;
      continue;
    }
    if (i < format.size() && format[i] == '%') {
      out += '%';
      ++i;
      continue;
    }
    int64_t index = -1;
    int64_t width = -1;
    int64_t precision = -1;
    bool left = false;
    {
      // An index is digits and ":" ("*" is a width, which takes an argument).
      const size_t start = i;
      int64_t n = 0;
      // Digits may be an index or a width, and only the ":" tells. In "%5d" there is none, so the
      // position is set back and the 5 is read again as the width.
      if (i < format.size() && format[i] != '*' && number(n) && i < format.size() && format[i] == ':') {
        index = n;
        ++i;
      } else {
        i = start;
      }
    }
    if (i < format.size() && format[i] == '-') {
      left = true;
      ++i;
    }
    number(width);
    if (i < format.size() && format[i] == '.') {
      ++i;
      // A point without a number means precision 0, which differs from -1, no precision at all.
      if (!number(precision)) precision = 0;
    }
    if (i >= format.size()) formatError(format);
    // Setting this bit turns ASCII capitals into small letters, so "%D" works like "%d".
    const char type = char(format[i++] | 0x20);
    // An index also moves the running position: after "%1:s" a plain "%s" takes argument 2.
    if (index >= 0) next = index;
    const Value arg = args.At(next++);
    std::string text;
    switch (type) {
      case 'd':
        if (!isIntegerArg(arg)) formatError(format);
        text = withMinDigits(std::to_string(intOf(arg)), precision);
        break;
      case 'u': {
        if (!isIntegerArg(arg)) formatError(format);
        int64_t v = intOf(arg);
        // Anything but a 64-bit integer is cut to 32 bits first, so an Integer of -1 prints as
        // 4294967295 and not as a 20-digit number. "%x" does the same and gives FFFFFFFF.
        const uint64_t u = arg.code() == tcS64 ? uint64_t(v) : uint64_t(uint32_t(v));
        text = withMinDigits(std::to_string(u), precision);
        break;
      }
      case 'x': {
        if (!isIntegerArg(arg)) formatError(format);
        const int64_t v = intOf(arg);
        text = withMinDigits(hexOf(arg.code() == tcS64 ? uint64_t(v) : uint64_t(uint32_t(v))), precision);
        break;
      }
      case 's':
        if (!isTextArg(arg)) formatError(format);
        text = ansiOf(arg);
        // For text the precision is a maximum length, counted in bytes of the ANSI string.
        if (precision >= 0 && int64_t(text.size()) > precision) text.resize(size_t(precision));
        break;
      case 'f':
      case 'n':
      case 'm':
      case 'e':
      case 'g': {
        if (!isRealArg(arg) && !isIntegerArg(arg)) formatError(format);
        const double v = realOf(arg);
        // Two decimals when no precision is given, at most 18 otherwise.
        if (type == 'f') text = fixedText(v, int(precision < 0 ? 2 : std::min<int64_t>(precision, 18)), false);
        if (type == 'n') text = fixedText(v, int(precision < 0 ? 2 : std::min<int64_t>(precision, 18)), true);
        if (type == 'm') {
          text = fixedText(std::fabs(v), int(precision < 0 ? 2 : std::min<int64_t>(precision, 18)), true);
          // The sign goes before the "$" and is decided on the finished text: -5 gives "-$5.00",
          // but -0.001 gives "$0.00" because only zeros remain.
          text = (v < 0 && text.find_first_not_of("0.,") != std::string::npos ? "-$" : "$") + text;
        }
        if (type == 'e') {
          // Here the precision counts all significant digits, including the one before the point,
          // and is held between 1 and 15.
          text = scientificText(v, int(precision < 0 ? kSignificant : std::clamp<int64_t>(precision, 1, kSignificant)), 3,
                                true);
        }
        if (type == 'g') text = generalText(v, int(precision <= 0 ? kSignificant : std::min<int64_t>(precision, kSignificant)));
        break;
      }
      case 'p': {
        if (arg.code() != tcClass && arg.code() != tcPointer && !isIntegerArg(arg)) formatError(format);
        const uint64_t v = arg.code() == tcClass ? uint64_t(reinterpret_cast<uintptr_t>(load<void*>(arg.p)))
                                                  : uint64_t(intOf(arg));
        text = withMinDigits(hexOf(v), 8);
        break;
      }
      default:
        formatError(format);
    }
    // The width only pads; longer text is never cut. An absent or negative width adds nothing.
    if (width > int64_t(text.size())) {
      const std::string pad(size_t(width) - text.size(), ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

void Format(BuiltinCall& c) {
  const std::string format = ansiOf(c.Param(0));
  setAnsi(c, c.Result(), formatText(format, FormatArgs(c.Param(1), format)));
}

// ---- FormatFloat ---------------------------------------------------------------------------------

// One section of a FormatFloat pattern, read: the placeholders ("0" a digit always written, "#"
// one written when needed), "." and "," and an exponent part; text around them stays as it is.
struct Pattern {
  std::string Prefix, Suffix;
  int IntZeros = 0;      // "0"s before the point: digits always written there
  int MinDecimals = 0;   // "0"s after the point, up to the last one
  int MaxDecimals = 0;   // placeholders after the point
  bool Thousands = false;
  bool Scientific = false;
  bool ExpSign = false;  // "E+": the sign of the exponent always written
  int ExpDigits = 0;
  char ExpLetter = 'E';
  // Stays false for a section of pure text, which formatFloat then returns without writing the
  // number.
  bool HasDigits = false;
};

// The literal text of a quoted run ('...' or "...") at `i`, moving past it; other characters as
// they are.
std::string literalAt(std::string_view s, size_t& i) {
  const char q = s[i];
  if (q != '\'' && q != '"') return std::string(1, s[i++]);
  // A quote that is never closed runs to the end of the section. The quote marks themselves are
  // dropped.
  const size_t end = s.find(q, i + 1);
  std::string text(s.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1));
  i = end == std::string_view::npos ? s.size() : end + 1;
  return text;
}

// "#,##0.00" gives Thousands, one IntZeros and two decimals, both required. Text goes to Prefix
// until the number starts and to Suffix after that.
Pattern readPattern(std::string_view s) {
  Pattern p;
  bool afterPoint = false;
  bool inNumber = false;
  size_t i = 0;
  while (i < s.size()) {
    const char ch = s[i];
    const bool placeholder = ch == '0' || ch == '#';
    // "E" starts an exponent only after a placeholder and with a sign right behind it; otherwise
    // it is ordinary text.
    if ((ch == 'E' || ch == 'e') && i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && p.HasDigits) {
      p.Scientific = true;
      p.ExpLetter = ch;
      p.ExpSign = s[i + 1] == '+';
      i += 2;
      while (i < s.size() && s[i] == '0') {
        ++p.ExpDigits;
        ++i;
      }
      continue;
    }
    // A point or comma belongs to the number only once the number has begun or when a placeholder
    // follows directly, so the comma in "Total, 0" stays text.
    if (placeholder || ((ch == '.' || ch == ',') && (inNumber || (i + 1 < s.size() && (s[i + 1] == '0' || s[i + 1] == '#'))))) {
      if (!p.Suffix.empty() && inNumber) {
        p.Prefix += p.Suffix;  // text between placeholders goes before the number
        p.Suffix.clear();
      }
      inNumber = true;
      if (ch == '.') {
        afterPoint = true;
      } else if (ch == ',') {
        if (!afterPoint) p.Thousands = true;
      } else {
        p.HasDigits = true;
        if (afterPoint) {
          ++p.MaxDecimals;
          // A "0" makes all decimals up to it required: "0.#0#" gives MaxDecimals 3 and
          // MinDecimals 2.
          if (ch == '0') p.MinDecimals = p.MaxDecimals;
        } else if (ch == '0') {
          ++p.IntZeros;
        }
      }
      ++i;
      continue;
    }
    (p.HasDigits || inNumber ? p.Suffix : p.Prefix) += literalAt(s, i);
  }
  return p;
}

std::string formatFloat(std::string_view format, double v) {
  // With no pattern, or for infinities and NaN, the general form is used. The code below may
  // therefore rely on a finite value.
  if (format.empty() || !std::isfinite(v)) return generalText(v, kSignificant);
  std::vector<std::string_view> sections;
  for (size_t start = 0;;) {
    size_t end = start;
    while (end < format.size() && format[end] != ';') {
      // A quoted run is skipped whole, so a ";" inside quotes does not end the section.
      if (format[end] == '\'' || format[end] == '"') {
        const size_t close = format.find(format[end], end + 1);
        end = close == std::string_view::npos ? format.size() : close + 1;
      } else {
        ++end;
      }
    }
    // Pushed before the end test, so there is at least one section and sections[0] exists.
    sections.push_back(format.substr(start, end - start));
    if (end >= format.size()) break;
    start = end + 1;
  }
  std::string_view section = sections[0];
  bool sign = v < 0;
  // An empty second section counts as absent: the first one is used and a minus is added at the
  // end.
  if (v < 0 && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    sign = false;  // the negative section writes its own sign, if any
  }
  const Pattern p = readPattern(section);
  if (!p.HasDigits) return p.Prefix + p.Suffix;
  std::string number;
  const double magnitude = std::fabs(v);
  if (p.Scientific) {
    Decimal d = decimalOf(magnitude);
    // The mantissa gets as many whole digits as the pattern has zeros, and the exponent makes up
    // for it: 12345 in "00.0E+0" is rounded to three digits and written "12.3E+3".
    const int intDigits = std::max(p.IntZeros, 1);
    roundTo(d, intDigits + p.MaxDecimals);
    const int exponent = d.Digits.empty() ? 0 : d.Point - intDigits;
    for (int i = 0; i < intDigits; ++i) number += digitAt(d, i);
    std::string fraction;
    // All possible decimals are written first, then trailing zeros are cut back as far as
    // MinDecimals: 1.5 in "0.0##E+0" gives "500", then "5".
    for (int i = 0; i < p.MaxDecimals; ++i) fraction += digitAt(d, intDigits + i);
    while (int(fraction.size()) > p.MinDecimals && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) number += "." + fraction;
    number += p.ExpLetter;
    if (exponent < 0) number += '-';
    else if (p.ExpSign) number += '+';
    std::string e = std::to_string(std::abs(exponent));
    if (int(e.size()) < p.ExpDigits) e.insert(0, size_t(p.ExpDigits) - e.size(), '0');
    number += e;
  } else {
    // IntZeros becomes the minimum of whole digits, so "000" writes 7 as "007" and "#.##" writes
    // 0.5 without a leading zero.
    number = fixedText(magnitude, p.MaxDecimals, p.Thousands, p.IntZeros);
    if (p.MaxDecimals > 0) {
      const size_t point = number.find('.');
      size_t keep = number.size();
      while (keep > point + 1 + size_t(p.MinDecimals) && number[keep - 1] == '0') --keep;
      number.resize(keep);
      // When no decimals remain the point goes too: 3 in "0.##" shrinks from "3.00" to "3".
      if (number.back() == '.') number.pop_back();
    }
    if (p.IntZeros == 0 && number.rfind("0", 0) == 0 && number.size() > 1 && number[1] == '.') number.erase(0, 1);
    if (p.IntZeros == 0 && number == "0") number.clear();
  }
  // A value that rounds to zero has no sign; it takes the zero section when there is one.
  const bool zero = number.find_first_of("123456789") == std::string::npos;
  // The section was picked by the sign of v, but this test looks at the rounded text. A small
  // negative value can thus move from the second section to the third.
  if (zero && sections.size() > 2 && !sections[2].empty()) {
    const Pattern z = readPattern(sections[2]);
    if (!z.HasDigits) return z.Prefix + z.Suffix;
    // The zero section holds no unquoted ";", so the inner call sees a single section and the
    // recursion stops after one level.
    return formatFloat(sections[2], 0);
  }
  // The sign precedes the prefix, so -5 in "$0" is written "-$5".
  return (sign && !zero ? "-" : "") + p.Prefix + number + p.Suffix;
}

// The temporary format string lives until the end of this statement, which keeps the section views
// into it valid.
void FormatFloat(BuiltinCall& c) { setAnsi(c, c.Result(), formatFloat(ansiOf(c.Param(0)), realOf(c.Param(1)))); }

constexpr Entry kEntries[] = {
    OSTREL_BUILTIN_FUNCTION("FORMAT", Format),
    OSTREL_BUILTIN_FUNCTION("FORMATFLOAT", FormatFloat),
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const Entry> formatBuiltins() { return kEntries; }

}  // namespace ostrel::vm::builtin

namespace ostrel::vm {

// Entry to the same formatter for code without a BuiltinCall. arrayValue must point at the slot
// that holds the array, not at its block, and errors arrive as exceptions.
std::string formatArgs(std::string_view format, void* arrayValue, const TPSTypeRec* arrayType) {
  using namespace builtin;
  return formatText(format, FormatArgs(Value{static_cast<uint8_t*>(arrayValue), arrayType}, format));
}

}  // namespace ostrel::vm
