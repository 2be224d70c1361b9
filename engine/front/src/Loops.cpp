// WHILE, REPEAT and FOR loops, and TRY statements.
//
// Each loop keeps one Boolean temporary for its condition, alive from before the loop's first
// label to after its last jump; break and continue targets lie inside that window, so both keep
// the temporary and drop only what was allocated after it.

#include <optional>

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;
using BK = TPSBlockType;

// Puts a fresh state in loop_, so breaks, continues and try blocks met in the body are collected
// for this loop alone. The outer state is returned, and the caller has to keep it and hand it to
// LeaveLoop once the loop's code is complete.
TPSLoopState TPSPascalCompiler::EnterLoop(std::uint32_t breakDepth, std::uint32_t continueDepth) {
  TPSLoopState saved = std::move(loop_);
  loop_ = TPSLoopState{};
  loop_.InLoop = true;
  loop_.BreakDepth = breakDepth;
  loop_.ContinueDepth = continueDepth;
  return saved;
}

// Resolves the jumps collected since EnterLoop, then makes the outer loop current again. Callers
// take breakTarget before they release the loop's temporaries and call this after it, so the
// releasing code lies between the break target and any pads written here.
void TPSPascalCompiler::LeaveLoop(TPSLoopState saved, std::uint32_t breakTarget, std::uint32_t continueTarget) {
  std::vector<std::pair<TPSPendingJump, std::uint32_t>> pads;
  const auto patch = [&](const std::vector<TPSPendingJump>& list, std::uint32_t target) {
    for (const TPSPendingJump& j : list) {
      // With nothing to drop, the jump can go straight to its target.
      if (j.Pops == 0) {
        PatchJump(JumpSite{j.Field, j.End}, target);
      } else {
        // The pad cannot be written yet: the remaining direct jumps are patched first, and all
        // pads then share one jump around them.
        pads.emplace_back(j, target);
      }
    }
  };
  patch(loop_.BreakList, breakTarget);
  patch(loop_.ContinueList, continueTarget);
  if (!pads.empty()) {
    // Jumps that left try blocks land here with the temporaries of the outermost block's start
    // still alive: drop the ones the target does not keep, then go on. Nothing falls into a pad.
    const JumpSite over = EmitJump(vm::opGoto);
    for (const auto& [jump, target] : pads) {
      PatchJump(JumpSite{jump.Field, jump.End}, static_cast<std::uint32_t>(Code().size()));
      // With Pops = 2 the pad is two opPop and a jump back to the target. For a break, that target
      // is where the loop's own temporaries are then released, so they are not counted here.
      for (std::uint32_t i = 0; i < jump.Pops; ++i) EmitOp(vm::opPop);
      EmitJumpBack(vm::opGoto, target);
    }
    PatchJump(over, static_cast<std::uint32_t>(Code().size()));
  }
  // Must come last, since the lists read above belong to the loop being left.
  loop_ = std::move(saved);
}

// Emits: loopStart, condition into the temporary, jump to end if false, body, jump to loopStart,
// end, release. A continue goes to loopStart because the condition has to be evaluated again
// before the next pass.
bool TPSPascalCompiler::CompileWhile(TPSBlockInfo& block) {
  parser_->Next();
  const std::uint32_t mark = TempDepth();
  const std::uint32_t t = AllocTemp(predefined_.Boolean);
  // Taken after the temporary is allocated. Were the label before it, each jump back would
  // allocate once more and the stack would grow with every pass.
  const auto loopStart = static_cast<std::uint32_t>(Code().size());
  ValuePtr cond = ReadExpression();
  if (!cond) return false;
  if (!Expect(Tok::ptDo, ecDoExpected)) return false;
  Dest flag;
  flag.Type = predefined_.Boolean;
  flag.Op = Operand{vm::okVar, vm::localRef(t), 0, {}};
  if (!IsConditionType(ResultTypeOf(*cond))) return Error(ecTypeMismatch);
  if (!WriteAssignment(flag, *cond)) return false;
  const JumpSite toEnd = EmitCondJump(vm::opCondNotGoto, flag.Op);
  TPSLoopState saved = EnterLoop(TempDepth(), TempDepth());
  if (!CompileSubBlock(block, BK::bkStatement)) return false;
  WriteDebugPosition(block);
  EmitJumpBack(vm::opGoto, loopStart);
  // Taken before ReleaseTo, so a false condition and a break both run through the code that drops
  // the temporary.
  const auto end = static_cast<std::uint32_t>(Code().size());
  PatchJump(toEnd, end);
  RecordJumpRange(loopStart);
  ReleaseTo(mark);
  LeaveLoop(std::move(saved), end, loopStart);
  return true;
}

