// Instruction sequences the compiler emits together (the if statement, loop conditions, pushed
// arguments, popped temporaries) run as one step when they can; these tests hold them to the
// results, errors, positions and hook calls of the single instructions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ExecTestSupport.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

class Sequences : public ExecFixture {};

// if G1 <op> G2 then G0 := 1 else G0 := 2, with G1 and G2 of the given types.
std::string ifProgram(const char* leftType, const char* rightType, const char* op) {
  return std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + leftType + "\ntype 3 " + rightType +
         "\nproc internal\n  PushType 1\n  Compare " + op +
         " L0, G1, G2\n  SetFlag L0, 1\n  Pop\n  FlagGoto @else\n  Assign G0, 0:1\n  Return\n"
         "@else:\n  Assign G0, 0:2\n  Return\nvar 0\nvar 2\nvar 3\n";
}

TEST_F(Sequences, IfOverEveryKindOfOperand) {
  struct Case {
    const char* left;
    const char* right;
    const char* op;
    int64_t l, r;
    int64_t expected;
  };
  for (const Case& c : {Case{"S32", "S32", "LT", 1, 2, 1}, Case{"S32", "S32", "LT", 2, 1, 2},
                        Case{"U8", "S64", "GE", 200, 200, 1}, Case{"U32", "S32", "GT", -1, 5, 1},
                        Case{"Double", "S32", "EQ", 3, 3, 1}, Case{"Currency", "S32", "NE", 1, 1, 2}}) {
    SCOPED_TRACE(std::string(c.left) + " " + c.op + " " + c.right);
    Load(ifProgram(c.left, c.right, c.op));
    if (std::string(c.left) == "Currency") {
      store<int64_t>(G(1)->value(), c.l * 10000);
    } else {
      writeInteger(G(1)->value(), G(1)->Type, c.l);
    }
    writeInteger(G(2)->value(), G(2)->Type, c.r);
    EXPECT_TRUE(Run().ok);
    EXPECT_EQ(Int(0), c.expected);
  }
}

// for G1 := 0 to 2 do Inc(G0): the loop's Inc and Goto run as one step for 32-bit counters and
// as the single instructions for every other width; each counts up.
TEST_F(Sequences, CountingLoopsOverEveryIntegerWidth) {
  for (const char* counter : {"S32", "U32", "U8", "S8", "U16", "S16", "S64"}) {
    SCOPED_TRACE(counter);
    Load(std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + counter +
         "\nproc internal\n  PushType 1\n@top:\n  Compare LE L0, G1, 0:2\n"
         "  CondNotGoto @end, L0\n  Inc G0\n  Inc G1\n  Goto @top\n@end:\n  Pop\n  Return\n"
         "var 0\nvar 2\n");
    const Outcome o = Run();
    EXPECT_TRUE(o.ok) << o;
    EXPECT_EQ(Int(0), 3);
    EXPECT_EQ(Int(1), 3);
  }
}

TEST_F(Sequences, AnErrorInsideTheIfIsReportedWhereItHappens) {
  // The comparison fails: at the Compare's end, with the temporary still pushed.
  const Outcome o = LoadAndRun(ifProgram("S32", "AnsiString", "EQ"));
  EXPECT_RUN_ERROR(o, ErTypeMismatch, "Type Mismatch", 22);
  EXPECT_EQ(exec.CallStack().Count(), 1u);
}

TEST_F(Sequences, APushThatDoesNotFitIsOutOfMemoryAtThePush) {
  Load(ifProgram("S32", "S32", "LT"));
  exec.CallStack().SetLimit(4);
  EXPECT_RUN_ERROR(Run(), erOutOfMemory, "Out Of Memory", 5);
}

TEST_F(Sequences, IfOnABooleanAndItsNegation) {
  for (bool negate : {false, true}) {
    for (int value : {0, 1}) {
      Load(std::string("main 0\ntype 0 S32\ntype 1 U8 export \"BOOLEAN\"\nproc internal\n  PushType 1\n"
                       "  Assign L0, G1\n") +
           (negate ? "  BoolNot L0\n" : "") +
           "  SetFlag L0, 1\n  Pop\n  FlagGoto @else\n  Assign G0, 0:1\n  Return\n@else:\n"
           "  Assign G0, 0:2\n  Return\nvar 0\nvar 1\n");
      SetInt(1, value);
      EXPECT_TRUE(Run().ok);
      EXPECT_EQ(Int(0), (value != 0) != negate ? 1 : 2) << negate << value;
    }
  }
}

TEST_F(Sequences, LoopConditionsStoreTheirBoolean) {
  // while G0 < 10 do G0 := G0 + 3, the condition temporary left for inspection at the end.
  Load(R"(
main 0
type 0 S32
type 1 U8
proc internal
  PushType 1
@loop:
  Compare LT L0, G0, 0:10
  CondNotGoto @end, L0
  Calc Add G0, 0:3
  Goto @loop
@end:
  Assign G1, L0
  Pop
  Return
var 0
var 1
)");
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 12);
  EXPECT_EQ(Int(1), 0);
}

TEST_F(Sequences, PushedArgumentsKeepTheirValueAndType) {
  Load(R"(
main 0
type 0 S32
type 1 S64
proc internal
  PushType 1
  Assign L0, G0
  Assign G1, L0
  Pop
  PushType 0
  Assign L0, G0
  Calc Add L0, 0:1
  Assign G2, L0
  Pop
  Return
var 0
var 1
var 0
)");
  SetInt(0, -5);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(1), -5);  // S32 into S64: converted by the assignment rules
  EXPECT_EQ(Int(2), -4);
}

TEST_F(Sequences, PoppingTooManyStopsAtTheFailingPop) {
  const Outcome o = LoadAndRun(R"(
main 1
type 0 S32
proc 0 internal
  PushType 0
  PushType 0
  Pop
  Pop
  Pop
  Return
proc 1 internal
  Call 0
  Return
)");
  EXPECT_RUN_ERROR(o, erOutOfStackRange, "Out Of Stack Range", 13);
  EXPECT_EQ(exec.CallStack().Count(), 1u);  // the two locals went, the return address stayed
}

