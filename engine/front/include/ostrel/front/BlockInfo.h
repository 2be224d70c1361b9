#pragma once

// Statement blocks and the loop state that the statement compiler keeps while it writes code.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ostrel/front/Values.h"

namespace ostrel::front {

class TPSInternalProcedure;

// What opened a block, and so what ends it.
enum class TPSBlockType : std::uint8_t {
  bkMainBody = 0,       // main BEGIN; END then "."
  bkRoutineBody = 1,    // a routine's BEGIN; END then ";"
  bkBeginEnd = 2,       // nested BEGIN; END
  bkStatement = 3,      // one statement (loop bodies, ELSE branches, WITH bodies, CASE ... ELSE)
  bkThenStatement = 4,  // one statement; ELSE also ends it (THEN branches, CASE branches)
  bkRepeatBody = 5,     // REPEAT; UNTIL
  bkTryPart = 6,        // TRY; EXCEPT or FINALLY
  bkHandlerPart = 7,    // EXCEPT or FINALLY part; END, EXCEPT or FINALLY
};

// A WITH binding: the pointer temporary that designates the bound record or object.
struct TPSWithBinding {
  std::unique_ptr<TPSValue> Pointer;
  TPSType* Type = nullptr;  // the record or class type it points to
};

// A name that a block gives to one of its temporaries: the E of `on E: Exception do`.
struct TPSNamedTemp {
  std::string Name;  // upper case
  std::uint32_t LocalNo = 0;
  TPSType* Type = nullptr;
};

class TPSBlockInfo {
 public:
  TPSBlockInfo(TPSInternalProcedure& proc, std::uint32_t procNo, TPSBlockInfo* parent, TPSBlockType type)
      : Proc(&proc), ProcNo(procNo), Parent(parent), SubType(type) {}

  TPSInternalProcedure* Proc;
  std::uint32_t ProcNo;
  TPSBlockInfo* Parent;
  TPSBlockType SubType;
  std::vector<TPSWithBinding> WithList;
  std::vector<TPSNamedTemp> Names;
};

// A jump whose offset waits for its target.
struct TPSPendingJump {
  std::uint32_t Field = 0;  // position of the 4-byte offset
  std::uint32_t End = 0;    // the offset counts from here (the end of the instruction)
  std::uint32_t Pops = 0;   // temporaries to drop once the try blocks are left (through a pad)
};

// Saved and reset around every loop, restored after it. Break and continue drop exactly the
// temporaries allocated since their target, whatever opened them (CASE, WITH, nested statements).
struct TPSLoopState {
  bool InLoop = false;
  std::vector<TPSPendingJump> BreakList;
  std::vector<TPSPendingJump> ContinueList;
  std::uint32_t BreakDepth = 0;     // temporaries alive at the break target
  std::uint32_t ContinueDepth = 0;  // temporaries alive at the continue target
  std::uint32_t TryDepth = 0;       // try statements open inside the loop
  std::uint32_t TryTempDepth = 0;   // temporaries alive when the outermost of them opened
};

}  // namespace ostrel::front
