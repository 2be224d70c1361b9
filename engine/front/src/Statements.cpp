// Statements inside blocks: labels, assignments and calls, IF, CASE, WITH, GOTO, EXIT, BREAK and
// CONTINUE, and the goto checks made when a routine ends. Loops and TRY are in Loops.cpp.
//
// What must hold:
// - Every temporary a statement allocates is released before the statement ends, except a loop's
//   own, released when the loop ends; the release is always in reverse order of allocation.
// - A jump out of a statement drops exactly the temporaries allocated since its target: break and
//   continue know the depth their target keeps (TPSLoopState), so CASE and WITH temporaries of any
//   nesting are dropped on the way out.

#include "CompilerInternal.h"
#include "ostrel/front/TypeRules.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;
using Kind = TPSValueKind;
using BK = TPSBlockType;

bool TPSPascalCompiler::CompileSubBlock(TPSBlockInfo& parent, TPSBlockType kind) {
  TPSBlockInfo sub(*parent.Proc, parent.ProcNo, &parent, kind);
  const bool ok = CompileBlock(sub);
  block_ = &parent;
  return ok;
}

void TPSPascalCompiler::RecordJumpRange(std::uint32_t start) {
  block_->Proc->JumpRanges.emplace_back(start, static_cast<std::uint32_t>(Code().size()));
}

bool TPSPascalCompiler::CheckJumps(TPSInternalProcedure& proc) {
  for (const TPSGotoFixup& g : proc.Gotos) {
    const std::int64_t target = proc.Labels[g.Label].Position;
    for (const auto& [start, end] : proc.JumpRanges) {
      const bool siteInside = g.FieldPos >= start && g.FieldPos < end;
      const bool targetInside = target >= start && target < end;
      if (siteInside != targetInside) return ErrorAt(ecInvalidJump, {}, g.Pos);
    }
  }
  return true;
}

bool TPSPascalCompiler::CompileStatement(TPSBlockInfo& block) {
  block_ = &block;
  WriteDebugPosition(block);
  switch (parser_->TokenId()) {
    case Tok::ptIdentifier: {
      const std::string name(parser_->Token());
      const int label = block.Proc->FindLabel(name);
      if (label >= 0) {
        TPSLabel& l = block.Proc->Labels[static_cast<std::size_t>(label)];
        if (l.Position >= 0) return Error(ecDuplicateIdentifier, l.Name.OriginalName);
        l.Position = static_cast<std::int64_t>(Code().size());
        parser_->Next();
        if (!Expect(Tok::ptColon, ecColonExpected)) return false;
        const Tok next = parser_->TokenId();
        if (next == Tok::ptSemicolon || next == Tok::ptEnd || next == Tok::ptElse || next == Tok::ptUntil ||
            next == Tok::ptExcept || next == Tok::ptFinally) {
          return true;
        }
        if (next == Tok::ptBegin) return CompileSubBlock(block, BK::bkBeginEnd) && (parser_->Next(), true);
        return CompileStatement(block);
      }
      if (name == "BREAK" || name == "CONTINUE") return CompileBreakContinue(block, name == "BREAK");
      if (StartsWord("RAISE")) return CompileRaise(block);
      return CompileAssignmentOrCall(block);
    }
    case Tok::ptOpenRound: return CompileAssignmentOrCall(block);
    case Tok::ptIf: return CompileIf(block);
    case Tok::ptCase: return CompileCase(block);
    case Tok::ptFor: return CompileFor(block);
    case Tok::ptWhile: return CompileWhile(block);
    case Tok::ptRepeat: return CompileRepeat(block);
    case Tok::ptWith: return CompileWith(block);
    case Tok::ptTry: return CompileTry(block);
    case Tok::ptGoto: return CompileGoto(block);
    case Tok::ptExit: return CompileExit(block);
    default: return Error(ecIdentifierExpected);
  }
}

