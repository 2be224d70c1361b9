#include "ostrel/storage/CommaText.h"

namespace ostrel::storage {
namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool needsQuotes(std::string_view item) {
  for (char c : item)
    if (isBlank(c) || c == kQuote || c == kDelimiter) return true;
  return false;
}

}  // namespace

std::string joinCommaText(const StringList& items) {
  // A lone empty item written bare would be empty text, which reads back as no item at all.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string text;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += kDelimiter;
    const std::string& item = items[i];
    if (!needsQuotes(item)) {
      text += item;
      continue;
    }
    text += kQuote;
    for (char c : item) {
      if (c == kQuote) text += kQuote;
      text += c;
    }
    text += kQuote;
  }
  return text;
}

StringList splitCommaText(std::string_view text) {
  StringList items;
  size_t pos = 0;
  const size_t end = text.size();
  auto skipBlanks = [&] {
    while (pos < end && isBlank(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < end) {
    std::string item;
    if (text[pos] == kQuote) {
      // Runs to the matching quote; a doubled quote stands for one; unterminated runs to the end.
      ++pos;
      while (pos < end) {
        if (text[pos] == kQuote) {
          if (pos + 1 < end && text[pos + 1] == kQuote) {
            item += kQuote;
            pos += 2;
            continue;
          }
          ++pos;
          break;
        }
        item += text[pos++];
      }
    } else {
      const size_t start = pos;
      while (pos < end && !isBlank(text[pos]) && text[pos] != kDelimiter) ++pos;
      item.assign(text.substr(start, pos - start));
    }
    items.push_back(std::move(item));
    skipBlanks();
    if (pos < end && text[pos] == kDelimiter) {
      if (pos + 1 == end) items.emplace_back();  // a trailing comma ends with an empty item
      ++pos;
      skipBlanks();
    }
  }
  return items;
}

}  // namespace ostrel::storage