// The body comes first and so runs at least once; the condition is tested behind it. Unlike in
// CompileWhile, continue cannot go to loopStart, as that would skip the UNTIL test.
bool TPSPascalCompiler::CompileRepeat(TPSBlockInfo& block) {
  const std::uint32_t mark = TempDepth();
  const std::uint32_t t = AllocTemp(predefined_.Boolean);
  const auto loopStart = static_cast<std::uint32_t>(Code().size());
  TPSLoopState saved = EnterLoop(TempDepth(), TempDepth());
  TPSBlockInfo body(*block.Proc, block.ProcNo, &block, BK::bkRepeatBody);
  parser_->Next();
  const bool ok = CompileBlock(body);
  // The body's block is a local object, so block_ must point back to the enclosing one before the
  // condition is read and on the failure path too.
  block_ = &block;
  if (!ok) return false;
  parser_->Next();  // UNTIL
  // This is the continue target: the code that evaluates the UNTIL condition.
  const auto condStart = static_cast<std::uint32_t>(Code().size());
  ValuePtr cond = ReadExpression();
  if (!cond) return false;
  Dest flag;
  flag.Type = predefined_.Boolean;
  flag.Op = Operand{vm::okVar, vm::localRef(t), 0, {}};
  if (!IsConditionType(ResultTypeOf(*cond))) return Error(ecTypeMismatch);
  if (!WriteAssignment(flag, *cond)) return false;
  // A false condition repeats the body; a true one falls through to the release.
  EmitCondJumpBack(vm::opCondNotGoto, loopStart, flag.Op);
  // Breaks land before the release, so the temporary is dropped on every way out.
  const auto end = static_cast<std::uint32_t>(Code().size());
  RecordJumpRange(loopStart);
  ReleaseTo(mark);
  LeaveLoop(std::move(saved), end, condStart);
  return true;
}

