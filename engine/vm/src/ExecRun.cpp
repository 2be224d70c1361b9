// Running loaded code: the run loop over translated procedures, calls and returns, exception
// frames, errors and host exceptions.
//
// Rules of the loop:
// 1. Slot addresses never move (Stack.h), so operand addresses taken before a push stay valid;
//    a call-stack slot is always found again by index from the frame base, never cached across
//    an instruction.
// 2. Everything that can run foreign code (host procedures, hooks, value routines that may
//    throw) goes through an out-of-line helper that catches every exception and returns where
//    the loop continues; the loop itself never throws.
// 3. After anything that may have run host code the loop checks the status: RequestStop and
//    RequestPause take effect there, and an unwind decided by RaiseScriptError continues there.
// 4. Errors raised while host code is on the native stack (a host procedure, a hook, the error
//    notification) only record the error; the frames are unwound after it returns, so the slots
//    it works on stay valid for as long as it runs.
// 5. A superinstruction does the work of its whole sequence only on its fast path, where the
//    outcome is the sequence's outcome without error (types it handles, operands that resolve,
//    a push that fits). Anything else runs the first instruction of the sequence as it is and
//    goes on from there, so errors and their positions stay those of the single instructions.
//    With an instruction hook set every instruction runs on its own, so the hook sees each one.
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "ExecInternal.h"
#include "ValueOps.h"
#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"

// Threaded dispatch (computed goto) where the compiler has it; OSTREL_PORTABLE_DISPATCH (the CMake
// option of that name) selects the switch loop every compiler understands.
#if defined(__GNUC__)
#define OSTREL_LIKELY(x) __builtin_expect(!!(x), 1)
#define OSTREL_UNLIKELY(x) __builtin_expect(!!(x), 0)
#define OSTREL_INLINE inline __attribute__((always_inline))
#if !defined(OSTREL_PORTABLE_DISPATCH)
#define OSTREL_THREADED_DISPATCH 1
#endif
#else
#define OSTREL_LIKELY(x) (x)
#define OSTREL_UNLIKELY(x) (x)
#define OSTREL_INLINE inline
#endif

namespace ostrel::vm {
namespace {

constexpr uint32_t kNoSlot = 0xFFFFFFFF;

// A resolved operand: where the value is and its type (two registers).
struct Ref {
  uint8_t* p;
  const TPSTypeRec* t;
};

// What keeps a resolved value alive, for a by-reference slot made of it: the call-stack slot it
// lies in, or the Keep word of the pointer or the array block it was reached through.
struct Holder {
  uint32_t slot = kNoSlot;
  uintptr_t keep = 0;
};

// A failure converted from an exception.
struct Fault {
  TIFException code = ErNoError;
  std::string param;
  std::exception_ptr object;
  bool located = false;  // EPSException: its own procedure and position
  uint32_t procNo = kNoPosition;
  uint32_t pos = kNoPosition;
};

// Call only inside a catch block.
Fault currentFault() {
  Fault f;
  f.object = std::current_exception();
  try {
    throw;
  } catch (const EPSException& e) {
    f.code = erCustomError;
    f.param = e.what();
    f.located = true;
    f.procNo = e.ProcNo;
    f.pos = e.Pos;
  } catch (const DivideByZeroError&) {
    f.code = ErDivideByZero;
  } catch (const MathError&) {
    f.code = ErMathError;
  } catch (const std::bad_alloc&) {
    f.code = erOutOfMemory;
  } catch (const std::length_error&) {
    f.code = erOutOfMemory;
  } catch (const std::exception& e) {
    f.code = erException;
    f.param = e.what();
  } catch (...) {
    f.code = erException;
  }
  return f;
}

// Same-code values whose assignment is a plain copy of their bytes.
constexpr bool plainCopyCode(uint8_t c) {
  return (c >= tcU8 && c <= tcExtended) || c == tcS64 || c == tcChar || c == tcWideChar ||
         c == tcCurrency || c == tcClass || c == tcProcPtr;
}

OSTREL_INLINE bool isSmallInt(uint8_t c) { return c >= tcU8 && c <= tcS32; }

OSTREL_INLINE int64_t readSmallInt(const void* p, uint8_t c) {
  switch (c) {
    case tcU8: return load<uint8_t>(p);
    case tcS8: return load<int8_t>(p);
    case tcU16: return load<uint16_t>(p);
    case tcS16: return load<int16_t>(p);
    case tcU32: return load<uint32_t>(p);
    default: return load<int32_t>(p);
  }
}

OSTREL_INLINE bool intLike(uint8_t c) { return (c >= tcU8 && c <= tcS32) || c == tcS64; }
OSTREL_INLINE bool charLike(uint8_t c) { return c == tcChar || c == tcWideChar; }
// Reals of eight bytes (Extended is a Double here).
OSTREL_INLINE bool isDouble(uint8_t c) { return c == tcDouble || c == tcExtended; }

// Codes that compare by their ordinal values: integers with integers, characters with characters.
OSTREL_INLINE bool ordinalPair(uint8_t a, uint8_t b) {
  return (intLike(a) && intLike(b)) || (charLike(a) && charLike(b));
}

// The ordinal value of an integer or a character.
OSTREL_INLINE int64_t readIntLike(const void* p, uint8_t c) {
  switch (c) {
    case tcS32: return load<int32_t>(p);
    case tcS64: return load<int64_t>(p);
    case tcChar: return load<uint8_t>(p);
    case tcWideChar: return load<uint16_t>(p);
    default: return readSmallInt(p, c);
  }
}

template <class T>
OSTREL_INLINE bool compareInts(uint8_t op, T a, T b) {
  switch (op) {
    case cmpGE: return a >= b;
    case cmpLE: return a <= b;
    case cmpGT: return a > b;
    case cmpLT: return a < b;
    case cmpNE: return a != b;
    default: return a == b;
  }
}

OSTREL_INLINE void storeSmallInt(void* p, uint8_t c, uint32_t v) {
  switch (c) {
    case tcU8:
    case tcS8: store(p, uint8_t(v)); return;
    case tcU16:
    case tcS16: store(p, uint16_t(v)); return;
    default: store(p, v); return;
  }
}

// A plain copy of a scalar of 1 to 24 bytes (may overlap when d == s).
inline void copyScalar(uint8_t* d, const uint8_t* s, uint32_t size) {
  switch (size) {
    case 1: *d = *s; return;
    case 2: store(d, load<uint16_t>(s)); return;
    case 4: store(d, load<uint32_t>(s)); return;
    case 8: store(d, load<uint64_t>(s)); return;
    default: std::memmove(d, s, size); return;
  }
}

}  // namespace

// The run loop and everything that changes where it continues. A friend of TPSExec.
class TPSRunner {
public:
  static void loop(TPSExec& ex, const XIns* pc, bool skipHook);

  // ---- Procedures ------------------------------------------------------------------------------

  static TPSTranslatedProc* translated(TPSExec& ex, uint32_t procNo) {
    auto& slot = ex.translated_[procNo];
    if (!slot) slot = newTranslatedProc(*static_cast<const TPSInternalProcRec*>(ex.procs_[procNo].get()), procNo);
    return slot.get();
  }

  // The instruction at pos in tp; nullptr when memory runs out translating it.
  static const XIns* at(TPSExec& ex, TPSTranslatedProc& tp, uint32_t pos) {
    if (const XIns* x = tp.find(pos)) return x;
    try {
      return translateAt(ex, ex.translated_, tp, pos);
    } catch (const std::bad_alloc&) {
      return nullptr;
    } catch (const std::length_error&) {
      return nullptr;
    }
  }

  static void makeCurrent(TPSExec& ex, TPSTranslatedProc* tp) {
    ex.current_ = tp;
    ex.currentProc_ = tp->proc;
    ex.currentProcNo_ = tp->procNo;
  }

  // ---- Errors ----------------------------------------------------------------------------------

  // Raises an error found by the loop at instruction pc and returns where the loop continues
  // (nullptr: it ends).
  static const XIns* fail(TPSExec& ex, const XIns* pc, TIFException code, std::string param = {},
                          std::exception_ptr object = {}) {
    ex.currentPos_ = pc->end;
    return raise(ex, ex.currentProcNo_, pc->end, code, std::move(param), std::move(object), true);
  }

  static const XIns* failWith(TPSExec& ex, const XIns* pc, Fault&& f) {
    ex.currentPos_ = pc->end;
    if (f.located)
      return raise(ex, f.procNo, f.pos, f.code, std::move(f.param), std::move(f.object), true);
    return raise(ex, ex.currentProcNo_, pc->end, f.code, std::move(f.param), std::move(f.object), true);
  }

  static const XIns* raise(TPSExec& ex, uint32_t procNo, uint32_t pos, TIFException code,
                           std::string param, std::exception_ptr object, bool notify) {
    if (notify) notifyError(ex, TPSExceptionInfo{code, param, procNo, pos, object});
    ex.raiseTarget_ = nullptr;
    try {
      ex.RaiseScriptError(procNo, pos, code, std::move(param), std::move(object));
    } catch (...) {
      // A throwing override cannot stop the error: record it as raised.
      ex.exception_ = TPSExceptionInfo{code, {}, procNo, pos, std::current_exception()};
    }
    // An override that recorded the error without the base still gets it handled; one that
    // withdrew it ends the run (there is no instruction to go on with).
    ex.raiseDeferred_ = ex.exception_.Code != ErNoError;
    return afterHost(ex, nullptr);
  }

  static void notifyError(TPSExec& ex, const TPSExceptionInfo& info) {
    if (!ex.errorNotification_) return;
    ++ex.hostDepth_;
    try {
      ex.errorNotification_(ex, info);
    } catch (...) {
      // The notification is an observer; what it throws changes nothing.
    }
    --ex.hostDepth_;
  }

  // After host code returned: unwind what it raised, then see whether the loop goes on at
  // `next`, at a handler, or not at all.
  static const XIns* afterHost(TPSExec& ex, const XIns* next) {
    if (ex.raiseDeferred_) {
      ex.raiseDeferred_ = false;
      unwind(ex);
      next = static_cast<const XIns*>(ex.raiseTarget_);
    }
    if (ex.status_ != stRunning) {
      ex.resumeAt_ = next;
      return nullptr;
    }
    return next;
  }

  // Step 3 of raising: the innermost frame that takes the error continues the run.
  static void unwind(TPSExec& ex) {
    ex.raiseTarget_ = nullptr;
    if (ex.exception_.Code == ErNoError) return;
    // Inside a script call made by host code only its own frames take the error; the rest is
    // for the code around the host call, once the host code has returned.
    while (ex.frames_.size() > ex.frameFloor_) {
      TPSExceptionFrame& f = ex.frames_.back();
      ex.callStack_.PopTo(f.stackCount);
      if (f.proc == nullptr) {
        ex.frames_.pop_back();
        ex.frameBase_ = kNoPosition;
        continue;
      }
      makeCurrent(ex, f.proc);
      ex.frameBase_ = f.frameBase;
      if (f.finallyPos >= 0) {
        f.finallyPos = kPartAbsent;
        enterFinally(ex, f);
        ex.raiseTarget_ = f.finallyAt;
        return;
      }
      if (f.exceptPos >= 0) {
        f.exceptPos = kExceptRunning;
        f.caught = std::move(ex.exception_);
        ex.exception_ = TPSExceptionInfo{};
        ex.raiseTarget_ = f.exceptAt;
        return;
      }
      if (f.finally2Pos >= 0) {
        f.finally2Pos = kPartAbsent;
        enterFinally(ex, f);
        ex.raiseTarget_ = f.finally2At;
        return;
      }
      ex.frames_.pop_back();
    }
    if (ex.scriptCallDepth_ > 0) return;  // CallScriptProc hands it to the host call
    // Nobody takes it: the run ends, the call stack left as it was for inspection.
    if (ex.status_ != stNotLoaded) ex.status_ = stPaused;
    ex.runEnded_ = true;
  }

