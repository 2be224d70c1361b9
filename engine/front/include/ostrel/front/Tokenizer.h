#pragma once

// The script tokenizer: cuts script text and the host's declaration strings into tokens.
//
// What must hold:
// - The parser does not copy the text: it scans a view, and the caller keeps the text alive (and
//   unchanged) for as long as it reads tokens. Passing a temporary std::string is refused at compile
//   time for that reason.
// - A zero byte ends the text wherever it stands. Letters are ASCII letters; case folding changes
//   'a'..'z' only.
// - Positions are 0-based byte offsets; rows and columns are 1-based and always those of the byte on
//   which the current token starts, also for a token that spans lines.
// - A scan error is reported once through the error callback; afterwards the parser stays at the end
//   of the text at the position where the failing token began.
// - Nothing here throws (apart from what the caller's error callback might do).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>

#include "ostrel/front/Tokens.h"

namespace ostrel::front {

class TPSPascalParser {
 public:
  using ErrorHandler = std::function<void(TPSPascalParser& parser, TPSParserErrorKind kind)>;

  TPSPascalParser() = default;
  TPSPascalParser(const TPSPascalParser&) = delete;
  TPSPascalParser& operator=(const TPSPascalParser&) = delete;

  // Restarts on `text` and makes the first token current.
  void SetText(std::string_view text);
  // A temporary string would be gone before its tokens are read.
  template <class T>
  requires std::is_same_v<T, std::string>
  void SetText(T&&) = delete;

  // Moves on to the next reported token. At the end of the text (or after an error) the token stays
  // ptEndOfFile and the position no longer moves.
  void Next();

  TPSPasToken TokenId() const { return id_; }
  std::uint32_t TokenPos() const { return pos_; }
  std::uint32_t TokenLength() const { return len_; }
  std::uint32_t Row() const { return row_; }
  std::uint32_t Col() const { return pos_ - lineStart_ + 1; }

  // Identifiers: upper-cased text. Numbers, strings, chars, hex literals, and reported comments and
  // white space: the raw text. Everything else (punctuation, keywords, end of text): empty.
  std::string_view Token() const;
  // The raw text of identifiers and of the tokens listed above; empty for everything else.
  std::string_view RawToken() const;

  // The text being scanned, cut at its first zero byte.
  std::string_view Text() const { return text_; }

  bool ReportComments() const { return reportComments_; }
  void SetReportComments(bool on) { reportComments_ = on; }
  bool ReportWhitespace() const { return reportWhitespace_; }
  void SetReportWhitespace(bool on) { reportWhitespace_ = on; }
  void SetOnError(ErrorHandler handler) { onError_ = std::move(handler); }

 private:
  struct Scan;
  Scan ScanToken();
  void CountLineBreak(std::uint32_t& i);
  std::uint32_t SkipBlanks(std::uint32_t i);
  bool SkipBlockComment(std::uint32_t& i, std::string_view closer);

  char At(std::uint32_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  std::string_view text_;
  std::uint32_t pos_ = 0;
  std::uint32_t len_ = 0;
  TPSPasToken id_ = TPSPasToken::ptEndOfFile;
  bool hasText_ = false;  // whether the current token carries text (Token/RawToken)
  bool ended_ = false;    // set after a scan error: stay at end of text

  // Row and line start of the current token's first byte.
  std::uint32_t row_ = 1;
  std::uint32_t lineStart_ = 0;
  // Row and line start at the scanning point (after the current token).
  std::uint32_t scanRow_ = 1;
  std::uint32_t scanLineStart_ = 0;

  // The upper-cased identifier is its first upperLength_ bytes: the buffer only grows, so that
  // scanning rarely allocates.
  std::string upper_;
  std::uint32_t upperLength_ = 0;

  bool reportComments_ = false;
  bool reportWhitespace_ = false;
  ErrorHandler onError_;
};

}  // namespace ostrel::front
