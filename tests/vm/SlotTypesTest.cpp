// The executor gives a frame's own slots their types at translation where every path agrees on
// them; these tests hold it to what the code does where paths disagree or the code is unsound.
#include <gtest/gtest.h>

#include <string>

#include "ExecTestSupport.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

class SlotTypes : public ExecFixture {};

// Two paths push a slot of `first` or of `second` type (G1 chooses), join, assign G0 into the
// slot and copy it to G2.
std::string joinProgram(const char* first, const char* second) {
  return std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + first + "\ntype 3 " + second +
         "\nproc internal\n  CondGoto @second, G1\n  PushType 2\n  Goto @join\n@second:\n"
         "  PushType 3\n@join:\n  Assign L0, G0\n  Assign G2, L0\n  Pop\n  Return\n"
         "var 0\nvar 1\nvar 0\n";
}

TEST_F(SlotTypes, PathsThatPushDifferentTypesKeepEachSlotsOwnType) {
  struct Case {
    const char* first;
    const char* second;
    int path;
    bool ok;
  };
  // A slot typed by the first path walked would take the other path's value as that type: a
  // string slot written as an integer frees a wild pointer when it is popped.
  for (const Case& c : {Case{"S32", "S32", 0, true}, Case{"S32", "S32", 1, true},
                        Case{"S32", "AnsiString", 0, true}, Case{"S32", "AnsiString", 1, false},
                        Case{"AnsiString", "S32", 0, false}, Case{"AnsiString", "S32", 1, true},
                        Case{"U8", "S64", 1, true}}) {
    SCOPED_TRACE(std::string(c.first) + "/" + c.second + " path " + std::to_string(c.path));
    Load(joinProgram(c.first, c.second));
    SetInt(0, 200);
    SetInt(1, c.path);
    const Outcome o = Run();
    if (c.ok) {
      EXPECT_TRUE(o.ok) << o;
      EXPECT_EQ(Int(2), 200);
    } else {
      EXPECT_RUN_ERROR(o, ErTypeMismatch, "Type Mismatch", 36);  // after the Assign into the slot
    }
    exec.Unload();
  }
}

TEST_F(SlotTypes, CodeThatReachesPastItsSlotsFailsAsItRuns) {
  // A slot the code never pushed, and a pop of more than it pushed, after a join that agrees.
  EXPECT_RUN_ERROR(LoadAndRun("main 0\ntype 0 S32\nproc internal\n  PushType 0\n  Assign L1, G0\n"
                              "  Pop\n  Return\nvar 0\n"),
                   erOutOfStackRange, "Out Of Stack Range", 16);
  exec.Unload();
  EXPECT_RUN_ERROR(LoadAndRun("main 0\ntype 0 S32\nproc internal\n  PushType 0\n  Assign L0, G0\n"
                              "  Pop\n  Pop\n  Return\nvar 0\n"),
                   erOutOfStackRange, "Out Of Stack Range", 18);
}

}  // namespace
}  // namespace ostrel::vm