  // A finally part runs with a clean slate and ends the way it began (ExecInternal.h).
  static void enterFinally(TPSExec& ex, TPSExceptionFrame& f) {
    f.saved = true;
    f.savedReturn = ex.pendingReturn_;
    f.savedError = std::move(ex.exception_);
    ex.pendingReturn_ = kNoPosition;
    ex.exception_ = TPSExceptionInfo{};
  }

  static void leaveFinally(TPSExec& ex, TPSExceptionFrame& f) {
    if (!f.saved) return;
    f.saved = false;
    ex.pendingReturn_ = f.savedReturn;
    ex.exception_ = std::move(f.savedError);
    f.savedError = TPSExceptionInfo{};
  }

  // ---- Instructions with control flow ---------------------------------------------------------

  // A part of frame f, by its position in the current procedure.
  static const XIns* part(TPSExec& ex, const TPSExceptionFrame& f, int64_t pos, const XIns* cached) {
    if (f.proc == ex.current_) return cached;
    return at(ex, *ex.current_, uint32_t(pos));
  }

  // Enters a finally part of frame f (its position field `pos`, cached `at`), clearing the field
  // so that the part runs once.
  static const XIns* intoFinally(TPSExec& ex, TPSExceptionFrame& f, int64_t& pos, const XIns* at,
                                 const XIns* pc) {
    const XIns* to = part(ex, f, pos, at);
    pos = kPartAbsent;
    enterFinally(ex, f);
    return to ? to : fail(ex, pc, erOutOfMemory);
  }

  static const XIns* popTry(TPSExec& ex, const XIns* pc) {
    if (ex.frames_.size() <= ex.frameFloor_) return fail(ex, pc, ErOutOfRange);
    TPSExceptionFrame& f = ex.frames_.back();
    const XIns* to;
    switch (pc->sub) {
      case kEndGuarded:
        if (f.finallyPos >= 0) return intoFinally(ex, f, f.finallyPos, f.finallyAt, pc);
        if (f.finally2Pos >= 0) {
          // Cleared on the way in, like every finally part, so an error inside it does not run
          // it again.
          f.exceptPos = kPartAbsent;
          return intoFinally(ex, f, f.finally2Pos, f.finally2At, pc);
        }
        return endFrame(ex, pc);
      case kEndFinally:
        leaveFinally(ex, f);
        if (ex.exception_.Code != ErNoError && f.exceptPos >= 0) {
          to = part(ex, f, f.exceptPos, f.exceptAt);
          f.caught = std::move(ex.exception_);
          ex.exception_ = TPSExceptionInfo{};
          f.exceptPos = kExceptRunning;
          return to ? to : fail(ex, pc, erOutOfMemory);
        }
        if (f.finally2Pos >= 0) return intoFinally(ex, f, f.finally2Pos, f.finally2At, pc);
        return endFrame(ex, pc);
      case kEndExcept:
        f.exceptPos = kPartAbsent;
        f.caught = TPSExceptionInfo{};
        if (f.finally2Pos >= 0) return intoFinally(ex, f, f.finally2Pos, f.finally2At, pc);
        return endFrame(ex, pc);
      case kEndSecondFinally:
        leaveFinally(ex, f);
        return endFrame(ex, pc);
      default:
        return pc + 1;
    }
  }

  // The innermost frame is done: a pending error goes on, else a pending return, else the code
  // after the block.
  static const XIns* endFrame(TPSExec& ex, const XIns* pc) {
    const TPSExceptionFrame& f = ex.frames_.back();
    const int64_t endPos = f.endPos;
    const XIns* endAt = endPos < 0 ? nullptr : part(ex, f, endPos, f.endAt);
    ex.frames_.pop_back();
    if (ex.exception_.Code != ErNoError) {
      // Raised again as it was: same procedure, position, parameter and host object.
      TPSExceptionInfo e = std::move(ex.exception_);
      ex.exception_ = TPSExceptionInfo{};
      return raise(ex, e.ProcNo, e.Pos, e.Code, std::move(e.Param), std::move(e.Object), false);
    }
    const XIns* to;
    if (ex.pendingReturn_ != kNoPosition) to = at(ex, *ex.current_, ex.pendingReturn_);
    else if (endPos < 0) to = at(ex, *ex.current_, kNoPosition);  // no end part: past the code
    else to = endAt;
    return to ? to : fail(ex, pc, erOutOfMemory);
  }

  static const XIns* pushTry(TPSExec& ex, const XIns* pc) {
    if (ex.frames_.size() >= TPSExec::kMaxExceptionFrames) return fail(ex, pc, erOutOfMemory);
    TPSExceptionFrame f;
    f.proc = ex.current_;
    f.startPos = pc->pos;
    f.frameBase = ex.frameBase_;
    f.stackCount = ex.callStack_.Count();
    int64_t* pos[4] = {&f.finallyPos, &f.exceptPos, &f.finally2Pos, &f.endPos};
    const XIns** ins[4] = {&f.finallyAt, &f.exceptAt, &f.finally2At, &f.endAt};
    for (int i = 0; i < 4; ++i) {
      *pos[i] = pc->tr.pos[i] == kTryAbsent ? kPartAbsent : int64_t(pc->tr.pos[i]);
      *ins[i] = pc->tr.at[i];
    }
    try {
      ex.frames_.push_back(std::move(f));
    } catch (const std::bad_alloc&) {
      return fail(ex, pc, erOutOfMemory);
    }
    return pc + 1;
  }

  // opLeave: a jump out of try blocks of the current call. The blocks are left innermost first,
  // the way opReturn leaves them: a block in its guarded part runs its finally part first (with
  // this instruction as the pending position, saved with the frame like a pending return, so
  // that when the part ends the instruction runs again and goes on with the next block); a
  // block whose except part runs runs its second finally part, if any; a block with nothing
  // left to run, or whose finally part is the one running, is dropped with what it saved. Each
  // block left drops the call-stack slots pushed since its opPushTry.
  // A block holds a position from its opPushTry (exclusive, for the target: jumping to the
  // opPushTry enters the block anew) up to its end position.
  static const XIns* leave(TPSExec& ex, const XIns* pc) {
    TPSStack& cs = ex.callStack_;
    while (!ex.frames_.empty()) {
      TPSExceptionFrame& f = ex.frames_.back();
      if (f.proc != ex.current_ || f.frameBase != ex.frameBase_) break;
      const uint64_t end = f.endPos < 0 ? uint64_t(ex.current_->length) : uint64_t(f.endPos);
      const bool holdsLeave = f.startPos <= pc->pos && pc->pos < end;
      const bool holdsTarget = f.startPos < pc->target->pos && pc->target->pos < end;
      if (!holdsLeave || holdsTarget) break;
      // Whatever the block pushed goes with it, as when an error unwinds it: after the last
      // block the slots alive at its opPushTry remain.
      cs.PopTo(f.stackCount);
      if (f.finallyPos >= 0 || f.finally2Pos >= 0) {
        const bool first = f.finallyPos >= 0;
        const XIns* to = first ? part(ex, f, f.finallyPos, f.finallyAt)
                               : part(ex, f, f.finally2Pos, f.finally2At);
        (first ? f.finallyPos : f.finally2Pos) = kPartAbsent;
        if (!first) {
          // Out of the except part (or past it): what it caught is done with.
          f.exceptPos = kPartAbsent;
          f.caught = TPSExceptionInfo{};
        }
        ex.pendingReturn_ = pc->pos;
        enterFinally(ex, f);
        return to ? to : fail(ex, pc, erOutOfMemory);
      }
      ex.frames_.pop_back();
    }
    ex.pendingReturn_ = kNoPosition;
    return pc->target;
  }

  static bool belongsToFrame(uint32_t frameBase, uint32_t current) {
    if (frameBase == current) return true;
    return frameBase != kNoPosition && (current == kNoPosition || frameBase > current);
  }

  static const XIns* doReturn(TPSExec& ex, const XIns* pc) {
    if (!ex.frames_.empty()) return returnThroughFrames(ex, pc);
    return leaveFrame(ex, pc);
  }

  // opReturn with exception frames open: finally parts of this frame run first.
  static const XIns* returnThroughFrames(TPSExec& ex, const XIns* pc) {
    ex.pendingReturn_ = pc->pos;
    TPSStack& cs = ex.callStack_;
    while (!ex.frames_.empty()) {
      TPSExceptionFrame& f = ex.frames_.back();
      if (!belongsToFrame(f.frameBase, ex.frameBase_)) break;
      cs.PopTo(f.stackCount);
      ex.frameBase_ = f.frameBase;
      if (f.finallyPos >= 0 || f.finally2Pos >= 0) {
        const bool first = f.finallyPos >= 0;
        const XIns* to = first ? part(ex, f, f.finallyPos, f.finallyAt)
                               : part(ex, f, f.finally2Pos, f.finally2At);
        (first ? f.finallyPos : f.finally2Pos) = kPartAbsent;
        enterFinally(ex, f);
        return to ? to : fail(ex, pc, erOutOfMemory);
      }
      ex.frames_.pop_back();
    }
    ex.pendingReturn_ = kNoPosition;
    return leaveFrame(ex, pc);
  }

  // The rest of opReturn: drop the frame's slots and continue where the call came from.
  static const XIns* leaveFrame(TPSExec& ex, const XIns* pc) {
    TPSStack& cs = ex.callStack_;
    if (ex.frameBase_ == kNoPosition) return endRun(ex);
    const uint32_t base = ex.frameBase_;
    if (base >= cs.Count() || cs[base]->Type->BaseType != tcReturnAddress)
      return fail(ex, pc, erOutOfStackRange);
    cs.PopTo(size_t(base) + 1);
    const auto ra = load<ReturnAddressValue>(cs[base]->value());
    cs.Pop();
    ex.frameBase_ = ra.FrameBase;
    if (ra.Proc == nullptr) {
      // The end of a procedure host code called (CallScriptProc); the outermost run never has
      // such a slot.
      if (ex.scriptCallDepth_ > 0) {
        ex.scriptCallReturned_ = true;
        return nullptr;
      }
      return endRun(ex);
    }
    const uint32_t procNo = ra.Proc->ProcNo;
    if (procNo >= ex.procs_.size() || ex.procs_[procNo].get() != ra.Proc || ra.Proc->IsExternal())
      return fail(ex, pc, ErInternalError);
    TPSTranslatedProc* tp = ex.translated_[procNo].get();
    if (tp == nullptr) {
      try {
        tp = translated(ex, procNo);
      } catch (const std::bad_alloc&) {
        return fail(ex, pc, erOutOfMemory);
      }
    }
    makeCurrent(ex, tp);
    const XIns* to = at(ex, *tp, ra.Position);
    return to ? to : fail(ex, pc, erOutOfMemory);
  }

  // The main procedure returned: the status goes back to what the run started from.
  static const XIns* endRun(TPSExec& ex) {
    ex.status_ = ex.entryStatus_;
    ex.runEnded_ = ex.entryStatus_ == stPaused;
    ex.resumeAt_ = nullptr;
    return nullptr;
  }