TEST_F(Sequences, TheHookSeesEachInstructionOfASequence) {
  Load(ifProgram("S32", "S32", "LT"));
  std::vector<uint32_t> seen;
  exec.SetInstructionHook([&](TPSExec& e) { seen.push_back(e.CurrentPosition()); });
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(seen, (std::vector<uint32_t>{0, 5, 22, 29, 30, 51, 66}));
  EXPECT_EQ(Int(0), 2);
}

TEST_F(Sequences, AJumpToAReturnReturnsFromThere) {
  // Exit through a Goto to the Return inside try/finally: the pending return is the Return's
  // position, and the finally part runs before leaving.
  Load(R"(
main 1
type 0 S32
proc 0 internal
  PushTry @fin, -, -, @end
  Goto @ret
  PopTry 0
@fin:
  Inc G0
  PopTry 1
@end:
  Calc Add G0, 0:10
@ret:
  Return
proc 1 internal
  Call 0
  Return
var 0
)");
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 1);
}

TEST_F(Sequences, CallsReturnIntoAProcedureTooLongForItsPositionTable) {
  // Past 65535 instructions a procedure's positions are searched rather than looked up; a call
  // near each end returns to the instruction after it.
  std::string text = "main 0\ntype 0 S32\nproc 0 internal\n  Call 1\n";
  for (int i = 0; i < 70000; ++i) text += "  Inc G0\n";
  text += "  Call 1\n  Calc Add G0, 0:100000\n  Return\nproc 1 internal\n  Inc G1\n  Return\nvar 0\nvar 0\n";
  Load(text);
  EXPECT_TRUE(Run().ok);
  EXPECT_EQ(Int(0), 170000);
  EXPECT_EQ(Int(1), 2);
}

// ---- Sequences run as one step against the same code run one instruction at a time ----------

// Everything a run leaves behind that a caller can see.
struct RunResult {
  Outcome outcome;
  std::vector<std::string> globals;  // the bytes of each global
  size_t stackCount = 0;
  std::string observed;  // what the test's observer saw after the run
};

bool operator==(const RunResult& a, const RunResult& b) {
  return a.outcome.ok == b.outcome.ok && a.outcome.code == b.outcome.code &&
         a.outcome.text == b.outcome.text && a.outcome.pos == b.outcome.pos &&
         a.outcome.status == b.outcome.status && a.globals == b.globals && a.stackCount == b.stackCount &&
         a.observed == b.observed;
}

std::ostream& operator<<(std::ostream& os, const RunResult& r) {
  os << r.outcome << " stack " << r.stackCount << " observed " << r.observed << " globals";
  for (const std::string& g : r.globals) {
    os << " [";
    for (unsigned char c : g) os << ' ' << int(c);
    os << " ]";
  }
  return os;
}

class SingleAndCombined : public ExecFixture {
protected:
  // Loads and runs the program with the globals `init` sets, once as it is and once with an
  // instruction hook (which runs every instruction on its own); both runs must leave the same
  // outcome, globals and call stack. Returns the first. Globals numbered in `opaque` (which hold
  // addresses, like a dynamic array) are left out of the comparison; `observe`, when given,
  // describes what they hold instead, after each run.
  RunResult RunBothWays(const std::string& text, const std::function<void()>& init,
                        const std::vector<size_t>& opaque = {},
                        const std::function<std::string()>& observe = nullptr) {
    RunResult results[2];
    for (int hooked = 0; hooked < 2; ++hooked) {
      Load(text);
      init();
      if (hooked) exec.SetInstructionHook([](TPSExec&) {});
      results[hooked].outcome = Run();
      for (size_t i = 0; Slot* g = exec.GlobalVarSlot(i); ++i) {
        const bool shown = std::find(opaque.begin(), opaque.end(), i) == opaque.end();
        results[hooked].globals.emplace_back(shown ? reinterpret_cast<const char*>(g->value()) : "", shown ? g->Type->Size : 0);
      }
      results[hooked].stackCount = exec.CallStack().Count();
      if (observe) results[hooked].observed = observe();
      exec.SetInstructionHook(nullptr);
      exec.Unload();
    }
    EXPECT_EQ(results[0], results[1]) << text;
    return results[0];
  }
};

// a[G1 + add] with a declared low bound: the index is worked out in a temporary of type `temp`
// and kept in a slot of type `index`, the way the compiler writes it; the element is read into
// G2 and then overwritten with 77. a holds 10, 20, 30, 40, 50.
std::string indexProgram(const char* index, const char* temp, const char* source, int64_t add,
                         int64_t low, const char* constType) {
  return std::string("main 0\ntype 0 S32\ntype 1 U32\ntype 2 StaticArray 0 5 0\ntype 3 ") + index +
         "\ntype 4 " + temp + "\ntype 5 " + source + "\ntype 6 " + constType +
         "\nproc internal\n  PushType 3\n  PushType 4\n  Assign L1, G1\n  Calc Add L1, 6:" +
         std::to_string(add) + "\n  Calc Sub L1, 6:" + std::to_string(low) +
         "\n  Assign L0, L1\n  Pop\n  Assign G2, G0[L0]\n  Assign G0[L0], 0:77\n  Pop\n  Return\n"
         "var 2\nvar 5\nvar 0\n";
}