// Emits: counter := first, loopStart, bound test, body, step, limit test for narrow types,
// increment or decrement, jump to loopStart, end, release. The start value is assigned once,
// before loopStart. The `for x in c` form branches off to CompileForIn as soon as the token after
// the variable is known.
bool TPSPascalCompiler::CompileFor(TPSBlockInfo& block) {
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  // Marked before the variable is read, so whatever its access allocates is released together with
  // the loop's own temporaries.
  const std::uint32_t mark = TempDepth();
  ValuePtr var = ReadIdentifier();
  if (!var) return false;
  if (!IsVariable(*var)) return Error(ecVariableExpected);
  if (parser_->TokenId() == Tok::ptIn) return CompileForIn(block, std::move(var));
  TPSType* type = ResultTypeOf(*var);
  // The loop steps with opInc/opDec, which take integers only: a Variant counter cannot run.
  const auto countable = [](const TPSType* t) {
    const std::uint8_t c = BaseCodeOf(t);
    return IsIntegerCode(c) || c == btEnum;
  };
  if (!countable(type)) return ErrorAt(ecTypeMismatch, {}, var->Pos);
  if (!Expect(Tok::ptAssignment, ecAssignmentExpected)) return false;
  ValuePtr first = ReadExpression();
  if (!first) return false;
  bool down = false;
  if (parser_->TokenId() == Tok::ptDownTo) {
    down = true;
  } else if (parser_->TokenId() != Tok::ptTo) {
    return Error(ecToExpected);
  }
  parser_->Next();
  ValuePtr last = ReadExpression();
  if (!last) return false;
  // The bound must be an ordinal and also fit the counter's type; being countable alone would let
  // an enum counter run against an integer bound.
  if (!countable(ResultTypeOf(*last)) || !IsCompatibleType(type, ResultTypeOf(*last), false)) {
    return Error(ecTypeMismatch);
  }
  if (!Expect(Tok::ptDo, ecDoExpected)) return false;

  Dest counter;
  // The destination is prepared once, and its operand serves the bound test, the limit test and
  // the step. What it depends on must therefore stay allocated until the loop ends.
  if (!PrepareDest(*var, counter)) return false;
  if (!WriteAssignment(counter, *first)) return false;
  // One flag serves both the bound test and the limit test, since each result is used up by the
  // jump right after it.
  const std::uint32_t t = AllocTemp(predefined_.Boolean);
  const Operand flag{vm::okVar, vm::localRef(t), 0, {}};
  const auto loopStart = static_cast<std::uint32_t>(Code().size());
  {
    // The bound is evaluated again on every pass; a constant or plain variable is compared in place.
    const std::uint32_t inner = TempDepth();
    Operand bound;
    if (!PrepareOperand(*last, type, true, bound)) return false;
    EmitOp(vm::opCompare);
    // The comparison is counter <= bound going up and counter >= bound going down, so `for i := 5
    // to 3` leaves before its first pass with i = 5.
    Code().push_back(static_cast<char>(down ? vm::cmpGE : vm::cmpLE));
    EmitOperand(flag);
    EmitOperand(counter.Op);
    EmitOperand(bound);
    // The bound's temporaries go before the conditional jump. Otherwise the exit at the end label
    // and the next pass would start with a different stack depth.
    ReleaseTo(inner);
  }
  const JumpSite toEnd = EmitCondJump(vm::opCondNotGoto, flag);
  TPSLoopState saved = EnterLoop(TempDepth(), TempDepth());
  if (!CompileSubBlock(block, BK::bkStatement)) return false;
  // A continue lands here and not at loopStart, so the counter still moves on; jumping to the
  // bound test would repeat the same value for ever.
  const auto step = static_cast<std::uint32_t>(Code().size());
  // A narrow counter that reaches the end of its type would wrap round and run for ever
  // (for b := 0 to 255 with a Byte): the loop ends there instead, the counter staying at the limit.
  std::optional<JumpSite> atLimit;
  {
    const std::uint8_t code = BaseCodeOf(type);
    const std::uint32_t bits = OrdinalBits(code);
    // Enums are limited by their highest member whatever their width; integer types of 32 bits or
    // more get no limit test.
    if (code == btEnum || (IsIntTypeCode(code) && bits < 32)) {
      TPSConstData limit;
      limit.Type = ResolveType(type);
      if (code == btEnum) {
        limit.Int = down ? 0 : static_cast<TPSEnumType*>(ResolveType(type))->HighValue;
      } else {
        const bool isSigned = !IsUnsignedCode(code);
        // For 8 bits, a signed type gives (1 << 7) - 1 = 127 and an unsigned one (1 << 8) - 1 =
        // 255. Counting down, the limits are -127 - 1 = -128 and 0. The 64-bit shift keeps the
        // arithmetic from overflowing.
        const std::int64_t max = isSigned ? (std::int64_t{1} << (bits - 1)) - 1 : (std::int64_t{1} << bits) - 1;
        limit.Int = down ? (isSigned ? -max - 1 : 0) : max;
      }
      Operand limitOp;
      ConstantOperand(limit, limitOp);
      EmitOp(vm::opCompare);
      Code().push_back(static_cast<char>(vm::cmpEQ));
      EmitOperand(flag);
      EmitOperand(counter.Op);
      EmitOperand(limitOp);
      // This test runs after the body, so the limit value itself still gets its pass. With `for b
      // := 0 to 255`, the body runs for 255 and the jump then leaves with b = 255. With `for b :=
      // 0 to 10` it is not taken at 10: b becomes 11 and the bound test ends the loop.
      atLimit = EmitCondJump(vm::opCondGoto, flag);
    }
  }
  EmitOp(down ? vm::opDec : vm::opInc);
  EmitOperand(counter.Op);
  EmitJumpBack(vm::opGoto, loopStart);
  const auto end = static_cast<std::uint32_t>(Code().size());
  PatchJump(toEnd, end);
  // Both exits arrive at the same stack depth, so they can share the end label and the release
  // behind it.
  if (atLimit) PatchJump(*atLimit, end);
  RecordJumpRange(loopStart);
  ReleaseTo(mark);
  LeaveLoop(std::move(saved), end, step);
  return true;
}

