// Translating a procedure's code into runs of XIns (the rules are in ExecInternal.h).
#include <algorithm>
#include <new>

#include "Builtins.h"
#include "ByteCursor.h"
#include "ExecInternal.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {

XConst::XConst(const TPSTypeRec* t)
    : type(t), value(new uint8_t[std::max<uint32_t>(t->Size, 1)]()) {}

XConst::~XConst() { finalizeValue(value.get(), type); }

std::unique_ptr<TPSTranslatedProc> newTranslatedProc(const TPSInternalProcRec& proc,
                                                     uint32_t procNo) {
  auto tp = std::make_unique<TPSTranslatedProc>();
  tp->proc = &proc;
  tp->procNo = procNo;
  tp->length = proc.CodeLength;
  return tp;
}

const XIns* TPSTranslatedProc::search(uint32_t pos) const {
  const auto it = std::lower_bound(starts.begin(), starts.end(), pos,
                                   [](const XIns* x, uint32_t p) { return x->pos < p; });
  return it != starts.end() && (*it)->pos == pos ? *it : nullptr;
}

size_t TPSTranslatedProc::bytes() const {
  size_t total = sizeof *this + starts.capacity() * sizeof(const XIns*) + startAt.capacity() * sizeof(uint16_t) +
                 runs.capacity() * sizeof(XRun) +
                 constants.capacity() * sizeof(std::unique_ptr<XConst>) +
                 outOfRange.capacity() * sizeof(outOfRange[0]);
  for (const XRun& run : runs) total += run.count * sizeof(XIns);
  for (const auto& c : constants) total += sizeof(XConst) + std::max<uint32_t>(c->type->Size, 1) + c->pchar.capacity();
  return total;
}

namespace {

// Where a decoded jump or try target must be filled in once every run exists.
struct Fixup {
  size_t ins;      // index in the run being built
  int slot;        // -1: XIns::target; 0..3: XIns::tr.at[slot]
  uint32_t pos;    // the target position (may be past the code)
};

// The same, once the run is allocated.
struct Pending {
  XIns* owner;
  int slot;
  uint32_t pos;
};

struct OperandResult {
  bool decoded = true;            // false: the operand (and so the instruction) cannot be decoded
  TIFException error = ErNoError; // the first error the operand reports (decoded or not)
};

class Translator {
public:
  Translator(TPSExec& exec, TranslatedProcs& all, TPSTranslatedProc& tp)
      : exec_(exec), all_(all), tp_(tp), code_(tp.proc->Code.get(), tp.length) {}

  const XIns* at(uint32_t pos) {
    // By position while this translation runs: what is translated already, then what it adds.
    const bool fromEntry = pos == 0 && tp_.runs.empty();
    const size_t runsBefore = tp_.runs.size();
    at_.assign(tp_.length, nullptr);
    for (const XIns* x : tp_.starts) at_[x->pos] = x;
    std::vector<uint32_t> queue{pos};
    std::vector<Pending> fixups;
    while (!queue.empty()) {
      const uint32_t p = queue.back();
      queue.pop_back();
      if (p >= tp_.length || at_[p] != nullptr) continue;
      translateRun(p, queue, fixups);
    }
    for (const Pending& f : fixups) {
      const XIns* target = resolved(f.pos);
      if (f.slot < 0) {
        f.owner->target = target;
        // A jump to a return returns at once (as that return, from its own position).
        if (f.owner->op == xGoto && target->op == xReturn) f.owner->op = xGotoReturn;
      } else {
        f.owner->tr.at[f.slot] = target;
      }
    }
    const XIns* found = resolved(pos);
    // Code reached other than from the entry may meet the typed code with other slots.
    if (fromEntry) {
      typeFrameSlots(tp_);
      foldElementPaths(tp_);
    } else if (tp_.runs.size() != runsBefore) {
      untypeFrameSlots(tp_);
    }
    tp_.starts.clear();
    tp_.startAt.clear();
    for (const XIns* x : at_)
      if (x != nullptr) tp_.starts.push_back(x);
    tp_.starts.shrink_to_fit();
    if (tp_.starts.size() <= UINT16_MAX) {
      tp_.startAt.assign(tp_.length, 0);
      for (size_t i = 0; i < tp_.starts.size(); ++i) tp_.startAt[tp_.starts[i]->pos] = uint16_t(i + 1);
    }
    return found;
  }

private:
  const XIns* resolved(uint32_t pos) {
    if (pos < tp_.length) return at_[pos];
    // One OutOfRange instruction per position past the code, shared by all who jump there.
    for (const auto& [p, ins] : tp_.outOfRange)
      if (p == pos) return ins;
    auto run = std::make_unique<XIns[]>(1);
    run[0].op = xOutOfRange;
    run[0].pos = pos;
    run[0].end = pos;
    const XIns* ins = run.get();
    tp_.runs.push_back({std::move(run), 1});
    tp_.outOfRange.push_back({pos, ins});
    return ins;
  }

