#pragma once

// Compiler messages: errors, hints and warnings with their kinds, texts and positions.
//
// Every text of the tables below is shown to script authors and read back by the runtime host (it
// looks for "[Error]" in the full text), so the texts must stay exactly as written. A parameter is
// put in by plain text replacement and is never used as a format itself.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/front/Tokenizer.h"

namespace ostrel::front {

// X(enumerator, kind, text). "%s" stands for the parameter; a text of just "%s" is a custom message
// whose text is the parameter itself.
#define OSTREL_FRONT_COMPILER_ERRORS(X)                                \
  X(ecUnknownIdentifier, 0, "Unknown identifier '%s'")                 \
  X(ecIdentifierExpected, 1, "Identifier expected")                    \
  X(ecCommentError, 2, "Comment error")                                \
  X(ecStringError, 3, "String error")                                  \
  X(ecCharError, 4, "Char error")                                      \
  X(ecSyntaxError, 5, "Syntax error")                                  \
  X(ecUnexpectedEndOfFile, 6, "Unexpected end of file")                \
  X(ecSemicolonExpected, 7, "Semicolon (';') expected")                \
  X(ecBeginExpected, 8, "'BEGIN' expected")                            \
  X(ecPeriodExpected, 9, "period ('.') expected")                      \
  X(ecDuplicateIdentifier, 10, "Duplicate identifier '%s'")            \
  X(ecColonExpected, 11, "colon (':') expected")                       \
  X(ecUnknownType, 12, "Unknown type '%s'")                            \
  X(ecCloseRoundExpected, 13, "Closing parenthesis expected")          \
  X(ecTypeMismatch, 14, "Type mismatch")                               \
  X(ecInternalError, 15, "Internal error (%s)")                        \
  X(ecAssignmentExpected, 16, "Assignment expected")                   \
  X(ecThenExpected, 17, "'THEN' expected")                             \
  X(ecDoExpected, 18, "'DO' expected")                                 \
  X(ecNoResult, 19, "No result")                                       \
  X(ecOpenRoundExpected, 20, "opening parenthesis ('(')expected")      \
  X(ecCommaExpected, 21, "comma (',') expected")                       \
  X(ecToExpected, 22, "'TO' expected")                                 \
  X(ecIsExpected, 23, "is ('=') expected")                             \
  X(ecOfExpected, 24, "'OF' expected")                                 \
  X(ecCloseBlockExpected, 25, "Closing square bracket (']') expected") \
  X(ecVariableExpected, 26, "Variable Expected")                       \
  X(ecStringExpected, 27, "String Expected")                           \
  X(ecEndExpected, 28, "'END' expected")                               \
  X(ecUnSetLabel, 29, "Label '%s' not set")                            \
  X(ecNotInLoop, 30, "Not in a loop")                                  \
  X(ecInvalidJump, 31, "Invalid jump")                                 \
  X(ecOpenBlockExpected, 32, "Opening square brackets ('[') expected") \
  X(ecWriteOnlyProperty, 33, "Write-only property")                    \
  X(ecReadOnlyProperty, 34, "Read-only property")                      \
  X(ecClassTypeExpected, 35, "Class type expected")                    \
  X(ecCustomError, 36, "%s")                                           \
  X(ecDivideByZero, 37, "Divide by Zero")                              \
  X(ecMathError, 38, "Math Error")                                     \
  X(ecUnsatisfiedForward, 39, "Unsatisfied Forward %s")                \
  X(ecForwardParameterMismatch, 40, "Forward Parameter Mismatch")      \
  X(ecInvalidnParameters, 41, "Invalid number of parameters")          \
  X(ecAttributesNotClosed, 42, "Attributes not closed")

#define OSTREL_FRONT_COMPILER_HINTS(X)                                     \
  X(ehVariableNotUsed, 0, "Variable '%s' never used")                      \
  X(ehFunctionNotUsed, 1, "Function '%s' never used") /* never produced */ \
  X(ehCustomHint, 2, "%s")

#define OSTREL_FRONT_COMPILER_WARNINGS(X)                                    \
  X(ewCalculationAlwaysEvaluatesTo, 0, "Calculation always evaluates to %s") \
  X(ewIsNotNeeded, 1, "%s is not needed")                                    \
  X(ewAbstractClass, 2, "Abstract Class Construction")                       \
  X(ewCustomWarning, 3, "%s")

#define OSTREL_FRONT_ENUMERATOR(name, kind, text) name = kind,
// The kind is one byte; values beyond the table are allowed and get the table's fallback text.
enum class TPSPascalCompilerErrorType : std::uint8_t {
  OSTREL_FRONT_COMPILER_ERRORS(OSTREL_FRONT_ENUMERATOR)
};
enum class TPSPascalCompilerHintType : std::uint8_t { OSTREL_FRONT_COMPILER_HINTS(OSTREL_FRONT_ENUMERATOR) };
enum class TPSPascalCompilerWarningType : std::uint8_t {
  OSTREL_FRONT_COMPILER_WARNINGS(OSTREL_FRONT_ENUMERATOR)
};
#undef OSTREL_FRONT_ENUMERATOR

// The compiler error that reports a tokenizer failure of the given kind.
TPSPascalCompilerErrorType CompilerErrorForParserError(TPSParserErrorKind kind);

class TPSPascalCompilerMessage {
 public:
  virtual ~TPSPascalCompilerMessage() = default;
  TPSPascalCompilerMessage(const TPSPascalCompilerMessage&) = delete;
  TPSPascalCompilerMessage& operator=(const TPSPascalCompilerMessage&) = delete;