bool TPSPascalCompiler::CompileAssignmentOrCall(TPSBlockInfo&) {
  const std::uint32_t mark = TempDepth();
  ValuePtr left = ReadExpression();
  if (!left) return false;
  if (IsVariable(*left)) {
    TPSType* type = ResultTypeOf(*left);
    if (parser_->TokenId() != Tok::ptAssignment) {
      // A procedural variable alone is a call without arguments.
      if (BaseCodeOf(type) == vm::tcProcPtr) {
        auto call = std::make_unique<TPSValueProcVal>(std::move(left));
        if (!BindArguments(*call, static_cast<TPSProceduralType*>(type)->Decl, {})) return false;
        return WriteCall(*call, nullptr);
      }
      return Error(ecAssignmentExpected);
    }
    parser_->Next();
    ValuePtr right = ReadExpression();
    if (!right) return false;
    if (!CheckAssignable(type, *right)) return false;
    Dest dest;
    if (!PrepareDest(*left, dest)) return false;
    if (!WriteAssignment(dest, *right)) return false;
    ReleaseTo(mark);
    return true;
  }
  if (left->Kind() == Kind::ProcNo || left->Kind() == Kind::ProcVal) {
    return WriteCall(static_cast<TPSValueProc&>(*left), nullptr);
  }
  return Error(ecInternalError, "20");
}

bool TPSPascalCompiler::CompileIf(TPSBlockInfo& block) {
  parser_->Next();
  ValuePtr cond = ReadExpression();
  if (!cond) return false;
  if (!Expect(Tok::ptThen, ecThenExpected)) return false;
  const std::uint32_t mark = TempDepth();
  std::uint32_t t = 0;
  if (!WriteConditionTemp(*cond, t)) return false;
  EmitOp(vm::opSetFlag);
  EmitOperand(Operand{vm::okVar, vm::localRef(t), 0, {}});
  Code().push_back(1);
  ReleaseTo(mark);
  const JumpSite toElse = EmitJump(vm::opFlagGoto);
  if (!CompileSubBlock(block, BK::bkThenStatement)) return false;
  if (parser_->TokenId() == Tok::ptElse) {
    parser_->Next();
    const JumpSite toEnd = EmitJump(vm::opGoto);
    PatchJump(toElse, static_cast<std::uint32_t>(Code().size()));
    if (!CompileSubBlock(block, BK::bkStatement)) return false;
    PatchJump(toEnd, static_cast<std::uint32_t>(Code().size()));
  } else {
    PatchJump(toElse, static_cast<std::uint32_t>(Code().size()));
  }
  return true;
}

