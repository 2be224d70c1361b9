// Built-ins on text: Pos, Copy, Delete, Insert, character access, case, trimming and padding.
//
// A text parameter keeps its width: 8-bit text is worked on in bytes, UTF-16 text (WideString,
// UnicodeString, WideChar) in 16-bit units, and positions and lengths count those. Positions
// are 1-based.
#include <algorithm>
#include <filesystem>
#include <new>

#include "Builtins.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"

namespace ostrel::vm::builtin {
namespace {

// ---- Generic text operations ------------------------------------------------------------------

template <class S>
S copyOf(const S& s, int64_t from, int64_t count) {
  if (from < 1) from = 1;
  const auto length = int64_t(s.size());
  if (count <= 0 || from > length) return S();
  return s.substr(size_t(from - 1), size_t(std::min(count, length - from + 1)));
}

template <class S>
void deleteIn(S& s, int64_t from, int64_t count) {
  const auto length = int64_t(s.size());
  if (from < 1 || from > length || count <= 0) return;
  s.erase(size_t(from - 1), size_t(std::min(count, length - from + 1)));
}

template <class S>
void insertIn(S& s, const S& what, int64_t at) {
  at = std::clamp<int64_t>(at, 1, int64_t(s.size()) + 1);
  s.insert(size_t(at - 1), what);
}

template <class S>
int64_t posOf(const S& sub, const S& s) {
  if (sub.empty()) return 0;
  const size_t p = s.find(sub);
  return p == S::npos ? 0 : int64_t(p) + 1;
}

template <class S>
S trimmed(const S& s, bool left = true, bool right = true) {
  size_t b = 0, e = s.size();
  while (left && b < e && uint32_t(s[b]) <= 0x20) ++b;  // Trim drops spaces and control characters
  while (right && e > b && uint32_t(s[e - 1]) <= 0x20) --e;
  return s.substr(b, e - b);
}

template <class S>
auto asciiCase(const S& text, bool upper) {
  using Unit = typename S::value_type;
  std::basic_string<Unit> s(text);
  for (Unit& c : s) {
    if (upper && c >= 'a' && c <= 'z') c = Unit(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = Unit(c - 'A' + 'a');
  }
  return s;
}

template <class S>
auto padded(const S& s, int64_t width, typename S::value_type fill, bool left) {
  using String = std::basic_string<typename S::value_type>;
  const int64_t n = width - int64_t(s.size());
  if (n <= 0) return String(s);
  if (n > int64_t(kMaxBlockBytes)) throw std::bad_alloc();
  String pad(size_t(n), fill);
  return left ? pad.append(s) : String(s).append(pad);
}

// Applies `op` to a view of the text in its own width and writes what it gives as the result.
template <class Op>
void textResult(BuiltinCall& c, const Value& text, Op op) {
  if (isWideText(text)) {
    std::u16string held;
    setUnicode(c, c.Result(), op(unicodeText(text, held)));
  } else {
    std::string held;
    setAnsi(c, c.Result(), op(ansiText(text, held)));
  }
}

// ---- Letters of other scripts for the Ansi case functions ----------------------------------

// Upper / lower case of the Latin-1, Latin Extended-A, Greek and Cyrillic letters (all of which
// are two bytes in UTF-8); anything else maps to itself.
char32_t upperLetter(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 32;
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c & ~char32_t(1);
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3B1 && c <= 0x3CB) return c - 32;
  if (c == 0x3AC) return 0x386;
  if (c >= 0x3AD && c <= 0x3AF) return c - 37;
  if (c == 0x3CC) return 0x38C;
  if (c == 0x3CD || c == 0x3CE) return c - 63;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}

char32_t lowerLetter(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  if (c == 0x178) return 0xFF;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c | 1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c == 0x386) return 0x3AC;
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}

// Maps the one- and two-byte UTF-8 letters of the text; every other byte stays as it was, so
// text that is not valid UTF-8 passes through unchanged.
std::string ansiCase(std::string s, bool upper) {
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b0 = uint8_t(s[i]);
    if (b0 < 0x80) {
      s[i] = char(upper ? upperLetter(b0) : lowerLetter(b0));
    } else if (b0 >= 0xC2 && b0 <= 0xDF && i + 1 < s.size() && (uint8_t(s[i + 1]) & 0xC0) == 0x80) {
      const char32_t c = (char32_t(b0 & 0x1F) << 6) | (uint8_t(s[i + 1]) & 0x3F);
      const char32_t m = upper ? upperLetter(c) : lowerLetter(c);
      s[i] = char(0xC0 | (m >> 6));
      s[i + 1] = char(0x80 | (m & 0x3F));
      ++i;
    }
  }
  return s;
}

