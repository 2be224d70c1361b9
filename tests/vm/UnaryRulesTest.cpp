// The in-place instructions (Negate, IntNot, BoolNot, Inc, Dec) over the type codes, as a table:
// G0 of the case's type receives G1's value, then the instruction changes G0.
#include <gtest/gtest.h>

#include <cstdint>

#include "RulesTestSupport.h"

namespace ostrel::vm {
namespace {

using namespace test;

struct UnaryCase {
  RuleCase rule;
  const char* op;
};

void PrintTo(const UnaryCase& c, std::ostream* os) { *os << c.rule.name; }

UnaryCase C(const char* name, const char* op, uint32_t type, Access start, Access check) {
  return {{name, {type, type, type}, std::move(start), Nothing(), ErNoError, std::move(check)}, op};
}
UnaryCase E(const char* name, const char* op, uint32_t type, Access start, TIFException error) {
  return {{name, {type, type, type}, std::move(start), Nothing(), error, Nothing()}, op};
}

class UnaryRules : public testing::TestWithParam<UnaryCase> {};

TEST_P(UnaryRules, Case) {
  const UnaryCase& c = GetParam();
  runRuleCase(c.rule, std::string("Assign G0, G1\n  ") + c.op + " G0");
}

const UnaryCase kUnaryCases[] = {
    // Negation: two's complement in the value's width, so the smallest value stays itself.
    C("NegateS32", "Negate", kS32, I(5), IsI(-5)),
    C("NegateS32Min", "Negate", kS32, I(INT32_MIN), IsI(INT32_MIN)),
    C("NegateS8Min", "Negate", kS8, I(-128), IsI(-128)),
    C("NegateU32", "Negate", kU32, I(1), IsI(4294967295)),
    C("NegateS64Min", "Negate", kS64, I(INT64_MIN), IsI(INT64_MIN)),
    C("NegateCurrency", "Negate", kCurrency, Raw(le64(10000)), IsRaw(le64(-10000))),
    // Reals flip their sign bit: zero becomes negative zero.
    C("NegateSingleZero", "Negate", kSingle, R(0.0), IsRaw("\x00\x00\x00\x80")),
    C("NegateDouble", "Negate", kDouble, R(1.5), IsR(-1.5)),
    E("NegateString", "Negate", kAnsi, A("1"), ErTypeMismatch),
    E("NegateSet", "Negate", kSet16, Nothing(), ErTypeMismatch),
    // Bitwise not in the value's width.
    C("IntNotU8", "IntNot", kU8, I(0x0F), IsI(0xF0)),
    C("IntNotS32", "IntNot", kS32, I(0), IsI(-1)),
    C("IntNotU16", "IntNot", kU16, I(1), IsI(0xFFFE)),
    C("IntNotS64", "IntNot", kS64, I(0), IsI(-1)),
    E("IntNotDouble", "IntNot", kDouble, R(1), ErTypeMismatch),
    // Logical not: any non-zero value is true.
    C("BoolNotZero", "BoolNot", kU8, I(0), IsI(1)),
    C("BoolNotNonZero", "BoolNot", kU8, I(5), IsI(0)),
    C("BoolNotS64", "BoolNot", kS64, I(0), IsI(1)),
    C("BoolNotS32Negative", "BoolNot", kS32, I(-1), IsI(0)),
    E("BoolNotDouble", "BoolNot", kDouble, R(0), ErTypeMismatch),
    // Inc and Dec wrap around in the value's width.
    C("IncU8Wraps", "Inc", kU8, I(255), IsI(0)),
    C("IncS8Wraps", "Inc", kS8, I(127), IsI(-128)),
    C("IncS32Wraps", "Inc", kS32, I(INT32_MAX), IsI(INT32_MIN)),
    C("IncS64Wraps", "Inc", kS64, I(INT64_MAX), IsI(INT64_MIN)),
    C("DecU16Wraps", "Dec", kU16, I(0), IsI(65535)),
    C("DecU32Wraps", "Dec", kU32, I(0), IsI(4294967295)),
    C("DecS16", "Dec", kS16, I(-5), IsI(-6)),
    E("IncDouble", "Inc", kDouble, R(1), ErTypeMismatch),
    E("DecChar", "Dec", kChar, I(65), ErTypeMismatch),
};

INSTANTIATE_TEST_SUITE_P(Exec, UnaryRules, testing::ValuesIn(kUnaryCases),
                         [](const auto& info) { return std::string(info.param.rule.name); });

}  // namespace
}  // namespace ostrel::vm
