// The executor's internal form of a procedure and its exception frames.
//
// Each internal procedure is translated, on first use, into runs of XIns: one XIns per
// instruction with its operands decoded, constants decoded once into a pool, global variables
// resolved to their addresses and jump and try targets resolved to XIns pointers. A run is a
// straight sequence from one code position to the next instruction that ends the flow (or to a
// position already translated, reached through a Link); runs are allocated once and never move,
// so XIns pointers stay valid until the executor unloads. `starts` and `startAt` give the XIns
// that starts at each translated position, so return addresses, pending returns and try
// positions, which the executor keeps as code positions, find their instruction in two steps; a
// jump into the middle of an instruction simply starts another run there, decoding from that
// byte as the code says.
//
// Rules that keep this equivalent to decoding as the code runs:
// 1. Translation never fails and never reports: an instruction that cannot be decoded, or whose
//    operands break a rule that does not depend on the run (a global index out of range, a
//    constant where a variable is needed, a bad type index), becomes a Fail that reports that
//    error when, and only when, it is executed, after resolving the operands before it in order.
// 2. Errors are reported at the position after the instruction (XIns::end), or, for one that
//    cannot be decoded, at the position where decoding stopped.
// 3. A pooled constant is never written: instructions that change their operand in place check
//    its type and leave a constant alone, which is what changing a fresh temporary came to.
// 4. A slot's type is fixed when it is pushed, and the slots above the frame base are pushed and
//    popped only by the procedure's own instructions (calls and host procedures leave the stack as
//    they found it). So in a procedure without exception blocks, whose stack nothing cuts back
//    behind its code, every path from the entry to an instruction leaves the same slots there
//    when the code is sound; where they agree, an operand naming one gets its type at
//    translation. The slot itself is still found by index and checked against the stack's
//    count, so a superinstruction that has not pushed its temporary still fails to resolve it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ostrel/vm/Exec.h"

