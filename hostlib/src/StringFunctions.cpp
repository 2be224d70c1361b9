/*
 * Supplies scripts with text functions: trimming, letter case, words, URLs, replacing, lists,
 * HTML, colors and dates. They keep no state between calls, and apart from strParse and
 * strParseURL, which fill their reference parameters, they return a new string or number. Two
 * notions of a gap are in use: inD, a fixed set of spaces and punctuation that separates words,
 * and isBlank, which covers control characters and the space. Case changes touch ASCII letters
 * only. Colors and dates that cannot be converted raise a ScriptError.
 */
#include "ostrel/hostlib/StringFunctions.h"

#include <algorithm>
#include <cstring>

#include "AsciiText.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/platform/FormatSettings.h"
#include "ostrel/platform/System.h"
#include "ostrel/storage/ColorText.h"
#include "ostrel/storage/IntegerText.h"

namespace ostrel::hostlib {
namespace {

// The delimiter set D.
bool inD(char c) {
  // The apostrophe is in the set, so "don't" falls into two words, while "-" and "_" are not and
  // hold a word together.
  switch (c) {
    case '\t': case '\n': case '\r': case ' ': case '!': case '"': case '\'': case '(': case ')':
    case ',': case '.': case ':': case ';': case '?': case '[': case ']': case '{': case '}':
      return true;
    default:
      return false;
  }
}

// Without the cast, bytes above 127 would be negative where char is signed and would count as
// blank, so trimming would eat into UTF-8 letters.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string dateTimeText(std::string_view format, double value) {
  auto text = platform::formatDateTime(format, value);
  if (!text) throw ScriptError("Invalid date and time value " + std::to_string(value));
  return *text;
}

}  // namespace

std::string strTrim(const std::string& str) {
  size_t first = 0, last = str.size();
  while (first < last && isBlank(str[first])) ++first;
  while (last > first && isBlank(str[last - 1])) --last;
  return str.substr(first, last - first);
}

// Removes the delimiters of inD, not just blanks as strTrim does: "(hi)" becomes "hi)".
std::string strTrimLeft(const std::string& str) {
  size_t first = 0;
  while (first < str.size() && inD(str[first])) ++first;
  return str.substr(first);
}

std::string strTrimRight(const std::string& str) {
  size_t last = str.size();
  while (last > 0 && inD(str[last - 1])) --last;
  return str.substr(0, last);
}

std::string strLowerCase(const std::string& str) { return asciiLower(str); }

std::string strUpperCase(const std::string& str) { return asciiUpper(str); }

std::string strChangeCase(const std::string& str) {
  std::string out = str;
  for (char& c : out) {
    // The two cases must exclude each other, or a letter just raised would be lowered again.
    if (c >= 'a' && c <= 'z')
      c = upperAscii(c);
    else if (c >= 'A' && c <= 'Z')
      c = lowerAscii(c);
  }
  return out;
}

std::string strTitleCase(const std::string& str) {
  std::string out = asciiLower(str);
  for (size_t i = 0; i < out.size(); ++i) {
    // Only a space, comma, period or semicolon starts a new word here, a smaller set than inD, so
    // "don't" becomes "Don't" and not "Don'T".
    const bool startsWord = i == 0 || out[i - 1] == ' ' || out[i - 1] == ',' || out[i - 1] == '.' || out[i - 1] == ';';
    if (startsWord) out[i] = upperAscii(out[i]);
  }
  return out;
}

// Rebuilds the text from its words: delimiters are dropped, single spaces join the words, and
// letters after the first keep their case. "hello,  wORLD!" becomes "Hello WORLD".
std::string strInitialCase(const std::string& str) {
  std::string out;
  size_t i = 0;
  while (i < str.size()) {
    while (i < str.size() && inD(str[i])) ++i;
    if (i == str.size()) break;
    const size_t start = i;
    while (i < str.size() && !inD(str[i])) ++i;
    if (!out.empty()) out += ' ';
    out += upperAscii(str[start]);
    out.append(str, start + 1, i - start - 1);
  }
  return out;
}

std::string strSentenceCase(const std::string& str) {
  std::string out = asciiLower(str);
  // Only the very first character is raised, so a text starting with a space or quote gets no
  // capital.
  if (!out.empty()) out[0] = upperAscii(str[0]);
  return out;
}

std::int32_t strCountWords(const std::string& str) {
  std::int32_t words = 0;
  bool inWord = false;
  for (char c : str) {
    const bool wordChar = !inD(c);
    // A word is counted at its first character, on the change from delimiter to non-delimiter.
    if (wordChar && !inWord) ++words;
    inWord = wordChar;
  }
  // Other control characters are no delimiters, but a text of nothing else still has no words.
  if (std::all_of(str.begin(), str.end(), isBlank)) return 0;
  return words;
}

