#pragma once

// Statement blocks and the loop state that the statement compiler keeps while it writes code.

#include <cstdint>
#include <memory>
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

class TPSBlockInfo {
 public:
  TPSBlockInfo(TPSInternalProcedure& proc, std::uint32_t procNo, TPSBlockInfo* parent, TPSBlockType type)
      : Proc(&proc), ProcNo(procNo), Parent(parent), SubType(type) {}

  TPSInternalProcedure* Proc;
  std::uint32_t ProcNo;
  TPSBlockInfo* Parent;
  TPSBlockType SubType;
  std::vector<TPSWithBinding> WithList;
};

// Saved and reset around every loop and CASE, restored after it.
struct TPSLoopState {
  bool InLoop = false;
  std::vector<std::uint32_t> BreakList;     // positions of jump fields to patch
  std::vector<std::uint32_t> ContinueList;
  std::uint32_t WithDepth = 0;     // WITH pointer temporaries opened inside the loop
  std::uint32_t TryDepth = 0;      // open TRY guarded parts
  std::uint32_t FinallyDepth = 0;  // open finally parts that follow an EXCEPT
};

}  // namespace ostrel::front