// Emits: collection, last index and first index into temporaries, loopStart, index test, element
// into the loop variable, body, step, jump to loopStart, end, release. The hidden index drives the
// loop, so a body that assigns to the loop variable does not change which elements follow.
bool TPSPascalCompiler::CompileForIn(TPSBlockInfo& block, ValuePtr var) {
  // for x in c do s: c is evaluated once into a temporary; an index runs over its elements (a
  // string's characters from 1, an array's from 0, a set's possible members, tested one by one).
  const TPSSourcePos inPos = CurrentPos();
  parser_->Next();
  ValuePtr collection = ReadExpression();
  if (!collection) return false;
  if (!Expect(Tok::ptDo, ecDoExpected)) return false;
  TPSType* type = ResultTypeOf(*collection);
  const std::uint8_t code = BaseCodeOf(type);
  const bool isSet = code == vm::tcSet;
  const bool isText = code == vm::tcAnsiString || code == vm::tcWideString || code == vm::tcUnicodeString;
  const bool isArray = code == vm::tcArray || code == vm::tcStaticArray;
  if (!isSet && !isText && !isArray) return ErrorAt(ecTypeMismatch, {}, inPos);

  const std::uint32_t mark = TempDepth();
  // Builds a new node on each call, because the expression that receives a node takes ownership of
  // it; one temporary is thus read through several nodes.
  const auto tempValue = [&](std::uint32_t no, TPSType* t) {
    auto v = std::make_unique<TPSValueAllocatedStackVar>(*block.Proc, no);
    v->VarType = ResolveType(t);
    return v;
  };
  const auto constant = [&](std::int64_t n) {
    TPSConstData d;
    d.Type = predefined_.LongInt;
    d.Int = n;
    return std::make_unique<TPSValueData>(std::move(d));
  };
  const auto assign = [&](TPSValue& dest, TPSValue& value) {
    Dest d;
    return PrepareDest(dest, d) && WriteAssignment(d, value);
  };
  // Every later access goes through this temporary, so a call in the collection expression runs
  // once and not on every pass.
  const std::uint32_t items = AllocTemp(type);
  if (!assign(*tempValue(items, type), *collection)) return false;
  const std::uint32_t index = AllocTemp(predefined_.LongInt);
  const std::uint32_t last = AllocTemp(predefined_.LongInt);
  std::int64_t first = 0;
  ValuePtr count;
  if (isSet) {
    // Members are tried from 0 to BitSize() - 1; a set of 256 bits ends at 255.
    count = constant(static_cast<TPSSetType*>(ResolveType(type))->BitSize() - 1);
  } else {
    first = isText ? 1 : 0;
    TPSRegProc& reg = *FindRegProc("LENGTH");
    auto length = std::make_unique<TPSValueProcNo>(UseRegProc(reg));
    std::vector<ValuePtr> args;
    args.push_back(tempValue(items, type));
    if (!BindArguments(*length, reg.Decl, std::move(args))) return false;
    // The last index is Length - (1 - first). For 'abc' that is 3 - 0 = 3, giving 1 to 3; for an
    // array of three it is 3 - 1 = 2, giving 0 to 2. When empty, the result is 0 for text and -1
    // for an array, both below the first index, so the body never runs.
    count = MakeBinary(TPSBinOperator::otSub, std::move(length), constant(1 - first), inPos);
    if (!count) return false;
  }
  if (!assign(*tempValue(last, predefined_.LongInt), *count)) return false;
  if (!assign(*tempValue(index, predefined_.LongInt), *constant(first))) return false;
  // Allocated after the count and index are set and before loopStart, so a pass neither adds nor
  // drops any of the four temporaries.
  const std::uint32_t t = AllocTemp(predefined_.Boolean);
  const Operand flag{vm::okVar, vm::localRef(t), 0, {}};
  const auto loopStart = static_cast<std::uint32_t>(Code().size());
  EmitOp(vm::opCompare);
  Code().push_back(static_cast<char>(vm::cmpLE));
  EmitOperand(flag);
  EmitOperand(Operand{vm::okVar, vm::localRef(index), 0, {}});
  EmitOperand(Operand{vm::okVar, vm::localRef(last), 0, {}});
  const JumpSite toEnd = EmitCondJump(vm::opCondNotGoto, flag);
  std::optional<JumpSite> notMember;
  // The element for this pass.
  ValuePtr element;
  if (isSet) {
    TPSType* elementType = static_cast<TPSSetType*>(ResolveType(type))->SetType;
    EmitOp(vm::opCompare);
    Code().push_back(static_cast<char>(vm::cmpIn));
    EmitOperand(flag);
    EmitOperand(Operand{vm::okVar, vm::localRef(index), 0, {}});
    EmitOperand(Operand{vm::okVar, vm::localRef(items), 0, {}});
    // An ordinal that is not in the set jumps over both the assignment and the body, leaving the
    // loop variable as it was.
    notMember = EmitCondJump(vm::opCondNotGoto, flag);
    // The index is a LongInt, so it is cast to the set's element type before being assigned to the
    // loop variable.
    element = MakeUnary(TPSUnOperator::otCast, tempValue(index, predefined_.LongInt), elementType, inPos);
  } else if (isText) {
    const bool wide = code != vm::tcAnsiString;
    // The character is fetched by a host function, chosen by whether the text holds wide
    // characters.
    TPSRegProc& reg = *FindRegProc(wide ? "WSTRGET" : "STRGET");
    auto get = std::make_unique<TPSValueProcNo>(UseRegProc(reg));
    std::vector<ValuePtr> args;
    args.push_back(tempValue(items, type));
    args.push_back(tempValue(index, predefined_.LongInt));
    if (!BindArguments(*get, reg.Decl, std::move(args))) return false;
    element = std::move(get);
  } else {
    auto item = tempValue(items, type);
    auto sub = std::make_unique<TPSSubValue>();
    sub->SubNo = tempValue(index, predefined_.LongInt);
    sub->Type = ResolveType(static_cast<TPSArrayType*>(ResolveType(type))->ElementType);
    // Adding the index as a sub-item turns the node for the whole array into one for the element
    // at that index.
    item->RecItems.push_back(std::move(sub));
    element = std::move(item);
  }
  if (!element) return false;
  {
    // The assignment may need temporaries of its own. They are dropped before the body so that the
    // step label is reached at one depth, whether from the body, a continue or the non-member
    // jump.
    const std::uint32_t inner = TempDepth();
    if (!CheckAssignable(ResultTypeOf(*var), *element)) return ErrorAt(ecTypeMismatch, {}, var->Pos);
    if (!assign(*var, *element)) return false;
    ReleaseTo(inner);
  }
  TPSLoopState saved = EnterLoop(TempDepth(), TempDepth());
  if (!CompileSubBlock(block, BK::bkStatement)) return false;
  const auto step = static_cast<std::uint32_t>(Code().size());
  // A non-member joins here, where only the index is moved on.
  if (notMember) PatchJump(*notMember, step);
  EmitOp(vm::opInc);
  EmitOperand(Operand{vm::okVar, vm::localRef(index), 0, {}});
  EmitJumpBack(vm::opGoto, loopStart);
  const auto end = static_cast<std::uint32_t>(Code().size());
  PatchJump(toEnd, end);
  RecordJumpRange(loopStart);
  ReleaseTo(mark);
  LeaveLoop(std::move(saved), end, step);
  return true;
}