  static const XIns* callInternal(TPSExec& ex, const XIns* pc, uint32_t procNo) {
    TPSTranslatedProc* callee = pc->callee;
    if (callee == nullptr) {  // opCallVar
      try {
        callee = translated(ex, procNo);
      } catch (const std::bad_alloc&) {
        return fail(ex, pc, erOutOfMemory);
      }
    }
    const XIns* entry = callee->entry != nullptr ? callee->entry : at(ex, *callee, 0);
    if (entry == nullptr) return fail(ex, pc, erOutOfMemory);
    Slot* s = ex.callStack_.Push(ex.raType_);
    if (s == nullptr) return fail(ex, pc, erOutOfMemory);
    store(s->value(), ReturnAddressValue{ex.currentProc_, pc->end, ex.frameBase_});
    ex.frameBase_ = uint32_t(ex.callStack_.Count() - 1);
    makeCurrent(ex, callee);
    return entry;
  }

  static const XIns* callExternal(TPSExec& ex, const XIns* pc, uint32_t procNo) {
    auto* rec = static_cast<TPSExternalProcRec*>(ex.procs_[procNo].get());
    ex.currentPos_ = pc->end;
    bool ok = false;
    Fault fault;
    ++ex.hostDepth_;
    try {
      ok = rec->CallHandler != nullptr &&
           rec->CallHandler(ex, *rec, ex.globals_, ex.callStack_);
    } catch (...) {
      fault = currentFault();
    }
    --ex.hostDepth_;
    return afterCall(ex, pc, ok, std::move(fault));
  }

  static const XIns* callMethod(TPSExec& ex, const XIns* pc, const ProcPtrValue& m,
                                const TPSTypeRec* type) {
    ex.currentPos_ = pc->end;
    bool ok = false;
    Fault fault;
    ++ex.hostDepth_;
    try {
      const auto call = reinterpret_cast<TPSMethodCall>(m.Code);
      ok = call(ex, m.Object, *static_cast<const TPSTypeRec_ProcPtr*>(type), ex.callStack_);
    } catch (...) {
      fault = currentFault();
    }
    --ex.hostDepth_;
    return afterCall(ex, pc, ok, std::move(fault));
  }

  static const XIns* afterCall(TPSExec& ex, const XIns* pc, bool ok, Fault&& fault) {
    if (fault.code != ErNoError) {
      ex.raiseDeferred_ = false;  // the exception stands for whatever the handler raised
      return failWith(ex, pc, std::move(fault));
    }
    if (!ok && !ex.raiseDeferred_) return fail(ex, pc, erCouldNotCallProc);
    return afterHost(ex, pc + 1);
  }

  static const XIns* callVar(TPSExec& ex, const XIns* pc, const Ref& r) {
    if (r.t->BaseType != tcProcPtr) return fail(ex, pc, ErTypeMismatch);
    const auto v = load<ProcPtrValue>(r.p);
    if (v.ProcIndex == 0 && v.Code != nullptr) return callMethod(ex, pc, v, r.t);
    // Index 0 is nil (all three words zero), never procedure 0; the main body is not callable.
    if (v.ProcIndex == 0 || v.ProcIndex >= ex.procs_.size() || v.ProcIndex == ex.mainProc_)
      return fail(ex, pc, erOutOfProcRange);
    const auto procNo = uint32_t(v.ProcIndex);
    if (ex.procs_[procNo]->IsExternal()) return callExternal(ex, pc, procNo);
    return callInternal(ex, pc, procNo);
  }

  static const XIns* hook(TPSExec& ex, const XIns* pc) {
    ex.currentPos_ = pc->pos;
    ++ex.hostDepth_;
    try {
      ex.BeforeInstruction();
    } catch (...) {
      Fault f = currentFault();
      --ex.hostDepth_;
      ex.raiseDeferred_ = false;
      ex.currentPos_ = pc->pos;
      return raise(ex, ex.currentProcNo_, pc->pos, f.code, std::move(f.param), std::move(f.object), true);
    }
    --ex.hostDepth_;
    const XIns* next = afterHost(ex, pc);
    // Paused by the hook before this instruction: resuming runs it without asking the hook again,
    // or a hook that pauses at a place could never get past it.
    ex.resumeSkipsHook_ = next == nullptr && ex.resumeAt_ == pc;
    return next;
  }

  // ---- Operands --------------------------------------------------------------------------------