TEST_F(SingleAndCombined, StaticArrayIndexesWithALowBound) {
  struct Case {
    const char* index;
    const char* temp;
    const char* source;
    const char* constType;
    int64_t add, low, value;
    int64_t element;  // -1: out of range
  };
  const Case cases[] = {
      {"U32", "S32", "S32", "S32", 0, 1, 1, 10},      // array[1..5]: the first
      {"U32", "S32", "S32", "S32", 0, 1, 5, 50},      // the last
      {"U32", "S32", "S32", "S32", 0, 1, 6, -1},      // one past the end
      {"U32", "S32", "S32", "S32", 0, 1, 0, -1},      // one below: index -1 is past every bound
      {"U32", "S32", "S32", "S32", 1, 1, 4, 50},      // a[j + 1]
      {"U32", "S32", "S32", "S32", 1, -3, -4, 10},    // array[-3..1]
      {"U32", "S32", "S32", "S32", 0, -3, 1, 50},
      {"U32", "S32", "S32", "S32", 0, -3, -4, -1},
      {"U32", "S32", "S32", "S32", 0, 10, 12, 30},    // array[10..14]
      {"U8", "S32", "S32", "S32", 0, 0, 257, 20},     // the index slot wraps at its width
      {"U16", "S32", "S32", "S32", 0, 0, 65538, 30},
      {"U32", "S32", "S8", "S32", 0, -2, -1, 20},     // a narrow signed source
      {"U32", "S32", "U8", "S32", 0, 0, 4, 50},
      {"U32", "U32", "S32", "U32", 0, 1, 3, 30},      // an unsigned temporary
      {"U32", "S32", "S64", "S32", 0, 1, 2, 20},      // an Int64 source: converted
      {"U32", "S32", "S32", "U32", 0, 1, 2, 20},      // a constant of another code
      {"U32", "S32", "S32", "S32", -2147483647 - 1, 0, -2147483647 - 1, 10},  // the sum wraps to 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << " " << c.temp << " " << c.source << " " << c.constType
                                    << " +" << c.add << " low " << c.low << " value " << c.value);
    const RunResult r = RunBothWays(indexProgram(c.index, c.temp, c.source, c.add, c.low, c.constType), [&] {
      for (int i = 0; i < 5; ++i) store<int32_t>(G(0)->value() + 4 * i, 10 * (i + 1));
      SetInt(1, c.value);
    });
    if (c.element < 0) {
      EXPECT_EQ(r.outcome.code, ErOutOfRange) << r;
      EXPECT_EQ(r.stackCount, 1u) << r;  // the index slot stays
    } else {
      EXPECT_TRUE(r.outcome.ok) << r;
      EXPECT_EQ(load<int32_t>(r.globals[2].data()), c.element) << r;
      const int slot = int(c.element / 10 - 1);
      EXPECT_EQ(load<int32_t>(r.globals[0].data() + 4 * slot), 77) << r;
    }
  }
}

TEST_F(SingleAndCombined, StaticArrayElementsByEveryKindOfIndex) {
  // G0[G1] and G0[L0] (L0 a copy of G1, or a by-reference slot designating G1).
  struct Case {
    const char* indexType;
    int64_t value;
    bool local, byReference;
    TIFException error;
  };
  const Case cases[] = {
      {"S32", 2, false, false, ErNoError},      {"S32", -1, false, false, ErOutOfRange},
      {"U8", 4, false, false, ErNoError},       {"S8", -1, false, false, ErOutOfRange},
      {"S16", 3, true, false, ErNoError},       {"U32", 5, true, false, ErOutOfRange},
      {"S64", 1, false, false, ErTypeMismatch}, {"S64", 1, true, false, ErTypeMismatch},
      {"S32", 1, true, true, ErNoError},        {"S32", 7, true, true, ErOutOfRange},
      {"Double", 1, false, false, ErTypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.indexType << " " << c.value << (c.local ? " local" : "")
                                    << (c.byReference ? " by reference" : ""));
    std::string body;
    if (!c.local) body = "  Assign G2, G0[G1]\n  Return\n";
    else if (c.byReference) body = "  PushVar G1\n  Assign G2, G0[L0]\n  Pop\n  Return\n";
    else body = "  PushType 3\n  Assign L0, G1\n  Assign G2, G0[L0]\n  Pop\n  Return\n";
    const RunResult r = RunBothWays(std::string("main 0\ntype 0 S32\ntype 1 Pointer\ntype 2 StaticArray 0 5 1\n"
                                                "type 3 ") + c.indexType + "\nproc internal\n" + body +
                                        "var 2\nvar 3\nvar 0\n",
                                    [&] {
                                      for (int i = 0; i < 5; ++i) store<int32_t>(G(0)->value() + 4 * i, i);
                                      if (std::string(c.indexType) == "Double") store<double>(G(1)->value(), 1.0);
                                      else SetInt(1, c.value);
                                    });
    EXPECT_EQ(r.outcome.code, c.error) << r;
    if (c.error == ErNoError) {
      EXPECT_EQ(load<int32_t>(r.globals[2].data()), c.value) << r;
    }
  }
}

// PushType t; Assign t, G1; Calc op1 t, G2; Calc op2 t, k; and an ending: the expression
// calculated into G0, assigned to G0, or left on the stack and assigned from there after a
// comparison.
std::string exprProgram(const char* temp, const char* dest, const char* right, const char* op1,
                        const char* op2, int64_t k, int ending) {
  std::string text = std::string("main 0\ntype 0 S32\ntype 1 ") + temp + "\ntype 2 " + dest + "\ntype 3 " +
                     right + "\ntype 4 U8\nproc internal\n  PushType 1\n  Assign L0, G1\n  Calc " + op1 +
                     " L0, G2\n  Calc " + op2 + " L0, 1:" + std::to_string(k) + "\n";
  switch (ending) {
    case 0: text += "  Calc Add G0, L0\n  Pop\n"; break;
    case 1: text += "  Assign G0, L0\n  Pop\n"; break;
    default: text += "  Compare GT G3, L0, 0:0\n  Assign G0, L0\n  Pop\n"; break;
  }
  return text + "  Return\nvar 2\nvar 0\nvar 3\nvar 4\n";
}

TEST_F(SingleAndCombined, ExpressionsInATemporary) {
  struct Operands {
    const char* temp;
    const char* dest;
    const char* right;
    int64_t a, b;
  };
  const Operands operands[] = {
      {"S32", "S32", "S32", 7, 3},
      {"S32", "S32", "S32", -7, 0},                 // division by zero at the Calc that divides
      {"S32", "S32", "S32", -2147483647 - 1, -1},   // MinInt div -1 wraps, never traps
      {"S32", "S32", "S32", 2147483647, 2},         // overflow wraps
      {"U32", "U32", "U32", 5, 7},                  // unsigned: 5 - 7 wraps
      {"S32", "U8", "S32", 300, 1},                 // the destination's width
      {"S32", "S64", "S32", -5, 2},                 // a wider destination: converted
      {"S32", "S32", "S64", 5, 3},                  // a wider operand: converted
      {"S32", "AnsiString", "S32", 1, 1},           // a destination that does not take it
      {"S32", "S32", "Double", 1, 1},               // an operand that does not convert
  };
  const char* ops[] = {"Add", "Sub", "Mul", "Div", "Mod", "Shl", "Shr", "And", "Or", "Xor"};
  for (const Operands& o : operands) {
    for (const char* op : ops) {
      for (int ending = 0; ending < 3; ++ending) {
        SCOPED_TRACE(testing::Message() << o.temp << " " << o.dest << " " << o.right << " " << o.a << " "
                                        << op << " " << o.b << " ending " << ending);
        RunBothWays(exprProgram(o.temp, o.dest, o.right, op, "Sub", 1, ending), [&] {
          if (std::string(o.dest) != "AnsiString") SetInt(0, 1);
          SetInt(1, o.a);
          if (std::string(o.right) == "Double") store<double>(G(2)->value(), double(o.b));
          else SetInt(2, o.b);
        });
      }
    }
  }
}