  // "Error", "Hint" or "Warning".
  virtual std::string_view TypeWord() const = 0;
  // The kind's text with the parameter put in.
  virtual std::string ShortText() const = 0;
  // "[" type word "] " module name "(" row ":" column "): " short text.
  std::string FullText() const;

  std::uint32_t Row() const { return row_; }
  std::uint32_t Col() const { return col_; }
  std::uint32_t Pos() const { return pos_; }
  const std::string& ModuleName() const { return moduleName_; }
  const std::string& Param() const { return param_; }

  void SetCustomPos(std::uint32_t pos, std::uint32_t row, std::uint32_t col);
  void SetModuleName(std::string name) { moduleName_ = std::move(name); }

 protected:
  TPSPascalCompilerMessage(std::string moduleName, std::string param)
      : moduleName_(std::move(moduleName)), param_(std::move(param)) {}

 private:
  std::uint32_t row_ = 0;
  std::uint32_t col_ = 0;
  std::uint32_t pos_ = 0;
  std::string moduleName_;
  std::string param_;
};

// A message of one of the three families, with its kind.
template <class KindType>
class TPSPascalCompilerKindedMessage : public TPSPascalCompilerMessage {
 public:
  TPSPascalCompilerKindedMessage(std::string moduleName, KindType kind, std::string param = {})
      : TPSPascalCompilerMessage(std::move(moduleName), std::move(param)), kind_(kind) {}
  KindType Kind() const { return kind_; }

 private:
  KindType kind_;
};

class TPSPascalCompilerError final : public TPSPascalCompilerKindedMessage<TPSPascalCompilerErrorType> {
 public:
  using TPSPascalCompilerKindedMessage::TPSPascalCompilerKindedMessage;
  std::string_view TypeWord() const override { return "Error"; }
  std::string ShortText() const override;
};

class TPSPascalCompilerHint final : public TPSPascalCompilerKindedMessage<TPSPascalCompilerHintType> {
 public:
  using TPSPascalCompilerKindedMessage::TPSPascalCompilerKindedMessage;
  std::string_view TypeWord() const override { return "Hint"; }
  std::string ShortText() const override;
};

class TPSPascalCompilerWarning final : public TPSPascalCompilerKindedMessage<TPSPascalCompilerWarningType> {
 public:
  using TPSPascalCompilerKindedMessage::TPSPascalCompilerKindedMessage;
  std::string_view TypeWord() const override { return "Warning"; }
  std::string ShortText() const override;
};

// The compiler's message list, in the order the messages were made.
class TPSPascalCompilerMessages {
 public:
  // Each call stamps the new message with the position, row and column of the parser's current
  // token and gives it back, so that the caller can set another position.
  TPSPascalCompilerError& AddError(const TPSPascalParser& at, std::string moduleName,
                                   TPSPascalCompilerErrorType kind, std::string param = {});
  TPSPascalCompilerHint& AddHint(const TPSPascalParser& at, std::string moduleName,
                                 TPSPascalCompilerHintType kind, std::string param = {});
  TPSPascalCompilerWarning& AddWarning(const TPSPascalParser& at, std::string moduleName,
                                       TPSPascalCompilerWarningType kind, std::string param = {});
  // Appends a message made elsewhere, keeping the position it carries.
  TPSPascalCompilerMessage& Add(std::unique_ptr<TPSPascalCompilerMessage> message);

  std::size_t Count() const { return items_.size(); }
  TPSPascalCompilerMessage& operator[](std::size_t i) { return *items_[i]; }
  const TPSPascalCompilerMessage& operator[](std::size_t i) const { return *items_[i]; }
  void Clear() { items_.clear(); }

 private:
  template <class T, class Kind>
  T& AddStamped(const TPSPascalParser& at, std::string moduleName, Kind kind, std::string param);

  std::vector<std::unique_ptr<TPSPascalCompilerMessage>> items_;
};

}  // namespace ostrel::front