// Emits opPushTry with four 32-bit fields, then the guarded part and its handlers, each closed by
// opPopTry and a marker telling which part ended. Fields 0 to 3 locate the finally part, the
// except part, a finally part after an except part, and the end. Accepted are finally, except, or
// both in either order.
bool TPSPascalCompiler::CompileTry(TPSBlockInfo& block) {
  parser_->Next();
  EmitOp(vm::opPushTry);
  const auto fields = static_cast<std::uint32_t>(Code().size());
  // The positions are not known yet, so all four start as absent; a part the statement lacks keeps
  // that value.
  for (int i = 0; i < 4; ++i) vm::appendU32(Code(), vm::kTryAbsent);
  const auto base = static_cast<std::uint32_t>(Code().size());
  // Stores the current code position relative to the byte after the fields. If 30 bytes have been
  // emitted since then, setField(0) writes 30 into the first field. Replacing four bytes by four
  // keeps the code length, so positions already taken stay valid.
  const auto setField = [&](int index) {
    std::string value;
    vm::appendU32(value, static_cast<std::uint32_t>(Code().size()) - base);
    Code().replace(fields + 4 * static_cast<std::uint32_t>(index), 4, value);
  };
  // Only the outermost try block within the current loop records the depth, as a break or continue
  // that leaves several nested blocks has to unwind from that block's start.
  if (loop_.TryDepth++ == 0) loop_.TryTempDepth = TempDepth();
  tryTempDepths_.push_back(TempDepth());
  const auto part = [&](TPSBlockType kind) {
    const auto start = static_cast<std::uint32_t>(Code().size());
    if (!CompileSubBlock(block, kind)) return false;
    RecordJumpRange(start);
    return true;
  };
  // An except part that starts with `on` is a list of handlers chosen by the exception's class.
  const auto exceptPart = [&]() {
    // CompileExceptHandlers uses EXCEPTOBJECT without checking for it, so this test must come
    // first. If the host does not provide it, the part is compiled as plain statements.
    if (!StartsWord("ON") || FindRegProc("EXCEPTOBJECT") == nullptr) return part(BK::bkHandlerPart);
    const auto start = static_cast<std::uint32_t>(Code().size());
    const bool ok = CompileExceptHandlers(block);
    block_ = &block;
    if (ok) RecordJumpRange(start);
    return ok;
  };
  if (!part(BK::bkTryPart)) return false;
  EmitOp(vm::opPopTry);
  // The marker is emitted before the handler's position is stored, so the field points at the
  // first instruction of the handler itself.
  Code().push_back(static_cast<char>(vm::kEndGuarded));
  if (parser_->TokenId() == Tok::ptFinally) {
    parser_->Next();
    setField(0);
    if (!part(BK::bkHandlerPart)) return false;
    EmitOp(vm::opPopTry);
    Code().push_back(static_cast<char>(vm::kEndFinally));
    if (parser_->TokenId() == Tok::ptExcept) {
      parser_->Next();
      setField(1);
      if (!exceptPart()) return false;
      EmitOp(vm::opPopTry);
      Code().push_back(static_cast<char>(vm::kEndExcept));
    }
  } else if (parser_->TokenId() == Tok::ptExcept) {
    parser_->Next();
    setField(1);
    if (!exceptPart()) return false;
    // What follows decides the marker: with a finally part, kEndSecondFinally is written after
    // that part; without one, kEndExcept closes the except part.
    if (parser_->TokenId() == Tok::ptFinally) {
      parser_->Next();
      setField(2);
      if (!part(BK::bkHandlerPart)) return false;
      EmitOp(vm::opPopTry);
      Code().push_back(static_cast<char>(vm::kEndSecondFinally));
    } else {
      EmitOp(vm::opPopTry);
      Code().push_back(static_cast<char>(vm::kEndExcept));
    }
  } else {
    // A try part with neither finally nor except is rejected.
    return Error(ecEndExpected);
  }
  if (!Expect(Tok::ptEnd, ecEndExpected)) return false;
  setField(3);
  // Lowered only after the last handler, so a break inside an except or finally part still counts
  // as leaving the try block.
  --loop_.TryDepth;
  tryTempDepths_.pop_back();
  return true;
}

