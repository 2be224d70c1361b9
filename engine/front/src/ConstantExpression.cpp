// Constant expressions (constant sections, static array bounds, attribute arguments) and literals.

#include <charconv>
#include <cmath>
#include <limits>

#include "CompilerInternal.h"
#include "NestingLevel.h"
#include "TextScan.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/Utf.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;

namespace {

// Decimal digits into an unsigned value; false when it needs more than 64 bits.
bool ParseDecimal(std::string_view digits, std::uint64_t& out) {
  // `out` is built up digit by digit, so after a failure it holds a partial value.
  // 18446744073709551615 still fits; one more overflows in the final addition.
  out = 0;
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (!IsDigit(c)) return false;
    if (__builtin_mul_overflow(out, std::uint64_t{10}, &out) ||
        __builtin_add_overflow(out, static_cast<std::uint64_t>(c - '0'), &out)) {
      return false;
    }
  }
  return true;
}

// The caller strips the `$` first. Only significant digits count towards the limit, so a leading
// zero before sixteen digits is accepted; `1F` gives 1 * 16 + 15 = 31.
bool ParseHex(std::string_view digits, std::uint64_t& out) {
  out = 0;
  if (digits.empty()) return false;
  for (const char c : digits) {
    if (!IsHexDigit(c)) return false;
    if (out >> 60 != 0) return false;  // a fifth nibble past 64 bits
    const int v = IsDigit(c) ? c - '0' : (UpperAscii(c) - 'A' + 10);
    out = out << 4 | static_cast<std::uint64_t>(v);
  }
  return true;
}

// Levels of ReadConstLevel: 0 comparison, 1 additive, 2 multiplicative (a term), 3 factor.
constexpr int kTermLevel = 2;
constexpr int kFactorLevel = 3;

// Like the two matchers below, this sets `op` only when it returns true, so the loop in
// ReadConstLevel can test a token and fetch its operator in one call.
bool IsComparisonToken(Tok t, TPSBinOperator& op) {
  switch (t) {
    case Tok::ptEqual: op = TPSBinOperator::otEqual; return true;
    case Tok::ptNotEqual: op = TPSBinOperator::otNotEqual; return true;
    case Tok::ptGreater: op = TPSBinOperator::otGreater; return true;
    case Tok::ptGreaterEqual: op = TPSBinOperator::otGreaterEqual; return true;
    case Tok::ptLess: op = TPSBinOperator::otLess; return true;
    case Tok::ptLessEqual: op = TPSBinOperator::otLessEqual; return true;
    default: return false;
  }
}

// `or` and `xor` rank with plus and minus, so `1 + 2 or 4` is (1 + 2) or 4, which is 7.
bool IsAdditiveToken(Tok t, TPSBinOperator& op) {
  switch (t) {
    case Tok::ptPlus: op = TPSBinOperator::otAdd; return true;
    case Tok::ptMinus: op = TPSBinOperator::otSub; return true;
    case Tok::ptOr: op = TPSBinOperator::otOr; return true;
    case Tok::ptXor: op = TPSBinOperator::otXor; return true;
    default: return false;
  }
}

// `and` and the shifts bind as tightly as `*`: `1 + 1 shl 3` is 1 + 8 = 9.
bool IsMultiplicativeToken(Tok t, TPSBinOperator& op) {
  switch (t) {
    case Tok::ptMultiply: op = TPSBinOperator::otMul; return true;
    case Tok::ptDivide: op = TPSBinOperator::otDivide; return true;
    case Tok::ptDiv: op = TPSBinOperator::otIntDiv; return true;
    case Tok::ptMod: op = TPSBinOperator::otMod; return true;
    case Tok::ptAnd: op = TPSBinOperator::otAnd; return true;
    case Tok::ptShl: op = TPSBinOperator::otShl; return true;
    case Tok::ptShr: op = TPSBinOperator::otShr; return true;
    default: return false;
  }
}

}  // namespace

// Parenthesised factors come back through here, so each pair of parentheses takes a nesting level.
// A refused level ends the reading before a token is consumed.
bool TPSPascalCompiler::ReadConstantExpression(TPSConstData& out) {
  const NestingLevel level(*this);
  return level && ReadConstLevel(0, out);
}

// Binary levels, lowest precedence first: comparison, additive, multiplicative; all left-associative.
// Below the last comes the factor.
bool TPSPascalCompiler::ReadConstLevel(int level, TPSConstData& out) {
  using Matcher = bool (*)(Tok, TPSBinOperator&);
  // Indexed by level, so the order must agree with kTermLevel and kFactorLevel.
  static constexpr Matcher kLevels[] = {IsComparisonToken, IsAdditiveToken, IsMultiplicativeToken};
  if (level == kFactorLevel) return ReadConstFactor(out);
  if (!ReadConstLevel(level + 1, out)) return false;
  TPSBinOperator op{};
  // Each round folds the next operand into `out`. Reading that operand one level tighter is what
  // makes the operators left-associative: `10 - 3 - 2` becomes 7, then 5.
  while (kLevels[level](parser_->TokenId(), op)) {
    parser_->Next();
    TPSConstData right;
    if (!ReadConstLevel(level + 1, right) || !ReportFold(FoldBinary(out, right, op, FoldingTypes()))) return false;
  }
  return true;
}