TEST_F(SingleAndCombined, ExpressionResults) {
  // (G1 * G2 - 1), then into G0 = 100: added, assigned, left on the stack.
  const int64_t expected[] = {100 + 20, 20, 20};
  for (int ending = 0; ending < 3; ++ending) {
    const RunResult r = RunBothWays(exprProgram("S32", "S32", "S32", "Mul", "Sub", 1, ending), [&] {
      SetInt(0, 100);
      SetInt(1, 3);
      SetInt(2, 7);
    });
    EXPECT_TRUE(r.outcome.ok) << r;
    EXPECT_EQ(load<int32_t>(r.globals[0].data()), expected[ending]) << ending;
  }
  // Division by zero is reported by the Calc that divides (ending at 28), the temporary pushed.
  const RunResult r = RunBothWays(exprProgram("S32", "S32", "S32", "Div", "Sub", 1, 0), [&] {
    SetInt(1, 3);
    SetInt(2, 0);
  });
  EXPECT_EQ(r.outcome.code, ErDivideByZero) << r;
  EXPECT_EQ(r.outcome.pos, 28u) << r;
  EXPECT_EQ(r.stackCount, 1u) << r;
}

TEST_F(SingleAndCombined, ATemporaryThatDoesNotFitIsOutOfMemoryAtItsPush) {
  for (int ending = 0; ending < 3; ++ending) {
    Load(exprProgram("S32", "S32", "S32", "Add", "Sub", 1, ending));
    exec.CallStack().SetLimit(4);
    EXPECT_RUN_ERROR(Run(), erOutOfMemory, "Out Of Memory", 5);
    exec.Unload();
  }
  Load(indexProgram("U32", "S32", "S32", 0, 1, "S32"));
  exec.CallStack().SetLimit(TPSStack::slotBytes(exec.TypeAt(3)));  // the index fits, the temporary not
  EXPECT_RUN_ERROR(Run(), erOutOfMemory, "Out Of Memory", 10);
  EXPECT_EQ(exec.CallStack().Count(), 1u);
}

TEST_F(SingleAndCombined, CalculationsOnGlobals) {
  // Calc op G0, G1 and Calc op G0, k over 32-bit codes and their neighbours.
  struct Case {
    const char* dest;
    const char* source;
    int64_t a, b;
  };
  const Case cases[] = {
      {"S32", "S32", 7, 3},         {"S32", "S32", -7, 2},  {"S32", "S32", 5, 0},
      {"S32", "S32", -2147483647 - 1, -1},                  {"S32", "S32", 2147483647, 1},
      {"U32", "U32", 5, 7},         {"U32", "U32", 9, 0},   {"S32", "U32", 7, 3},
      {"U8", "U8", 250, 10},        {"S64", "S64", 7, 3},   {"S32", "S64", 7, 3},
  };
  const char* ops[] = {"Add", "Sub", "Mul", "Div", "Mod", "Shl", "Shr", "And", "Or", "Xor"};
  for (const Case& c : cases) {
    for (const char* op : ops) {
      for (bool constant : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.dest << " " << op << " " << c.source << " " << c.a << " "
                                        << c.b << (constant ? " constant" : ""));
        const std::string right = constant ? "1:" + std::to_string(c.b) : std::string("G1");
        RunBothWays(std::string("main 0\ntype 0 ") + c.dest + "\ntype 1 " + c.source +
                        "\nproc internal\n  Calc " + op + " G0, " + right + "\n  Calc Add G0, G1\n  Return\n"
                        "var 0\nvar 1\n",
                    [&] {
                      SetInt(0, c.a);
                      SetInt(1, c.b);
                    });
      }
    }
  }
}

// A comparison whose operands' temporaries are popped before the branch on its result.
TEST_F(SingleAndCombined, ComparisonsFollowedByPops) {
  struct Case {
    const char* name;
    std::string body;
  };
  const Case cases[] = {
      {"branch", "  PushType 1\n  PushType 0\n  Assign L1, G2\n  Compare LT L0, G1, L1\n  Pop\n"
                 "  CondNotGoto @else, L0\n  Assign G0, 0:1\n  Pop\n  Return\n@else:\n  Assign G0, 0:2\n"
                 "  Pop\n  Return\n"},
      {"flag", "  PushType 1\n  PushType 0\n  PushType 0\n  Assign L1, G1\n  Assign L2, G2\n"
               "  Compare LT L0, L1, L2\n  Pop\n  Pop\n  SetFlag L0, 1\n  Pop\n  FlagGoto @else\n"
               "  Assign G0, 0:1\n  Return\n@else:\n  Assign G0, 0:2\n  Return\n"},
      {"global result", "  PushType 0\n  Assign L0, G2\n  Compare LT G3, G1, L0\n  Pop\n"
                        "  CondGoto @then, G3\n  Assign G0, 0:2\n  Return\n@then:\n  Assign G0, 0:1\n  Return\n"},
      {"result popped first", "  PushType 1\n  Compare LT L0, G1, G2\n  Pop\n  CondNotGoto @else, L0\n"
                              "  Assign G0, 0:1\n  Return\n@else:\n  Assign G0, 0:2\n  Return\n"},
      {"flag popped first", "  PushType 1\n  Compare LT L0, G1, G2\n  Pop\n  SetFlag L0, 1\n  Pop\n"
                            "  FlagGoto @else\n  Return\n@else:\n  Return\n"},
  };
  for (const Case& c : cases) {
    for (int64_t left : {1, 5}) {
      SCOPED_TRACE(testing::Message() << c.name << " " << left);
      const RunResult r = RunBothWays(
          "main 0\ntype 0 S32\ntype 1 U8\nproc internal\n" + c.body + "var 0\nvar 0\nvar 0\nvar 1\n", [&] {
            SetInt(1, left);
            SetInt(2, 3);
          });
      if (std::string(c.name).find("popped first") != std::string::npos) {
        EXPECT_EQ(r.outcome.code, erOutOfStackRange) << r;
      } else {
        EXPECT_TRUE(r.outcome.ok) << r;
        EXPECT_EQ(load<int32_t>(r.globals[0].data()), left < 3 ? 1 : 2) << r;
      }
    }
  }
}

