/*
 * Holds the wording of the compiler's errors, hints and warnings and collects the messages raised.
 * Three text tables are generated from the kind lists and indexed by kind, which the static
 * assertions below make sound. ShortText looks a text up and fills in the parameter, and FullText
 * puts the type word, module and position before it. AddError, AddHint and AddWarning stamp a
 * message with the parser's current token position, so they must be called while the parser still
 * stands on the token concerned.
 */
#include "ostrel/front/CompilerMessages.h"

#include <array>

#include "FormatText.h"

namespace ostrel::front {
namespace {

#define OSTREL_FRONT_TEXT(name, kind, text) text,
constexpr std::array kErrorTexts = {OSTREL_FRONT_COMPILER_ERRORS(OSTREL_FRONT_TEXT)};
constexpr std::array kHintTexts = {OSTREL_FRONT_COMPILER_HINTS(OSTREL_FRONT_TEXT)};
constexpr std::array kWarningTexts = {OSTREL_FRONT_COMPILER_WARNINGS(OSTREL_FRONT_TEXT)};
#undef OSTREL_FRONT_TEXT

// The tables are indexed by kind, so their kinds must run 0, 1, 2, ... in order.
#define OSTREL_FRONT_DENSE(name, kind, text) ok = ok && (kind == next++);
// The counter goes up by one per list row, and one mismatch leaves `ok` false for good. Kinds 0,
// 1, 3 fail at the third row, because 3 is compared with 2.
constexpr bool ErrorKindsDense() {
  int next = 0;
  bool ok = true;
  OSTREL_FRONT_COMPILER_ERRORS(OSTREL_FRONT_DENSE)
  return ok;
}
constexpr bool HintKindsDense() {
  int next = 0;
  bool ok = true;
  OSTREL_FRONT_COMPILER_HINTS(OSTREL_FRONT_DENSE)
  return ok;
}
constexpr bool WarningKindsDense() {
  int next = 0;
  bool ok = true;
  OSTREL_FRONT_COMPILER_WARNINGS(OSTREL_FRONT_DENSE)
  return ok;
}
#undef OSTREL_FRONT_DENSE

// The sizes are pinned as well, so adding or removing a row stops the build until the number here
// is changed too.
static_assert(kErrorTexts.size() == 43 && ErrorKindsDense());
static_assert(kHintTexts.size() == 3 && HintKindsDense());
static_assert(kWarningTexts.size() == 4 && WarningKindsDense());

template <std::size_t N>
std::string Text(const std::array<const char*, N>& table, std::uint8_t kind, std::string_view fallback,
                 const std::string& param) {
  // The bound check keeps a kind outside the table from reading past its end: kind 3 with the
  // three hints gives the fallback.
  return FormatText(kind < N ? std::string_view(table[kind]) : fallback, {param});
}

}  // namespace

// Kinds not named here, including ones the parser may gain later, are reported as syntax errors.
TPSPascalCompilerErrorType CompilerErrorForParserError(TPSParserErrorKind kind) {
  switch (kind) {
    case TPSParserErrorKind::peCommentError:
      return TPSPascalCompilerErrorType::ecCommentError;
    case TPSParserErrorKind::peStringError:
      return TPSPascalCompilerErrorType::ecStringError;
    case TPSParserErrorKind::peCharError:
      return TPSPascalCompilerErrorType::ecCharError;
    default:
      return TPSPascalCompilerErrorType::ecSyntaxError;
  }
}

// The form is `[word] module(row:col): text`, so row 3, column 7 of module Main gives `Main(3:7):
// ` after the bracketed word.
std::string TPSPascalCompilerMessage::FullText() const {
  std::string out = "[";
  out.append(TypeWord()).append("] ").append(moduleName_).append("(");
  out.append(std::to_string(row_)).append(":").append(std::to_string(col_)).append("): ");
  out.append(ShortText());
  return out;
}

void TPSPascalCompilerMessage::SetCustomPos(std::uint32_t pos, std::uint32_t row, std::uint32_t col) {
  pos_ = pos;
  row_ = row;
  col_ = col;
}

std::string TPSPascalCompilerError::ShortText() const {
  // An error kind outside the table borrows the first error's text, where hints and warnings have
  // a fixed phrase.
  return Text(kErrorTexts, static_cast<std::uint8_t>(Kind()), kErrorTexts[0], Param());
}

std::string TPSPascalCompilerHint::ShortText() const {
  return Text(kHintTexts, static_cast<std::uint8_t>(Kind()), "Unknown hint", Param());
}

std::string TPSPascalCompilerWarning::ShortText() const {
  return Text(kWarningTexts, static_cast<std::uint8_t>(Kind()), "Unknown warning", Param());
}

template <class T, class Kind>
T& TPSPascalCompilerMessages::AddStamped(const TPSPascalParser& at, std::string moduleName, Kind kind,
                                         std::string param) {
  auto message = std::make_unique<T>(std::move(moduleName), kind, std::move(param));
  message->SetCustomPos(at.TokenPos(), at.Row(), at.Col());
  // Moving the pointer into the list does not move the message itself, so this reference stays
  // valid while the list keeps the entry.
  T& added = *message;
  items_.push_back(std::move(message));
  return added;
}

TPSPascalCompilerError& TPSPascalCompilerMessages::AddError(const TPSPascalParser& at, std::string moduleName,
                                                            TPSPascalCompilerErrorType kind,
                                                            std::string param) {
  return AddStamped<TPSPascalCompilerError>(at, std::move(moduleName), kind, std::move(param));
}

TPSPascalCompilerHint& TPSPascalCompilerMessages::AddHint(const TPSPascalParser& at, std::string moduleName,
                                                          TPSPascalCompilerHintType kind, std::string param) {
  return AddStamped<TPSPascalCompilerHint>(at, std::move(moduleName), kind, std::move(param));
}

TPSPascalCompilerWarning& TPSPascalCompilerMessages::AddWarning(const TPSPascalParser& at,
                                                                std::string moduleName,
                                                                TPSPascalCompilerWarningType kind,
                                                                std::string param) {
  return AddStamped<TPSPascalCompilerWarning>(at, std::move(moduleName), kind, std::move(param));
}

// Takes ownership of a finished message and leaves its position alone. The pointer must not be
// null, as the return dereferences it.
TPSPascalCompilerMessage& TPSPascalCompilerMessages::Add(std::unique_ptr<TPSPascalCompilerMessage> message) {
  items_.push_back(std::move(message));
  return *items_.back();
}

}  // namespace ostrel::front
