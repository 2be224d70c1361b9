// TParser: splits the text of a stream (from its position to its end, read when the parser is
// made) into the tokens of the desktop library's text form: symbols, strings ('quoted' with ''
// for a quote, #nn for a character code, pieces run together), integers (decimal, or $ hex),
// floats, and single characters. At the end of the text the token is toEOF, however often
// NextToken is called; no token reads past the end.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel::ui {

class TStream;

class EParserError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Token kinds besides the characters themselves.
inline constexpr char toEOF = 0;
inline constexpr char toSymbol = 1;
inline constexpr char toString = 2;
inline constexpr char toInteger = 3;
inline constexpr char toFloat = 4;

class TParser {
public:
  // EParserError for a nil stream.
  explicit TParser(TStream* stream);

  char Token() const { return token_; }
  char NextToken();
  // The token's text: the decoded value of a string, the characters of anything else.
  std::string TokenString() const;
  int32_t TokenInt() const;
  double TokenFloat() const;
  bool TokenSymbolIs(std::string_view s) const;
  // A symbol with the dotted parts that follow it ("Form1.Button1").
  std::string TokenComponentIdent();
  // Raise "... expected on line N" when the token is another.
  void CheckToken(char t) const;
  void CheckTokenSymbol(std::string_view s) const;
  // Reads pairs of hex digits up to the first other character into `out`.
  void HexToBinary(TStream& out);
  [[noreturn]] void Error(int32_t ident) const;
  [[noreturn]] void ErrorStr(std::string_view message) const;
  // The byte offset of the token in the stream, and its line (from 1).
  int32_t SourcePos() const { return origin_ + int32_t(tokenStart_); }
  int32_t SourceLine() const { return line_; }

private:
  char peek(size_t at) const { return at < text_.size() ? text_[at] : '\0'; }
  bool atEnd(size_t at) const { return at >= text_.size(); }
  void skipBlanks();

  std::string text_;
  int32_t origin_ = 0;
  size_t pos_ = 0;         // the next character to read
  size_t tokenStart_ = 0;  // the current token's characters
  size_t tokenEnd_ = 0;
  std::string value_;      // a string token's decoded value
  int32_t line_ = 1;
  char token_ = toEOF;
};

}  // namespace ostrel::ui