  // Follows a by-reference value; a nil or outlived one is "Null Pointer Exception".
  static TIFException deref(const TPSStack& cs, Ref& r, Holder* h = nullptr) {
    const auto pv = load<PointerValue>(r.p);
    if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !cs.ViewAlive(pv.Keep)))
      return erNullPointerException;
    r.p = static_cast<uint8_t*>(pv.Data);
    r.t = pv.Type;
    if (h != nullptr) *h = Holder{kNoSlot, viewKeepOf(pv)};
    return r.t->BaseType == tcReturnAddress ? erOutOfStackRange : ErNoError;
  }

  // A call-stack slot by frame offset; a return address is no variable. Locals (above the frame
  // base) are never return addresses, so only parameters are checked for it.
  template <bool Param>
  static OSTREL_INLINE TIFException stackVar(const TPSExec& ex, uint32_t off, Ref& r, Holder* h) {
    const uint32_t i = ex.frameBase_ + off;  // in 32 bits: -1 + n wraps to n - 1
    if (OSTREL_UNLIKELY(i >= ex.callStack_.Count())) return erOutOfStackRange;
    Slot* s = ex.callStack_[i];
    r.p = s->value();
    r.t = s->Type;
    if (h != nullptr) *h = Holder{i, 0};
    if (Param && r.t->BaseType == tcReturnAddress) return erOutOfStackRange;
    return ErNoError;
  }

  // A variable without element: a global or a call-stack slot.
  static TIFException var(const TPSExec& ex, const XVar& v, Ref& r, Holder* h) {
    if (v.type != nullptr) {
      r = Ref{v.addr, v.type};
      if (h != nullptr) *h = Holder{};
      return ErNoError;
    }
    return stackVar<true>(ex, v.off, r, h);
  }

  // An operand, followed through a by-reference value when Follow; `h` (when given) receives
  // what keeps the value alive.
  template <bool Follow>
  static OSTREL_INLINE TIFException resolve(const TPSExec& ex, const XOperand& o, Ref& r,
                                            Holder* h = nullptr) {
    // Tested in the order of how often compiled code uses them: conditional branches predict far
    // better than one indirect jump shared by every operand.
    TIFException e;
    if (OSTREL_LIKELY(o.mode == XMode::StackLocal || o.mode == XMode::StackTyped)) {
      if (o.mode == XMode::StackTyped) {
        // The slot's type is known (rule 4) and is no by-reference type: nothing to follow.
        const uint32_t i = ex.frameBase_ + o.base.off;
        if (OSTREL_UNLIKELY(i >= ex.callStack_.Count())) return erOutOfStackRange;
        r = Ref{ex.callStack_[i]->value(), o.base.type};
        if (h != nullptr) *h = Holder{i, 0};
        return ErNoError;
      }
      e = stackVar<false>(ex, o.base.off, r, h);
    } else if (o.mode == XMode::Static) {
      r = Ref{o.base.addr, o.base.type};
      if (h != nullptr) *h = Holder{};
      return ErNoError;
    } else if (o.mode == XMode::StackParam) {
      e = stackVar<true>(ex, o.base.off, r, h);
    } else if (o.mode == XMode::StaticPointer) {
      r = Ref{o.base.addr, o.base.type};
      if (h != nullptr) *h = Holder{};
      return Follow ? deref(ex.callStack_, r, h) : ErNoError;
    } else if (o.mode == XMode::ElemVar && o.base.type != nullptr && o.base.type->BaseType == tcArray &&
               o.index.type != nullptr && (o.index.type->BaseType == tcS32 || o.index.type->BaseType == tcU32)) {
      // A global dynamic array indexed by a global integer (loops over arrays): in line.
      auto* block = load<ArrayBlock*>(o.base.addr);
      const uint32_t index = load<uint32_t>(o.index.addr);
      if (OSTREL_UNLIKELY(block == nullptr || index >= uint64_t(block->length()))) return ErOutOfRange;
      const TPSTypeRec* elem = static_cast<const TPSTypeRec_Array*>(o.base.type)->ElementType;
      r = Ref{block->data() + size_t(index) * elem->Size, elem};
      if (h != nullptr) *h = Holder{kNoSlot, reinterpret_cast<uintptr_t>(block)};
      e = ErNoError;
    } else if (o.mode == XMode::ElemStatic) {
      // A global static array indexed by an integer variable (the index already 0-based).
      uint32_t index;
      e = smallIndex(ex, o, index);
      if (OSTREL_LIKELY(e == ErNoError)) {
        const auto* a = static_cast<const TPSTypeRec_StaticArray*>(o.base.type);
        if (OSTREL_UNLIKELY(index >= a->ElementCount)) return ErOutOfRange;
        r = Ref{o.base.addr + size_t(index) * a->ElementType->Size, a->ElementType};
        if (h != nullptr) *h = Holder{};
      } else {
        e = element(ex, o, r, h);
      }
    } else if (o.mode == XMode::ElemConst && o.base.type == nullptr && fieldThroughPointer(ex, o, r, h)) {
      e = ErNoError;
    } else {
      e = element(ex, o, r, h);
    }
    if (OSTREL_UNLIKELY(e != ErNoError)) return e;
    if (Follow && r.t->BaseType == tcPointer) return deref(ex.callStack_, r, h);
    return ErNoError;
  }

  // A field of the record that a frame slot's by-reference value designates (p[k], p made by a
  // pointer chain or a var parameter): the common case in line. Anything else (no such slot, a
  // nil or outlived view, another type, a field past the end) is left to `element`, which
  // reports it.
  static OSTREL_INLINE bool fieldThroughPointer(const TPSExec& ex, const XOperand& o, Ref& r, Holder* h) {
    const TPSStack& cs = ex.callStack_;
    const uint32_t i = ex.frameBase_ + o.base.off;
    if (i >= cs.Count()) return false;
    Slot* s = cs[i];
    if (s->Type->BaseType != tcPointer) return false;
    const auto pv = load<PointerValue>(s->value());
    if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !cs.ViewAlive(pv.Keep)) || pv.Type->BaseType != tcRecord)
      return false;
    const auto* rec = static_cast<const TPSTypeRec_Record*>(pv.Type);
    if (o.element >= rec->FieldTypes.size()) return false;
    r = Ref{static_cast<uint8_t*>(pv.Data) + rec->FieldOffsets[o.element], rec->FieldTypes[o.element]};
    if (h != nullptr) *h = Holder{kNoSlot, viewKeepOf(pv)};
    return true;
  }

  // The index of an element operand when it is a variable of a small-integer type (the common
  // case, read without following anything); erInvalidType for anything else, which `element`
  // then resolves in full, reporting what is wrong.
  static OSTREL_INLINE TIFException smallIndex(const TPSExec& ex, const XOperand& o, uint32_t& index) {
    if (o.indexCode != 0) {
      const uint32_t i = ex.frameBase_ + o.index.off;
      if (OSTREL_UNLIKELY(i >= ex.callStack_.Count())) return erOutOfStackRange;
      index = uint32_t(readSmallInt(ex.callStack_[i]->value(), o.indexCode));
      return ErNoError;
    }
    Ref iv;
    const TIFException e = var(ex, o.index, iv, nullptr);
    if (e != ErNoError) return e;
    if (!isSmallInt(iv.t->BaseType)) return erInvalidType;
    index = uint32_t(readSmallInt(iv.p, iv.t->BaseType));
    return ErNoError;
  }

  static TIFException resolveAny(const TPSExec& ex, const XOperand& o, bool follow, Ref& r) {
    return follow ? resolve<true>(ex, o, r) : resolve<false>(ex, o, r);
  }

  static TIFException element(const TPSExec& ex, const XOperand& o, Ref& r, Holder* h) {
    const TIFException e = var(ex, o.base, r, h);
    return e != ErNoError ? e : select(ex, o, r, h);
  }

  // The element or field of r that o numbers (o's own base aside), r followed first when it is
  // a by-reference value.
  static TIFException select(const TPSExec& ex, const XOperand& o, Ref& r, Holder* h) {
    if (r.t->BaseType == tcPointer) {
      const TIFException e = deref(ex.callStack_, r, h);
      if (e != ErNoError) return e;
    }
    return pick(ex, o, r, h);
  }

  // The element or field of r itself that o numbers.
  static TIFException pick(const TPSExec& ex, const XOperand& o, Ref& r, Holder* h) {
    TIFException e;
    uint32_t index = o.element;
    if (o.mode != XMode::ElemConst && o.indexCode != 0) {
      e = smallIndex(ex, o, index);
      if (e != ErNoError) return e;
    } else if (o.mode != XMode::ElemConst) {
      Ref iv;
      e = var(ex, o.index, iv, nullptr);
      if (e != ErNoError) return e;
      bool throughPointer = false;
      if (iv.t->BaseType == tcPointer) {
        e = deref(ex.callStack_, iv);  // an index behind a nil pointer is an error, not 0
        if (e != ErNoError) return e;
        throughPointer = true;
      }
      if (isSmallInt(iv.t->BaseType)) index = uint32_t(readSmallInt(iv.p, iv.t->BaseType));
      else if (throughPointer && iv.t->BaseType == tcProcPtr) index = uint32_t(load<uint64_t>(iv.p));
      else return ErTypeMismatch;
    }
    // Element numbers count as unsigned: a negative index is past every bound.
    switch (r.t->BaseType) {
      case tcRecord: {
        const auto* rec = static_cast<const TPSTypeRec_Record*>(r.t);
        if (index >= rec->FieldTypes.size()) return ErOutOfRange;
        r.p += rec->FieldOffsets[index];
        r.t = rec->FieldTypes[index];
        return ErNoError;
      }
      case tcArray: {
        auto* block = load<ArrayBlock*>(r.p);
        const TPSTypeRec* elem = static_cast<const TPSTypeRec_Array*>(r.t)->ElementType;
        if (block == nullptr || index >= uint64_t(block->length())) return ErOutOfRange;
        r.p = block->data() + size_t(index) * elem->Size;
        r.t = elem;
        if (h != nullptr) *h = Holder{kNoSlot, reinterpret_cast<uintptr_t>(block)};
        return ErNoError;
      }
      case tcStaticArray: {
        const auto* a = static_cast<const TPSTypeRec_StaticArray*>(r.t);
        if (index >= a->ElementCount) return ErOutOfRange;
        r.p += size_t(index) * a->ElementType->Size;
        r.t = a->ElementType;
        return ErNoError;
      }
      default:
        return erInvalidType;
    }
  }

  // ---- Built-ins in line (CallBuiltin) -------------------------------------------------------------

  // The value slot i holds, through it when it is a by-reference slot, as a built-in reads its
  // parameters; false where the built-in would report an error instead.
  static OSTREL_INLINE bool slotValue(const TPSStack& cs, size_t i, Ref& r) {
    Slot* s = cs[i];
    r = Ref{s->value(), s->Type};
    if (r.t->BaseType == tcReturnAddress) return false;
    if (r.t->BaseType != tcPointer) return true;
    const auto pv = load<PointerValue>(r.p);
    if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !cs.ViewAlive(pv.Keep))) return false;
    r = Ref{static_cast<uint8_t*>(pv.Data), pv.Type};
    return true;
  }

  // Stores an ordinal result as the built-in's setInt would, for the codes handled here.
  static OSTREL_INLINE bool storeOrdinal(const Ref& d, int64_t v) {
    const uint8_t c = d.t->BaseType;
    if (isSmallInt(c)) storeSmallInt(d.p, c, uint32_t(v));
    else if (c == tcS64) store(d.p, v);
    else if (c == tcChar) store(d.p, uint8_t(v));
    else if (c == tcWideChar) store(d.p, uint16_t(v));
    else return false;
    return true;
  }

  // The common case of the built-in `which` on the call's slots (laid out as for a call handler:
  // a function's result reference on top, then the parameters from the first). True when done;
  // false when the built-in has to run, for anything else or anything it reports.
  static OSTREL_INLINE bool inlineBuiltin(const TPSStack& cs, uint8_t which) {
    const size_t n = cs.Count();
    Ref a, b, d;
    switch (which) {
      case kInlineInc:
      case kInlineDec: {
        if (n < 1 || !slotValue(cs, n - 1, a) || !(intLike(a.t->BaseType) || charLike(a.t->BaseType)))
          return false;
        const int64_t x = readIntLike(a.p, a.t->BaseType);
        return storeOrdinal(a, int64_t(uint64_t(x) + (which == kInlineInc ? 1u : ~uint64_t(0))));
      }
      case kInlineLength: {
        if (n < 2 || !slotValue(cs, n - 1, d) || !slotValue(cs, n - 2, a)) return false;
        const uint8_t c = a.t->BaseType;
        size_t length;
        if (c == tcAnsiString) length = ansiView(a.p).size();
        else if (c == tcUnicodeString || c == tcWideString) length = unicodeView(a.p).size();
        else return false;
        return intLike(d.t->BaseType) && storeOrdinal(d, int64_t(length));
      }
      case kInlineStrGet:
      case kInlineWStrGet: {
        if (n < 3 || !slotValue(cs, n - 1, d) || !slotValue(cs, n - 2, a) || !slotValue(cs, n - 3, b) ||
            !intLike(b.t->BaseType))
          return false;
        const uint8_t c = a.t->BaseType;
        const int64_t i = readIntLike(b.p, b.t->BaseType);
        if (which == kInlineStrGet && c == tcAnsiString) {
          const std::string_view s = ansiView(a.p);
          return i >= 1 && i <= int64_t(s.size()) && storeOrdinal(d, uint8_t(s[size_t(i - 1)]));
        }
        if (which == kInlineWStrGet && (c == tcUnicodeString || c == tcWideString)) {
          const std::u16string_view s = unicodeView(a.p);
          return i >= 1 && i <= int64_t(s.size()) && storeOrdinal(d, s[size_t(i - 1)]);
        }
        return false;
      }
      case kInlineLow:
      case kInlineHigh: {
        // Of a dynamic array: 0 and its length - 1 (-1 when empty).
        if (n < 2 || !slotValue(cs, n - 1, d) || !slotValue(cs, n - 2, a) || a.t->BaseType != tcArray ||
            !intLike(d.t->BaseType))
          return false;
        const ArrayBlock* block = load<const ArrayBlock*>(a.p);
        return storeOrdinal(d, which == kInlineLow ? 0 : (block == nullptr ? 0 : block->length()) - 1);
      }
      case kInlineSqrt: {
        // Of a real that is neither negative nor NaN nor infinite, into a Double.
        if (n < 2 || !slotValue(cs, n - 1, d) || !slotValue(cs, n - 2, a) || !isDouble(a.t->BaseType) ||
            !isDouble(d.t->BaseType))
          return false;
        const double x = load<double>(a.p);
        if (!(x >= 0 && x <= std::numeric_limits<double>::max())) return false;
        store(d.p, std::sqrt(x));
        return true;
      }
      default:
        return false;
    }
  }

  // What a by-reference slot that SetPointer sets from r designates (r itself, or what r refers
  // to when it is a by-reference value) and the Keep word it gets: `own` for a view of r itself,
  // or that of r's own view. False for a nil or outlived reference.
  static OSTREL_INLINE bool designatedWithKeep(const TPSStack& cs, Ref& r, uintptr_t own, uintptr_t& keep) {
    if (r.t->BaseType != tcPointer) {
      keep = own;
      return true;
    }
    const auto pv = load<PointerValue>(r.p);
    if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !cs.ViewAlive(pv.Keep))) return false;
    r = Ref{static_cast<uint8_t*>(pv.Data), pv.Type};
    keep = viewKeepOf(pv);
    return true;
  }

  // Follows a pointer chain (PointerChain, ElementRead) without its by-reference slot p: `from`
  // is its SetPointer p, x, and each instruction after it up to `last` takes element o[1] of p.
  // `view` receives what p designates at the end, `keep` the Keep word p would hold. False where
  // a step reports an error or leaves p nil: the instructions then run one by one.
  static OSTREL_INLINE bool followChain(const TPSExec& ex, const XIns* from, const XIns* last, Ref& view,
                                        uintptr_t& keep) {
    const TPSStack& cs = ex.callStack_;
    Holder h;
    if (resolve<false>(ex, from->o[1], view, &h) != ErNoError || !designatedWithKeep(cs, view, keepOf(ex, h), keep))
      return false;
    for (const XIns* s = from + 1; s != last + 1; ++s) {
      // SetPointer p, p[i]: p followed (holding its view's Keep), the element picked, p set to it.
      h = Holder{kNoSlot, keep};
      if (view.t->BaseType == tcReturnAddress || pick(ex, s->o[1], view, &h) != ErNoError ||
          !designatedWithKeep(cs, view, h.keep, keep))
        return false;
    }
    return view.t->BaseType != tcReturnAddress;
  }

  // Where a folded path leads (XPath) and, when `keep` is given, the Keep word a by-reference
  // slot set to it holds (the last array block on the way, else what holds the base). False
  // where the unfolded chain would not get there (a slot not there, a nil array, an index out of
  // range): the sequence then runs one instruction at a time and reports it.
  static OSTREL_INLINE bool walkPath(const TPSExec& ex, const XPath& path, uint8_t*& at, uintptr_t* keep) {
    const TPSStack& cs = ex.callStack_;
    uint8_t* p;
    if (path.base.type != nullptr) {
      p = path.base.addr;
      if (keep != nullptr) *keep = 0;
    } else {
      const uint32_t i = ex.frameBase_ + path.base.off;
      if (OSTREL_UNLIKELY(i >= cs.Count())) return false;
      p = cs[i]->value();
      if (keep != nullptr) *keep = cs.ViewKeep(i);
    }
    p += path.offset;
    for (uint32_t k = 0; k < path.steps; ++k) {
      const XPathStep& s = path.step[k];
      uint32_t index;
      if (s.from == XIndexFrom::Slot) {
        const uint32_t i = ex.frameBase_ + s.off;
        if (OSTREL_UNLIKELY(i >= cs.Count())) return false;
        index = uint32_t(readSmallInt(cs[i]->value(), s.code));
      } else if (s.from == XIndexFrom::Global) {
        index = uint32_t(readSmallInt(s.addr, s.code));
      } else {
        index = s.number;
      }
      if (s.count == 0) {
        auto* block = load<ArrayBlock*>(p);
        if (OSTREL_UNLIKELY(block == nullptr || index >= uint64_t(block->length()))) return false;
        p = block->data() + size_t(index) * s.size;
        if (keep != nullptr) *keep = reinterpret_cast<uintptr_t>(block);
      } else {
        if (OSTREL_UNLIKELY(index >= s.count)) return false;
        p += size_t(index) * s.size;
      }
      p += s.offset;
    }
    at = p;
    return true;
  }

  // The operation of an ElementRead on its destination d and the element read s, for the
  // types whose result needs no conversion and cannot fail; false otherwise (nothing written).
  static OSTREL_INLINE bool readInto(const XIns& op, const Ref& d, const Ref& s) {
    const uint8_t c = d.t->BaseType, sc = s.t->BaseType;
    if (op.op == xAssign) {
      if (c == sc && plainCopyCode(c)) copyScalar(d.p, s.p, d.t->Size);
      else if (isSmallInt(c) && isSmallInt(sc)) storeSmallInt(d.p, c, uint32_t(readSmallInt(s.p, sc)));
      else return false;
      return true;
    }
    if ((c == tcS32 || c == tcU32) && isSmallInt(sc) && op.sub <= calcXor) {
      uint32_t v;
      if (int32Calc(op.sub, load<uint32_t>(d.p), uint32_t(readSmallInt(s.p, sc)), c == tcS32, v) != ErNoError)
        return false;
      store(d.p, v);
      return true;
    }
    if (c == tcS64 && intLike(sc) && op.sub <= calcXor) {
      uint64_t v;
      if (int64Calc(op.sub, load<uint64_t>(d.p), uint64_t(readIntLike(s.p, sc)), v) != ErNoError) return false;
      store(d.p, v);
      return true;
    }
    if (isDouble(c) && isDouble(sc) && op.sub <= calcDiv) {
      double v;
      if (realCalc(op.sub, load<double>(d.p), load<double>(s.p), v) != ErNoError) return false;
      store(d.p, v);
      return true;
    }
    return false;
  }

  static uintptr_t keepOf(const TPSExec& ex, const Holder& h) {
    return h.slot != kNoSlot ? ex.callStack_.ViewKeep(h.slot) : h.keep;
  }

  // ---- Instructions on values (out of line: they may throw) ----------------------------------

  template <class F>
  static const XIns* guarded(TPSExec& ex, const XIns* pc, F&& f) {
    TIFException e;
    try {
      e = f();
    } catch (...) {
      return failWith(ex, pc, currentFault());
    }
    if (e != ErNoError) return fail(ex, pc, e);
    return pc + 1;
  }

  static const XIns* assign(TPSExec& ex, const XIns* pc, const Ref& d, const Ref& s) {
    return guarded(ex, pc, [&] { return assignValue(ex, d.p, d.t, s.p, s.t); });
  }

  static const XIns* calc(TPSExec& ex, const XIns* pc, const Ref& d, const Ref& s) {
    return guarded(ex, pc, [&] { return calcValue(ex, pc->sub, d.p, d.t, s.p, s.t); });
  }

  static TIFException storeBoolean(const Ref& d, bool v) {
    const uint8_t c = d.t->BaseType;
    switch (c) {
      case tcU8:
      case tcS8: store(d.p, uint8_t(v)); return ErNoError;
      case tcU16:
      case tcS16: store(d.p, uint16_t(v)); return ErNoError;
      case tcU32:
      case tcS32: store(d.p, uint32_t(v)); return ErNoError;
      case tcVariant: variantSetOrdinal(d.p, varBoolean, v); return ErNoError;
      default: return ErTypeMismatch;
    }
  }

  static const XIns* compare(TPSExec& ex, const XIns* pc, const Ref& d, const Ref& l, const Ref& r) {
    return guarded(ex, pc, [&] {
      bool v = false;
      const TIFException e = compareValues(ex, pc->sub, l.p, l.t, r.p, r.t, v);
      return e != ErNoError ? e : storeBoolean(d, v);
    });
  }

  static const XIns* unary(TPSExec& ex, const XIns* pc, uint8_t opcode, const Ref& r, bool isConst) {
    return guarded(ex, pc, [&] { return unaryValue(opcode, r.p, r.t, !isConst); });
  }

  static const XIns* push(TPSExec& ex, const XIns* pc, const Ref& s) {
    return guarded(ex, pc, [&] {
      Slot* slot = ex.callStack_.Push(s.t);
      if (slot == nullptr) return erOutOfMemory;
      bool copied = false;
      try {
        copied = copyValues(slot->value(), s.p, s.t);
      } catch (...) {
        ex.callStack_.Pop();
        throw;
      }
      if (!copied) {
        ex.callStack_.Pop();
        return ErTypeMismatch;
      }
      return ErNoError;
    });
  }

  static const TPSTypeRec* byRefType(const TPSExec& ex) {
    const TPSTypeRec* t = ex.FirstTypeOfCode(tcPointer);
    return t != nullptr ? t : pointerType();
  }

  static const XIns* setPointer(TPSExec& ex, const XIns* pc, const Ref& d, const Ref& t,
                                const Holder& th) {
    if (d.t->BaseType != tcPointer) return fail(ex, pc, erInvalidOpcodeParameter);
    if (t.t->BaseType == tcPointer) {
      const auto pv = load<PointerValue>(t.p);
      if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !ex.callStack_.ViewAlive(pv.Keep)))
        pointerSetView(d.p, nullptr, pv.Type, uintptr_t(0));
      else
        pointerSetView(d.p, pv.Data, pv.Type, viewKeepOf(pv));
      return pc + 1;
    }
    pointerSetView(d.p, t.p, t.t, keepOf(ex, th));
    return pc + 1;
  }

  static const XIns* setPointerToCopy(TPSExec& ex, const XIns* pc, const Ref& d, const Ref& s) {
    if (d.t->BaseType != tcPointer) return fail(ex, pc, erInvalidOpcodeParameter);
    const void* src = s.p;
    const TPSTypeRec* type = s.t;
    if (s.t->BaseType == tcPointer) {
      const auto pv = load<PointerValue>(s.p);
      if (pv.Data == nullptr || (isStackViewKeep(pv.Keep) && !ex.callStack_.ViewAlive(pv.Keep))) {
        pointerSetView(d.p, nullptr, pv.Type, uintptr_t(0));
        return pc + 1;
      }
      src = pv.Data;
      type = pv.Type;
    }
    return guarded(ex, pc, [&] { return pointerSetCopy(d.p, src, type) ? ErNoError : ErTypeMismatch; });
  }

  // Whether n Pops would pass opPop's checks.
  static bool poppable(const TPSStack& cs, uint32_t n) {
    const size_t count = cs.Count();
    if (count < n) return false;
    for (size_t i = count - n; i < count; ++i)
      if (cs[i]->Type->BaseType == tcReturnAddress) return false;
    return true;
  }

  // Whether the slots above `base` need nothing done when they are popped (no value to release,
  // so no host code can run): the in-line return pops them.
  static OSTREL_INLINE bool plainSlotsAbove(const TPSStack& cs, size_t base) {
    for (size_t i = cs.Count(); --i > base;)
      if (cs[i]->Type->Managed) return false;
    return true;
  }

  // Pops one call-stack slot with opPop's checks: it must exist and not be a return address.
  static bool popChecked(TPSStack& cs) {
    if (cs.Empty() || cs.Top()->Type->BaseType == tcReturnAddress) return false;
    cs.Pop();
    return true;
  }

  static uint8_t unaryOpcode(uint16_t op) {
    switch (op) {
      case xBoolNot: return opBoolNot;
      case xNegate: return opNegate;
      case xIntNot: return opIntNot;
      case xInc: return opInc;
      default: return opDec;
    }
  }

  // Fail: the operands before the failure are resolved first, in order.
  static const XIns* failed(TPSExec& ex, const XIns* pc) {
    const bool follow = (pc->sub & kFailNoDeref) == 0;
    for (int i = 0; i < pc->count; ++i) {
      Ref r;
      const TIFException e = resolveAny(ex, pc->o[i], follow, r);
      if (e != ErNoError) return fail(ex, pc, e);
    }
    return fail(ex, pc, TIFException(pc->arg));
  }
};