// G0 := (G1 = G2) or (G1 <op> G3) and (G1 <= G3), the way a case label list and a range are
// tested: each test in a temporary folded into the first by Or or And.
std::string labelProgram(const char* selector, const char* label, const char* op) {
  return std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + selector + "\ntype 3 " + label +
         "\nproc internal\n  PushType 1\n  Compare EQ L0, G1, G2\n  PushType 1\n  Compare " + op +
         " L1, G1, G3\n  Calc Or L0, L1\n  Pop\n  PushType 1\n  Compare LE L1, G1, G3\n"
         "  Calc And L0, L1\n  Pop\n  Assign G0, L0\n  Pop\n  Return\nvar 0\nvar 2\nvar 2\nvar 3\n";
}

TEST_F(SingleAndCombined, CaseLabelTestsFoldedIntoOneBoolean) {
  struct Case {
    const char* selector;
    const char* label;
    const char* op;
    int64_t g1, g2, g3;
    int64_t expected;  // G0, or -1 for a type mismatch at the second comparison (ending at 44)
  };
  const Case cases[] = {
      {"Char", "Char", "EQ", 'a', 'b', 'a', 1},
      {"Char", "Char", "GE", 'z', 'b', 'a', 0},       // the range's And clears it
      {"WideChar", "Char", "NE", 0x3B1, 0x3B1, 'a', 0},
      {"S32", "S64", "LT", -5, 7, 3, 1},
      {"U8", "S32", "GT", 200, 1, 100, 0},
      {"S64", "U32", "EQ", 4, 4, 9, 1},
      {"Char", "S32", "EQ", 'a', 'a', 97, -1},        // a character is no integer
      {"Double", "Double", "EQ", 2, 2, 3, 1},         // not folded: compared as reals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.op << " " << c.label << " " << c.g1);
    const RunResult r = RunBothWays(labelProgram(c.selector, c.label, c.op), [&] {
      for (size_t i = 1; i <= 3; ++i) {
        const int64_t v = i == 1 ? c.g1 : i == 2 ? c.g2 : c.g3;
        if (G(i)->Type->BaseType == tcDouble) store<double>(G(i)->value(), double(v));
        else SetInt(i, v);
      }
    });
    if (c.expected < 0) {
      EXPECT_EQ(r.outcome.code, ErTypeMismatch) << r;
      EXPECT_EQ(r.outcome.pos, 44u) << r;
      EXPECT_EQ(r.stackCount, 2u) << r;  // its temporary pushed
    } else {
      EXPECT_TRUE(r.outcome.ok) << r;
      EXPECT_EQ(load<int32_t>(r.globals[0].data()), c.expected) << r;
    }
  }
}

// G0 := (G1 = G2) or ((G1 >= G2) and (G1 <= G3)): a range label after a first label, the way the
// compiler tests `case x of a, a..b`: two comparisons combined, then folded into the first.
TEST_F(SingleAndCombined, RangeLabelsFoldedIntoOneBoolean) {
  struct Case {
    const char* selector;
    const char* bound;
    int64_t x, lo, hi;
    int64_t expected;  // G0, or -1 for a type mismatch at the range's first comparison
  };
  const Case cases[] = {
      {"Char", "Char", 'c', 'b', 'd', 1},     {"Char", "Char", 'a', 'b', 'd', 0},
      {"Char", "Char", 'e', 'b', 'd', 0},     {"S32", "S32", 5, 5, 5, 1},
      {"U8", "S64", 250, 100, 300, 1},        {"S32", "U32", -1, 0, 10, 0},
      {"WideChar", "Char", 0x62, 'b', 'd', 1}, {"Char", "S32", 'c', 98, 100, -1},
      {"Double", "Double", 2, 1, 3, 1},       // not folded: compared as reals
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.selector << " " << c.bound << " " << c.x);
    const RunResult r = RunBothWays(
        std::string("main 0\ntype 0 S32\ntype 1 U8\ntype 2 ") + c.selector + "\ntype 3 " + c.bound +
            "\nproc internal\n  PushType 1\n  Compare EQ L0, G1, G4\n  PushType 1\n  Compare GE L1, G1, G2\n"
            "  PushType 1\n  Compare LE L2, G1, G3\n  Calc And L1, L2\n  Pop\n  Calc Or L0, L1\n  Pop\n"
            "  Assign G0, L0\n  Pop\n  Return\nvar 0\nvar 2\nvar 3\nvar 3\nvar 2\n",
        [&] {
          const int64_t values[] = {0, c.x, c.lo, c.hi, c.x + 1};  // G4 never equals G1
          for (size_t i = 1; i <= 4; ++i) {
            if (G(i)->Type->BaseType == tcDouble) store<double>(G(i)->value(), double(values[i]));
            else SetInt(i, values[i]);
          }
        });
    if (c.expected < 0) {
      EXPECT_EQ(r.outcome.code, ErTypeMismatch) << r;
      EXPECT_EQ(r.stackCount, 2u) << r;  // at the range's first comparison, its temporary pushed
    } else {
      EXPECT_TRUE(r.outcome.ok) << r;
      EXPECT_EQ(load<int32_t>(r.globals[0].data()), c.expected) << r;
    }
  }
}