// The two unary operators reach differently far. Minus takes a whole term, so `-1 shr 1` is -(1
// shr 1) = 0, while `not` takes one factor, so `not 1 + 1` is -2 + 1 = -1.
bool TPSPascalCompiler::ReadConstFactor(TPSConstData& out) {
  switch (parser_->TokenId()) {
    case Tok::ptIdentifier: {
      const TPSConstant* constant = FindConstant(parser_->Token());
      if (constant == nullptr) return Error(ecUnknownIdentifier, std::string(parser_->RawToken()));
      out = constant->Value;
      parser_->Next();
      break;
    }
    case Tok::ptInteger:
    case Tok::ptHexInt:
    case Tok::ptReal:
    case Tok::ptString:
    case Tok::ptChar:
      if (!ReadLiteral(out)) return false;
      break;
    case Tok::ptOpenRound:
      parser_->Next();
      if (!ReadConstantExpression(out)) return false;
      if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return false;
      break;
    case Tok::ptMinus: {
      // A unary operator nests its operand one level deeper: "- - - ... 1" counts like parentheses.
      const NestingLevel nested(*this);
      parser_->Next();
      if (!nested || !ReadConstLevel(kTermLevel, out) || !ReportFold(FoldNegate(out, FoldingTypes()))) return false;
      break;
    }
    case Tok::ptNot: {
      const NestingLevel nested(*this);
      parser_->Next();
      // The `false` refuses Boolean operands: in a constant expression `not` works on integers
      // only.
      if (!nested || !ReadConstFactor(out) || !ReportFold(FoldNot(out, false, FoldingTypes()))) return false;
      break;
    }
    default:
      return Error(ecSyntaxError);
  }
  // A one-byte string counts as a Char wherever it came from, be it a named constant or a
  // parenthesised sum such as ('' + 'A'), which ends up with Int 65. The text is cleared so that
  // the value lives in one field only.
  if (out.Code() == vm::tcAnsiString && out.Str.size() == 1) {
    out.Type = predefined_.Char;
    out.Int = static_cast<std::uint8_t>(out.Str[0]);
    out.Str.clear();
  }
  return true;
}