bool TPSPascalCompiler::CompileCase(TPSBlockInfo& block) {
  parser_->Next();
  ValuePtr selector = ReadExpression();
  if (!selector) return false;
  if (!Expect(Tok::ptOf, ecOfExpected)) return false;
  TPSType* type = ResultTypeOf(*selector);
  if (type == nullptr) return Error(ecTypeMismatch);
  const std::uint32_t mark = TempDepth();
  Dest s0;
  s0.Type = type;
  const std::uint32_t s0No = AllocTemp(type);
  s0.Op = Operand{vm::okVar, vm::localRef(s0No), 0, {}};
  if (!WriteAssignment(s0, *selector)) return false;
  const std::uint32_t t = AllocTemp(predefined_.Boolean);
  Dest flag;
  flag.Type = predefined_.Boolean;
  flag.Op = Operand{vm::okVar, vm::localRef(t), 0, {}};
  const std::uint32_t start = static_cast<std::uint32_t>(Code().size());
  const auto selectorValue = [&] {
    auto v = std::make_unique<TPSValueAllocatedStackVar>(*block.Proc, s0No);
    v->VarType = type;
    return v;
  };
  std::vector<JumpSite> toEnd;
  while (parser_->TokenId() != Tok::ptEnd && parser_->TokenId() != Tok::ptElse) {
    ValuePtr cond;
    for (;;) {
      const TPSSourcePos at = CurrentPos();
      ValuePtr value = ReadExpression();
      if (!value) return false;
      ValuePtr test;
      if (parser_->TokenId() == Tok::ptTwoDots) {
        parser_->Next();
        ValuePtr high = ReadExpression();
        if (!high) return false;
        ValuePtr lo = MakeBinary(TPSBinOperator::otGreaterEqual, selectorValue(), std::move(value), at);
        if (!lo) return false;
        ValuePtr hi = MakeBinary(TPSBinOperator::otLessEqual, selectorValue(), std::move(high), at);
        if (!hi) return false;
        test = MakeBinary(TPSBinOperator::otAnd, std::move(lo), std::move(hi), at);
      } else {
        test = MakeBinary(TPSBinOperator::otEqual, selectorValue(), std::move(value), at);
      }
      if (!test) return false;
      cond = cond ? MakeBinary(TPSBinOperator::otOr, std::move(cond), std::move(test), at) : std::move(test);
      if (!cond) return false;
      if (parser_->TokenId() == Tok::ptComma) {
        parser_->Next();
        continue;
      }
      if (!Expect(Tok::ptColon, ecColonExpected)) return false;
      break;
    }
    if (!WriteAssignment(flag, *cond)) return false;
    const JumpSite next = EmitCondJump(vm::opCondNotGoto, flag.Op);
    if (!CompileSubBlock(block, BK::bkThenStatement)) return false;
    toEnd.push_back(EmitJump(vm::opGoto));
    PatchJump(next, static_cast<std::uint32_t>(Code().size()));
    if (parser_->TokenId() == Tok::ptSemicolon) parser_->Next();
  }
  if (parser_->TokenId() == Tok::ptElse) {
    parser_->Next();
    if (!CompileSubBlock(block, BK::bkStatement)) return false;
    if (parser_->TokenId() == Tok::ptSemicolon) parser_->Next();
  }
  if (!Expect(Tok::ptEnd, ecEndExpected)) return false;
  const auto end = static_cast<std::uint32_t>(Code().size());
  for (const JumpSite& j : toEnd) PatchJump(j, end);
  RecordJumpRange(start);
  ReleaseTo(mark);
  return true;
}

bool TPSPascalCompiler::CompileWith(TPSBlockInfo& block) {
  parser_->Next();
  TPSBlockInfo body(*block.Proc, block.ProcNo, &block, BK::bkStatement);
  const std::uint32_t mark = TempDepth();
  for (;;) {
    // Each variable after the first is read with the earlier ones bound: in `with a, b do`, b may
    // be a member of a.
    if (!body.WithList.empty()) block_ = &body;
    ValuePtr value = ReadExpression();
    block_ = &block;
    if (!value) return false;
    TPSType* type = ResultTypeOf(*value);
    const std::uint8_t code = BaseCodeOf(type);
    const bool isVariable = IsVariable(*value);
    if ((code != vm::tcRecord || !isVariable) && code != vm::tcClass) {
      return ErrorAt(ecClassTypeExpected, {}, value->Pos);
    }
    Operand target;
    // An object that is no variable (`with TFoo.Create do`, a property) is held in a temporary
    // of its own for the body.
    if (!isVariable && !PrepareOperand(*value, type, false, target)) return false;
    const std::uint32_t p = AllocTemp(predefined_.Pointer);
    const std::uint32_t inner = TempDepth();
    if (isVariable && !PrepareOperand(*value, type, false, target)) return false;
    EmitOp(vm::opSetPointer);
    EmitOperand(Operand{vm::okVar, vm::localRef(p), 0, {}});
    EmitOperand(target);
    ReleaseTo(inner);
    TPSWithBinding& binding = body.WithList.emplace_back();
    binding.Pointer = std::make_unique<TPSValueLocalVar>(p);
    binding.Type = type;
    if (parser_->TokenId() == Tok::ptComma) {
      parser_->Next();
      continue;
    }
    break;
  }
  if (!Expect(Tok::ptDo, ecDoExpected)) return false;
  const std::uint32_t start = static_cast<std::uint32_t>(Code().size());
  const bool ok = CompileBlock(body);
  block_ = &block;
  if (!ok) return false;
  RecordJumpRange(start);
  ReleaseTo(mark);
  return true;
}