namespace ostrel::vm {

// Internal operations. One per opcode, plus the forms translation produces.
#define OSTREL_XOPS(X)                                                                          \
  X(Assign) X(Calc) X(Push) X(PushVar) X(Pop) X(Call) X(Goto) X(CondGoto) X(CondNotGoto)       \
  X(Return) X(PushType) X(Compare) X(CallVar) X(SetPointer) X(BoolNot) X(Negate) X(SetFlag)    \
  X(FlagGoto) X(PushTry) X(PopTry) X(IntNot) X(SetPointerToCopy) X(Inc) X(Dec) X(PopGoto)      \
  X(Pop2Goto) X(Leave) X(Nop)                                                                   \
  /* translation forms */                                                                       \
  X(InvalidOpcode)    /* a byte that is no opcode: "Invalid Opcode" */                          \
  X(Fail)             /* resolve o[0..count) in order, then report arg as an error at end */    \
  X(OutOfRange)       /* the position is past the code: "Out Of Range" at end */                \
  X(Link)             /* continue at target (the run met code already translated) */            \
  X(CallExternal)     /* opCall of a host procedure: arg is the procedure index */              \
  /* superinstructions: the first instruction of a sequence (ExecRun.cpp, rule 5) */            \
  X(IfCompare)        /* PushType, Compare into it, SetFlag, Pop, FlagGoto */                   \
  X(IfValue)          /* PushType, Assign into it, SetFlag, Pop, FlagGoto */                    \
  X(IfNotValue)       /* PushType, Assign into it, BoolNot, SetFlag, Pop, FlagGoto */           \
  X(CompareBranch)    /* Compare into t, arg Pops, CondGoto or CondNotGoto on t */              \
  X(CompareFlag)      /* Compare into t, arg Pops, SetFlag t, Pop, FlagGoto */                  \
  X(PushIndex)        /* PushType i, PushType t, Assign t, sub Calcs of t, Assign i, t, Pop */  \
  X(PushExpr)         /* PushType t, Assign t, sub Calcs of t, then (arg) kExprEnd... */        \
  X(CalcGlobal32)     /* Calc of a global 32-bit integer by one (or a constant) of its code */  \
  X(PushAssign)       /* PushType, Assign into it */                                            \
  X(PopN)             /* arg Pops */                                                            \
  X(IncGoto)          /* Inc, Goto */                                                           \
  X(GotoReturn)       /* a Goto whose target is a Return */                                     \
  X(CompareInto)      /* PushType t, Compare into t, Calc Or/And of a variable by t, Pop */     \
  X(RangeInto)        /* two Compares into t and u, Calc And/Or t, u, Pop, Calc Or/And d, t, Pop */ \
  X(CallBuiltin)      /* CallExternal of a built-in whose common case runs in line (sub) */     \
  X(ElementRead)      /* PushType p, SetPointer p, x, sub SetPointer p, p[i], Assign/Calc, Pop */ \
  X(PointerChain)     /* PushType p, SetPointer p, x, sub SetPointer p, p[i] */              \
  X(ElementFolded)    /* ElementRead whose path is folded (XIns::path) */                    \
  X(PointerFolded)    /* PointerChain whose path is folded (XIns::path) */

enum XOp : uint16_t {
#define OSTREL_XOP_ROW(name) x##name,
  OSTREL_XOPS(OSTREL_XOP_ROW)
#undef OSTREL_XOP_ROW
  kXOpCount
};

enum class XMode : uint8_t {
  Static,         // base.addr / base.type: a global's value, a pooled constant or a fixed element
  StaticPointer,  // the same, of a by-reference type (followed at run time where operands are)
  StackLocal,     // base.off: call-stack slot frameBase + off, above the frame base
  StackTyped,     // StackLocal whose slot has the type base.type on every path (no by-reference type)
  StackParam,     // the same at or below the frame base (parameters, the return address)
  ElemConst,      // element `element` of the variable `base`
  ElemVar,        // element of `base` numbered by the variable `index`
  ElemStatic,     // ElemVar whose base is a global static array (base.type its type)
};

// A variable reference: a global (type set, addr its value) or a call-stack slot (type nullptr).
struct XVar {
  const TPSTypeRec* type;
  union {
    uint8_t* addr;
    uint32_t off;  // added to the frame base in 32 bits: ref - kFrameBaseRef
  };
};

struct XOperand {
  XVar base;
  XVar index;        // ElemVar
  uint32_t element;  // ElemConst
  XMode mode;
  bool isConst;      // a pooled constant (Static)
  uint8_t indexCode; // ElemVar, ElemStatic: the small-integer code of an index slot of known type (rule 4), else 0
};

// Where a pointer chain leads, folded at translation when every type on the way is known: the
// base (a global, or a frame slot of known type), then fields and constant elements as byte
// offsets, and up to three indexed steps into dynamic or static arrays. The index of a step is a
// constant element number, a frame slot of a known small-integer type or such a global.
enum class XIndexFrom : uint8_t { Constant, Slot, Global };

struct XPathStep {
  uint32_t size;    // of an element
  uint32_t count;   // elements of a static array; 0: a dynamic array
  uint32_t offset;  // added once the element is found
  XIndexFrom from;
  uint8_t code;     // the index's small-integer code (Slot, Global)
  union {
    uint32_t number;  // Constant
    uint32_t off;     // Slot: frame offset
    const uint8_t* addr;  // Global
  };
};

struct XPath {
  XVar base;                // a global (type set) or a frame slot (by frame offset)
  const TPSTypeRec* type;   // of what the path leads to
  uint32_t offset;          // within the base, before the first step
  uint8_t steps;
  // PointerFolded: nothing from the chain to its pointer's Pop can free what the pointer leads
  // to (no call, no write that releases more than a string), so it holds no array reference.
  bool borrow;
  XPathStep step[3];
};

struct XTry {
  uint32_t pos[4];  // finally, except, second finally, end: absolute, kTryAbsent when absent
  const struct XIns* at[4];
};

struct XIns {
  uint16_t op;      // XOp
  uint8_t sub;      // calc / compare operation, opPopTry kind, opSetFlag invert; Fail: flags
  uint8_t count;    // operands decoded (Fail: operands to resolve before reporting)
  uint32_t pos;     // of the opcode byte
  uint32_t end;     // after the instruction: error position, return position
  uint32_t arg;     // procedure index, type index, Fail error code
  union {  // one of these, by the instruction's opcode
    const XIns* target;                // a jump, Link, opLeave
    const TPSTypeRec* type;            // opPushType
    struct TPSTranslatedProc* callee;  // opCall of an internal procedure
  };
  union {
    XOperand o[3];
    XTry tr;
    XPath path;  // ElementFolded, PointerFolded (a PushType has no operands)
  };
};

// Built-ins whose common case the run loop does in line (XIns::sub of CallBuiltin); anything
// else about the call (other types, a bad index, a missing slot) goes to the built-in itself.
enum InlineBuiltin : uint8_t {
  kInlineNone, kInlineInc, kInlineDec, kInlineLength, kInlineStrGet, kInlineWStrGet, kInlineLow, kInlineHigh,
  kInlineSqrt
};

// How a PushExpr sequence ends (XIns::arg): the temporary stays on the stack, or it is
// calculated into or assigned to a variable and popped.
inline constexpr uint32_t kExprStays = 0;
inline constexpr uint32_t kExprCalcInto = 1;
inline constexpr uint32_t kExprAssignTo = 2;

// Fail flags (XIns::sub): how the operands before the failure are resolved.
inline constexpr uint8_t kFailNoDeref = 1;

static_assert(sizeof(XIns) == 144, "an instruction's size shows in every translated routine");

// A constant decoded once for a procedure. Owns the value and a tcPChar constant's characters.
struct XConst {
  explicit XConst(const TPSTypeRec* t);
  ~XConst();
  XConst(const XConst&) = delete;
  XConst& operator=(const XConst&) = delete;
  const TPSTypeRec* type;
  std::unique_ptr<uint8_t[]> value;
  std::string pchar;
};

struct XRun {
  std::unique_ptr<XIns[]> ins;
  size_t count = 0;
};

struct TPSTranslatedProc {
  const TPSInternalProcRec* proc = nullptr;
  uint32_t procNo = 0;
  uint32_t length = 0;
  // The instruction starting at each translated position, in position order, and by position
  // the number of that entry plus one (0: none): two bytes for each byte of code rather than the
  // eight of a pointer. A procedure of more than 65535 instructions is searched instead.
  std::vector<const XIns*> starts;
  std::vector<uint16_t> startAt;
  std::vector<XRun> runs;
  std::vector<std::unique_ptr<XConst>> constants;
  std::vector<std::pair<uint32_t, const XIns*>> outOfRange;  // positions past the code
  const XIns* entry = nullptr;  // position 0
  bool slotsTyped = false;      // typeFrameSlots gave operands their slots' types