// ---- The loop -----------------------------------------------------------------------------------

void TPSRunner::loop(TPSExec& ex, const XIns* pc, bool skipHook) {
  TPSStack& cs = ex.callStack_;

#if defined(OSTREL_THREADED_DISPATCH)
  // Two tables: the handlers, and (while a hook is set) one that sends every instruction through
  // the hook first. Out-of-line steps, the only ones that can set or clear a hook, pick the table
  // again.
  static const void* const kLabels[kXOpCount] = {
#define OSTREL_XOP_LABEL(name) &&L_##name,
      OSTREL_XOPS(OSTREL_XOP_LABEL)
#undef OSTREL_XOP_LABEL
  };
  static const void* const kHookFirst[kXOpCount] = {
#define OSTREL_XOP_HOOKED(name) &&hooked,
      OSTREL_XOPS(OSTREL_XOP_HOOKED)
#undef OSTREL_XOP_HOOKED
  };
  // After the hook: a superinstruction runs as the first instruction of its sequence.
  static const void* const kSingle[kXOpCount] = {
#define OSTREL_XOP_SINGLE(name) &&L_##name,
      OSTREL_XOPS(OSTREL_XOP_SINGLE)
#undef OSTREL_XOP_SINGLE
  };
  const void* const* table = ex.hooked_ ? kHookFirst : kLabels;
#define OP(name) L_##name:
#define DISPATCH() goto* table[pc->op]
#define RETABLE() table = ex.hooked_ ? kHookFirst : kLabels
#else
#define OP(name) \
  case x##name:  \
  L_##name:
#define DISPATCH() goto dispatch
#define RETABLE() (void)0
#endif
#define HOOK()                                   \
  do {                                           \
    pc = hook(ex, pc);                           \
    if (pc == nullptr) return;                   \
  } while (0)

// Continue at `expr` (nullptr: leave the loop).
#define CONTINUE_AT(expr)                       \
  do {                                          \
    pc = (expr);                                \
    if (OSTREL_UNLIKELY(pc == nullptr)) return; \
    RETABLE();                                  \
    DISPATCH();                                 \
  } while (0)
#define NEXT()   \
  do {           \
    ++pc;        \
    DISPATCH();  \
  } while (0)
#define FAIL(code) CONTINUE_AT(fail(ex, pc, (code)))
#define RESOLVE(i, follow, ref, ...)                                          \
  do {                                                                        \
    const TIFException e_ = resolve<follow>(ex, pc->o[i], (ref) __VA_OPT__(,) __VA_ARGS__); \
    if (OSTREL_UNLIKELY(e_ != ErNoError)) FAIL(e_);                           \
  } while (0)

  if (skipHook) goto single;
  DISPATCH();

#if !defined(OSTREL_THREADED_DISPATCH)
dispatch:
  if (OSTREL_UNLIKELY(ex.hooked_)) {
    HOOK();
  single:
    switch (singleOp(pc->op)) {
#define OSTREL_XOP_SINGLE(name) \
  case x##name:                 \
    goto L_##name;
      OSTREL_XOPS(OSTREL_XOP_SINGLE)
#undef OSTREL_XOP_SINGLE
      default: break;
    }
  }
  switch (pc->op) {
#endif

  OP(Assign) {
    Ref d, s;
    RESOLVE(0, true, d);
    RESOLVE(1, true, s);
    const uint8_t c = d.t->BaseType;
    if (OSTREL_LIKELY(c == s.t->BaseType && plainCopyCode(c))) {
      copyScalar(d.p, s.p, d.t->Size);
      NEXT();
    }
    if (isSmallInt(c) && isSmallInt(s.t->BaseType)) {
      // Between integers of codes 1 to 6: the ordinal value in the destination's width.
      storeSmallInt(d.p, c, uint32_t(readSmallInt(s.p, s.t->BaseType)));
      NEXT();
    }
    if (d.t == s.t && !d.t->Managed && (c == tcRecord || c == tcStaticArray || c == tcSet)) {
      std::memmove(d.p, s.p, d.t->Size);
      NEXT();
    }
    if (c == tcAnsiString && s.t->BaseType == tcAnsiString) {
      assignSharedString<char>(d.p, s.p);
      NEXT();
    }
    if (c == tcArray && d.t == s.t && load<ArrayBlock*>(d.p) == nullptr) {
      // An array shared with a variable that holds none (an argument's copy): nothing is
      // released, so no value's finalisation can run here.
      auto* block = load<ArrayBlock*>(s.p);
      retainArray(block);
      store(d.p, block);
      NEXT();
    }
    CONTINUE_AT(assign(ex, pc, d, s));
  }

  OP(Calc) {
    Ref d, s;
    RESOLVE(0, true, d);
    RESOLVE(1, true, s);
    const uint8_t c = d.t->BaseType, sc = s.t->BaseType;
    // A narrower integer source is widened as the calculation rules widen it.
    if (OSTREL_LIKELY((c == tcS32 || c == tcU32) && isSmallInt(sc) && pc->sub <= calcXor)) {
      uint32_t v;
      const TIFException e = int32Calc(pc->sub, load<uint32_t>(d.p), uint32_t(readSmallInt(s.p, sc)), c == tcS32, v);
      if (OSTREL_UNLIKELY(e != ErNoError)) FAIL(e);
      store(d.p, v);
      NEXT();
    }
    if (c == tcS64 && intLike(sc) && pc->sub <= calcXor) {
      uint64_t v;
      const TIFException e = int64Calc(pc->sub, load<uint64_t>(d.p), uint64_t(readIntLike(s.p, sc)), v);
      if (OSTREL_UNLIKELY(e != ErNoError)) FAIL(e);
      store(d.p, v);
      NEXT();
    }
    if (isDouble(c) && isDouble(sc) && pc->sub <= calcDiv) {
      double v;
      const TIFException e = realCalc(pc->sub, load<double>(d.p), load<double>(s.p), v);
      if (OSTREL_UNLIKELY(e != ErNoError)) FAIL(e);
      store(d.p, v);
      NEXT();
    }
    CONTINUE_AT(calc(ex, pc, d, s));
  }

  OP(Push) {
    Ref s;
    RESOLVE(0, true, s);
    CONTINUE_AT(push(ex, pc, s));
  }

  OP(PushVar) {
    Ref r;
    Holder h;
    RESOLVE(0, true, r, &h);
    // A fresh slot holds nothing to release; only a held block needs its reference.
    const uintptr_t keep = h.slot != kNoSlot ? cs.ViewKeep(h.slot) : h.keep;
    Slot* slot = cs.Push(ex.byRefType_);
    if (OSTREL_UNLIKELY(slot == nullptr)) FAIL(erOutOfMemory);
    if ((keep & kKeepTagMask) == 0) retainArray(reinterpret_cast<ArrayBlock*>(keep));
    store(slot->value(), PointerValue{r.p, r.t, keep});
    NEXT();
  }

  OP(Pop) {
    if (OSTREL_UNLIKELY(!popChecked(cs))) FAIL(erOutOfStackRange);
    NEXT();
  }

  OP(PopGoto) {
    if (OSTREL_UNLIKELY(!popChecked(cs))) FAIL(erOutOfStackRange);
    CONTINUE_AT(pc->target);
  }

  OP(Pop2Goto) {
    if (OSTREL_UNLIKELY(!popChecked(cs) || !popChecked(cs))) FAIL(erOutOfStackRange);
    CONTINUE_AT(pc->target);
  }

  OP(Call) {
    // The common case in line: the callee translated, its return-address slot fits.
    TPSTranslatedProc* callee = pc->callee;
    const XIns* entry = callee->entry;
    Slot* s;
    if (OSTREL_LIKELY(entry != nullptr) && (s = cs.Push(ex.raType_)) != nullptr) {
      store(s->value(), ReturnAddressValue{ex.currentProc_, pc->end, ex.frameBase_});
      ex.frameBase_ = uint32_t(cs.Count() - 1);
      makeCurrent(ex, callee);
      pc = entry;
      DISPATCH();
    }
    CONTINUE_AT(callInternal(ex, pc, pc->arg));
  }

  OP(CallExternal) CONTINUE_AT(callExternal(ex, pc, pc->arg));

  OP(CallVar) {
    Ref r;
    RESOLVE(0, true, r);
    CONTINUE_AT(callVar(ex, pc, r));
  }

  OP(Goto) CONTINUE_AT(pc->target);
  OP(Leave) CONTINUE_AT(leave(ex, pc));
  OP(Link) CONTINUE_AT(pc->target);

  OP(CondGoto)
  OP(CondNotGoto) {
    Ref r;
    RESOLVE(0, true, r);
    const uint8_t c = r.t->BaseType;
    if (OSTREL_UNLIKELY(!isSmallInt(c))) FAIL(erInvalidType);
    const bool set = c == tcU8 ? load<uint8_t>(r.p) != 0 : readSmallInt(r.p, c) != 0;
    if (set == (pc->op == xCondGoto)) CONTINUE_AT(pc->target);
    NEXT();
  }

  OP(Return) {
    // The common case in line: no exception frame, the frame's own slots (if any are left)
    // holding nothing to finalise, the return address one of our own calls made.
    const uint32_t base = ex.frameBase_;
    if (OSTREL_LIKELY(ex.frames_.empty() && base != kNoPosition && base < cs.Count() &&
                      plainSlotsAbove(cs, base))) {
      Slot* s = cs[base];
      if (OSTREL_LIKELY(s->Type == ex.raType_)) {
        const auto ra = load<ReturnAddressValue>(s->value());
        if (ra.Proc != nullptr && ra.Proc->ProcNo < ex.translated_.size()) {
          TPSTranslatedProc* tp = ex.translated_[ra.Proc->ProcNo].get();
          const XIns* to;
          if (tp != nullptr && tp->proc == ra.Proc && (to = tp->find(ra.Position)) != nullptr) {
            while (cs.Count() > base) cs.Pop();
            ex.frameBase_ = ra.FrameBase;
            makeCurrent(ex, tp);
            pc = to;
            DISPATCH();
          }
        }
      }
    }
    CONTINUE_AT(doReturn(ex, pc));
  }

  OP(PushType) {
    if (OSTREL_UNLIKELY(cs.Push(pc->type) == nullptr)) FAIL(erOutOfMemory);
    NEXT();
  }

  OP(Compare) {
    Ref d, l, r;
    RESOLVE(0, true, d);
    RESOLVE(1, true, l);
    RESOLVE(2, true, r);
    const uint8_t lc = l.t->BaseType, rc = r.t->BaseType, dc = d.t->BaseType;
    if (OSTREL_LIKELY(ordinalPair(lc, rc) && pc->sub <= cmpEQ && isSmallInt(dc))) {
      storeSmallInt(d.p, dc, compareInts(pc->sub, readIntLike(l.p, lc), readIntLike(r.p, rc)));
      NEXT();
    }
    if (isDouble(lc) && isDouble(rc) && pc->sub <= cmpEQ && isSmallInt(dc)) {
      const double a = load<double>(l.p), b = load<double>(r.p);
      // NaN is unordered: only <> holds.
      storeSmallInt(d.p, dc, a != a || b != b ? pc->sub == cmpNE : compareInts(pc->sub, a, b));
      NEXT();
    }
    CONTINUE_AT(compare(ex, pc, d, l, r));
  }

  OP(SetPointer) {
    Ref d, t;
    Holder h;
    RESOLVE(0, false, d);
    RESOLVE(1, false, t, &h);
    CONTINUE_AT(setPointer(ex, pc, d, t, h));
  }

  OP(SetPointerToCopy) {
    Ref d, s;
    RESOLVE(0, false, d);
    RESOLVE(1, false, s);
    CONTINUE_AT(setPointerToCopy(ex, pc, d, s));
  }

  OP(BoolNot)
  OP(Negate)
  OP(IntNot)
  OP(Inc)
  OP(Dec) {
    Ref r;
    RESOLVE(0, true, r);
    const uint8_t c = r.t->BaseType;
    if (OSTREL_LIKELY((c == tcS32 || c == tcU32) && (pc->op == xInc || pc->op == xDec))) {
      store(r.p, load<uint32_t>(r.p) + (pc->op == xInc ? 1u : ~0u));
      NEXT();
    }
    CONTINUE_AT(unary(ex, pc, unaryOpcode(singleOp(pc->op)), r, pc->o[0].isConst));
  }

  OP(SetFlag) {
    Ref r;
    RESOLVE(0, true, r);
    const uint8_t c = r.t->BaseType;
    if (OSTREL_UNLIKELY(!isSmallInt(c))) FAIL(erInvalidType);
    ex.flag_ = (readSmallInt(r.p, c) != 0) != (pc->sub != 0);
    NEXT();
  }

  OP(FlagGoto) {
    if (ex.flag_) CONTINUE_AT(pc->target);
    NEXT();
  }

  OP(PushTry) CONTINUE_AT(pushTry(ex, pc));
  OP(PopTry) CONTINUE_AT(popTry(ex, pc));
  OP(Nop) NEXT();

  // ---- Superinstructions (rule 5) ------------------------------------------------------------

  OP(IfCompare) {
    // PushType t; Compare op t, a, b; SetFlag t, inv; Pop; FlagGoto x
    const XIns& cmp = pc[1];
    Ref l, r;
    if (ex.frameBase_ + cmp.o[0].base.off == cs.Count() && cs.Fits(pc->type) && cmp.sub <= cmpEQ &&
        resolve<true>(ex, cmp.o[1], l) == ErNoError && resolve<true>(ex, cmp.o[2], r) == ErNoError &&
        ordinalPair(l.t->BaseType, r.t->BaseType)) {
      const bool v = compareInts(cmp.sub, readIntLike(l.p, l.t->BaseType), readIntLike(r.p, r.t->BaseType));
      ex.flag_ = v != (pc[2].sub != 0);
      if (ex.flag_) CONTINUE_AT(pc[4].target);
      pc += 5;
      DISPATCH();
    }
    goto L_PushType;
  }

  OP(IfValue)
  OP(IfNotValue) {
    // PushType t; Assign t, v; [BoolNot t;] SetFlag t, inv; Pop; FlagGoto x
    const XIns& assign = pc[1];
    Ref v;
    if (ex.frameBase_ + assign.o[0].base.off == cs.Count() && cs.Fits(pc->type) &&
        resolve<true>(ex, assign.o[1], v) == ErNoError && v.t->BaseType == pc->type->BaseType) {
      const bool negated = pc->op == xIfNotValue;
      bool set = readSmallInt(v.p, v.t->BaseType) != 0;
      if (negated) set = !set;
      ex.flag_ = set != (pc[negated ? 3 : 2].sub != 0);
      if (ex.flag_) CONTINUE_AT(pc[negated ? 5 : 4].target);
      pc += negated ? 6 : 5;
      DISPATCH();
    }
    goto L_PushType;
  }

  OP(PushAssign) {
    // PushType t; Assign t, v   (plain scalars of one code)
    const XIns& assign = pc[1];
    Ref v;
    const uint8_t c = pc->type->BaseType;
    if (ex.frameBase_ + assign.o[0].base.off == cs.Count() && plainCopyCode(c) &&
        resolve<true>(ex, assign.o[1], v) == ErNoError && v.t->BaseType == c) {
      if (Slot* slot = cs.Push(pc->type)) {
        copyScalar(slot->value(), v.p, pc->type->Size);
        pc += 2;
        DISPATCH();
      }
    }
    goto L_PushType;
  }

  OP(CompareBranch)
  OP(CompareFlag) {
    // Compare op t, a, b; arg Pops; then CondGoto / CondNotGoto x, t  or  SetFlag t, inv; Pop;
    // FlagGoto x. The Pops may not take t nor a return address.
    Ref d, l, r;
    Holder dh;
    const uint32_t pops = pc->arg;
    const bool flag = pc->op == xCompareFlag;
    if (pc->sub <= cmpEQ && resolve<true>(ex, pc->o[0], d, &dh) == ErNoError && isSmallInt(d.t->BaseType) &&
        resolve<true>(ex, pc->o[1], l) == ErNoError && resolve<true>(ex, pc->o[2], r) == ErNoError &&
        ordinalPair(l.t->BaseType, r.t->BaseType) &&
        (pops == 0 || (dh.slot != kNoSlot ? dh.slot + pops < cs.Count() : pc->o[0].mode == XMode::Static)) &&
        poppable(cs, pops + (flag ? 1 : 0))) {
      const bool v = compareInts(pc->sub, readIntLike(l.p, l.t->BaseType), readIntLike(r.p, r.t->BaseType));
      storeSmallInt(d.p, d.t->BaseType, v);
      for (uint32_t i = 0; i < pops; ++i) cs.Pop();
      const XIns* next = pc + 1 + pops;
      if (flag) {
        cs.Pop();
        ex.flag_ = v != (next->sub != 0);
        if (ex.flag_) CONTINUE_AT(next[2].target);
        pc = next + 3;
        DISPATCH();
      }
      if (v == (next->op == xCondGoto)) CONTINUE_AT(next->target);
      pc = next + 1;
      DISPATCH();
    }
    goto L_Compare;
  }

  OP(PushExpr) {
    // PushType t; Assign t, a; Calc t, x (sub times); then the ending (arg). Nothing is written
    // before every operand resolved and every step computed, so a sequence that cannot finish
    // here runs as single instructions from the start.
    const XIns& first = pc[1];
    const TPSTypeRec* t = pc->type;
    const uint8_t c = t->BaseType;
    const bool isSigned = c == tcS32;
    Ref v;
    if (uint32_t(ex.frameBase_ + first.o[0].base.off) == uint32_t(cs.Count()) && cs.Fits(t) &&
        resolve<true>(ex, first.o[1], v) == ErNoError && isSmallInt(v.t->BaseType)) {
      auto x = uint32_t(readSmallInt(v.p, v.t->BaseType));
      const XIns* step = pc + 2;
      const XIns* const last = step + pc->sub;
      for (; step != last; ++step) {
        Ref s;
        if (resolve<true>(ex, step->o[1], s) != ErNoError || s.t->BaseType != c ||
            int32Calc(step->sub, x, load<uint32_t>(s.p), isSigned, x) != ErNoError)
          break;
      }
      if (step == last) {
        Ref d;
        switch (pc->arg) {
          case kExprStays:
            if (Slot* slot = cs.Push(t)) {
              store(slot->value(), x);
              pc = last;
              DISPATCH();
            }
            break;
          case kExprCalcInto: {
            uint32_t r;
            if (resolve<true>(ex, last->o[0], d) == ErNoError && d.t->BaseType == c &&
                int32Calc(last->sub, load<uint32_t>(d.p), x, isSigned, r) == ErNoError) {
              store(d.p, r);
              pc = last + 2;
              DISPATCH();
            }
            break;
          }
          default:
            if (resolve<true>(ex, last->o[0], d) == ErNoError && isSmallInt(d.t->BaseType)) {
              storeSmallInt(d.p, d.t->BaseType, x);
              pc = last + 2;
              DISPATCH();
            }
            break;
        }
      }
    }
    goto L_PushType;
  }

  OP(CalcGlobal32) {
    // Both operands' addresses and types were fixed by translation: S32 or U32, the same code.
    uint8_t* d = pc->o[0].base.addr;
    uint32_t v;
    const TIFException e = int32Calc(pc->sub, load<uint32_t>(d), load<uint32_t>(pc->o[1].base.addr),
                                     pc->o[0].base.type->BaseType == tcS32, v);
    if (OSTREL_UNLIKELY(e != ErNoError)) FAIL(e);
    store(d, v);
    NEXT();
  }

  OP(PushIndex) {
    // PushType i; PushType t; Assign t, x; Calc t, c (sub times: Add, Sub, Mul by a constant of
    // t's code); Assign i, t; Pop  ->  one slot i holding the value. Translation made sure x lies
    // below both slots and i is the slot just under t.
    const XIns& assign = pc[2];
    const TPSTypeRec* ti = pc->type;
    const TPSTypeRec* tt = pc[1].type;
    Ref v;
    if (uint32_t(ex.frameBase_ + assign.o[0].base.off) == uint32_t(cs.Count() + 1) &&
        cs.FitsBytes(uint64_t(TPSStack::slotBytes(ti)) + TPSStack::slotBytes(tt)) &&
        resolve<true>(ex, assign.o[1], v) == ErNoError && isSmallInt(v.t->BaseType)) {
      auto x = uint32_t(readSmallInt(v.p, v.t->BaseType));
      const uint32_t calcs = pc->sub;
      for (uint32_t i = 0; i < calcs; ++i) {
        const XIns& c = pc[3 + i];
        const uint32_t k = load<uint32_t>(c.o[1].base.addr);
        x = c.sub == calcAdd ? x + k : c.sub == calcSub ? x - k : x * k;
      }
      if (Slot* slot = cs.Push(ti)) {
        storeSmallInt(slot->value(), ti->BaseType, x);
        pc += 5 + calcs;
        DISPATCH();
      }
    }
    goto L_PushType;
  }

  OP(IncGoto) {
    Ref r;
    if (resolve<true>(ex, pc->o[0], r) == ErNoError && (r.t->BaseType == tcS32 || r.t->BaseType == tcU32)) {
      store(r.p, load<uint32_t>(r.p) + 1u);
      CONTINUE_AT(pc[1].target);
    }
    goto L_Inc;
  }

  OP(PopN) {
    for (uint32_t i = 0; i < pc->arg; ++i) {
      if (OSTREL_UNLIKELY(!popChecked(cs))) CONTINUE_AT(fail(ex, pc + i, erOutOfStackRange));
    }
    pc += pc->arg;
    DISPATCH();
  }

  OP(GotoReturn) {
    // The Return it jumps to, as that Return (errors at its position).
    pc = pc->target;
    goto L_Return;
  }

  OP(CompareInto) {
    // PushType t; Compare op t, a, b; Calc Or/And d, t; Pop: one test of a case label list or a
    // range, folded into d. Both operands and d are read before t would exist, which is only the
    // same when none of them lies in t (they then fail to resolve, and the sequence runs singly).
    const XIns& cmp = pc[1];
    const XIns& fold = pc[2];
    const uint8_t tc = pc->type->BaseType;
    Ref l, r, d;
    if (ex.frameBase_ + cmp.o[0].base.off == cs.Count() && cs.Fits(pc->type) && cmp.sub <= cmpEQ &&
        resolve<true>(ex, cmp.o[1], l) == ErNoError && resolve<true>(ex, cmp.o[2], r) == ErNoError &&
        ordinalPair(l.t->BaseType, r.t->BaseType) && resolve<true>(ex, fold.o[0], d) == ErNoError &&
        d.t->BaseType == tc) {
      const uint32_t v = compareInts(cmp.sub, readIntLike(l.p, l.t->BaseType), readIntLike(r.p, r.t->BaseType));
      const auto acc = uint32_t(readSmallInt(d.p, tc));
      storeSmallInt(d.p, tc, fold.sub == calcOr ? acc | v : acc & v);
      pc += 4;
      DISPATCH();
    }
    goto L_PushType;
  }

  OP(ElementRead) {
    // PushType p; SetPointer p, x; SetPointer p, p[i] (sub times); Assign or Calc d, p[k]; Pop:
    // followed without p, on the fast path only (every step resolves, the operation needs no
    // conversion and reports nothing).
    const XIns* const op = pc + 2 + pc->sub;
    Ref view, d;
    uintptr_t keep;
    if (ex.frameBase_ + pc[1].o[0].base.off == cs.Count() && cs.Fits(pc->type) &&
        followChain(ex, pc + 1, op, view, keep) && resolve<true>(ex, op->o[0], d) == ErNoError &&
        readInto(*op, d, view)) {
      pc = op + 2;
      DISPATCH();
    }
    goto L_PushType;
  }

  OP(ElementFolded) {
    // ElementRead along its folded path.
    const XIns* const op = pc + 2 + pc->sub;
    Ref d;
    uint8_t* at;
    if (ex.frameBase_ + pc[1].o[0].base.off == cs.Count() && cs.Fits(pc->type) &&
        walkPath(ex, pc->path, at, nullptr) && resolve<true>(ex, op->o[0], d) == ErNoError &&
        readInto(*op, d, Ref{at, pc->path.type})) {
      pc = op + 2;
      DISPATCH();
    }
    goto L_PushType;
  }

  OP(PointerFolded) {
    // PointerChain along its folded path.
    const XIns* const last = pc + 1 + pc->sub;
    uint8_t* at;
    uintptr_t keep;
    if (ex.frameBase_ + pc[1].o[0].base.off == cs.Count() && walkPath(ex, pc->path, at, &keep)) {
      if (Slot* slot = cs.Push(pc->type)) {
        // A borrowing pointer holds no array reference (XPath::borrow): it is a view of
        // memory nothing frees while it exists.
        if (pc->path.borrow && (keep & kKeepTagMask) == 0) keep = 0;
        pointerSetView(slot->value(), at, pc->path.type, keep);
        pc = last + 1;
        DISPATCH();
      }
    }
    goto L_PushType;
  }

  OP(PointerChain) {
    // PushType p; SetPointer p, x; SetPointer p, p[i] (sub times): p pushed and set once to where
    // the chain leads, on the fast path only.
    const XIns* const last = pc + 1 + pc->sub;
    Ref view;
    uintptr_t keep;
    if (ex.frameBase_ + pc[1].o[0].base.off == cs.Count() && cs.Fits(pc->type) &&
        followChain(ex, pc + 1, last, view, keep)) {
      if (Slot* slot = cs.Push(pc->type)) {
        pointerSetView(slot->value(), view.p, view.t, keep);
        pc = last + 1;
        DISPATCH();
      }
    }
    goto L_PushType;
  }

  OP(RangeInto) {
    // PushType t; Compare t, x, a; PushType u; Compare u, y, b; Calc And/Or t, u; Pop;
    // Calc Or/And d, t; Pop. As CompareInto: every operand read before t and u would exist, u
    // the slot just above t, both pushes within the stack's limit.
    const XIns& first = pc[1];
    const XIns& second = pc[3];
    const uint8_t tc = pc->type->BaseType;
    Ref x, a, y, b, d;
    if (ex.frameBase_ + first.o[0].base.off == cs.Count() && second.o[0].base.off == first.o[0].base.off + 1 &&
        cs.FitsBytes(uint64_t(TPSStack::slotBytes(pc->type)) + TPSStack::slotBytes(pc[2].type)) &&
        first.sub <= cmpEQ && second.sub <= cmpEQ && resolve<true>(ex, first.o[1], x) == ErNoError &&
        resolve<true>(ex, first.o[2], a) == ErNoError && ordinalPair(x.t->BaseType, a.t->BaseType) &&
        resolve<true>(ex, second.o[1], y) == ErNoError && resolve<true>(ex, second.o[2], b) == ErNoError &&
        ordinalPair(y.t->BaseType, b.t->BaseType) && resolve<true>(ex, pc[6].o[0], d) == ErNoError &&
        d.t->BaseType == tc) {
      const uint32_t v = compareInts(first.sub, readIntLike(x.p, x.t->BaseType), readIntLike(a.p, a.t->BaseType));
      const uint32_t w = compareInts(second.sub, readIntLike(y.p, y.t->BaseType), readIntLike(b.p, b.t->BaseType));
      const uint32_t both = pc[4].sub == calcAnd ? v & w : v | w;
      const auto acc = uint32_t(readSmallInt(d.p, tc));
      storeSmallInt(d.p, tc, pc[6].sub == calcOr ? acc | both : acc & both);
      pc += 8;
      DISPATCH();
    }
    goto L_PushType;
  }

  OP(CallBuiltin) {
    if (OSTREL_LIKELY(inlineBuiltin(cs, pc->sub))) NEXT();
    goto L_CallExternal;
  }

  OP(InvalidOpcode) FAIL(erInvalidOpcode);
  OP(OutOfRange) FAIL(ErOutOfRange);
  OP(Fail) CONTINUE_AT(failed(ex, pc));

#if !defined(OSTREL_THREADED_DISPATCH)
    default:
      FAIL(erInvalidOpcode);
  }
#endif

#if defined(OSTREL_THREADED_DISPATCH)
hooked:
  HOOK();
  RETABLE();
single:
  goto* kSingle[singleOp(pc->op)];
#endif

#undef OP
#undef DISPATCH
#undef CONTINUE_AT
#undef NEXT
#undef FAIL
#undef RESOLVE
#undef HOOK
#undef RETABLE
}