std::string strCommaThousand(std::int32_t Val) {
  // Widened to 64 bits before negating, because the magnitude of -2147483648 does not fit in 32
  // bits.
  const std::string digits = std::to_string(static_cast<std::int64_t>(Val) < 0 ? -static_cast<std::int64_t>(Val)
                                                                              : static_cast<std::int64_t>(Val));
  std::string out = Val < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits still to come form whole groups of three. For "1234567"
    // that is at i = 1 and i = 4, giving "1,234,567"; i > 0 keeps a comma from leading "123".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

std::string strStripChar(const std::string& str, char ch) {
  std::string out;
  out.reserve(str.size());
  for (char c : str)
    if (c != ch) out += c;
  return out;
}

std::string strReverse(const std::string& str) { return std::string(str.rbegin(), str.rend()); }

void strParseURL(const std::string& URL, std::string& Proto, std::string& User, std::string& Pass, std::string& Host,
                 std::string& Port, std::string& Path) {
  Proto.clear();
  User.clear();
  Pass.clear();
  Host.clear();
  Port.clear();
  Path.clear();
  if (URL.empty()) return;

  // A scheme is letters (either case), digits, "+", "-" and "."; anything else before the first
  // "://" means there is no scheme.
  size_t schemeEnd = URL.find("://");
  if (schemeEnd != std::string::npos) {
    const bool valid = std::all_of(URL.begin(), URL.begin() + static_cast<std::ptrdiff_t>(schemeEnd), [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
             c == '.';
    });
    if (!valid) {
      Proto = "http";
      // Hides the "://" from the checks below, which then treat the text as one without a scheme.
      schemeEnd = std::string::npos;
    }
  }

  // `skip`: how many leading characters belong to the scheme part.
  size_t skip = 0;
  if (schemeEnd != std::string::npos) {
    Proto = URL.substr(0, schemeEnd);
    skip = schemeEnd + 3;
  } else if (URL[0] == '/') {
    Proto = "http";
    // A single leading slash means a path without a host, so "/dir/a" goes to Path whole.
    if (URL.size() > 1 && URL[1] != '/') {
      Path = URL;
      return;
    }
    skip = 2;  // "//host/...": the host follows both slashes
  } else if (startsWithFolded(URL, "http:")) {
    Proto = "http";
    if (URL.size() > 6 && URL[6] != '/') {
      // Text such as "http:index.html" has no host; what follows the colon is the path.
      Path = URL.substr(5);
      return;
    }
    skip = URL.size() > 6 ? 7 : URL.size();  // "http://host" loses both slashes
  } else if (startsWithFolded(URL, "mailto:")) {
    Proto = "mailto";
    skip = 7;
  }

  // The limit matters for a lone "/", where `skip` is 2 but the text has one character; substr
  // would throw.
  std::string rest = URL.substr(std::min(skip, URL.size()));
  // The path comes off first so that a ":" or "@" inside it is not mistaken for a port or user.
  const size_t slash = rest.find('/');
  if (slash != std::string::npos) {
    Path = rest.substr(slash);
    rest.resize(slash);
  }
  const size_t colon = rest.rfind(':');
  const size_t at = rest.rfind('@');
  std::string userInfo;
  if (colon == std::string::npos && at == std::string::npos) {
    Host = rest;
    return;
  }
  // A colon before the "@" belongs to "user:password", so only one after it marks a port.
  if (colon != std::string::npos && (at == std::string::npos || colon > at)) {
    Port = rest.substr(colon + 1);
    const size_t hostStart = at == std::string::npos ? 0 : at + 1;
    Host = rest.substr(hostStart, colon - hostStart);
    if (at == std::string::npos) return;
  } else {
    Host = rest.substr(at + 1);
  }
  // Reached only when there is an "@", so `at` is a valid position.
  userInfo = rest.substr(0, at);
  const size_t sep = userInfo.find(':');
  if (sep == std::string::npos) {
    User = userInfo;
  } else {
    User = userInfo.substr(0, sep);
    Pass = userInfo.substr(sep + 1);
  }
}

// Keeps only ASCII letters and digits; every other byte becomes "%" and two hex digits, so "/"
// turns into "%2F". It therefore suits a single part of a URL, as a whole one would lose its
// separators.
std::string strUrlEncode(const std::string& DecodedStr, bool Pluses) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(DecodedStr.size());
  for (char c : DecodedStr) {
    const auto b = static_cast<unsigned char>(c);
    if ((b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      out += c;
    } else if (b == ' ' && Pluses) {
      out += '+';
    } else {
      out += '%';
      out += kHex[b >> 4];
      out += kHex[b & 15];
    }
  }
  return out;
}

std::string strUrlDecode(const std::string& EncodedStr) {
  auto hexValue = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(EncodedStr.size());
  for (size_t i = 0; i < EncodedStr.size(); ++i) {
    const char c = EncodedStr[i];
    // Every plus reads as a space, whatever `Pluses` was when encoding. A real plus survives
    // because strUrlEncode writes it as "%2B".
    if (c == '+') {
      out += ' ';
    } else if (c != '%') {
      out += c;
    } else if (i + 2 >= EncodedStr.size()) {
      out += '\0';
      break;
    } else {
      const int high = hexValue(EncodedStr[i + 1]);
      const char second = EncodedStr[i + 2];
      int value = 0;
      // An "H" in second place makes the first digit the whole value, so "%4H" gives 4. A pair
      // with any other non-hex character gives a NUL.
      if (second == 'H' || second == 'h')
        value = high < 0 ? 0 : high;
      else if (const int low = hexValue(second); high >= 0 && low >= 0)
        value = high * 16 + low;
      out += static_cast<char>(value);
      i += 2;
    }
  }
  return out;
}

// Positions count from 1 and both ends are included: 2 to 4 of "abcdef" is "bcd". Positions
// outside the text are pulled back to its ends, and the result is trimmed of blanks.
std::string strSubString(const std::string& Source, std::int32_t StartPos, std::int32_t EndPos) {
  const std::int64_t first = std::max<std::int64_t>(StartPos, 1);
  const std::int64_t last = std::min<std::int64_t>(EndPos, static_cast<std::int64_t>(Source.size()));
  if (last < first) return "";
  return strTrim(Source.substr(static_cast<size_t>(first - 1), static_cast<size_t>(last - first + 1)));
}

std::string strReplaceAll(const std::string& S, const std::string& OldPattern, const std::string& NewPattern) {
  // An empty pattern has no length to move `pos` on by, so the search below could stay in one
  // place.
  if (OldPattern.empty()) return S;
  std::string out;
  size_t pos = 0;
  for (;;) {
    const size_t hit = findFolded(S, OldPattern, pos);
    if (hit == std::string::npos) break;
    out.append(S, pos, hit - pos);
    out += NewPattern;
    // Continues after the match in the source, so inserted text is never searched again and
    // replacing "a" with "aa" ends.
    pos = hit + OldPattern.size();
  }
  out.append(S, pos, std::string::npos);
  return out;
}

// Replaces the contents of the list with the pieces of the text, creating the list when the
// pointer is null; the caller then holds the new object. Empty text returns at once, leaving the
// list, or the null pointer, as it was.
void strParse(ui::TStringList*& StrLst, const std::string& delimited_text, char delimiter) {
  if (delimited_text.empty()) return;
  if (!StrLst) StrLst = new ui::TStringList;
  ui::TStringList& list = *StrLst;
  list.BeginUpdate();
  try {
    list.Clear();
    size_t start = 0;
    for (;;) {
      const size_t cut = delimited_text.find(delimiter, start);
      if (cut == std::string::npos) {
        // Empty pieces between delimiters are kept, but a final delimiter adds none: "a,,b," gives
        // "a", "" and "b".
        if (start < delimited_text.size()) list.Add(delimited_text.substr(start));
        break;
      }
      list.Add(delimited_text.substr(start, cut - start));
      start = cut + 1;
    }
  } catch (...) {
    // Closes the BeginUpdate above before passing the exception on.
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

// Removes style and script blocks with their contents first, because the tag pass below takes only
// the tags and would leave the code between them as text.
std::string strStripHTML(const std::string& s) {
  std::string text = s;
  // Each removal starts the next search where the removed block began, so the loop ends.
  for (const auto& [open, close] : {std::pair<std::string_view, std::string_view>{"<STYLE", "</STYLE>"},
                                    std::pair<std::string_view, std::string_view>{"<SCRIPT", "</SCRIPT>"}}) {
    size_t from = 0;
    for (;;) {
      const size_t start = findFolded(text, open, from);
      if (start == std::string::npos) break;
      const size_t end = findFolded(text, close, start + open.size());
      // A block without its closing tag is removed to the end of the text.
      text.erase(start, end == std::string::npos ? std::string::npos : end + close.size() - start);
      from = start;
    }
  }
  size_t from = 0;
  for (;;) {
    const size_t start = text.find('<', from);
    if (start == std::string::npos) break;
    const size_t end = text.find('>', start + 1);
    // A "<" with no ">" after it is no tag, so the rest stays as it is.
    if (end == std::string::npos) break;
    text.erase(start, end + 1 - start);
    from = start;
  }
  return text;
}

std::string strGenerateGUID() { return platform::newGuidText(); }

std::string strColorToStr(std::uint32_t clr) { return storage::colorToText(static_cast<storage::TColor>(clr)); }

std::uint32_t strStrToColor(const std::string& str) {
  const auto color = storage::colorFromText(str);
  if (!color) throw ScriptError(storage::invalidIntegerMessage(str));
  return static_cast<std::uint32_t>(*color);
}

std::string DateTimeToStr(double DateTime) { return dateTimeText("c", DateTime); }

std::string TimeToStr(double Time) { return dateTimeText("tt", Time); }

std::string DateToStr(double Date) { return dateTimeText("ddddd", Date); }

}  // namespace ostrel::hostlib
