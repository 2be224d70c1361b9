// Statements inside blocks.
//
// Statement compilation (assignments, calls, IF, CASE, loops, WITH, TRY, GOTO, EXIT, BREAK,
// CONTINUE) is not written yet: until it is, a block may hold only nested BEGIN ... END blocks and
// semicolons, and any statement is refused with an internal error naming the missing part.

#include "CompilerInternal.h"

namespace ostrel::front {

bool TPSPascalCompiler::CompileStatement(TPSBlockInfo&) {
  return Error(TPSPascalCompilerErrorType::ecInternalError, "statements are not supported yet");
}

}  // namespace ostrel::front
