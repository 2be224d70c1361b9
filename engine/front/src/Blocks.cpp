// Statement blocks: what opens and ends each kind of block, and the debug records of statements.
//
// A block reads statements until the token that ends its kind (BlockInfo.h); each statement is
// compiled by CompileStatement. Main and routine bodies end with a debug position and opReturn.

#include <iterator>

#include "CompilerInternal.h"
#include "NestingLevel.h"

namespace ostrel::front {

using enum TPSPascalCompilerErrorType;
using Tok = TPSPasToken;
using Kind = TPSBlockType;

namespace {

bool EndsOnEnd(Kind k) {
  return k == Kind::bkMainBody || k == Kind::bkRoutineBody || k == Kind::bkBeginEnd || k == Kind::bkStatement ||
         k == Kind::bkThenStatement || k == Kind::bkHandlerPart;
}

bool IsSingleStatement(Kind k) { return k == Kind::bkStatement || k == Kind::bkThenStatement; }

}  // namespace

void TPSPascalCompiler::WriteDebugPosition(TPSBlockInfo& block) {
  const std::uint32_t position = parser_->TokenPos();
  if (OnWriteLine) {
    bool write = false;
    Guarded([&] {
      write = OnWriteLine(*this, position);
      return true;
    });
    if (!write) return;
  }
  std::uint32_t row = parser_->Row();
  std::uint32_t col = parser_->Col();
  std::string fileName;
  if (OnTranslateLineInfo) {
    Guarded([&] {
      OnTranslateLineInfo(*this, position, row, col, fileName);
      return true;
    });
  }
  debugOutput_.push_back('\x04');
  debugOutput_ += fileName;
  // One record per statement: its words go out in one append.
  const std::uint32_t words[] = {block.ProcNo, static_cast<std::uint32_t>(block.Proc->Data.size()), position, row,
                                 col};
  char record[1 + sizeof words] = {'\x01'};
  for (std::size_t i = 0; i < std::size(words); ++i) StoreU32(record + 1 + 4 * i, words[i]);
  debugOutput_.append(record, sizeof record);
}

void TPSPascalCompiler::WriteDebugNames(const TPSInternalProcedure& proc, std::uint32_t procNo) {
  // The debugger's record of a body's names: parameters (the result first), then locals.
  debugOutput_.push_back('\x02');
  vm::appendU32(debugOutput_, procNo);
  if (proc.Decl.Result != nullptr) debugOutput_.append("Result\x01");
  for (const TPSParameterDecl& p : proc.Decl.Params) debugOutput_.append(p.Name.OriginalName).push_back('\x01');
  debugOutput_.append(std::string("\x00\x03", 2));
  vm::appendU32(debugOutput_, procNo);
  for (const TPSProcVar& v : proc.ProcVars) debugOutput_.append(v.Name.OriginalName).push_back('\x01');
  debugOutput_.push_back('\x00');
}

bool TPSPascalCompiler::CompileBlock(TPSBlockInfo& block) {
  // Every statement nested in another one is compiled as a block of its own.
  const NestingLevel level(*this);
  if (!level) return false;
  const Kind kind = block.SubType;
  if (kind == Kind::bkMainBody || kind == Kind::bkRoutineBody || kind == Kind::bkBeginEnd) parser_->Next();
  for (bool done = false; !done;) {
    if (hasError_) return false;
    switch (parser_->TokenId()) {
      case Tok::ptSemicolon:
        if (IsSingleStatement(kind)) {
          done = true;
        } else {
          parser_->Next();
        }
        continue;
      case Tok::ptEnd:
        if (!EndsOnEnd(kind)) return Error(ecIdentifierExpected);
        done = true;
        continue;
      case Tok::ptElse:
        if (kind != Kind::bkThenStatement) return Error(ecIdentifierExpected);
        done = true;
        continue;
      case Tok::ptUntil:
        WriteDebugPosition(block);
        if (kind != Kind::bkRepeatBody) return Error(ecIdentifierExpected);
        done = true;
        continue;
      case Tok::ptExcept:
      case Tok::ptFinally:
        if (kind != Kind::bkTryPart && kind != Kind::bkHandlerPart) return Error(ecEndExpected);
        done = true;
        continue;
      case Tok::ptEndOfFile:
        return Error(ecUnexpectedEndOfFile);
      case Tok::ptBegin: {
        TPSBlockInfo nested(*block.Proc, block.ProcNo, &block, Kind::bkBeginEnd);
        if (!CompileBlock(nested)) return false;
        parser_->Next();  // its END
        break;
      }
      default:
        if (!CompileStatement(block)) return false;
        break;
    }
    if (IsSingleStatement(kind)) done = true;
  }

  if (kind == Kind::bkMainBody || kind == Kind::bkRoutineBody) {
    WriteDebugPosition(block);
    block.Proc->Data.push_back(static_cast<char>(vm::opReturn));
    parser_->Next();  // END
    if (kind == Kind::bkMainBody) {
      // The text after the final period is not read: no Next here.
      if (parser_->TokenId() != Tok::ptPeriod) return Error(ecPeriodExpected);
    } else {
      if (parser_->TokenId() != Tok::ptSemicolon) return Error(ecSemicolonExpected);
      parser_->Next();
    }
  } else if (IsSingleStatement(kind)) {
    const Tok next = parser_->TokenId();
    if (next != Tok::ptElse && next != Tok::ptEnd && next != Tok::ptSemicolon) return Error(ecSemicolonExpected);
  }
  return true;
}

}  // namespace ostrel::front