// Calls of the built-ins the loop does in line, on the slots the compiler lays out: Inc(G1),
// then G0 := Length(t) and G2 := Ord(t[G3]) where t is a local text of the given type.
std::string builtinProgram(const char* counter, const char* text, const char* element, const std::string& literal) {
  return std::string("main 3\ntype 0 S32\ntype 1 Pointer\ntype 2 ") + counter + "\ntype 3 " + text +
         "\ntype 4 " + element +
         "\nproc 0 external \"INC\" \"\\x00\\x01\"\nproc 1 external \"LENGTH\" \"\\x01\\x00\""
         "\nproc 2 external \"" + (std::string(text) == "AnsiString" ? "STRGET" : "WSTRGET") +
         "\" \"\\x01\\x01\\x00\"\nproc 3 internal\n"
         "  PushType 1\n  SetPointer L0, G1\n  Call 0\n  Pop\n"
         "  PushType 3\n  Assign L0, 3:" + literal + "\n"
         "  PushType 0\n  PushType 3\n  Assign L2, L0\n  PushVar L1\n  Call 1\n  Pop\n  Pop\n"
         "  Assign G0, L1\n  Pop\n"
         "  PushType 4\n  PushType 0\n  Assign L2, G3\n  PushType 1\n  SetPointer L3, L0\n  PushVar L1\n"
         "  Call 2\n  Pop\n  Pop\n  Pop\n  Assign G2, L1\n  Pop\n  Pop\n  Return\n"
         "var 0\nvar 2\nvar 0\nvar 0\n";
}

TEST_F(SingleAndCombined, BuiltinCallsRunInLine) {
  struct Case {
    const char* counter;
    const char* text;
    const char* elementType;
    int64_t start, index;
    int64_t counted, length, element;  // element -1: "Out Of Range" from the character access
  };
  const Case cases[] = {
      {"S32", "AnsiString", "Char", 41, 2, 42, 5, 'e'},
      {"U8", "AnsiString", "Char", 255, 5, 0, 5, 'o'},            // Inc wraps in the width
      {"S64", "AnsiString", "S32", -1, 1, 0, 5, 'h'},
      {"Char", "UnicodeString", "WideChar", 'a', 3, 'b', 5, 'l'},
      {"S32", "WideString", "WideChar", 0, 5, 1, 5, 'o'},
      {"Double", "AnsiString", "Char", 1, 1, 0, 0, 0},             // Inc of a real: type mismatch
      {"S32", "AnsiString", "Char", 0, 0, 1, 5, -1},
      {"S32", "AnsiString", "Char", 0, 6, 1, 5, -1},
      {"S32", "UnicodeString", "WideChar", 0, -1, 1, 5, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.counter << " " << c.text << " [" << c.index << "]");
    const RunResult r = RunBothWays(builtinProgram(c.counter, c.text, c.elementType,
                                                  std::string(c.text) == "AnsiString" ? "\"hello\"" : "u\"hello\""), [&] {
      if (G(1)->Type->BaseType == tcDouble) store<double>(G(1)->value(), double(c.start));
      else SetInt(1, c.start);
      SetInt(3, c.index);
    });
    if (std::string(c.counter) == "Double") {
      EXPECT_EQ(r.outcome.code, ErTypeMismatch) << r;
      continue;
    }
    int64_t counted = 0;  // every expected count is non-negative: the bytes widen as they are
    std::memcpy(&counted, r.globals[1].data(), r.globals[1].size());
    EXPECT_EQ(counted, c.counted) << r;
    if (c.element < 0) {
      EXPECT_EQ(r.outcome.code, ErOutOfRange) << r;
    } else {
      EXPECT_TRUE(r.outcome.ok) << r;
      EXPECT_EQ(load<int32_t>(r.globals[2].data()), c.element) << r;
    }
    EXPECT_EQ(load<int32_t>(r.globals[0].data()), c.length) << r;
  }
}