  void translateRun(uint32_t start, std::vector<uint32_t>& queue,
                    std::vector<Pending>& fixups) {
    std::vector<XIns> run;
    std::vector<Fixup> pending;
    uint32_t pos = start;
    while (true) {
      XIns x{};
      bool endsFlow = decode(pos, x, run.size(), pending);
      run.push_back(x);
      if (endsFlow) break;
      pos = x.end;
      if (pos >= tp_.length) {
        XIns fall{};
        fall.op = xLink;
        fall.pos = fall.end = pos;
        pending.push_back({run.size(), -1, pos});
        run.push_back(fall);
        break;
      }
      if (at_[pos] != nullptr) {
        XIns link{};
        link.op = xLink;
        link.pos = link.end = pos;
        link.target = at_[pos];
        run.push_back(link);
        break;
      }
    }
    auto block = std::make_unique<XIns[]>(run.size());
    std::copy(run.begin(), run.end(), block.get());
    fuseRun(block.get(), run.size());
    for (size_t i = 0; i < run.size(); ++i) {
      const XIns& x = block[i];
      // Link instructions share the position of what they link to; they are not its start.
      if (x.op != xLink && x.pos < tp_.length && at_[x.pos] == nullptr) at_[x.pos] = &block[i];
    }
    for (const Fixup& f : pending) {
      fixups.push_back({&block[f.ins], f.slot, f.pos});
      queue.push_back(f.pos);
    }
    if (start == 0) tp_.entry = &block[0];
    tp_.runs.push_back({std::move(block), run.size()});
  }