// ---- The built-ins ----------------------------------------------------------------------------

void Pos(BuiltinCall& c) {
  const Value sub = c.Param(0), s = c.Param(1);
  if (isWideText(sub) || isWideText(s)) {
    std::u16string subHeld, sHeld;
    setInt(c.Result(), posOf(unicodeText(sub, subHeld), unicodeText(s, sHeld)));
  } else {
    std::string subHeld, sHeld;
    setInt(c.Result(), posOf(ansiText(sub, subHeld), ansiText(s, sHeld)));
  }
}

void Copy(BuiltinCall& c) {
  const int64_t from = intOf(c.Param(1)), count = intOf(c.Param(2));
  textResult(c, c.Param(0), [&](const auto& s) { return copyOf(s, from, count); });
}

void Delete(BuiltinCall& c) {
  const Value s = c.Param(0);
  const int64_t from = intOf(c.Param(1)), count = intOf(c.Param(2));
  if (isWideText(s)) {
    std::u16string text = unicodeOf(s);
    deleteIn(text, from, count);
    setUnicode(c, s, text);
  } else {
    std::string text = ansiOf(s);
    deleteIn(text, from, count);
    setAnsi(c, s, text);
  }
}

void Insert(BuiltinCall& c) {
  const Value what = c.Param(0), s = c.Param(1);
  const int64_t at = intOf(c.Param(2));
  if (isWideText(s) || isWideText(what)) {
    std::u16string text = unicodeOf(s);
    insertIn(text, unicodeOf(what), at);
    setUnicode(c, s, text);
  } else {
    std::string text = ansiOf(s);
    insertIn(text, ansiOf(what), at);
    setAnsi(c, s, text);
  }
}

// Character i (1-based) of an 8-bit string; outside the string: "Out Of Range".
void StrGet(BuiltinCall& c) {
  std::string held;
  const std::string_view s = ansiText(c.Param(0), held);
  const int64_t i = intOf(c.Param(1));
  if (i < 1 || i > int64_t(s.size())) raise(ErOutOfRange);
  setInt(c.Result(), uint8_t(s[size_t(i - 1)]));
}

void StrSet(BuiltinCall& c) {
  const int64_t ch = intOf(c.Param(0)), i = intOf(c.Param(1));
  const Value s = c.Param(2);
  if (s.code() != tcAnsiString) raise(ErTypeMismatch);
  if (i < 1 || i > int64_t(ansiView(s.p).size())) raise(ErOutOfRange);
  makeUniqueAnsi(s.p)[i - 1] = char(ch);
}

void WStrGet(BuiltinCall& c) {
  std::u16string held;
  const std::u16string_view s = unicodeText(c.Param(0), held);
  const int64_t i = intOf(c.Param(1));
  if (i < 1 || i > int64_t(s.size())) raise(ErOutOfRange);
  setInt(c.Result(), s[size_t(i - 1)]);
}

void WStrSet(BuiltinCall& c) {
  const std::u16string ch = unicodeOf(c.Param(0));
  const int64_t i = intOf(c.Param(1));
  const Value s = c.Param(2);
  const char16_t unit = ch.empty() ? u'\0' : ch[0];
  if (s.code() == tcWideString || s.code() == tcUnicodeString) {
    // In place, as StrSet does: the text is copied only when it is shared.
    if (i < 1 || i > int64_t(unicodeView(s.p).size())) raise(ErOutOfRange);
    makeUniqueUnicode(s.p)[i - 1] = unit;
    return;
  }
  std::u16string text = unicodeOf(s);
  if (i < 1 || i > int64_t(text.size())) raise(ErOutOfRange);
  text[size_t(i - 1)] = unit;
  setUnicode(c, s, text);
}

