// One level of nesting of the recursive reader (expressions, statements, types).
#pragma once

#include "ostrel/front/Compiler.h"

namespace ostrel::front {

class TPSPascalCompiler::NestingLevel {
 public:
  explicit NestingLevel(TPSPascalCompiler& compiler) : compiler_(compiler) {
    if (++compiler_.nesting_ > kMaxNesting) compiler_.Error(TPSPascalCompilerErrorType::ecCustomError, kNestedTooDeeplyText);
  }
  ~NestingLevel() { --compiler_.nesting_; }
  NestingLevel(const NestingLevel&) = delete;
  NestingLevel& operator=(const NestingLevel&) = delete;

  // False past the limit (the error is recorded).
  explicit operator bool() const { return compiler_.nesting_ <= kMaxNesting; }

 private:
  TPSPascalCompiler& compiler_;
};

}  // namespace ostrel::front