  // Decodes the instruction at pos into x; true when nothing falls through to the next one.
  bool decode(uint32_t pos, XIns& x, size_t index, std::vector<Fixup>& pending) {
    ByteCursor cur(code_, pos);
    uint8_t opcode = 0;
    cur.u8(opcode);
    x.pos = pos;
    const OpcodeInfo& info = opcodeInfo(opcode);
    if (info.mnemonic == nullptr) {
      x.op = xInvalidOpcode;
      x.end = uint32_t(cur.pos());
      return true;
    }
    const bool deref = (info.facts & kFactNoDeref) == 0;
    int operands = 0;
    bool trailingFlag = false;
    switch (info.shape) {
      case OperandShape::None: break;
      case OperandShape::One: operands = 1; break;
      case OperandShape::Two: operands = 2; break;
      case OperandShape::Calc:
      case OperandShape::Compare:
        if (!cur.u8(x.sub)) return truncated(x, cur, 0, deref);
        operands = info.shape == OperandShape::Calc ? 2 : 3;
        break;
      case OperandShape::Proc:
      case OperandShape::Type:
        if (!cur.u32(x.arg)) return truncated(x, cur, 0, deref);
        break;
      case OperandShape::Jump:
      case OperandShape::CondJump: {
        int32_t offset;
        if (!cur.s32(offset)) return truncated(x, cur, 0, deref);
        x.arg = uint32_t(offset);
        operands = info.shape == OperandShape::CondJump ? 1 : 0;
        break;
      }
      case OperandShape::SetFlag:
        operands = 1;
        trailingFlag = true;
        break;
      case OperandShape::PushTry:
        for (uint32_t& t : x.tr.pos)
          if (!cur.u32(t)) return truncated(x, cur, 0, deref);
        break;
      case OperandShape::PopTry:
        if (!cur.u8(x.sub)) return truncated(x, cur, 0, deref);
        break;
    }

    // Operands in order; the first error wins, undecodable or not.
    TIFException firstError = ErNoError;
    int errorAt = 0;
    for (int i = 0; i < operands; ++i) {
      const OperandResult r = operand(cur, x.o[i]);
      if (firstError == ErNoError) {
        TIFException e = r.error;
        if (e == ErNoError && r.decoded && x.o[i].isConst && constForbidden(opcode, info, i))
          e = erInvalidOpcodeParameter;
        if (e != ErNoError) {
          firstError = e;
          errorAt = i;
        }
      }
      if (!r.decoded) return fail(x, firstError, uint32_t(cur.pos()), errorAt, deref);
      x.count = uint8_t(i + 1);
    }
    if (trailingFlag && !cur.u8(x.sub)) {
      if (firstError != ErNoError) return fail(x, firstError, uint32_t(cur.pos()), errorAt, deref);
      return truncated(x, cur, operands, deref);
    }
    x.end = uint32_t(cur.pos());
    if (firstError != ErNoError) return fail(x, firstError, x.end, errorAt, deref);

    // Rules of single opcodes that do not depend on the run.
    switch (opcode) {
      case opCall:
        if (x.arg >= exec_.ProcCount()) return fail(x, erOutOfProcRange, x.end, 0, deref);
        if (exec_.ProcAt(x.arg)->IsExternal()) {
          const auto kind = builtin::inlineBuiltinOf(*static_cast<const TPSExternalProcRec*>(exec_.ProcAt(x.arg)));
          x.op = kind == kInlineNone ? xCallExternal : xCallBuiltin;
          x.sub = kind;
        } else {
          auto& callee = all_[x.arg];
          if (!callee)
            callee = newTranslatedProc(*static_cast<const TPSInternalProcRec*>(exec_.ProcAt(x.arg)), x.arg);
          x.callee = callee.get();
          x.op = xCall;
        }
        return false;
      case opPushType:
        if (x.arg >= exec_.TypeCount()) return fail(x, erInvalidType, x.end, 0, deref);
        x.type = exec_.TypeAt(x.arg);
        x.op = xPushType;
        return false;
      case opPushTry:
        for (int i = 0; i < 4; ++i) {
          if (x.tr.pos[i] == kTryAbsent) continue;
          x.tr.pos[i] += x.end;  // relative to the byte after the instruction, in 32 bits
          if (x.tr.pos[i] >= tp_.length) return fail(x, ErOutOfRange, x.end, 0, deref);
          pending.push_back({index, i, x.tr.pos[i]});
        }
        x.op = xPushTry;
        return false;
      default:
        break;
    }
    if (info.facts & kFactJumps) {
      const int64_t target = int64_t(x.end) + int32_t(x.arg);
      pending.push_back({index, -1, uint32_t(target)});
    }
    x.op = xopOf(opcode);
    return (info.facts & kFactEndsFlow) != 0;
  }

