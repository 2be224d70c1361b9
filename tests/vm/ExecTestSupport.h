// Running assembled containers in tests: a fixture that loads text, runs it and reads the
// outcome and the globals.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "VmTestUtil.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/ValueAccess.h"

namespace ostrel::vm::test {

// Snapshot of one run. The text is an owned string, so an Outcome stays readable after the exec is
// unloaded or run again.
struct Outcome {
  bool ok = false;
  TIFException code = ErNoError;
  std::string text;
  uint32_t proc = kNoPosition;
  uint32_t pos = kNoPosition;
  TPSStatus status = stNotLoaded;
};

// Lets the `<< o_` in EXPECT_RUN_ERROR show the whole outcome beside a failed check; status prints
// as its number.
inline std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  return os << "{ok " << o.ok << ", \"" << o.text << "\", proc " << o.proc << ", pos " << o.pos
            << ", status " << int(o.status) << "}";
}

// ok comes from the caller, while the other fields are read from exec at the time of the call, so
// call this before anything else changes exec.
inline Outcome outcomeOf(const TPSExec& exec, bool ok) {
  return {ok, exec.ExceptionCode(), exec.ExceptionText(), exec.ExceptionProcNo(), exec.ExceptionPos(),
          exec.Status()};
}

class ExecFixture : public testing::Test {
protected:
  // exec is already constructed here, so blocks held since its construction count towards the
  // baseline.
  void SetUp() override { baseline_ = liveValueBlocks(); }
  void TearDown() override {
    // Unload has to come before the count: exec is a member and is destroyed only after TearDown,
    // so blocks it still held would show up as leaks.
    exec.Unload();
    EXPECT_EQ(liveValueBlocks(), baseline_) << "value blocks leaked";
  }

  // Loads the assembler text; a failed load fails the test.
  void Load(std::string_view text) {
    const std::string bytes = assembled(text);
    // ASSERT_TRUE returns from the enclosing function, which is why Load must stay void.
    ASSERT_TRUE(exec.LoadContainer(bytes)) << exec.ExceptionText();
  }
  // The argument exec.Run() finishes before outcomeOf's body starts, so the error fields and
  // status read there are those after the run.
  Outcome Run() { return outcomeOf(exec, exec.Run()); }
  Outcome LoadAndRun(std::string_view text) {
    Load(text);
    return Run();
  }

  Slot* G(size_t i) {
    Slot* s = exec.GlobalVarSlot(i);
    EXPECT_NE(s, nullptr) << "no global " << i;
    return s;
  }
  // The slot's own Type goes along with its value address, telling the reader how to interpret the
  // storage.
  int64_t Int(size_t i) { return readInteger(G(i)->value(), G(i)->Type); }
  double Real(size_t i) { return readReal(G(i)->value(), G(i)->Type); }
  std::string Text(size_t i) { return readAnsi(G(i)->value(), G(i)->Type); }
  void SetInt(size_t i, int64_t v) { writeInteger(G(i)->value(), G(i)->Type, v); }
  void SetText(size_t i, std::string_view v) { writeAnsi(G(i)->value(), G(i)->Type, v); }

  TPSExec exec;
  int64_t baseline_ = 0;
};

// An error outcome: not ok, the code and text, and the position.
#define EXPECT_RUN_ERROR(outcome, expectedCode, expectedText, expectedPos) \
  do {                                                                     \
    const ::ostrel::vm::test::Outcome o_ = (outcome);                      \
    EXPECT_FALSE(o_.ok) << o_;                                             \
    EXPECT_EQ(o_.code, (expectedCode)) << o_;                              \
    EXPECT_EQ(o_.text, (expectedText)) << o_;                              \
    EXPECT_EQ(o_.pos, uint32_t(expectedPos)) << o_;                        \
    EXPECT_EQ(o_.status, ::ostrel::vm::stPaused) << o_;                    \
  } while (0)

}  // namespace ostrel::vm::test