// Only looks at the token and does not consume it. `upper` has to be given in upper case. A script
// with a variable named On therefore keeps it as a variable, and an except part starting with it
// is read as ordinary statements.
bool TPSPascalCompiler::StartsWord(std::string_view upper) {
  // A word of the language that is no keyword (raise, on) counts only while nothing of the script
  // or the host bears its name.
  if (parser_->TokenId() != Tok::ptIdentifier || parser_->Token() != upper) return false;
  const TPSInternalProcedure& proc = *block_->Proc;
  return FindVar(upper) < 0 && proc.FindLocal(upper) < 0 && proc.Decl.FindParam(upper) < 0 &&
         FindInternalProc(upper) == nullptr && FindRegProc(upper) == nullptr && FindConstant(upper) == nullptr;
}

// Calls a host procedure that takes no arguments, discarding any result. If the host has not
// registered it, compilation fails with the name reported as unknown.
bool TPSPascalCompiler::CallBuiltin(std::string_view upperName) {
  TPSRegProc* reg = FindRegProc(upperName);
  if (reg == nullptr) return Error(ecUnknownIdentifier, std::string(upperName));
  TPSValueProcNo call(UseRegProc(*reg));
  return WriteCall(call, nullptr);
}

bool TPSPascalCompiler::CompileRaise(TPSBlockInfo&) {
  const TPSSourcePos at = CurrentPos();
  parser_->Next();
  const Tok t = parser_->TokenId();
  // These tokens can follow a complete statement, so none of them starts an expression: in `if a
  // then raise else b`, the else ends a bare raise.
  if (t == Tok::ptSemicolon || t == Tok::ptEnd || t == Tok::ptElse || t == Tok::ptUntil || t == Tok::ptExcept ||
      t == Tok::ptFinally) {
    // `raise;` raises again what the running except part handles.
    return CallBuiltin("RAISELASTEXCEPTION");
  }
  const std::uint32_t mark = TempDepth();
  ValuePtr object = ReadExpression();
  if (!object) return false;
  // The leading "!" cannot occur in a Pascal identifier, so script text cannot call this procedure
  // by name.
  TPSRegProc* raise = FindRegProc("!RAISEOBJECT");
  // A value that is no class instance and a host without the procedure give the same error, placed
  // at the expression.
  if (BaseCodeOf(ResultTypeOf(*object)) != vm::tcClass || raise == nullptr) {
    return ErrorAt(ecClassTypeExpected, {}, object->Pos);
  }
  auto call = std::make_unique<TPSValueProcNo>(UseRegProc(*raise));
  // The call carries the position of the word raise, taken before the parser moved on.
  call->Pos = at;
  std::vector<ValuePtr> args;
  args.push_back(std::move(object));
  if (!BindArguments(*call, raise->Decl, std::move(args)) || !WriteCall(*call, nullptr)) return false;
  ReleaseTo(mark);
  return true;
}