  static XOp xopOf(uint8_t opcode) {
    static constexpr struct {
      uint8_t op;
      XOp x;
    } kMap[] = {
        {opAssign, xAssign},       {opCalc, xCalc},         {opPush, xPush},
        {opPushVar, xPushVar},     {opPop, xPop},           {opGoto, xGoto},
        {opCondGoto, xCondGoto},   {opCondNotGoto, xCondNotGoto}, {opReturn, xReturn},
        {opCompare, xCompare},     {opCallVar, xCallVar},   {opSetPointer, xSetPointer},
        {opBoolNot, xBoolNot},     {opNegate, xNegate},     {opSetFlag, xSetFlag},
        {opFlagGoto, xFlagGoto},   {opPopTry, xPopTry},     {opIntNot, xIntNot},
        {opSetPointerToCopy, xSetPointerToCopy}, {opInc, xInc}, {opDec, xDec},
        {opPopGoto, xPopGoto},     {opPop2Goto, xPop2Goto}, {opLeave, xLeave},
        {opNop, xNop},
    };
    for (const auto& m : kMap)
      if (m.op == opcode) return m.x;
    return xInvalidOpcode;
  }

  // Whether operand i of the opcode may not be a constant.
  static bool constForbidden(uint8_t opcode, const OpcodeInfo& info, int i) {
    if (i == 0 && (info.facts & kFactFirstNotConst)) return true;
    return opcode == opSetPointer && i == 1;
  }

  bool truncated(XIns& x, const ByteCursor& cur, int decodedOperands, bool deref) {
    return fail(x, ErOutOfRange, uint32_t(cur.pos()), decodedOperands, deref);
  }

  // Makes x a Fail reporting `code` at `at` after resolving its first `preceding` operands.
  static bool fail(XIns& x, TIFException code, uint32_t at, int preceding, bool deref) {
    x.op = xFail;
    x.arg = code;
    x.end = at;
    x.count = uint8_t(preceding);
    x.sub = deref ? 0 : kFailNoDeref;
    return true;
  }

  // A variable reference: globals resolved to their slot, stack references kept relative.
  TIFException var(uint32_t ref, XVar& v) {
    if (ref >= kFirstStackRef) {
      v.type = nullptr;
      v.off = ref - kFrameBaseRef;
      return ErNoError;
    }
    Slot* s = exec_.GlobalVarSlot(ref);
    if (s == nullptr) return erOutOfGlobalVarsRange;
    v.type = s->Type;
    v.addr = s->value();
    return ErNoError;
  }

  OperandResult operand(ByteCursor& cur, XOperand& o) {
    OperandResult r;
    o = XOperand{};
    // The kind byte and the first u32 must be there before anything else is looked at.
    if (cur.left() < 5) {
      r.decoded = false;
      r.error = ErOutOfRange;
      return r;
    }
    uint8_t kind = 0;
    uint32_t ref = 0;
    cur.u8(kind);
    cur.u32(ref);
    switch (kind) {
      case okVar:
        r.error = var(ref, o.base);
        if (r.error == ErNoError) setDirectMode(o);
        return r;
      case okConst:
        return constant(cur, ref, o);
      case okElemConst:
      case okElemVar: {
        uint32_t second = 0;
        if (!cur.u32(second)) {
          r.decoded = false;
          r.error = ErOutOfRange;
          return r;
        }
        r.error = var(ref, o.base);
        if (kind == okElemConst) {
          o.mode = XMode::ElemConst;
          o.element = second;
          if (r.error == ErNoError && o.base.type != nullptr) foldElement(o);
        } else {
          o.mode = XMode::ElemVar;
          if (r.error == ErNoError) r.error = var(second, o.index);
          if (r.error == ErNoError && o.base.type != nullptr && o.base.type->BaseType == tcStaticArray)
            o.mode = XMode::ElemStatic;
        }
        return r;
      }
      default:
        // An operand kind this format does not have: the instruction is not understood.
        r.decoded = false;
        r.error = erInvalidOpcodeParameter;
        return r;
    }
  }

  // The mode of a variable without element.
  static void setDirectMode(XOperand& o) {
    if (o.base.type != nullptr) {
      o.mode = o.base.type->BaseType == tcPointer ? XMode::StaticPointer : XMode::Static;
    } else {
      // Locals lie above the frame base: ref - kFrameBaseRef in 1 .. 0x9FFFFFFF.
      const auto off = int32_t(o.base.off);
      o.mode = off > 0 ? XMode::StackLocal : XMode::StackParam;
    }
  }

