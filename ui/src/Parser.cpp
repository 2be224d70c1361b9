/*
 * Splits the text of a stream into tokens and hands them out one at a time. The constructor reads
 * the rest of the stream and already fetches the first token; NextToken moves on, and the Token
 * and Check methods work on the current one, which TokenComponentIdent may lengthen. pos_ sits
 * just past the current token, and HexToBinary relies on that too. Failed checks and malformed
 * text throw EParserError with the line reached.
 */
#include "ostrel/ui/Parser.h"

#include <cerrno>
#include <algorithm>
#include <cstdlib>

#include "ostrel/ui/Streams.h"

namespace ostrel::ui {

namespace {

bool isSymbolStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isSymbolChar(char c) { return isSymbolStart(c) || isDigit(c); }
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
bool sameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

TParser::TParser(TStream* stream) {
  if (stream == nullptr) throw EParserError("TParser needs a stream");
  origin_ = int32_t(stream->Position());
  const int64_t rest = stream->Size() - stream->Position();
  if (rest > 0) {
    text_.resize(size_t(std::min<int64_t>(rest, INT32_MAX)));
    // Read may deliver less than asked or a negative count, so the text is cut to what arrived.
    text_.resize(size_t(std::max(0, stream->Read(text_.data(), int32_t(text_.size())))));
  }
  NextToken();
}

void TParser::skipBlanks() {
  // The cast keeps bytes from 0x80 up from turning negative and passing as blanks where char is
  // signed.
  while (!atEnd(pos_) && uint8_t(text_[pos_]) <= ' ') {
    if (text_[pos_] == '\n') ++line_;
    ++pos_;
  }
}

char TParser::NextToken() {
  skipBlanks();
  tokenStart_ = pos_;
  value_.clear();
  if (atEnd(pos_)) {
    tokenEnd_ = pos_;
    return token_ = toEOF;
  }
  const char c = text_[pos_];
  if (isSymbolStart(c)) {
    while (isSymbolChar(peek(pos_))) ++pos_;
    token_ = toSymbol;
  } else if (c == '\'' || c == '#') {
    // Quoted pieces and character codes, run together.
    while (peek(pos_) == '\'' || peek(pos_) == '#') {
      if (text_[pos_] == '#') {
        ++pos_;
        if (!isDigit(peek(pos_))) ErrorStr("Invalid string constant");
        unsigned code = 0;
        while (isDigit(peek(pos_))) {
          code = code * 10 + unsigned(text_[pos_++] - '0');
          if (code > 255) ErrorStr("Invalid string constant");
        }
        value_ += char(code);
        continue;
      }
      ++pos_;
      for (;;) {
        if (atEnd(pos_) || text_[pos_] == '\n' || text_[pos_] == '\r') ErrorStr("Invalid string constant");
        if (text_[pos_] == '\'') {
          ++pos_;
          // pos_ is now on the second quote of a doubled pair, which the append below adds once:
          // 'It''s' gives It's.
          if (peek(pos_) != '\'') break;
        }
        value_ += text_[pos_++];
      }
    }
    token_ = toString;
  } else if (c == '$') {
    ++pos_;
    while (hexValue(peek(pos_)) >= 0) ++pos_;
    token_ = toInteger;
  } else if (c == '-' || isDigit(c)) {
    ++pos_;
    token_ = toInteger;
    // The scan is loose: 1.2.3 becomes one toFloat token, which TokenFloat then rejects. A sign is
    // taken only right after an e, so 1e-5 is one token and 1-5 is two.
    while (isDigit(peek(pos_)) || peek(pos_) == '.' || peek(pos_) == 'e' || peek(pos_) == 'E' ||
           ((peek(pos_) == '+' || peek(pos_) == '-') && (peek(pos_ - 1) == 'e' || peek(pos_ - 1) == 'E'))) {
      if (!isDigit(peek(pos_))) token_ = toFloat;
      ++pos_;
    }
  } else {
    ++pos_;
    token_ = c;
  }
  tokenEnd_ = pos_;
  return token_;
}

std::string TParser::TokenString() const {
  if (token_ == toString) return value_;
  return text_.substr(tokenStart_, tokenEnd_ - tokenStart_);
}

int32_t TParser::TokenInt() const {
  const std::string text = TokenString();
  if (token_ == toInteger && !text.empty()) {
    const bool hex = text[0] == '$';
    // strtoll sets errno only on failure, so an old value must be cleared first.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str() + (hex ? 1 : 0), &end, hex ? 16 : 10);
    // Hex may use all 32 bits and wraps to the signed value, so $FFFFFFFF gives -1; decimals must
    // fit int32_t. Comparing end with the start rejects a lone $.
    if (errno == 0 && end != nullptr && *end == '\0' && end != text.c_str() + (hex ? 1 : 0) &&
        v >= INT32_MIN && v <= (hex ? int64_t(UINT32_MAX) : INT32_MAX))
      return int32_t(uint32_t(v));
  }
  ErrorStr("'" + text + "' is not a valid integer value");
}

double TParser::TokenFloat() const {
  const std::string text = TokenString();
  if (token_ == toFloat || token_ == toInteger) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() && *end == '\0' && text[0] != '$') return v;
  }
  ErrorStr("'" + text + "' is not a valid floating point value");
}

bool TParser::TokenSymbolIs(std::string_view s) const { return token_ == toSymbol && sameText(TokenString(), s); }

std::string TParser::TokenComponentIdent() {
  CheckToken(toSymbol);
  // The dot must be followed directly by a symbol: Form1.Edit1 becomes one token, while in A.1 the
  // token stays A.
  while (peek(pos_) == '.' && isSymbolStart(peek(pos_ + 1))) {
    pos_ += 1;
    while (isSymbolChar(peek(pos_))) ++pos_;
  }
  tokenEnd_ = pos_;
  return TokenString();
}

void TParser::CheckToken(char t) const {
  if (token_ == t) return;
  // No case needs a break, because ErrorStr throws and does not return.
  switch (t) {
    case toSymbol: ErrorStr("Identifier expected");
    case toString: ErrorStr("String expected");
    case toInteger:
    case toFloat: ErrorStr("Number expected");
    default: ErrorStr("'" + std::string(1, t) + "' expected");
  }
}

void TParser::CheckTokenSymbol(std::string_view s) const {
  if (!TokenSymbolIs(s)) ErrorStr(std::string(s) + " expected");
}

void TParser::HexToBinary(TStream& out) {
  // Starts right after the current token, not at it. Each pair of digits is one byte, so 0AFF
  // gives 0x0A and 0xFF; the bytes are written only after the loop, so an odd digit throws with
  // nothing sent to out.
  skipBlanks();
  std::string bytes;
  while (hexValue(peek(pos_)) >= 0) {
    const int high = hexValue(text_[pos_]);
    const int low = hexValue(peek(pos_ + 1));
    if (low < 0) ErrorStr("Invalid binary value");
    bytes += char(high * 16 + low);
    pos_ += 2;
  }
  out.WriteBuffer(bytes);
  NextToken();
}

void TParser::Error(int32_t ident) const { ErrorStr("Parser error " + std::to_string(ident)); }

void TParser::ErrorStr(std::string_view message) const {
  throw EParserError(std::string(message) + " on line " + std::to_string(line_));
}

}  // namespace ostrel::ui
