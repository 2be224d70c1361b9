/*
 * Finds the locals and labels of a script routine by name, and writes values into typed constants.
 * Both lookups go through one helper. Each setter asks CheckedCode for the constant's type first,
 * so a constant must have its type before it can take a value. The type then decides which field
 * of Value is written, and a type that the setter has no case for raises a mismatch.
 */
#include "ostrel/front/Procedures.h"

#include <cmath>

#include "ostrel/front/CompilerException.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/Utf.h"

namespace ostrel::front {

namespace {

int FindName(const auto& list, std::string_view upperName) {
  const std::uint32_t hash = vm::nameHash(upperName);
  // Runs from the end, so the later of two equal names is found; the hash is taken once, outside
  // the loop.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i].Name.Is(upperName, hash)) return static_cast<int>(i);
  }
  return -1;
}

[[noreturn]] void Mismatch() { throw EPSCompilerException(kConstTypeMismatchText); }

}  // namespace

int TPSInternalProcedure::FindLocal(std::string_view upperName) const { return FindName(ProcVars, upperName); }
int TPSInternalProcedure::FindLabel(std::string_view upperName) const { return FindName(Labels, upperName); }

std::uint8_t TPSConstant::CheckedCode() const {
  if (Value.Type == nullptr) throw EPSCompilerException(kConstNotAssignedText);
  return Value.Code();
}

void TPSConstant::SetInt(std::int64_t value) {
  const std::uint8_t code = CheckedCode();
  if (IsIntTypeCode(code) || code == btEnum || code == vm::tcS64) {
    Value.Int = NormalizeOrdinal(code, value);
  } else if (IsFloatCode(code)) {
    // Single rounds to float first: 16777217 is kept as 16777216.
    Value.Real = code == vm::tcSingle ? static_cast<float>(value) : static_cast<double>(value);
  } else if (code == vm::tcCurrency) {
    if (__builtin_mul_overflow(value, std::int64_t{10000}, &Value.Int)) Mismatch();
  } else {
    Mismatch();
  }
}

void TPSConstant::SetExtended(double value) {
  const std::uint8_t code = CheckedCode();
  if (IsFloatCode(code)) {
    Value.Real = code == vm::tcSingle ? static_cast<float>(value) : value;
  } else if (code == vm::tcCurrency) {
    // Currency counts ten-thousandths, so 1.23456 becomes 12346. The limit below lies just under
    // 2^63, which keeps the cast to an integer defined.
    const double scaled = std::nearbyint(value * 10000.0);
    if (!(std::fabs(scaled) < 9.2e18)) Mismatch();  // also refuses NaN
    Value.Int = static_cast<std::int64_t>(scaled);
  } else {
    Mismatch();
  }
}

void TPSConstant::SetString(std::string_view value) {
  switch (CheckedCode()) {
    case vm::tcAnsiString:
      Value.Str = std::string(value);
      break;
    case vm::tcChar:
      // An empty text gives #0: there is no first character to take.
      Value.Int = value.empty() ? 0 : static_cast<std::uint8_t>(value[0]);
      break;
    case vm::tcWideString:
    case vm::tcUnicodeString:
      Value.WStr = vm::utf8ToUtf16(value);
      break;
    case vm::tcWideChar: {
      const std::u16string wide = vm::utf8ToUtf16(value);
      Value.Int = wide.empty() ? 0 : wide[0];
      break;
    }
    default:
      Mismatch();
  }
}

}  // namespace ostrel::front