// The caller must have checked that EXCEPTOBJECT exists and that the current word is `on`. Each
// handler becomes: test, jump to the next test if it fails, body, jump to the end.
bool TPSPascalCompiler::CompileExceptHandlers(TPSBlockInfo& block) {
  // on [E:] T do s; ... [else s...]: the handled object is fetched once and tested against each
  // class in turn; the first match runs (E naming the object as a T); with no match the else part
  // runs, or the exception goes on to the enclosing handler.
  block_ = &block;
  const std::uint32_t mark = TempDepth();
  TPSRegProc& get = *FindRegProc("EXCEPTOBJECT");
  TPSType* objectType = ResolveType(get.Decl.Result);
  const std::uint32_t objectNo = AllocTemp(objectType);
  Dest object;
  object.Type = objectType;
  object.Op = Operand{vm::okVar, vm::localRef(objectNo), 0, {}};
  {
    TPSValueProcNo call(UseRegProc(get));
    call.ResultType = get.Decl.Result;
    if (!WriteCall(call, &object)) return false;
  }
  Dest flag;
  flag.Type = predefined_.Boolean;
  flag.Op = Operand{vm::okVar, vm::localRef(AllocTemp(predefined_.Boolean)), 0, {}};
  std::vector<JumpSite> toEnd;
  while (StartsWord("ON")) {
    parser_->Next();
    if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
    // The first name may be the variable or the class; only a colon after it tells. `on E:
    // EMathError do` gives variable E and class EMathError, while `on EMathError do` uses its
    // single name as the class.
    TPSName variable(parser_->RawToken());
    TPSSourcePos typePos = CurrentPos();
    parser_->Next();
    const bool named = parser_->TokenId() == Tok::ptColon;
    TPSName typeName = variable;
    if (named) {
      parser_->Next();
      if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
      typeName.Set(parser_->RawToken());
      typePos = CurrentPos();
      parser_->Next();
    }
    TPSType* cls = FindType(typeName.Name);
    if (cls == nullptr) return ErrorAt(ecUnknownType, typeName.OriginalName, typePos);
    if (cls->BaseType() != vm::tcClass) return ErrorAt(ecClassTypeExpected, {}, typePos);
    if (!Expect(Tok::ptDo, ecDoExpected)) return false;
    // The class is wrapped as a constant type value, so the test can be built as an ordinary `is`
    // expression.
    TPSConstData typeValue;
    typeValue.Type = FindBaseType(btTypeValue);
    typeValue.TypeValue = cls;
    auto current = std::make_unique<TPSValueAllocatedStackVar>(*block.Proc, objectNo);
    current->VarType = objectType;
    ValuePtr test = MakeBinary(TPSBinOperator::otIs, std::move(current), std::make_unique<TPSValueData>(typeValue), typePos);
    if (!test || !WriteAssignment(flag, *test)) return false;
    const JumpSite next = EmitCondJump(vm::opCondNotGoto, flag.Op);
    // Compiled as the branch before an else, because the handler list's own else may follow this
    // statement directly.
    TPSBlockInfo handler(*block.Proc, block.ProcNo, &block, BK::bkThenStatement);
    const std::uint32_t inner = TempDepth();
    if (named) {
      const std::uint32_t e = AllocTemp(cls);
      // A plain copy is enough, as the `is` test just passed has shown that the object is of this
      // class.
      EmitOp(vm::opAssign);
      EmitOperand(Operand{vm::okVar, vm::localRef(e), 0, {}});
      EmitOperand(object.Op);
      // The name belongs to this handler's block alone, so the next handler can use the same name
      // for another class.
      handler.Names.push_back(TPSNamedTemp{variable.Name, e, cls});
    }
    const bool ok = CompileBlock(handler);
    block_ = &block;
    if (!ok) return false;
    // The named temporary goes before the jump, so a handler that ran and a test that failed leave
    // the same depth for the code at the end.
    ReleaseTo(inner);
    toEnd.push_back(EmitJump(vm::opGoto));
    // Patched after the jump to the end, so a failed test lands on the next handler, the else part
    // or the re-raise.
    PatchJump(next, static_cast<std::uint32_t>(Code().size()));
    if (parser_->TokenId() == Tok::ptSemicolon) parser_->Next();
  }
  if (parser_->TokenId() == Tok::ptElse) {
    parser_->Next();
    // Without an else part, the exception is raised again exactly as a bare `raise;` would do it.
    if (!CompileSubBlock(block, BK::bkHandlerPart)) return false;
  } else if (!CallBuiltin("RAISELASTEXCEPTION")) {
    return false;
  }
  const auto end = static_cast<std::uint32_t>(Code().size());
  // All handlers meet before the release, so each path drops the object and the flag once.
  for (const JumpSite& j : toEnd) PatchJump(j, end);
  ReleaseTo(mark);
  return true;
}

}  // namespace ostrel::front
