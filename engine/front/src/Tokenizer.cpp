#include "ostrel/front/Tokenizer.h"

#include <optional>

#include "TextScan.h"

namespace ostrel::front {
namespace {

bool CarriesText(TPSPasToken id) {
  using enum TPSPasToken;
  switch (id) {
    case ptComment:
    case ptWhitespace:
    case ptIdentifier:
    case ptInteger:
    case ptReal:
    case ptString:
    case ptChar:
    case ptHexInt:
      return true;
    default:
      return false;
  }
}

}  // namespace

struct TPSPascalParser::Scan {
  TPSPasToken id = TPSPasToken::ptEndOfFile;
  std::uint32_t length = 0;
  std::optional<TPSParserErrorKind> error;
};

void TPSPascalParser::SetText(std::string_view text) {
  text_ = ScannableText(text);
  pos_ = 0;
  len_ = 0;
  id_ = TPSPasToken::ptEndOfFile;
  hasText_ = false;
  ended_ = false;
  row_ = scanRow_ = 1;
  lineStart_ = scanLineStart_ = 0;
  Next();
}

void TPSPascalParser::Next() {
  if (ended_) return;
  for (;;) {
    pos_ += len_;
    // Blanks nobody asked to see are passed here, without a token of their own.
    if (!reportWhitespace_) pos_ = SkipBlanks(pos_);
    row_ = scanRow_;
    lineStart_ = scanLineStart_;
    const Scan scan = ScanToken();
    if (scan.error) {
      len_ = 0;
      id_ = TPSPasToken::ptEndOfFile;
      hasText_ = false;
      ended_ = true;
      if (onError_) onError_(*this, *scan.error);
      return;
    }
    len_ = scan.length;
    id_ = scan.id;
    if (id_ == TPSPasToken::ptComment && !reportComments_) continue;
    if (id_ == TPSPasToken::ptWhitespace && !reportWhitespace_) continue;
    hasText_ = CarriesText(id_);
    return;
  }
}

std::string_view TPSPascalParser::Token() const {
  if (!hasText_) return {};
  if (id_ == TPSPasToken::ptIdentifier) return std::string_view(upper_.data(), upperLength_);
  return text_.substr(pos_, len_);
}

std::string_view TPSPascalParser::RawToken() const {
  return hasText_ ? text_.substr(pos_, len_) : std::string_view{};
}

// Passes the line break at `i` (CR, LF, or CR LF as one break) and notes where the next line starts.
void TPSPascalParser::CountLineBreak(std::uint32_t& i) {
  i += LineBreakLength(text_, i);
  ++scanRow_;
  scanLineStart_ = i;
}

// Passes the run of blanks from `i`, counting its line breaks; gives the offset after it.
std::uint32_t TPSPascalParser::SkipBlanks(std::uint32_t i) {
  // Locals, not members, in the loop: the compiler need not reload them after each byte.
  const char* text = text_.data();
  const std::size_t size = text_.size();
  while (i < size && IsBlank(text[i])) {
    if (IsLineBreak(text[i])) {
      CountLineBreak(i);
    } else {
      ++i;
    }
  }
  return i;
}

// Scans a comment body from `i` up to and including `closer`; false when the text ends first.
// Line breaks inside count.
bool TPSPascalParser::SkipBlockComment(std::uint32_t& i, std::string_view closer) {
  while (i < text_.size()) {
    const char c = text_[i];
    if (c == closer.front() && text_.compare(i, closer.size(), closer) == 0) {
      i += static_cast<std::uint32_t>(closer.size());
      return true;
    }
    if (IsLineBreak(c)) {
      CountLineBreak(i);
    } else {
      ++i;
    }
  }
  return false;
}

TPSPascalParser::Scan TPSPascalParser::ScanToken() {
  using enum TPSPasToken;
  const std::uint32_t start = pos_;
  const auto token = [start](TPSPasToken id, std::uint32_t end) { return Scan{id, end - start, {}}; };
  const auto failure = [](TPSParserErrorKind kind) { return Scan{ptEndOfFile, 0, kind}; };

  if (start >= text_.size()) return token(ptEndOfFile, start);
  const char c = text_[start];
  std::uint32_t i = start + 1;

  if (IsBlank(c)) return token(ptWhitespace, SkipBlanks(start));

  if (IsDigit(c)) {
    bool isReal = false;
    while (IsDigit(At(i))) ++i;
    // One fraction point at most, and never the first dot of "..": 1..5 is a range.
    if (At(i) == '.' && At(i + 1) != '.') {
      isReal = true;
      ++i;
      while (IsDigit(At(i))) ++i;
    }
    // An exponent needs a digit after E or after its sign: "3e" is 3 followed by the identifier e.
    if ((At(i) == 'E' || At(i) == 'e') &&
        (IsDigit(At(i + 1)) || ((At(i + 1) == '+' || At(i + 1) == '-') && IsDigit(At(i + 2))))) {
      isReal = true;
      i += IsDigit(At(i + 1)) ? 1 : 2;
      while (IsDigit(At(i))) ++i;
    }
    return token(isReal ? ptReal : ptInteger, i);
  }

  if (IsLetter(c)) {
    const char* text = text_.data();
    const std::size_t size = text_.size();
    while (i < size && IsIdentChar(text[i])) ++i;
    const std::uint32_t length = i - start;
    if (upper_.size() < length) upper_.resize(length);
    char* upper = upper_.data();
    for (std::uint32_t k = 0; k < length; ++k) upper[k] = UpperAscii(text[start + k]);
    upperLength_ = length;
    return token(LookupKeyword(std::string_view(upper, length)), i);
  }

  switch (c) {
    case '{':
      return SkipBlockComment(i, "}") ? token(ptComment, i) : failure(TPSParserErrorKind::peCommentError);
    case '(':
      if (At(i) != '*') return token(ptOpenRound, i);
      ++i;  // "(*)" does not close itself
      return SkipBlockComment(i, "*)") ? token(ptComment, i) : failure(TPSParserErrorKind::peCommentError);
    case '/':
      if (At(start + 1) != '/') return token(ptDivide, i);
      // The line break that ends the comment is not part of it.
      while (i < text_.size() && !IsLineBreak(text_[i])) ++i;
      return token(ptComment, i);
    case '\'':
      // Strings never span lines; a doubled quote stands for one quote and does not end the string.
      for (;;) {
        const char ch = At(i);
        if (ch == '\'') {
          if (At(i + 1) != '\'') return token(ptString, i + 1);
          i += 2;
        } else if (ch == '\0' || IsLineBreak(ch)) {
          return failure(TPSParserErrorKind::peStringError);
        } else {
          ++i;
        }
      }
    case '#':
      if (At(i) == '$') {
        ++i;
        while (IsHexDigit(At(i))) ++i;
        return token(ptChar, i);
      }
      while (IsDigit(At(i))) ++i;
      if (IsLetter(At(i))) return failure(TPSParserErrorKind::peCharError);
      return token(ptChar, i);
    case '$':
      while (IsHexDigit(At(i))) ++i;
      return token(ptHexInt, i);
    case ':':
      return At(i) == '=' ? token(ptAssignment, i + 1) : token(ptColon, i);
    case '<':
      if (At(i) == '=') return token(ptLessEqual, i + 1);
      if (At(i) == '>') return token(ptNotEqual, i + 1);
      return token(ptLess, i);
    case '>':
      return At(i) == '=' ? token(ptGreaterEqual, i + 1) : token(ptGreater, i);
    case '.':
      return At(i) == '.' ? token(ptTwoDots, i + 1) : token(ptPeriod, i);
    case ';':
      return token(ptSemicolon, i);
    case ',':
      return token(ptComma, i);
    case ')':
      return token(ptCloseRound, i);
    case '[':
      return token(ptOpenBlock, i);
    case ']':
      return token(ptCloseBlock, i);
    case '=':
      return token(ptEqual, i);
    case '+':
      return token(ptPlus, i);
    case '-':
      return token(ptMinus, i);
    case '*':
      return token(ptMultiply, i);
    case '@':
      return token(ptAddressOf, i);
    case '^':
      return token(ptDereference, i);
    default:
      return failure(TPSParserErrorKind::peSyntaxError);
  }
}

}  // namespace ostrel::front