  // The instruction that starts at pos; nullptr when none is translated there.
  const XIns* find(uint32_t pos) const {
    if (startAt.empty()) return search(pos);
    return pos < startAt.size() && startAt[pos] != 0 ? starts[startAt[pos] - 1u] : nullptr;
  }
  const XIns* search(uint32_t pos) const;
  // The memory this translation holds, in bytes.
  size_t bytes() const;
};

// Positions of a frame's parts: absolute, or one of these.
inline constexpr int64_t kPartAbsent = -1;
inline constexpr int64_t kExceptRunning = -2;

// One active opPushTry.
struct TPSExceptionFrame {
  TPSTranslatedProc* proc = nullptr;  // nullptr: a frame of no procedure
  uint32_t startPos = 0;              // of its opPushTry: the block is startPos up to endPos
  uint32_t frameBase = kNoPosition;
  size_t stackCount = 0;
  int64_t finallyPos = kPartAbsent;
  int64_t exceptPos = kPartAbsent;
  int64_t finally2Pos = kPartAbsent;
  int64_t endPos = kPartAbsent;
  const XIns* finallyAt = nullptr;
  const XIns* exceptAt = nullptr;
  const XIns* finally2At = nullptr;
  const XIns* endAt = nullptr;
  TPSExceptionInfo caught;  // what the except part handles
  // While a finally part runs, the pending return and the pending error it was entered with:
  // whatever the part does (calls that exit, errors it catches), it ends the way it began.
  bool saved = false;
  uint32_t savedReturn = kNoPosition;
  TPSExceptionInfo savedError;
};

// Superinstructions (rule 5 of ExecRun.cpp): after a run is decoded, the first instruction of
// each sequence below gets the combined operation; the instructions of the sequence stay where
// they are (the combined one reads them), so every position still starts its own instruction.
void fuseRun(XIns* run, size_t count);
// The operation a superinstruction starts with (the operation itself for any other).
uint16_t singleOp(uint16_t op);

// Once a procedure is translated from its entry: where every path from the entry leaves the same
// slots above the frame base at an instruction, its StackLocal operands become StackTyped (rule 4).
// untypeFrameSlots undoes it, for code reached some other way.
void typeFrameSlots(TPSTranslatedProc& tp);
void untypeFrameSlots(TPSTranslatedProc& tp);
// Once the slots are typed: ElementRead and PointerChain sequences whose every type is known get
// their path folded (ElementFolded, PointerFolded). untypeFrameSlots undoes it too.
void foldElementPaths(TPSTranslatedProc& tp);

// Translates the procedure's code starting at `pos` (if not yet done) and returns the
// instruction there; a position at or past the end gives an OutOfRange instruction for it.
// `all` holds the translation records of every procedure by number; the records of procedures
// the code calls are created (empty) on the way.
using TranslatedProcs = std::vector<std::unique_ptr<TPSTranslatedProc>>;
const XIns* translateAt(TPSExec& exec, TranslatedProcs& all, TPSTranslatedProc& tp, uint32_t pos);
// The translation record of an internal procedure (created empty).
std::unique_ptr<TPSTranslatedProc> newTranslatedProc(const TPSInternalProcRec& proc,
                                                     uint32_t procNo);

}  // namespace ostrel::vm
