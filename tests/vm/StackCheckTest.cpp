// The stack-balance check over assembled procedures: sound code shapes pass, and each kind of
// imbalance is found at the instruction it concerns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VmTestUtil.h"
#include "ostrel/vm/StackCheck.h"

namespace ostrel::vm {
namespace {

using test::assembled;
using test::bytesOf;

// Types every case may use: 0 U8 (Boolean), 1 S32, 2 Pointer.
constexpr const char* kTypes = R"(
type 0 U8
type 1 S32
type 2 Pointer
)";

// One row of the table below: a program, the issues the check must report for it and the depths
// its procedures may return at. An empty findings list means the program must pass.
struct StackCase {
  const char* name;
  const char* procs;                  // proc entries and their code, after kTypes
  std::vector<std::string> findings;  // "<proc> at <pos>: <part of the text>", in order
  // Indexed by procedure number: {0, 2} lets procedure 1 return with two slots still pushed. Rows
  // that leave it out expect depth 0 at a return, as their findings show.
  ReturnDepths returnDepths = {};
};

// GoogleTest finds this overload through the parameter's namespace and prints the row's name
// instead of a dump of the struct's bytes.
void PrintTo(const StackCase& c, std::ostream* os) { *os << c.name; }

class StackCheck : public ::testing::TestWithParam<StackCase> {};

// Assembles the row's program, runs the check over it and compares the issues one by one. Order
// counts: issue i is held against finding i.
TEST_P(StackCheck, FindsExactlyTheListedIssues) {
  const StackCase& c = GetParam();
  // The types go in front of the procedures, so a row can write PushType 0, 1 or 2 without
  // declaring them.
  const std::string container = assembled(std::string(kTypes) + c.procs);
  const StackCheckReport report = checkStackBalance(bytesOf(container), c.returnDepths);
  // A refused container has no issues either, so without this stop a row that expects none would
  // pass on a program that was not checked.
  ASSERT_FALSE(report.Format) << report.Text();
  // Fatal on purpose: the loop indexes report.Issues by the position in findings, so the two sizes
  // must agree first.
  ASSERT_EQ(report.Issues.size(), c.findings.size()) << report.Text();
  for (size_t i = 0; i < c.findings.size(); ++i) {
    const std::string& want = c.findings[i];
    // Splits the finding at its first colon and space. In "!MAIN at 5: returns with stack depth 1,
    // expected 0" the colon is at index 10, so the first 12 characters are the place and the rest
    // is the text.
    const size_t colon = want.find(": ");
    const std::string got = report.Issues[i].Describe();
    // The place must match exactly. Since the colon and space are part of the comparison, "at 5"
    // cannot match an issue at 50.
    EXPECT_EQ(got.substr(0, colon + 2), want.substr(0, colon + 2)) << got;
    // The text need only occur somewhere in the description, so a row may give just a part of it,
    // as "returns with stack depth 1" does without the expected depth.
    EXPECT_NE(got.find(want.substr(colon + 2)), std::string::npos) << got;
  }
  // The summary must agree with the list: Ok() holds exactly for the rows without findings.
  EXPECT_EQ(report.Ok(), c.findings.empty());
}

// Positions are byte offsets into the procedure's code, so changing an instruction in a row moves
// every later position. As the rows show, PushType, Goto and Leave take 5 bytes, CondGoto 10,
// PushTry 17, PopTry 2 and Pop 1. In BranchJoinsWithAnotherDepth the Pop is therefore at 5 + 10 =
// 15 and @join at 16. Relative jumps count from the end of the instruction: Goto +100 at 0 leads
// to 105. After a conflict at a join the first depth found stays in force, which is why that row
// also reports a return at depth 1.
const StackCase kCases[] = {
    {"EmptyBody", R"(
proc internal export "!MAIN" "-1"
  Return
)",
     {}},
    {"IfElseReleasesItsFlagTemporary", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  Assign L0, 0:1
  SetFlag L0, 1
  Pop
  FlagGoto @else
  Goto @end
  @else:
  Nop
  @end:
  Return
)",
     {}},
    {"WhileLoopWithBreakThroughCaseTemporaries", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  @top:
  CondNotGoto @end, L0
  PushType 1
  PushType 0
  Pop2Goto @end
  Pop
  Pop
  Goto @top
  @end:
  Pop
  Return
)",
     {}},
    {"TemporaryNeverReleased", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  Return
)",
     {"!MAIN at 5: returns with stack depth 1, expected 0"}},
    {"TemporaryReleasedTwice", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  Pop
  Pop
  Return
)",
     {"!MAIN at 6: Pop at stack depth 0 takes the depth below zero"}},
    {"Pop2GotoWithOneTemporary", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  Pop2Goto @end
  @end:
  Pop
  Return
)",
     {"!MAIN at 5: Pop2Goto at stack depth 1 takes the depth below zero"}},
    {"BranchJoinsWithAnotherDepth", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  CondGoto @join, L0
  Pop
  @join:
  Return
)",
     {"!MAIN at 16: reached with stack depth 1 and with depth 0 (from position 15)",
      "!MAIN at 16: returns with stack depth 1, expected 0"}},
    {"BackwardJumpWithAnotherDepth", R"(
proc internal export "!MAIN" "-1"
  @top:
  PushType 0
  CondGoto @top, L0
  Pop
  Return
)",
     {"!MAIN at 0: reached with stack depth 0 and with depth 1 (from position 5)"}},
    {"LocalsStayUntilTheReturn", R"(
proc internal export "!MAIN" "-1"
  Call 1
  Return
proc internal export "TWOLOCALS" "-1"
  PushType 1
  PushType 1
  Return
)",
     {}, ReturnDepths{0, 2}},
    {"LocalsCountedAgainstTheExpectedDepth", R"(
proc internal export "!MAIN" "-1"
  Return
proc internal export "TWOLOCALS" "-1"
  PushType 1
  PushType 1
  Return
)",
     {"TWOLOCALS at 10: returns with stack depth 2, expected 1"}, ReturnDepths{0, 1}},
    {"FunctionCallWithArgumentAndResult", R"(
proc internal export "!MAIN" "-1"
  PushType 1
  PushType 1
  PushVar L0
  Call 1
  Pop
  Pop
  Pop
  Return
proc internal export "F" "1 @1"
  Return
)",
     {}},
    {"FunctionCallMissingItsResultReference", R"(
proc internal export "!MAIN" "-1"
  PushType 1
  Call 1
  Pop
  Return
proc internal export "F" "1 @1"
  Return
)",
     {"!MAIN at 5: calls F, which takes 2 stack slots, at depth 1"}},
    {"HostProcedureNeedsItsArguments", R"(
proc internal export "!MAIN" "-1"
  PushType 1
  Call 1
  Pop
  Call 2
  Return
proc external "WRITE" "\x00\x00\x00"
proc external "" "dll:libc.so.6\x00puts"
)",
     {"!MAIN at 5: calls WRITE, which takes 2 stack slots, at depth 1"}},
    {"CallOfAProcedureThatDoesNotExist", R"(
proc internal export "!MAIN" "-1"
  Call 7
  Return
)",
     {"!MAIN at 0: calls procedure 7 of 1"}},
    {"TryFinallyBalanced", R"(
proc internal export "!MAIN" "-1"
  PushTry @fin, -, -, @end
  PushType 0
  Pop
  PopTry 0
  @fin:
  PushType 0
  Pop
  PopTry 1
  @end:
  Return
)",
     {}},
    {"TryExceptFinallyBalanced", R"(
proc internal export "!MAIN" "-1"
  PushType 1
  PushTry -, @ex, @fin, @end
  PopTry 0
  @ex:
  PopTry 2
  @fin:
  PopTry 3
  @end:
  Pop
  Return
)",
     {}},
    {"GuardedPartLeavesATemporary", R"(
proc internal export "!MAIN" "-1"
  PushTry @fin, -, -, @end
  PushType 0
  PopTry 0
  @fin:
  PopTry 1
  @end:
  Return
)",
     {"!MAIN at 24: reached with stack depth 0 and with depth 1 (from position 22)"}},
    {"LeaveDropsTheSlotsPushedInsideTheBlocksItLeaves", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  @top:
  PushTry @fin, -, -, @end
  PushType 1
  PushTry -, @ex, -, @end2
  PushType 1
  Leave @out
  PopTry 0
  @ex:
  PopTry 2
  @end2:
  Pop
  PopTry 0
  @fin:
  PopTry 1
  @end:
  Goto @top
  @out:
  Pop
  Return
)",
     {}},
    {"LeaveWithinItsBlockIsAPlainJump", R"(
proc internal export "!MAIN" "-1"
  PushTry @fin, -, -, @end
  PushType 1
  Leave @inside
  @inside:
  Pop
  PopTry 0
  @fin:
  PopTry 1
  @end:
  Return
)",
     {}},
    {"LeaveLandingWithTheWrongDepth", R"(
proc internal export "!MAIN" "-1"
  PushTry @fin, -, -, @end
  PushType 1
  Leave @out
  PopTry 0
  @fin:
  PopTry 1
  @end:
  PushType 1
  @out:
  Pop
  Return
)",
     {"!MAIN at 36: Pop at stack depth 0 takes the depth below zero",
      "!MAIN at 36: reached with stack depth 0 and with depth 1 (from position 31)"}},
    {"ReturnInsideATryKeepsTheTemporariesItWasEnteredWith", R"(
proc internal export "!MAIN" "-1"
  PushType 0
  PushTry @fin, -, -, @end
  PushType 1
  Pop
  Return
  PopTry 0
  @fin:
  PopTry 1
  @end:
  Pop
  Return
)",
     {}},
    {"ReturnInsideATryWithATemporaryOfItsOwn", R"(
proc internal export "!MAIN" "-1"
  PushTry @fin, -, -, @end
  PushType 1
  Return
  @fin:
  PopTry 1
  @end:
  Return
)",
     {"!MAIN at 22: returns with stack depth 1, expected 0"}},
    {"JumpOutsideTheCode", R"(
proc internal export "!MAIN" "-1"
  Goto +100
  Return
)",
     {"!MAIN at 0: leads to position 105, outside the code"}},
    {"JumpIntoAnInstruction", R"(
proc internal export "!MAIN" "-1"
  Goto +1
  PushType 0
  Pop
  Return
)",
     {"!MAIN at 0: leads to position 6, inside an instruction"}},
    {"TryPartOutsideTheCode", R"(
proc internal export "!MAIN" "-1"
  PushTry +64, -, -, -
  PopTry 0
  Return
)",
     {"!MAIN at 0: leads to position 81, outside the code"}},
    {"CodeRunsPastItsEnd", R"(
proc internal export "!MAIN" "-1"
  Nop
)",
     {"!MAIN at 0: the code runs past its end"}},
    {"UndecodableByte", R"(
proc internal export "!MAIN" "-1"
  Nop
  bytes 0a
)",
     {"!MAIN at 1: the instruction does not decode"}},
    {"ProcedureWithoutExportName", R"(
proc internal
  PushType 0
  Return
)",
     {"proc 0 at 5: returns with stack depth 1"}},
    {"UnreachableCodeIsNotJudged", R"(
proc internal export "!MAIN" "-1"
  Return
  Pop
  Pop
  Return
)",
     {}},
};

// The row's name becomes part of the test's name, so names must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases, StackCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The program would be reported for its unreleased slot if it were checked, so the empty issue
// list below shows that checking did not start.
TEST(StackCheckFormat, ARefusedContainerIsReportedAndNotChecked) {
  const std::string container = assembled(std::string(kTypes) + R"(
proc internal export "!MAIN" "-1"
  PushType 0
  Return
)");
  // Twenty bytes are too few for a valid header. The return depths are left at their default, as
  // they play no part here.
  const StackCheckReport report = checkStackBalance(bytesOf(container.substr(0, 20)));
  EXPECT_EQ(report.Format.Code, erInvalidHeader);
  EXPECT_TRUE(report.Issues.empty());
  // Ok() must be false although there are no issues: a caller that asks nothing else must not take
  // a refused container for a balanced one.
  EXPECT_FALSE(report.Ok());
}

}  // namespace
}  // namespace ostrel::vm