// ---- The public side ----------------------------------------------------------------------------

bool TPSExec::Run() {
  if (inRun_) return false;  // host code cannot start a run inside a run
  if (status_ == stPaused && runEnded_) {
    // After an unhandled error (or the end of a resumed run) nothing is left to resume: start
    // again from a clean state.
    callStack_.Clear();
    temps_.Clear();
    status_ = stLoaded;
  }
  if (status_ == stLoaded) frames_.clear();
  exception_ = TPSExceptionInfo{};
  const TPSStatus entry = status_;
  const XIns* pc = nullptr;
  if (entry == stLoaded) {
    if (mainProc_ == kNoMainProc) return false;
    if (procs_[mainProc_]->IsExternal()) {
      SetException(erNoMainProc);
      return false;
    }
    if (translated_.size() != procs_.size()) translated_.resize(procs_.size());
    byRefType_ = TPSRunner::byRefType(*this);
    raType_ = returnAddressType();
    TPSTranslatedProc* tp;
    try {
      tp = TPSRunner::translated(*this, mainProc_);
    } catch (const std::bad_alloc&) {
      SetException(erOutOfMemory);
      return false;
    }
    TPSRunner::makeCurrent(*this, tp);
    frameBase_ = kNoPosition;
    pendingReturn_ = kNoPosition;
    callStack_.Clear();
    pc = TPSRunner::at(*this, *tp, 0);
    if (pc == nullptr) {
      SetException(erOutOfMemory, {}, mainProc_, 0);
      return false;
    }
  } else if (entry == stPaused) {
    pc = static_cast<const XIns*>(resumeAt_);
    if (pc == nullptr) return false;
  } else {
    return false;
  }
  entryStatus_ = entry;
  runEnded_ = false;
  status_ = stRunning;
  inRun_ = true;
  const bool skipHook = entry == stPaused && resumeSkipsHook_;
  resumeSkipsHook_ = false;
  TPSRunner::loop(*this, pc, skipHook);
  inRun_ = false;
  if (status_ == stRunning) status_ = stLoaded;  // cannot happen; never leave a run running
  if (status_ == stLoaded) {
    callStack_.Clear();
    frames_.clear();
    currentPos_ = kNoPosition;
    if (resetGlobalsAfterRun_ && exception_.Code == ErNoError) ResetGlobals();
  }
  return exception_.Code == ErNoError;
}