  // An element of a global record or static array with a fixed number is a fixed address.
  static void foldElement(XOperand& o) {
    const TPSTypeRec* t = o.base.type;
    if (t->BaseType == tcRecord) {
      const auto* r = static_cast<const TPSTypeRec_Record*>(t);
      if (o.element >= r->FieldTypes.size()) return;
      o.base.addr += r->FieldOffsets[o.element];
      o.base.type = r->FieldTypes[o.element];
      setDirectMode(o);
    } else if (t->BaseType == tcStaticArray) {
      const auto* a = static_cast<const TPSTypeRec_StaticArray*>(t);
      if (o.element >= a->ElementCount) return;
      o.base.addr += size_t(o.element) * a->ElementType->Size;
      o.base.type = a->ElementType;
      setDirectMode(o);
    }
  }

  OperandResult constant(ByteCursor& cur, uint32_t typeIndex, XOperand& o) {
    OperandResult r;
    const TPSTypeRec* t = exec_.TypeAt(typeIndex);
    if (t == nullptr) {
      r.decoded = false;
      r.error = erInvalidType;
      return r;
    }
    try {
      auto c = std::make_unique<XConst>(t);
      size_t consumed = 0;
      const DecodeStatus st = decodeConstant(t, false, std::span(cur.here(), cur.left()),
                                             c->value.get(), consumed, &c->pchar);
      if (st != DecodeStatus::Ok) {
        r.decoded = false;
        r.error = st == DecodeStatus::Truncated ? ErOutOfRange : erInvalidType;
        return r;
      }
      cur.skip(consumed);
      o.mode = XMode::Static;
      o.isConst = true;
      o.base.type = t;
      o.base.addr = c->value.get();
      tp_.constants.push_back(std::move(c));
    } catch (const std::bad_alloc&) {
      r.decoded = false;
      r.error = erOutOfMemory;
    }
    return r;
  }

