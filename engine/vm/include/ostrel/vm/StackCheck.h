// The stack-balance check: walks every internal procedure of a container and works out the call
// stack's depth (slots above the frame's return address) before each instruction, following every
// path through the code. It finds code that the executor would run with a stack that does not match
// what the compiler believed: a temporary popped twice or never, a jump that lands with another
// depth than the fall-through path, a call with fewer pushed slots than its callee takes.
//
// Stack effects: opPush, opPushVar, opPushType +1; opPop -1; opPopGoto -1 and opPop2Goto -2 before
// their jump; everything else 0. Calls take their arguments and result reference from the caller's
// slots and leave them there (the caller pops them afterwards), so a call has no effect of its own
// but needs at least as many slots as its callee's parameters, plus one for a function's result.
// An opPushTry passes its depth to each part it names (an error unwinds the stack to that depth
// before a finally or except part runs) and to the end of its block. An opLeave lands with the
// depth the outermost try block it leaves was entered with (leaving a block drops the slots
// pushed inside it); without a block to leave it is a plain jump.
//
// Findings (each names the procedure and the byte position of the instruction):
//   - two paths reach one instruction with different depths;
//   - an instruction would take the depth below zero;
//   - an opReturn is reached with a depth other than the procedure's expected one: its declared
//     locals, which stay on the stack until the return removes them (0 unless given), or inside
//     try blocks the depth the innermost block was entered with (its finally parts still use the
//     temporaries alive then);
//   - a call with fewer slots than its callee needs;
//   - a jump or try part outside the code or into the middle of an instruction, code that runs
//     past its end, an instruction that does not decode.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "ostrel/vm/ContainerReader.h"

namespace ostrel::vm {

struct StackIssue {
  uint32_t ProcNo = 0;
  std::string ProcName;  // the export name, or "proc N" without one
  uint32_t Pos = 0;      // of the instruction the finding is about
  std::string Text;

  // "<name> at <pos>: <text>"
  std::string Describe() const;
};

struct StackCheckReport {
  ContainerError Format;  // the container's format error; nothing was checked then
  std::vector<StackIssue> Issues;

  bool Ok() const { return !Format && Issues.empty(); }
  // Every finding on a line of its own (the format error first).
  std::string Text() const;
};

// The depth an opReturn must find in each procedure, by procedure number; procedures beyond the
// vector's end (and external ones) expect 0.
using ReturnDepths = std::vector<uint32_t>;

// Checks every internal procedure of the container.
StackCheckReport checkStackBalance(std::span<const uint8_t> container,
                                   const ReturnDepths& returnDepths = {});

}  // namespace ostrel::vm