void TPSExec::RequestStop() {
  if (status_ == stRunning) {
    status_ = stLoaded;
  } else if (status_ == stPaused) {
    status_ = stLoaded;
    callStack_.Clear();
    temps_.Clear();
    frames_.clear();
    runEnded_ = false;
    resumeAt_ = nullptr;
  }
}

void TPSExec::RequestPause() {
  if (status_ == stRunning) status_ = stPaused;
}

void TPSExec::RaiseScriptError(uint32_t procNo, uint32_t pos, TIFException code, std::string param,
                               std::exception_ptr object) {
  exception_ = TPSExceptionInfo{code, std::move(param), procNo, pos, std::move(object)};
  // The run loop unwinds at its next safe point (right after the host code that raised this
  // returns), never under the feet of a host procedure still using its slots.
  if (code != ErNoError && inRun_) raiseDeferred_ = true;
}

void TPSExec::RaiseError(TIFException code, std::string param, std::exception_ptr object) {
  TPSRunner::notifyError(*this, TPSExceptionInfo{code, param, currentProcNo_, currentPos_, object});
  RaiseScriptError(currentProcNo_, currentPos_, code, std::move(param), std::move(object));
}

void TPSExec::BeforeInstruction() {
  if (instructionHook_) instructionHook_(*this);
}