void UpperCase(BuiltinCall& c) {
  textResult(c, c.Param(0), [](const auto& s) { return asciiCase(s, true); });
}
void LowerCase(BuiltinCall& c) {
  textResult(c, c.Param(0), [](const auto& s) { return asciiCase(s, false); });
}
void AnsiUpperCase(BuiltinCall& c) { setAnsi(c, c.Result(), ansiCase(ansiOf(c.Param(0)), true)); }
void AnsiLowerCase(BuiltinCall& c) { setAnsi(c, c.Result(), ansiCase(ansiOf(c.Param(0)), false)); }

template <bool Left, bool Right>
void Trim(BuiltinCall& c) {
  textResult(c, c.Param(0), [](const auto& s) { return trimmed(s, Left, Right); });
}

void UpCase(BuiltinCall& c) {
  const int64_t ch = intOf(c.Param(0));
  setInt(c.Result(), ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

// Ordering of two texts by their bytes: negative, 0 or positive, as Delphi's CompareStr gives
// (the difference of the first unequal bytes, or of the lengths).
int64_t compareBytes(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return int64_t(uint8_t(a[i])) - int64_t(uint8_t(b[i]));
  return int64_t(a.size()) - int64_t(b.size());
}

void CompareStr(BuiltinCall& c) {
  std::string aHeld, bHeld;
  setInt(c.Result(), compareBytes(ansiText(c.Param(0), aHeld), ansiText(c.Param(1), bHeld)));
}
void CompareText(BuiltinCall& c) {
  setInt(c.Result(), compareBytes(asciiCase(ansiOf(c.Param(0)), true), asciiCase(ansiOf(c.Param(1)), true)));
}
void SameText(BuiltinCall& c) {
  setBool(c.Result(), asciiCase(ansiOf(c.Param(0)), true) == asciiCase(ansiOf(c.Param(1)), true));
}

void QuotedStr(BuiltinCall& c) {
  std::string out = "'";
  for (char ch : ansiOf(c.Param(0))) {
    out += ch;
    if (ch == '\'') out += ch;
  }
  setAnsi(c, c.Result(), out + "'");
}

// StringReplace(S, Old, New, Flags): Flags is a set of (rfReplaceAll, rfIgnoreCase). Letters
// compare without case (ASCII) with rfIgnoreCase; an empty pattern replaces nothing.
void StringReplace(BuiltinCall& c) {
  const std::string text = ansiOf(c.Param(0));
  const std::string pattern = ansiOf(c.Param(1));
  const std::string replacement = ansiOf(c.Param(2));
  const Value flags = c.Param(3);
  if (flags.code() != tcSet) raise(ErTypeMismatch);
  const bool all = (flags.p[0] & 1) != 0;
  const bool ignoreCase = (flags.p[0] & 2) != 0;
  if (pattern.empty()) {
    setAnsi(c, c.Result(), text);
    return;
  }
  const std::string haystack = ignoreCase ? asciiCase(text, true) : text;
  const std::string needle = ignoreCase ? asciiCase(pattern, true) : pattern;
  std::string out;
  size_t from = 0;
  for (;;) {
    const size_t at = haystack.find(needle, from);
    if (at == std::string::npos) break;
    out.append(text, from, at - from).append(replacement);
    from = at + pattern.size();
    if (!all) break;
  }
  out.append(text, from, std::string::npos);
  setAnsi(c, c.Result(), out);
}

// FileExists / DirectoryExists: whether the path names a file (a folder) now. "\\" separators
// are read as "/"; a path the system cannot look at counts as absent.
template <bool Folder>
void PathExists(BuiltinCall& c) {
  std::string path = ansiOf(c.Param(0));
  std::replace(path.begin(), path.end(), '\\', '/');
  std::error_code error;
  const auto status = std::filesystem::status(path, error);
  const bool found = !path.empty() && !error &&
                     (Folder ? std::filesystem::is_directory(status) : std::filesystem::is_regular_file(status));
  setBool(c.Result(), found);
}

void IncludeTrailingPathDelimiter(BuiltinCall& c) {
  // A folder's name gets the separator of real paths; one that ends in either separator keeps it.
  std::string path = ansiOf(c.Param(0));
  if (path.empty() || (path.back() != '/' && path.back() != '\\')) path += '/';
  setAnsi(c, c.Result(), path);
}

template <bool Left, char Fill>
void Pad(BuiltinCall& c) {
  const int64_t width = intOf(c.Param(1));
  textResult(c, c.Param(0), [&](const auto& s) {
    return padded(s, width, typename std::decay_t<decltype(s)>::value_type(Fill), Left);
  });
}

void StringOfChar(BuiltinCall& c) {
  const int64_t ch = intOf(c.Param(0)), n = intOf(c.Param(1));
  if (n > int64_t(kMaxBlockBytes)) throw std::bad_alloc();
  setAnsi(c, c.Result(), std::string(size_t(std::max<int64_t>(n, 0)), char(ch)));
}

constexpr Entry kEntries[] = {
    OSTREL_BUILTIN_FUNCTION("POS", Pos),
    OSTREL_BUILTIN_FUNCTION("COPY", Copy),
    OSTREL_BUILTIN_PROCEDURE("DELETE", Delete),
    OSTREL_BUILTIN_PROCEDURE("INSERT", Insert),
    OSTREL_BUILTIN_FUNCTION("STRGET", StrGet, kInlineStrGet),
    OSTREL_BUILTIN_FUNCTION("STRGET2", StrGet, kInlineStrGet),
    OSTREL_BUILTIN_PROCEDURE("STRSET", StrSet),
    OSTREL_BUILTIN_FUNCTION("WSTRGET", WStrGet, kInlineWStrGet),
    OSTREL_BUILTIN_PROCEDURE("WSTRSET", WStrSet),
    OSTREL_BUILTIN_FUNCTION("UPPERCASE", UpperCase),
    OSTREL_BUILTIN_FUNCTION("LOWERCASE", LowerCase),
    OSTREL_BUILTIN_FUNCTION("ANSIUPPERCASE", AnsiUpperCase),
    OSTREL_BUILTIN_FUNCTION("ANSILOWERCASE", AnsiLowerCase),
    OSTREL_BUILTIN_FUNCTION("TRIM", (Trim<true, true>)),
    OSTREL_BUILTIN_FUNCTION("TRIMLEFT", (Trim<true, false>)),
    OSTREL_BUILTIN_FUNCTION("TRIMRIGHT", (Trim<false, true>)),
    OSTREL_BUILTIN_FUNCTION("UPCASE", UpCase),
    OSTREL_BUILTIN_FUNCTION("COMPARESTR", CompareStr),
    OSTREL_BUILTIN_FUNCTION("COMPARETEXT", CompareText),
    OSTREL_BUILTIN_FUNCTION("SAMETEXT", SameText),
    OSTREL_BUILTIN_FUNCTION("QUOTEDSTR", QuotedStr),
    OSTREL_BUILTIN_FUNCTION("STRINGREPLACE", StringReplace),
    OSTREL_BUILTIN_FUNCTION("INCLUDETRAILINGPATHDELIMITER", IncludeTrailingPathDelimiter),
    OSTREL_BUILTIN_FUNCTION("FILEEXISTS", PathExists<false>),
    OSTREL_BUILTIN_FUNCTION("DIRECTORYEXISTS", PathExists<true>),
    OSTREL_BUILTIN_FUNCTION("PADL", (Pad<true, ' '>)),
    OSTREL_BUILTIN_FUNCTION("PADR", (Pad<false, ' '>)),
    OSTREL_BUILTIN_FUNCTION("PADZ", (Pad<true, '0'>)),
    OSTREL_BUILTIN_FUNCTION("REPLICATE", StringOfChar),
    OSTREL_BUILTIN_FUNCTION("STRINGOFCHAR", StringOfChar),
};

}  // namespace

std::span<const Entry> stringBuiltins() { return kEntries; }

}  // namespace ostrel::vm::builtin