  TPSExec& exec_;
  TranslatedProcs& all_;
  TPSTranslatedProc& tp_;
  std::span<const uint8_t> code_;
  std::vector<const XIns*> at_;
};

// Whether two operands name the same plain variable.
bool sameVariable(const XOperand& a, const XOperand& b) {
  if (a.mode != b.mode) return false;
  switch (a.mode) {
    case XMode::StackLocal:
    case XMode::StackTyped:
    case XMode::StackParam: return a.base.off == b.base.off;
    case XMode::Static:
    case XMode::StaticPointer: return a.base.addr == b.base.addr && !a.isConst;
    default: return false;
  }
}

bool isSmallIntType(const TPSTypeRec* t) { return t != nullptr && t->BaseType >= tcU8 && t->BaseType <= tcS32; }

// The PushType at run[i] creates the local its successor writes: `local` is that operand.
bool pushedBy(const XIns& push, const XOperand& local) {
  return push.op == xPushType && local.mode == XMode::StackLocal && isSmallIntType(push.type);
}

bool isInt32Type(const TPSTypeRec* t) {
  return t != nullptr && (t->BaseType == tcS32 || t->BaseType == tcU32);
}

// An operand that names no call-stack slot at or above frame offset `off` (so it reads the same
// before and after slots are pushed there).
bool below(const XOperand& o, uint32_t off) {
  switch (o.mode) {
    case XMode::Static: return true;
    case XMode::StackLocal:
    case XMode::StackParam: return int32_t(o.base.off) < int32_t(off);
    default: return false;
  }
}

// PushType i; PushType t; Assign t, x; Calc t, c (Add, Sub, Mul by a constant of t's code) ...;
// Assign i, t; Pop: how an index with a low bound is computed. The number of Calcs, or -1.
int indexSequence(const XIns* run, size_t n, size_t i) {
  auto op = [&](size_t k) { return k < n ? run[k].op : uint16_t(kXOpCount); };
  if (op(i) != xPushType || !isSmallIntType(run[i].type) || op(i + 1) != xPushType ||
      !isInt32Type(run[i + 1].type) || op(i + 2) != xAssign)
    return -1;
  const XOperand& tmp = run[i + 2].o[0];
  if (tmp.mode != XMode::StackLocal) return -1;
  size_t j = i + 3;
  while (op(j) == xCalc && sameVariable(run[j].o[0], tmp) &&
         (run[j].sub == calcAdd || run[j].sub == calcSub || run[j].sub == calcMul) &&
         run[j].o[1].isConst && run[j].o[1].base.type->BaseType == run[i + 1].type->BaseType)
    ++j;
  const size_t calcs = j - (i + 3);
  if (calcs > 255 || op(j) != xAssign || op(j + 1) != xPop) return -1;
  const XOperand& index = run[j].o[0];
  if (!sameVariable(run[j].o[1], tmp) || index.mode != XMode::StackLocal ||
      index.base.off + 1 != tmp.base.off || !below(run[i + 2].o[1], index.base.off))
    return -1;
  return int(calcs);
}

// PushType t (32-bit integer); Assign t, a; Calc t, x ...; then Calc d, t; Pop, or Assign d, t;
// Pop, or anything else (t stays): an expression worked out in a temporary. Every operand but
// t must lie below t. The number of Calcs of t and how the sequence ends, or false.
bool exprSequence(const XIns* run, size_t n, size_t i, uint32_t& calcs, uint32_t& ending) {
  auto op = [&](size_t k) { return k < n ? run[k].op : uint16_t(kXOpCount); };
  if (op(i) != xPushType || !isInt32Type(run[i].type) || op(i + 1) != xAssign) return false;
  const XOperand& tmp = run[i + 1].o[0];
  if (tmp.mode != XMode::StackLocal || !below(run[i + 1].o[1], tmp.base.off)) return false;
  size_t j = i + 2;
  while (op(j) == xCalc && sameVariable(run[j].o[0], tmp) && run[j].sub <= calcXor &&
         below(run[j].o[1], tmp.base.off) && j - (i + 2) < 255)
    ++j;
  calcs = uint32_t(j - (i + 2));
  const bool intoVariable = (op(j) == xCalc || op(j) == xAssign) && op(j + 1) == xPop &&
                            sameVariable(run[j].o[1], tmp) && below(run[j].o[0], tmp.base.off) &&
                            (op(j) == xAssign || run[j].sub <= calcXor);
  if (intoVariable) {
    ending = op(j) == xCalc ? kExprCalcInto : kExprAssignTo;
    return true;
  }
  ending = kExprStays;
  return calcs > 0;
}

// Whether o is an element or field of the call-stack slot at frame offset `off` numbered by a
// constant or by a variable below that slot.
bool elementOf(const XOperand& o, uint32_t off) {
  if (o.base.type != nullptr || o.base.off != off) return false;
  if (o.mode == XMode::ElemConst) return true;
  return o.mode == XMode::ElemVar && (o.index.type != nullptr || int32_t(o.index.off) < int32_t(off));
}

// PushType p (by reference); SetPointer p, x; SetPointer p, p[i] ...; then Assign d, p[k] or
// Calc d, p[k]; Pop: an element or field of a record or array read through a pointer made for
// it (a[i].f). x, the indexes and d lie below p. The number of chained SetPointers, or -1.
// PushType p (by reference); SetPointer p, x; SetPointer p, p[i] ...: a pointer to an element
// or field made step by step, x and the indexes below p. The number of chained SetPointers, or -1.
int pointerChain(const XIns* run, size_t n, size_t i) {
  auto op = [&](size_t k) { return k < n ? run[k].op : uint16_t(kXOpCount); };
  if (op(i) != xPushType || run[i].type->BaseType != tcPointer || op(i + 1) != xSetPointer) return -1;
  const XOperand& p = run[i + 1].o[0];
  if (p.mode != XMode::StackLocal || !below(run[i + 1].o[1], p.base.off)) return -1;
  size_t j = i + 2;
  while (op(j) == xSetPointer && sameVariable(run[j].o[0], p) && elementOf(run[j].o[1], p.base.off) &&
         j - (i + 2) < 255)
    ++j;
  return int(j - (i + 2));
}

// A pointer chain followed by Assign d, p[k] or Calc d, p[k]; Pop: an element or field of a
// record or array read through a pointer made for it (a[i].f), d below p. The number of chained
// SetPointers, or -1.
int elementReadSequence(const XIns* run, size_t n, size_t i) {
  const int steps = pointerChain(run, n, i);
  if (steps < 0) return -1;
  const size_t j = i + 2 + size_t(steps);
  const uint32_t p = run[i + 1].o[0].base.off;
  if (j + 1 >= n || (run[j].op != xAssign && run[j].op != xCalc) || !elementOf(run[j].o[1], p) ||
      !below(run[j].o[0], p) || run[j + 1].op != xPop)
    return -1;
  return steps;
}

// PushType t; Compare t, ...; PushType u; Compare u, ...; Calc And/Or t, u; Pop; Calc Or/And d, t;
// Pop: two tests combined and folded into d (a range label of a case list, or a range test of an
// if), t and u of one small integer type.
bool rangeSequence(const XIns* run, size_t n, size_t i) {
  if (i + 7 >= n) return false;
  const XIns* r = run + i;
  auto is = [&](size_t k, uint16_t op) { return r[k].op == op; };
  if (!is(0, xPushType) || !is(1, xCompare) || !pushedBy(r[0], r[1].o[0]) || !is(2, xPushType) ||
      !is(3, xCompare) || !pushedBy(r[2], r[3].o[0]) || r[2].type->BaseType != r[0].type->BaseType ||
      !is(4, xCalc) || !is(5, xPop) || !is(6, xCalc) || !is(7, xPop))
    return false;
  auto folds = [](const XIns& calc) { return calc.sub == calcAnd || calc.sub == calcOr; };
  return folds(r[4]) && sameVariable(r[4].o[0], r[1].o[0]) && sameVariable(r[4].o[1], r[3].o[0]) &&
         folds(r[6]) && sameVariable(r[6].o[1], r[1].o[0]);
}

}  // namespace