// Reads one literal and moves past it. Errors are raised before the token concerned is consumed,
// so the parser still stands on it.
bool TPSPascalCompiler::ReadLiteral(TPSConstData& out) {
  out = TPSConstData{};
  const Tok token = parser_->TokenId();
  if (token == Tok::ptInteger || token == Tok::ptHexInt) {
    const std::string_view raw = parser_->RawToken();
    std::uint64_t value = 0;
    if (token == Tok::ptInteger) {
      // Decimal literals are signed 64-bit numbers at most.
      if (!ParseDecimal(raw, value) || value > std::uint64_t{std::numeric_limits<std::int64_t>::max()}) {
        // The sign is not part of the literal, so 9223372036854775808 is refused even after a
        // minus. Int64's lowest value can be written as $8000000000000000.
        return Error(ecMathError);
      }
    } else {
      if (raw.size() < 2) return Error(ecSyntaxError);  // "$" without digits
      if (!ParseHex(raw.substr(1), value)) return Error(ecMathError);
    }
    out.Int = static_cast<std::int64_t>(value);  // hexadecimal beyond Int64's range: its bit pattern
    // The smallest fitting type is chosen by magnitude: 2147483647 is a LongInt, 2147483648 a
    // LongWord, 4294967296 an Int64. Hexadecimal follows the same rule, so $FFFFFFFF is the
    // LongWord 4294967295 and not -1.
    out.Type = value <= 0x7FFFFFFF ? predefined_.LongInt : value <= 0xFFFFFFFF ? predefined_.LongWord : predefined_.Int64;
    parser_->Next();
    return true;
  }
  if (token == Tok::ptReal) {
    const std::string_view raw = parser_->RawToken();
    double value = 0;
    const auto [end, ec] = std::from_chars(raw.data(), raw.data() + raw.size(), value);
    // Range is tested before form, so an unrepresentable number is a math error. The check after
    // it demands that the whole token was used up.
    if (ec == std::errc::result_out_of_range || !std::isfinite(value)) return Error(ecMathError);
    if (ec != std::errc() || end != raw.data() + raw.size()) return Error(ecSyntaxError);
    out.Type = predefined_.Extended;
    out.Real = value;
    parser_->Next();
    return true;
  }
  if (token != Tok::ptString && token != Tok::ptChar) return Error(ecSyntaxError);

  // A run of string and char tokens is one literal. The 8-bit text is kept in both forms until the
  // end decides: a #n above 255 makes the literal wide.
  std::string narrow;
  std::u16string wide;
  bool isWide = false;
  Tok previous = Tok::ptEndOfFile;
  while (parser_->TokenId() == Tok::ptString || parser_->TokenId() == Tok::ptChar) {
    const std::string_view raw = parser_->RawToken();
    if (parser_->TokenId() == Tok::ptString) {
      // Two quoted pieces may not follow each other directly; a #n must stand between them, as in
      // 'a'#13'b'.
      if (previous == Tok::ptString) return Error(ecSyntaxError);
      const std::string text = UnquoteString(raw);
      narrow += text;
      // Quoted text is decoded from UTF-8 here, so a character of several bytes in `narrow` is one
      // or two units in `wide`.
      wide += vm::utf8ToUtf16(text);
    } else {
      std::uint64_t code = 0;
      // `#$41` and `#65` both give 65.
      const bool hex = raw.size() > 1 && raw[1] == '$';
      const bool ok = hex ? ParseHex(raw.substr(2), code) : ParseDecimal(raw.substr(1), code);
      if (!ok || code > 0xFFFF) return Error(ecSyntaxError);  // "#" without digits, or no UTF-16 unit
      if (code > 255) isWide = true;
      // A code above 255 loses its high byte here, which does no harm because isWide then discards
      // `narrow`. Codes 128 to 255 are one raw byte in `narrow` and one UTF-16 unit in `wide`.
      narrow.push_back(static_cast<char>(code));
      wide.push_back(static_cast<char16_t>(code));
    }
    previous = parser_->TokenId();
    parser_->Next();
  }
  if (isWide) {
    // Length decides between character and string: #$20AC alone is a WideChar, but 'a'#$20AC is a
    // UnicodeString of two units.
    if (wide.size() == 1) {
      out.Type = predefined_.WideChar;
      out.Int = wide[0];
    } else {
      out.Type = predefined_.UnicodeString;
      out.WStr = std::move(wide);
    }
  } else if (narrow.size() == 1) {
    out.Type = predefined_.Char;
    out.Int = static_cast<std::uint8_t>(narrow[0]);
  } else {
    // The empty literal lands here too, as does a single character that takes several UTF-8 bytes.
    out.Type = predefined_.String;
    out.Str = std::move(narrow);
  }
  return true;
}

// Converts in place, building the result aside so that `value` changes only on success. The new
// type is the resolved one, not an alias.
bool TPSPascalCompiler::ConvertConstant(TPSConstData& value, TPSType* type) {
  TPSType* to = ResolveType(type);
  if (to == nullptr) return Error(ecTypeMismatch);
  // Types that have no branch below, such as sets, can pass only through this identity test.
  if (to == ResolveType(value.Type)) return true;
  const std::uint8_t code = to->BaseType();
  TPSConstData result;
  result.Type = to;
  std::int64_t ordinal = 0;
  double real = 0;
  bool ok = false;
  if (IsIntegerCode(code) || IsCharCode(code) || code == btEnum) {
    std::string text;
    // Ordinals are cut, not range-checked: 300 converted to a Byte becomes 44. Reals are no
    // ordinals, so they are refused.
    if (ConstAsOrdinal(value, ordinal)) {
      ok = true;
    } else if (IsCharCode(code) && ConstAsNarrowString(value, text) && text.size() == 1) {
      // The unsigned cast keeps a byte such as $E9 at 233 instead of a negative number.
      ordinal = static_cast<std::uint8_t>(text[0]);
      ok = true;
    }
    result.Int = NormalizeOrdinal(code, ordinal);
  } else if (IsFloatCode(code)) {
    ok = ConstAsReal(value, real);
    // Narrowing comes before the finiteness test so that a number too large for a Single, such as
    // 1e39, is caught.
    result.Real = code == vm::tcSingle ? static_cast<float>(real) : real;
    ok = ok && std::isfinite(result.Real);
  } else if (code == vm::tcCurrency) {
    // The limit lies a little below 2^63, so the cast below cannot overflow; a NaN fails the
    // comparison as well. The amount is rounded to four decimals: 1.23456 is stored as 12346.
    ok = ConstAsReal(value, real) && std::fabs(real * 10000.0) < 9.2e18;
    if (ok) result.Int = static_cast<std::int64_t>(std::nearbyint(real * 10000.0));
  } else if (code == vm::tcAnsiString || code == vm::tcPChar) {
    ok = ConstAsNarrowString(value, result.Str);
  } else if (code == vm::tcWideString || code == vm::tcUnicodeString) {
    ok = ConstAsWideString(value, result.WStr);
  }
  if (!ok) return Error(ecTypeMismatch);
  value = std::move(result);
  return true;
}

}  // namespace ostrel::front