// Reads of a[i].f, a[i].arr[k] and s[i].f through a pointer made for each read, the way the
// compiler writes them: a (G0) a dynamic array of records {S32, Double, array[0..2] of S32}, s (G4)
// a static array of two such records. Element i holds 10 * (i + 1), 1.5 * (i + 1) and 100 * i + k.
TEST_F(SingleAndCombined, ElementReadsThroughAPointer) {
  const std::string types =
      "main 0\ntype 0 S32\ntype 1 Pointer\ntype 2 Double\ntype 3 StaticArray 0 3 0\ntype 4 Record 0 2 3\n"
      "type 5 Array 4\ntype 6 StaticArray 4 2 0\ntype 7 U8\nproc internal\n  PushType 1\n";
  const std::string globals = "  Pop\n  Return\nvar 5\nvar 0\nvar 0\nvar 2\nvar 6\nvar 0\nvar 7\n";
  struct Case {
    const char* name;
    const char* chain;  // after PushType 1 (L0), before its Pop
    int64_t length;     // of a
    int64_t i;
    TIFException error;
    int64_t g2;         // G2 afterwards (it starts at 7)
    double g3;          // G3 afterwards (it starts at 2)
    int64_t g6;         // G6 afterwards (it starts at 0)
  };
  const Case cases[] = {
      {"field add", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Calc Add G2, L0[0]\n", 3, 1, ErNoError, 27, 2, 0},
      {"double field", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Assign G3, L0[1]\n", 3, 2, ErNoError, 7, 4.5, 0},
      {"double mul", "  SetPointer L0, G4\n  SetPointer L0, L0[G1]\n  Calc Mul G3, L0[1]\n", 3, 1, ErNoError, 7, 6, 0},
      {"nested array", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  SetPointer L0, L0[2]\n  Assign G2, L0[G5]\n",
       3, 2, ErNoError, 202, 2, 0},
      {"narrowed", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Assign G6, L0[0]\n", 3, 0, ErNoError, 7, 2, 10},
      {"converted", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Calc Add G3, L0[0]\n", 3, 0, ErNoError, 7, 12, 0},
      {"past the end", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Calc Add G2, L0[0]\n", 3, 3, ErOutOfRange, 7, 2, 0},
      {"empty array", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Calc Add G2, L0[0]\n", 0, 0, ErOutOfRange, 7, 2, 0},
      {"no such field", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Calc Add G2, L0[3]\n", 3, 0, ErOutOfRange, 7, 2, 0},
      {"division by zero", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Calc Div G2, L0[G5]\n", 3, 0, ErDivideByZero, 7, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunBothWays(types + c.chain + globals, [&] {
      const auto* rec = static_cast<const TPSTypeRec_Record*>(exec.TypeAt(4));
      auto fill = [&](uint8_t* e, int64_t i) {
        store<int32_t>(e + rec->FieldOffsets[0], int32_t(10 * (i + 1)));
        store<double>(e + rec->FieldOffsets[1], 1.5 * double(i + 1));
        for (int k = 0; k < 3; ++k) store<int32_t>(e + rec->FieldOffsets[2] + 4 * k, int32_t(100 * i + k));
      };
      setArrayLength(G(0)->value(), G(0)->Type, c.length);
      for (int64_t i = 0; i < c.length; ++i) fill(load<ArrayBlock*>(G(0)->value())->data() + i * rec->Size, i);
      for (int64_t i = 0; i < 2; ++i) fill(G(4)->value() + i * rec->Size, i);
      SetInt(1, c.i);
      SetInt(2, 7);
      store<double>(G(3)->value(), 2.0);
      // Index of the inner array (2), or of a field that is 0 (the first field of nothing).
      SetInt(5, std::string(c.name) == "division by zero" ? 0 : 2);
      if (std::string(c.name) == "division by zero") {
        store<int32_t>(load<ArrayBlock*>(G(0)->value())->data() + rec->FieldOffsets[0], 0);
      }
    }, {0});
    EXPECT_EQ(r.outcome.code, c.error) << r;
    EXPECT_EQ(load<int32_t>(r.globals[2].data()), c.g2) << r;
    EXPECT_EQ(load<double>(r.globals[3].data()), c.g3) << r;
    EXPECT_EQ(uint8_t(r.globals[6][0]), c.g6) << r;
  }
}

// Pointers made step by step for what follows them (a[i].f := ..., a field passed by reference):
// the same array of records as above. After each chain the program writes through the pointer;
// "outlived" shrinks the array to nothing before writing (or assigns it the empty G7), so the
// write lands in the block the pointer keeps alive and the array stays empty.
TEST_F(SingleAndCombined, PointersMadeForAWrite) {
  const std::string head =
      "main 1\ntype 0 S32\ntype 1 Pointer\ntype 2 Double\ntype 3 StaticArray 0 3 0\ntype 4 Record 0 2 3\n"
      "type 5 Array 4\ntype 6 StaticArray 4 2 0\ntype 7 U8\n"
      "proc 0 external \"SETLENGTH\" \"\\x00\\x01\\x00\"\nproc 1 internal\n  PushType 1\n";
  const std::string tail = "  Pop\n  Return\nvar 5\nvar 0\nvar 0\nvar 2\nvar 6\nvar 0\nvar 7\nvar 5\n";
  struct Case {
    const char* name;
    const char* body;  // after PushType 1 (L0), before its Pop
    int64_t i;
    TIFException error;
    int64_t length;   // of a afterwards
    int64_t field;    // a[1].f0 afterwards (-1: not looked at)
    int64_t inner;    // s[1].arr[2] afterwards
  };
  const Case cases[] = {
      {"field", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Assign L0[0], G2\n", 1, ErNoError, 3, 7, 102},
      {"nested", "  SetPointer L0, G4\n  SetPointer L0, L0[G1]\n  SetPointer L0, L0[2]\n  Assign L0[G5], 0:77\n",
       1, ErNoError, 3, 20, 77},
      {"through a pointer", "  SetPointer L0, G0\n  PushType 1\n  SetPointer L1, L0\n  SetPointer L1, L1[G1]\n"
                            "  Assign L1[0], 0:9\n  Pop\n", 1, ErNoError, 3, 9, 102},
      {"outlived", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  PushType 0\n  Assign L1, 0:0\n  PushVar G0\n"
                   "  Call 0\n  Pop\n  Pop\n  Assign L0[0], 0:5\n", 1, ErNoError, 0, -1, 102},
      {"outlived through another pointer", "  PushType 1\n  SetPointer L1, G0\n  SetPointer L1, L1[G1]\n"
       "  SetPointer L0, L1[0]\n  Pop\n  PushType 0\n  Assign L1, 0:0\n  PushVar G0\n  Call 0\n  Pop\n  Pop\n"
       "  Assign L0, 0:5\n", 1, ErNoError, 0, -1, 102},
      {"outlived by an assignment", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Assign G0, G7\n  Assign L0[0], 0:5\n",
       1, ErNoError, 0, -1, 102},
      {"past the end", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  Assign L0[0], G2\n", 3, ErOutOfRange, 3, 20, 102},
      {"no such field", "  SetPointer L0, G0\n  SetPointer L0, L0[G1]\n  SetPointer L0, L0[5]\n", 1, ErOutOfRange, 3, 20, 102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunBothWays(head + c.body + tail, [&] {
      const auto* rec = static_cast<const TPSTypeRec_Record*>(exec.TypeAt(4));
      auto fill = [&](uint8_t* e, int64_t i) {
        store<int32_t>(e + rec->FieldOffsets[0], int32_t(10 * (i + 1)));
        for (int k = 0; k < 3; ++k) store<int32_t>(e + rec->FieldOffsets[2] + 4 * k, int32_t(100 * i + k));
      };
      setArrayLength(G(0)->value(), G(0)->Type, 3);
      for (int64_t i = 0; i < 3; ++i) fill(load<ArrayBlock*>(G(0)->value())->data() + i * rec->Size, i);
      for (int64_t i = 0; i < 2; ++i) fill(G(4)->value() + i * rec->Size, i);
      SetInt(1, c.i);
      SetInt(2, 7);
      SetInt(5, 2);
    }, {0, 7}, [&] {
      const auto* rec = static_cast<const TPSTypeRec_Record*>(exec.TypeAt(4));
      const ArrayBlock* a = load<ArrayBlock*>(G(0)->value());
      const int64_t length = a == nullptr ? 0 : a->length();
      const int64_t field = length > 1 ? load<int32_t>(a->data() + rec->Size + rec->FieldOffsets[0]) : -1;
      const int64_t inner = load<int32_t>(G(4)->value() + rec->Size + rec->FieldOffsets[2] + 8);
      return std::to_string(length) + " " + std::to_string(field) + " " + std::to_string(inner);
    });
    EXPECT_EQ(r.outcome.code, c.error) << r;
    EXPECT_EQ(r.observed, std::to_string(c.length) + " " + std::to_string(c.field) + " " + std::to_string(c.inner)) << r;
  }
}

// Chains whose every type is known where they are translated: a local copy L2 of G0 (an array of
// arrays of records {S32, array[0..2] of S32}) or the static array G4 of two such arrays, indexed by
// the locals i (S32, from G1) and j (U8, from G2) and by constants. Element [k][m] holds
// 10 * k + m and 100 * k + 10 * m + n; G0[2] is empty. Reads go to G3; the write stores 55.
TEST_F(SingleAndCombined, ChainsOfKnownTypesOverEveryKindOfStep) {
  const std::string head =
      "main 0\ntype 0 S32\ntype 1 Pointer\ntype 2 U8\ntype 3 StaticArray 0 3 0\ntype 4 Record 0 3\n"
      "type 5 Array 4\ntype 6 Array 5\ntype 7 StaticArray 5 2 0\nproc internal\n"
      "  PushType 0\n  PushType 2\n  PushType 6\n  Assign L0, G1\n  Assign L1, G2\n  Assign L2, G0\n"
      "  PushType 1\n";
  const std::string tail = "  Pop\n  Pop\n  Pop\n  Pop\n  Return\nvar 6\nvar 0\nvar 0\nvar 0\nvar 7\n";
  struct Case {
    const char* name;
    const char* chain;  // after PushType 1 (L3), before its Pop
    int64_t i, j;
    TIFException error;
    int64_t g3;       // G3 afterwards (it starts at 7)
    int64_t written;  // G0[1][1].f0 afterwards
  };
  const Case cases[] = {
      {"local base, two indexes", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  Assign G3, L3[0]\n",
       1, 1, ErNoError, 11, 11},
      {"three indexes", "  SetPointer L3, G4\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  SetPointer L3, L3[1]\n"
       "  Calc Add G3, L3[L1]\n", 1, 1, ErNoError, 7 + 111, 11},
      {"constant elements", "  SetPointer L3, L2\n  SetPointer L3, L3[1]\n  SetPointer L3, L3[0]\n  SetPointer L3, L3[1]\n"
       "  Assign G3, L3[2]\n", 0, 0, ErNoError, 102, 11},
      {"write", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  Assign L3[0], 0:55\n",
       1, 1, ErNoError, 7, 55},
      {"write through a static array", "  SetPointer L3, G4\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n"
       "  Assign L3[0], 0:55\n", 1, 1, ErNoError, 7, 55},
      {"outer index past the end", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  Assign G3, L3[0]\n",
       3, 0, ErOutOfRange, 7, 11},
      {"negative index", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  Assign G3, L3[0]\n",
       -1, 0, ErOutOfRange, 7, 11},
      {"empty inner array", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  Assign G3, L3[0]\n",
       2, 0, ErOutOfRange, 7, 11},
      {"byte index past the end", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n  Assign L3[0], 0:55\n",
       1, 200, ErOutOfRange, 7, 11},
      {"static array index past the end", "  SetPointer L3, G4\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n"
       "  Assign G3, L3[0]\n", 2, 0, ErOutOfRange, 7, 11},
      {"inner static index past the end", "  SetPointer L3, G4\n  SetPointer L3, L3[0]\n  SetPointer L3, L3[L1]\n"
       "  SetPointer L3, L3[1]\n  Calc Add G3, L3[L0]\n", 3, 1, ErOutOfRange, 7, 11},
      {"constant field past the end", "  SetPointer L3, L2\n  SetPointer L3, L3[L0]\n  SetPointer L3, L3[L1]\n"
       "  SetPointer L3, L3[2]\n", 1, 1, ErOutOfRange, 7, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = RunBothWays(head + c.chain + tail, [&] {
      const auto* rec = static_cast<const TPSTypeRec_Record*>(exec.TypeAt(4));
      auto fill = [&](uint8_t* inner, int64_t k, int64_t length) {
        setArrayLength(inner, exec.TypeAt(5), length);
        for (int64_t m = 0; m < length; ++m) {
          uint8_t* e = load<ArrayBlock*>(inner)->data() + m * rec->Size;
          store<int32_t>(e + rec->FieldOffsets[0], int32_t(10 * k + m));
          for (int n = 0; n < 3; ++n) store<int32_t>(e + rec->FieldOffsets[1] + 4 * n, int32_t(100 * k + 10 * m + n));
        }
      };
      setArrayLength(G(0)->value(), G(0)->Type, 3);
      for (int64_t k = 0; k < 3; ++k) fill(load<ArrayBlock*>(G(0)->value())->data() + 8 * k, k, k == 2 ? 0 : 2);
      // G4 shares G0's first two inner arrays.
      for (int64_t k = 0; k < 2; ++k) {
        uint8_t* from = load<ArrayBlock*>(G(0)->value())->data() + 8 * k;
        retainArray(load<ArrayBlock*>(from));
        store(G(4)->value() + 8 * k, load<ArrayBlock*>(from));
      }
      SetInt(1, c.i);
      SetInt(2, c.j);
      SetInt(3, 7);
    }, {0, 4}, [&] {
      const auto* rec = static_cast<const TPSTypeRec_Record*>(exec.TypeAt(4));
      const ArrayBlock* inner = load<ArrayBlock*>(load<ArrayBlock*>(G(0)->value())->data() + 8);
      return std::to_string(load<int32_t>(inner->data() + rec->Size + rec->FieldOffsets[0]));
    });
    EXPECT_EQ(r.outcome.code, c.error) << r;
    EXPECT_EQ(load<int32_t>(r.globals[3].data()), c.g3) << r;
    EXPECT_EQ(r.observed, std::to_string(c.written)) << r;
  }
}

TEST_F(SingleAndCombined, APopAfterAComparisonDoesNotTakeTheReturnAddress) {
  const RunResult r = RunBothWays(R"(
main 1
type 0 S32
type 1 U8
proc 0 internal
  Compare LT G0, G1, G2
  Pop
  CondGoto @out, G0
@out:
  Return
proc 1 internal
  Call 0
  Return
var 1
var 0
var 0
)", [&] { SetInt(1, 1); SetInt(2, 2); });
  EXPECT_EQ(r.outcome.code, erOutOfStackRange) << r;
  EXPECT_EQ(r.outcome.pos, 18u) << r;  // after the Pop
  EXPECT_EQ(r.globals[0], std::string(1, '\1')) << r;  // the comparison itself was done
}

}  // namespace
}  // namespace ostrel::vm
