// Folding at compile time and computing at run time must agree: for every operator and pair of
// operand types, `T1(x) op T2(y)` folded by the compiler prints the same as `a op b` computed by
// the executor from variables holding x and y (Byte + 100 wraps the same way in both).

#include <gtest/gtest.h>

#include "CompilerRunSupport.h"
#include "FrontTestSupport.h"

namespace ostrel::front {
namespace {

struct TypedValues {
  const char* type;
  std::vector<const char*> values;  // literals of that type, none of them zero
};

const TypedValues kTypes[] = {
    {"Byte", {"200", "3"}},
    {"ShortInt", {"-100", "7"}},
    {"Word", {"65000", "9"}},
    {"SmallInt", {"-30000", "5"}},
    {"Integer", {"2000000000", "-7", "3"}},
    {"Cardinal", {"4000000000", "6"}},
    {"Int64", {"9000000000000000000", "-5"}},
    {"Extended", {"2.5", "-0.75"}},
    {"Double", {"1.25"}},
    {"Char", {"'a'"}},
    {"string", {"'xy'"}},
    {"Boolean", {"True", "False"}},
};

const char* const kOperators[] = {"+", "-", "*", "/", "div", "mod", "and", "or", "xor", "shl", "shr",
                                  "=", "<>", "<", ">", "<=", ">="};

// The operand as written in a folded expression: a conversion of the literal to the type, so that
// the constant has exactly that type.
std::string Typed(const char* type, const char* literal) {
  const std::string t = type;
  if (t == "Extended" || t == "string" || t == "Char" || t == "Boolean") return literal;
  return t + "(" + literal + ")";
}

struct Pair {
  int left;
  int right;
};

class FoldingMatchesRunTime : public ::testing::TestWithParam<Pair> {};

TEST_P(FoldingMatchesRunTime, ForEveryOperator) {
  const TypedValues& l = kTypes[GetParam().left];
  const TypedValues& r = kTypes[GetParam().right];
  for (const char* op : kOperators) {
    for (const char* x : l.values) {
      for (const char* y : r.values) {
        const std::string folded = std::string("var v: Variant; s: string; begin v := ") + Typed(l.type, x) + " " + op +
                                   " " + Typed(r.type, y) + "; s := v; Print(s); end.";
        const std::string computed = std::string("var a: ") + l.type + "; b: " + r.type +
                                     "; v: Variant; s: string; begin a := " + Typed(l.type, x) + "; b := " +
                                     Typed(r.type, y) + "; v := a " + op + " b; s := v; Print(s); end.";
        const RunResult f = RunProgram(folded);
        const RunResult c = RunProgram(computed);
        const std::string what = std::string(l.type) + " " + x + " " + op + " " + r.type + " " + y;
        // Folding does not order texts and enumerations (only = and <>): with two constants such a
        // comparison is refused, while variables compare at run time.
        const std::string o = op;
        const bool ordering = o == "<" || o == ">" || o == "<=" || o == ">=";
        const auto unordered = [](const std::string& t) { return t == "Char" || t == "string" || t == "Boolean"; };
        if (ordering && unordered(l.type) && unordered(r.type) && !f.Compile.Ok && c.Compile.Ok) {
          EXPECT_EQ(f.Compile.Messages.back().substr(f.Compile.Messages.back().find(": ") + 2), "Type mismatch");
          continue;
        }
        ASSERT_EQ(f.Compile.Ok, c.Compile.Ok)
            << what << "\nfolded: " << Joined(f.Compile.Messages) << "computed: " << Joined(c.Compile.Messages);
        if (!f.Compile.Ok) continue;
        ASSERT_EQ(f.Ran, c.Ran) << what << "\n" << f.ErrorText << "\n" << c.ErrorText;
        EXPECT_EQ(f.Output, c.Output) << what << "\n" << c.Compile.Disassembly;
      }
    }
  }
}

std::vector<Pair> AllPairs() {
  std::vector<Pair> pairs;
  const int n = static_cast<int>(std::size(kTypes));
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) pairs.push_back({i, j});
  }
  return pairs;
}

INSTANTIATE_TEST_SUITE_P(Compiler, FoldingMatchesRunTime, ::testing::ValuesIn(AllPairs()), [](const auto& info) {
  return CaseName(std::string(kTypes[info.param.left].type) + "_" + kTypes[info.param.right].type);
});

}  // namespace
}  // namespace ostrel::front
