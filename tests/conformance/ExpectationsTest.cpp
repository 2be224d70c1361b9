// The expectation syntax of conformance scripts: what each directive records, and the mistakes
// that must fail a script instead of silently checking less.
#include <gtest/gtest.h>

#include "Expectations.h"

namespace ostrel::conformance {
namespace {

using Lines = std::vector<std::string>;

// In the line with braces only the text after "//" is read, which is "comment }" and no directive.
// The bare "expect:" stands for an empty output line.
TEST(Expectations, DirectivesInCommentsAndAfterCode) {
  const Expectations e = parseExpectations(R"(program P;
// expect warning: 3:9: Calculation always evaluates to True
begin
  WriteLn('a  b'); // expect: a  b
  WriteLn('');     // expect:
  // expect hint: 1:1: some hint
  // an ordinary comment
  { expect: not a directive outside a // comment }
end.
// expect runtime error: divide by Zero
)",
                                           "");
  EXPECT_TRUE(e.Problems.empty());
  EXPECT_EQ(e.Output, (Lines{"a  b", ""}));
  EXPECT_EQ(e.Warnings, (Lines{"3:9: Calculation always evaluates to True"}));
  EXPECT_EQ(e.Hints, (Lines{"1:1: some hint"}));
  EXPECT_TRUE(e.HintsChecked);
  EXPECT_EQ(e.RuntimeError, "divide by Zero");
  EXPECT_FALSE(e.Error);
}

// Listings keep their reading order, script before listing file, and the blank runs shrink in
// both. The first block starts on the second line of the script, hence SourceLine 2.
TEST(Expectations, ListingBlocksFromScriptAndListingFile) {
  const Expectations e = parseExpectations(R"(begin end.
// disasm !MAIN
//      0    Return
// end disasm
)",
                                           "disasm F\n  0  PushType   3\n  5 Return\nend disasm\n");
  EXPECT_TRUE(e.Problems.empty());
  ASSERT_EQ(e.Listings.size(), 2u);
  EXPECT_EQ(e.Listings[0].Proc, "!MAIN");
  EXPECT_EQ(e.Listings[0].Lines, (Lines{"0 Return"}));
  EXPECT_EQ(e.Listings[0].SourceLine, 2);
  EXPECT_EQ(e.Listings[1].Proc, "F");
  EXPECT_EQ(e.Listings[1].Lines, (Lines{"0 PushType 3", "5 Return"}));
}

struct ProblemCase {
  const char* name;
  const char* script;
  const char* problem;  // part of the one problem reported
};

// Found by googletest through the argument's namespace; without it a failing case would be printed
// as raw bytes.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class ExpectationProblems : public ::testing::TestWithParam<ProblemCase> {};

// Exactly one problem is required, so a mistake must not cause a second message further on.
TEST_P(ExpectationProblems, AreReported) {
  const Expectations e = parseExpectations(GetParam().script, "");
  ASSERT_EQ(e.Problems.size(), 1u);
  EXPECT_NE(e.Problems[0].find(GetParam().problem), std::string::npos) << e.Problems[0];
}

// The rows with a faulty directive also hold a good one where the record would otherwise be empty,
// since that would add "states no expectation" as a second problem. An opened listing already
// counts, so the last row needs none.
const ProblemCase kProblems[] = {
    {"NoExpectation", "begin end.\n// just a comment\n", "states no expectation"},
    {"MisspelledKind", "begin end.\n// expect eror: 1:1: x\n// expect: y\n", "unknown directive \"expect eror:\""},
    {"MissingColon", "begin end.\n// expect nothing\n// expect: y\n", "without ':'"},
    {"TwoCompileErrors", "// expect error: 1:1: a\n// expect error: 2:1: b\n", "one \"expect error\" only"},
    {"ErrorAndOutput", "// expect error: 1:1: a\n// expect: b\n", "cannot expect a run"},
    {"ListingNotClosed", "begin end.\n// disasm !MAIN\n//   0 Return\nbegin\n", "not closed"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ExpectationProblems, ::testing::ValuesIn(kProblems),
                         [](const auto& info) { return std::string(info.param.name); });

// F must stop at the next proc line and !MAIN at the var line, while the indented label "@0:"
// stays part of the code.
TEST(Expectations, ProcListingTakesOneProceduresCode) {
  const std::string disassembly = R"(; Ostrel bytecode container
version 23
main 1
type 0 U8
proc 0 internal export "F" "-1"
       0  Return
proc 1 internal export "!MAIN" "-1"
  @0:
       0  Goto   @0
var 0 0
)";
  EXPECT_EQ(procListing(disassembly, "!MAIN"), (Lines{"@0:", "0 Goto @0"}));
  EXPECT_EQ(procListing(disassembly, "F"), (Lines{"0 Return"}));
  EXPECT_FALSE(procListing(disassembly, "G"));
  const auto all = procListing(disassembly, "*");
  ASSERT_TRUE(all);
  // The empty piece after the final newline is not counted either.
  EXPECT_EQ(all->size(), 9u);  // every line but the comment
  EXPECT_EQ(all->front(), "version 23");
}

}  // namespace
}  // namespace ostrel::conformance