void TPSExec::SetInstructionHook(TPSInstructionHook hook) {
  instructionHook_ = std::move(hook);
  hooked_ = instructionHook_ != nullptr || callBeforeInstruction_;
}

void TPSExec::CallBeforeInstruction(bool on) {
  callBeforeInstruction_ = on;
  hooked_ = instructionHook_ != nullptr || callBeforeInstruction_;
}

bool TPSExec::ScriptProcSignature(uint32_t procNo, const TPSTypeRec*& result,
                                  std::vector<ScriptParam>& params) const {
  params.clear();
  result = nullptr;
  if (procNo >= procs_.size() || procNo == mainProc_ || procs_[procNo]->IsExternal()) return false;
  // "-1 @5 !7": the result's type number or -1, then per parameter "@" (by value) or "!" (by
  // reference) and its type number.
  std::string_view decl = static_cast<const TPSInternalProcRec&>(*procs_[procNo]).ExportDeclaration;
  const auto number = [&](std::string_view text, const TPSTypeRec*& type) {
    if (text.empty() || text.size() > 9) return false;
    uint32_t n = 0;
    for (char c : text) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + uint32_t(c - '0');
    }
    type = TypeAt(n);
    return type != nullptr;
  };
  size_t space = decl.find(' ');
  const std::string_view head = decl.substr(0, space);
  if (head != "-1" && !number(head, result)) return false;
  while (space != std::string_view::npos) {
    decl.remove_prefix(space + 1);
    space = decl.find(' ');
    const std::string_view item = decl.substr(0, space);
    if (item.empty() || (item[0] != '@' && item[0] != '!')) return false;
    ScriptParam p{item[0] == '!', nullptr};
    if (!number(item.substr(1), p.Type)) return false;
    params.push_back(p);
  }
  return true;
}

Slot* TPSExec::PushReference(size_t i) {
  if (i >= callStack_.Count()) return nullptr;
  Slot* target = callStack_[i];
  const uintptr_t keep = callStack_.ViewKeep(i);
  Slot* s = callStack_.Push(TPSRunner::byRefType(*this));
  if (s != nullptr) store(s->value(), PointerValue{target->value(), target->Type, keep});
  return s;
}

bool TPSExec::CallScriptProc(uint32_t procNo) {
  if (!CanCallScript()) return false;
  if (procNo >= procs_.size() || procNo == mainProc_ || procs_[procNo]->IsExternal()) {
    RaiseError(erOutOfProcRange);
    return false;
  }
  if (scriptCallDepth_ >= kMaxScriptCallDepth) {
    RaiseError(erCustomError, "Script calls from host code nested too deeply");
    return false;
  }
  const XIns* entry = nullptr;
  TPSTranslatedProc* callee = nullptr;
  try {
    callee = TPSRunner::translated(*this, procNo);
    entry = TPSRunner::at(*this, *callee, 0);
  } catch (const std::bad_alloc&) {
  }
  const size_t entryCount = callStack_.Count();
  Slot* ra = entry != nullptr ? callStack_.Push(raType_) : nullptr;
  if (ra == nullptr) {
    RaiseError(erOutOfMemory);
    return false;
  }

  // Everything the loop changes that the host call around us still needs.
  TPSTranslatedProc* const savedCurrent = current_;
  const uint32_t savedProcNo = currentProcNo_, savedPos = currentPos_, savedBase = frameBase_,
                 savedReturn = pendingReturn_;
  const void* const savedResume = resumeAt_;
  const void* const savedTarget = raiseTarget_;
  const bool savedFlag = flag_, savedSkipsHook = resumeSkipsHook_;
  const size_t savedFloor = frameFloor_;
  TPSExceptionInfo savedError = std::move(exception_);
  exception_ = TPSExceptionInfo{};

  // A return-address slot of no procedure: returning to it ends this loop (leaveFrame).
  store(ra->value(), ReturnAddressValue{nullptr, 0, frameBase_});
  frameBase_ = uint32_t(entryCount);
  frameFloor_ = frames_.size();
  pendingReturn_ = kNoPosition;
  scriptCallReturned_ = false;
  TPSRunner::makeCurrent(*this, callee);
  ++scriptCallDepth_;
  TPSRunner::loop(*this, entry, false);
  --scriptCallDepth_;
  const bool returned = scriptCallReturned_;
  scriptCallReturned_ = false;

  // An error nobody took, or a stop or pause: what the call left behind goes.
  while (frames_.size() > frameFloor_) frames_.pop_back();
  callStack_.PopTo(entryCount);
  frameFloor_ = savedFloor;
  if (savedCurrent != nullptr) TPSRunner::makeCurrent(*this, savedCurrent);
  currentProcNo_ = savedProcNo;
  currentPos_ = savedPos;
  frameBase_ = savedBase;
  pendingReturn_ = savedReturn;
  resumeAt_ = savedResume;
  raiseTarget_ = savedTarget;
  flag_ = savedFlag;
  resumeSkipsHook_ = savedSkipsHook;
  if (exception_.Code != ErNoError && status_ == stRunning) {
    // Raised at the host call when the host code returns (afterCall), where it happened.
    raiseDeferred_ = true;
    return false;
  }
  exception_ = std::move(savedError);
  return returned && status_ == stRunning;
}

const TPSExceptionInfo& TPSExec::HandledException() const {
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
    if (it->exceptPos == kExceptRunning) return it->caught;
  return exception_;
}

void TPSExec::RaiseHandledException() {
  TPSExceptionInfo e = HandledException();  // a copy: the frame may go while it is raised
  if (e.Code == ErNoError) return;
  RaiseScriptError(e.ProcNo, e.Pos, e.Code, std::move(e.Param), std::move(e.Object));
}

}  // namespace ostrel::vm