void fuseRun(XIns* run, size_t n) {
  auto op = [&](size_t i) { return i < n ? run[i].op : uint16_t(kXOpCount); };
  for (size_t i = 0; i < n; ++i) {
    XIns& x = run[i];
    // PushType t; <t := ...>; SetFlag t; Pop; FlagGoto  (the if statement)
    if (x.op == xPushType && i + 4 < n) {
      const XIns& second = run[i + 1];
      if (second.op == xCompare && pushedBy(x, second.o[0]) && op(i + 2) == xSetFlag &&
          sameVariable(run[i + 2].o[0], second.o[0]) && op(i + 3) == xPop && op(i + 4) == xFlagGoto) {
        x.op = xIfCompare;
        continue;
      }
      if (second.op == xAssign && pushedBy(x, second.o[0]) && op(i + 2) == xSetFlag &&
          sameVariable(run[i + 2].o[0], second.o[0]) && op(i + 3) == xPop && op(i + 4) == xFlagGoto) {
        x.op = xIfValue;
        continue;
      }
      if (second.op == xAssign && pushedBy(x, second.o[0]) && op(i + 2) == xBoolNot &&
          sameVariable(run[i + 2].o[0], second.o[0]) && op(i + 3) == xSetFlag &&
          sameVariable(run[i + 3].o[0], second.o[0]) && op(i + 4) == xPop && op(i + 5) == xFlagGoto) {
        x.op = xIfNotValue;
        continue;
      }
    }
    if (const int calcs = indexSequence(run, n, i); calcs >= 0) {
      x.op = xPushIndex;
      x.sub = uint8_t(calcs);
      continue;
    }
    if (uint32_t calcs, ending; exprSequence(run, n, i, calcs, ending)) {
      x.op = xPushExpr;
      x.sub = uint8_t(calcs);
      x.arg = ending;
      continue;
    }
    if (const int steps = elementReadSequence(run, n, i); steps >= 0) {
      x.op = xElementRead;
      x.sub = uint8_t(steps);
      continue;
    }
    if (const int steps = pointerChain(run, n, i); steps >= 0) {
      x.op = xPointerChain;  // the pointer stays for what follows (a[i].f := ..., a var argument)
      x.sub = uint8_t(steps);
      continue;
    }
    if (rangeSequence(run, n, i)) {
      x.op = xRangeInto;  // a range label of a case list: lo <= x and x <= hi, folded into d
      continue;
    }
    if (x.op == xPushType && op(i + 1) == xCompare && pushedBy(x, run[i + 1].o[0]) && op(i + 2) == xCalc &&
        (run[i + 2].sub == calcOr || run[i + 2].sub == calcAnd) &&
        sameVariable(run[i + 2].o[1], run[i + 1].o[0]) && op(i + 3) == xPop) {
      x.op = xCompareInto;  // PushType t; Compare t; Calc Or/And d, t; Pop
      continue;
    }
    if (x.op == xPushType && op(i + 1) == xAssign && x.type->Size <= 8 &&
        run[i + 1].o[0].mode == XMode::StackLocal) {
      x.op = xPushAssign;
      continue;
    }
    if (x.op == xCompare) {
      // Compare t; Pop ...; then a branch on t (the Pops drop the operands' temporaries).
      size_t j = i + 1;
      while (op(j) == xPop) ++j;
      const auto pops = uint32_t(j - i - 1);
      if ((op(j) == xCondGoto || op(j) == xCondNotGoto) && sameVariable(x.o[0], run[j].o[0])) {
        x.op = xCompareBranch;
        x.arg = pops;
        continue;
      }
      if (op(j) == xSetFlag && sameVariable(x.o[0], run[j].o[0]) && op(j + 1) == xPop &&
          op(j + 2) == xFlagGoto) {
        x.op = xCompareFlag;
        x.arg = pops;
        continue;
      }
    }
    if (x.op == xCalc && x.sub <= calcXor && x.o[0].mode == XMode::Static && !x.o[0].isConst &&
        x.o[1].mode == XMode::Static && isInt32Type(x.o[0].base.type) &&
        x.o[1].base.type->BaseType == x.o[0].base.type->BaseType) {
      x.op = xCalcGlobal32;
      continue;
    }
    if (x.op == xInc && op(i + 1) == xGoto) {
      x.op = xIncGoto;
      continue;
    }
    if (x.op == xPop && op(i + 1) == xPop) {
      size_t k = i;
      while (op(k) == xPop) ++k;
      for (size_t j = i; j < k; ++j) {
        run[j].op = xPopN;
        run[j].arg = uint32_t(k - j);
      }
      i = k - 1;
    }
  }
}

// The operation a superinstruction starts with.
uint16_t singleOp(uint16_t op) {
  switch (op) {
    case xIfCompare:
    case xIfValue:
    case xIfNotValue:
    case xPushAssign: return xPushType;
    case xCalcGlobal32: return xCalc;
    case xPushIndex:
    case xPushExpr: return xPushType;
    case xCompareBranch:
    case xCompareFlag: return xCompare;
    case xPopN: return xPop;
    case xIncGoto: return xInc;
    case xGotoReturn: return xGoto;
    case xCompareInto:
    case xRangeInto:
    case xElementRead:
    case xPointerChain:
    case xElementFolded:
    case xPointerFolded: return xPushType;
    case xCallBuiltin: return xCallExternal;
    default: return op;
  }
}

const XIns* translateAt(TPSExec& exec, TranslatedProcs& all, TPSTranslatedProc& tp, uint32_t pos) {
  if (const XIns* x = tp.find(pos)) return x;
  return Translator(exec, all, tp).at(pos);
}

}  // namespace ostrel::vm