bool TPSPascalCompiler::CompileGoto(TPSBlockInfo& block) {
  const TPSSourcePos at = CurrentPos();
  parser_->Next();
  if (parser_->TokenId() != Tok::ptIdentifier) return Error(ecIdentifierExpected);
  const int label = block.Proc->FindLabel(parser_->Token());
  if (label < 0) return Error(ecUnknownIdentifier, std::string(parser_->RawToken()));
  const JumpSite site = EmitJump(vm::opGoto);
  TPSGotoFixup& fixup = block.Proc->Gotos.emplace_back();
  fixup.Label = static_cast<std::uint32_t>(label);
  fixup.FieldPos = site.Field;
  fixup.Pos = at;
  parser_->Next();
  return true;
}

bool TPSPascalCompiler::CompileExit(TPSBlockInfo& block) {
  parser_->Next();
  if (parser_->TokenId() == Tok::ptOpenRound) {
    // Exit(value) in a function: the value becomes the result, then the function returns.
    TPSInternalProcedure& proc = *block.Proc;
    if (block.ProcNo == 0 || proc.Decl.Result == nullptr) return Error(ecInvalidnParameters);
    parser_->Next();
    const std::uint32_t mark = TempDepth();
    ValuePtr value = ReadExpression();
    if (!value) return false;
    if (!Expect(Tok::ptCloseRound, ecCloseRoundExpected)) return false;
    proc.ResultUsed = true;
    ValuePtr result = MakeVarValue(TPSVariableKind::Param, 0, proc.Decl.Result, false);
    Dest dest;
    if (!PrepareDest(*result, dest) || !WriteAssignment(dest, *value)) return false;
    ReleaseTo(mark);
  }
  // opReturn leaves the open try blocks itself (running their finally parts, which may still use
  // the temporaries alive when their try opened). What was allocated since the innermost open try
  // (or all of it, outside any) is dropped here, so every return sees the frame it started with.
  const std::uint32_t keep = tryTempDepths_.empty() ? 0 : tryTempDepths_.back();
  for (std::uint32_t i = keep; i < TempDepth(); ++i) EmitOp(vm::opPop);
  EmitOp(vm::opReturn);
  return true;
}

bool TPSPascalCompiler::CompileBreakContinue(TPSBlockInfo&, bool isBreak) {
  if (!loop_.InLoop) return Error(ecNotInLoop);
  const std::uint32_t target = isBreak ? loop_.BreakDepth : loop_.ContinueDepth;
  TPSPendingJump jump;
  if (loop_.TryDepth > 0) {
    // The executor leaves the try blocks (running finally parts, dropping the frames and the
    // slots they covered); what lies between the outermost of them and the target goes in a pad.
    jump.Pops = loop_.TryTempDepth - target;
    const JumpSite site = EmitJump(vm::opLeave);
    jump.Field = site.Field;
    jump.End = site.End;
  } else {
    const std::uint32_t pops = TempDepth() - target;
    for (std::uint32_t i = 2; i < pops; ++i) EmitOp(vm::opPop);
    const JumpSite site = EmitJump(pops == 0 ? vm::opGoto : pops == 1 ? vm::opPopGoto : vm::opPop2Goto);
    jump.Field = site.Field;
    jump.End = site.End;
  }
  (isBreak ? loop_.BreakList : loop_.ContinueList).push_back(jump);
  parser_->Next();
  return true;
}

}  // namespace ostrel::front
