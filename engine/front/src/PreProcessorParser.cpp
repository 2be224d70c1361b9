#include "ostrel/front/PreProcessorParser.h"

#include <array>

#include "TextScan.h"

namespace ostrel::front {
namespace {

// Where a run of ordinary text stops: bytes that may open a string, a comment or a directive, and
// line breaks, which are counted on the way.
constexpr std::array<bool, 256> kTextStops = [] {
  std::array<bool, 256> stops{};
  for (const unsigned char c : {'/', '{', '\'', '(', '\r', '\n'}) stops[c] = true;
  return stops;
}();

}  // namespace

void TPSPascalPreProcessorParser::SetText(std::string_view text) {
  text_ = ScannableText(text);
  pos_ = 0;
  len_ = 0;
  id_ = TPSPascalPreProcessorType::ppEndOfFile;
  row_ = col_ = scanRow_ = 1;
  scanLineStart_ = 0;
  if (onNewLine_) onNewLine_(1, 0);
  Next();
}

void TPSPascalPreProcessorParser::Next() {
  pos_ += len_;
  row_ = scanRow_;
  col_ = pos_ - scanLineStart_ + 1;
  std::uint32_t end = pos_;
  id_ = ScanToken(end);
  len_ = end - pos_;
}

void TPSPascalPreProcessorParser::PassLineBreak(std::uint32_t& i) {
  i += LineBreakLength(text_, i);
  ++scanRow_;
  scanLineStart_ = i;
  if (onNewLine_) onNewLine_(scanRow_, i);
}

TPSPascalPreProcessorType TPSPascalPreProcessorParser::ScanToken(std::uint32_t& end) {
  using enum TPSPascalPreProcessorType;
  const std::size_t size = text_.size();
  std::uint32_t i = pos_;
  if (i >= size) return ppEndOfFile;

  // Runs over bytes up to the point where `stop` holds (or the text ends), counting line breaks.
  const auto runUntil = [&](auto stop) {
    while (i < size && !stop(i)) {
      if (IsLineBreak(text_[i])) {
        PassLineBreak(i);
      } else {
        ++i;
      }
    }
  };
  const auto at = [&](std::uint32_t k) { return k < size ? text_[k] : '\0'; };

  const char c = text_[i];
  TPSPascalPreProcessorType id = ppText;
  switch (c) {
    case '\'':
      // A doubled quote stays inside. An unclosed string ends with (and includes) its line break.
      ++i;
      for (;;) {
        if (i >= size) break;
        if (text_[i] == '\'') {
          if (at(i + 1) != '\'') {
            ++i;
            break;
          }
          i += 2;
        } else if (IsLineBreak(text_[i])) {
          PassLineBreak(i);
          break;
        } else {
          ++i;
        }
      }
      break;
    case '(':
      ++i;
      if (at(i) == '*') {
        ++i;
        runUntil([&](std::uint32_t k) { return text_[k] == '*' && at(k + 1) == ')'; });
        i = i < size ? i + 2 : i;
      }
      break;
    case '/':
      ++i;
      if (at(i) == '/') {
        while (i < size && !IsLineBreak(text_[i])) ++i;
      }
      break;
    case '{':
      id = at(i + 1) == '$' ? ppDirective : ppText;
      ++i;
      runUntil([&](std::uint32_t k) { return text_[k] == '}'; });
      i = i < size ? i + 1 : i;
      break;
    default:
      for (;;) {
        // A local index and pointer: the lambdas above take `i` by reference, which would keep it
        // in memory for every byte.
        const auto stops = [text = text_.data()](std::size_t k) {
          return kTextStops[static_cast<unsigned char>(text[k])];
        };
        std::uint32_t k = i;
        // Four bytes a step while they fit: most of a script is such text.
        while (k + 4 <= size && !(stops(k) | stops(k + 1) | stops(k + 2) | stops(k + 3))) k += 4;
        while (k < size && !stops(k)) ++k;
        i = k;
        if (i >= size || !IsLineBreak(text_[i])) break;
        PassLineBreak(i);
      }
      break;
  }
  end = i;
  return id;
}

}  // namespace ostrel::front
