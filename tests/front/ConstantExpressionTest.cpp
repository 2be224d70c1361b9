// Constant sections: literal typing, operator precedence, folding through the compiler, and the
// messages of every failure with its position.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CompilerTestSupport.h"
#include "FrontTestSupport.h"

namespace ostrel::front {
namespace {

// Compiles `script` and gives the constant `name` as "<TYPE NAME> <value>", or the first message
// when the compile fails. The host registers three typed constants that a script cannot write:
// B200 (Byte 200), C15 (Currency 1.5) and S38 (Single 1e38).
std::string ConstResult(const std::string& script, const std::string& name) {
  // The compiler is driven directly instead of through CompileScript, because the constant has to
  // be read while the compile is still in progress.
  TPSPascalCompiler compiler;
  compiler.CompilerOptions = kHostCompOptions;
  compiler.OnUses = OnSystem([](TPSPascalCompiler& c) {
    c.AddConstantN("B200", "Byte")->SetInt(200);
    c.AddConstantN("C15", "Currency")->SetExtended(1.5);
    // 1e38 still fits a Single, whose largest value is about 3.4e38, but ten times as much does
    // not; the Math Error row depends on that.
    c.AddConstantN("S38", "Single")->SetExtended(1e38);
  });
  std::string captured = "(not found)";
  // The value is turned into text inside the callback, so no pointer to the compiler's constant is
  // kept. If the name is missing, "(not found)" stays in place and shows up in the comparison.
  compiler.OnBeforeCleanup = [&](TPSPascalCompiler& c) {
    if (const TPSConstant* k = c.FindConstant(name)) captured = DescribeValue(k->Value, k->Value.Type->Name.Name);
  };
  // A failed compile yields its first message, whatever the callback may have captured.
  if (!compiler.Compile(script)) return compiler.MsgCount() > 0 ? compiler.Msg(0).FullText() : "(no message)";
  return captured;
}

struct ConstCase {
  const char* script;
  const char* name;
  const char* expected;
};

class ConstantSection : public ::testing::TestWithParam<ConstCase> {};

// Values and error messages share one string comparison, so a row that should fail simply expects
// the message, and its name field then plays no part.
TEST_P(ConstantSection, Folds) {
  const ConstCase& c = GetParam();
  EXPECT_EQ(ConstResult(c.script, c.name), c.expected) << c.script;
}

// The type follows from the size of the literal: 2147483647 is the largest LongInt, $FFFFFFFF
// needs a LongWord and 4294967296 an Int64. Sixteen hex digits are taken as a bit pattern, so all
// ones gives -1, whereas a decimal above 9223372036854775807 is an error. Character codes widen
// likewise: #200 is a Char, #300 a WideChar, and 70000 does not fit in 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Literals, ConstantSection,
    ::testing::Values(
        ConstCase{"const X = 2147483647;", "X", "LONGINT 2147483647"},
        ConstCase{"const X = $FFFFFFFF;", "X", "LONGWORD 4294967295"},
        ConstCase{"const X = 4294967296;", "X", "INT64 4294967296"},
        ConstCase{"const X = 9223372036854775807;", "X", "INT64 9223372036854775807"},
        ConstCase{"const X = 9223372036854775808;", "X", "[Error] (1:11): Math Error"},
        ConstCase{"const X = 99999999999999999999;", "X", "[Error] (1:11): Math Error"},
        ConstCase{"const X = $FFFFFFFFFFFFFFFF;", "X", "INT64 -1"},
        ConstCase{"const X = $10000000000000000;", "X", "[Error] (1:11): Math Error"},
        ConstCase{"const X = $;", "X", "[Error] (1:11): Syntax error"},
        ConstCase{"const X = 1.5e3;", "X", "EXTENDED 1500"},
        ConstCase{"const X = 'x';", "X", "CHAR 120"},
        ConstCase{"const X = 'it''s';", "X", "STRING 'it's'"},
        ConstCase{"const X = 'abc'#13#10'def';", "X", "STRING 'abc\r\ndef'"},
        ConstCase{"const X = #$41;", "X", "CHAR 65"},
        ConstCase{"const X = #200;", "X", "CHAR 200"},
        ConstCase{"const X = #300;", "X", "WIDECHAR 300"},
        ConstCase{"const X = 'a'#300;", "X", "UNICODESTRING 'a\u012C'"},
        ConstCase{"const X = 'a' 'b';", "X", "[Error] (1:15): Syntax error"},
        ConstCase{"const X = #;", "X", "[Error] (1:11): Syntax error"},
        ConstCase{"const X = #70000;", "X", "[Error] (1:11): Syntax error"}),
    [](const auto& info) { return CaseName(info.param.script); });

// Results keep the operands' type and wrap in it: B200 + 100 is 300, which leaves 44 in a Byte.
// Currency prints as its integer scaled by 10000, so 1.5 * 2 shows 30000. Comparing 1 with
// $100000001 catches a cut to 32 bits, which would make them equal. The lowest Int64 divided by -1
// has no representable result and is undefined in C++, so folding must handle it apart; the
// expected quotient is the same lowest value, with remainder 0.
INSTANTIATE_TEST_SUITE_P(
    Expressions, ConstantSection,
    ::testing::Values(
        ConstCase{"const A = 2 + 3 * 4;", "A", "LONGINT 14"},
        ConstCase{"const A = 2 + 3 * 4; B = -A;", "B", "LONGINT -14"},
        ConstCase{"const X = (2 + 3) * 4;", "X", "LONGINT 20"},
        ConstCase{"const X = -2 * 3;", "X", "LONGINT -6"},
        ConstCase{"const X = -(5);", "X", "LONGINT -5"},
        ConstCase{"const D = not 1;", "D", "LONGINT -2"},
        ConstCase{"const K = 7 div 2;", "K", "LONGINT 3"},
        ConstCase{"const L = 7 / 2;", "L", "LONGINT 3"},
        ConstCase{"const F = 1.5 * 2;", "F", "EXTENDED 3"},
        ConstCase{"const G = 2 * 1.5;", "G", "EXTENDED 3"},
        ConstCase{"const S = 'a' + 'b';", "S", "STRING 'ab'"},
        ConstCase{"const E = 'a' = 'a';", "E", "BOOLEAN 1"},
        ConstCase{"const E = 1 < 2;", "E", "BOOLEAN 1"},
        ConstCase{"const E = 1 = $100000001;", "E", "BOOLEAN 0"},
        ConstCase{"const X = 1 shl 4 or 1;", "X", "LONGINT 17"},
        ConstCase{"const X = B200 + 100;", "X", "BYTE 44"},
        ConstCase{"const X = C15 * 2;", "X", "CURRENCY 30000"},
        ConstCase{"const H = -3000000000;", "H", "INT64 -3000000000"},
        ConstCase{"const M = -9223372036854775807 - 1; D = M div -1;", "D", "INT64 -9223372036854775808"},
        ConstCase{"const M = -9223372036854775807 - 1; R = M mod -1;", "R", "INT64 0"},
        ConstCase{"type E = (e0, e1, e2); const X = e2;", "X", "E 2"},
        ConstCase{"const X = True;", "X", "BOOLEAN 1"}),
    [](const auto& info) { return CaseName(info.param.script); });

// Operand errors appear at the token after the expression: in "1 div 0;" that is the semicolon,
// column 18. Real division by zero is an error as well and does not fold to infinity. Characters
// can be compared for equality but not with '<'. A missing final semicolon is placed one past the
// text, column 12 for eleven characters.
INSTANTIATE_TEST_SUITE_P(
    Errors, ConstantSection,
    ::testing::Values(
        ConstCase{"const E = not True;", "E", "[Error] (1:19): Type mismatch"},
        ConstCase{"const B = 'a' < 'b';", "B", "[Error] (1:20): Type mismatch"},
        ConstCase{"const X = -'a';", "X", "[Error] (1:15): Type mismatch"},
        ConstCase{"const Z = 1 div 0;", "Z", "[Error] (1:18): Divide by Zero"},
        ConstCase{"const Y = 5 mod 0;", "Y", "[Error] (1:18): Divide by Zero"},
        ConstCase{"const Z = 1.0/0;", "Z", "[Error] (1:16): Divide by Zero"},
        ConstCase{"const X = S38 * 10;", "X", "[Error] (1:19): Math Error"},
        ConstCase{"const X = Foo;", "X", "[Error] (1:11): Unknown identifier 'Foo'"},
        ConstCase{"const X = (1 + 2;", "X", "[Error] (1:17): Closing parenthesis expected"},
        ConstCase{"const X = ;", "X", "[Error] (1:11): Syntax error"},
        ConstCase{"const X 5;", "X", "[Error] (1:9): is ('=') expected"},
        ConstCase{"const X = 5", "X", "[Error] (1:12): Semicolon (';') expected"},
        ConstCase{"const X = 1; X = 2;", "X", "[Error] (1:14): Duplicate identifier 'X'"},
        ConstCase{"const 5;", "X", "[Error] (1:7): Identifier expected"}),
    [](const auto& info) { return CaseName(info.param.script); });

}  // namespace
}  // namespace ostrel::front
