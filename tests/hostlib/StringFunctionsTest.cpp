/*
 * Checks the string functions with tables of input and expected text, covering trimming, case,
 * URLs, lists, HTML, colours and dates. Many rows hold raw UTF-8 bytes, because the functions work
 * on bytes and fold case for ASCII letters only. The list cases also check who owns the list and
 * whether the caller's pointer changes. The date cases rely on the C locale having been set before
 * the settings are first read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "HostlibTestSupport.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/hostlib/StringFunctions.h"
#include "ostrel/platform/FormatSettings.h"

using namespace ostrel::hostlib;
using ostrel::ui::TStringList;

using ostrel::test::itemsOf;

namespace {

struct TextCase {
  std::string in;
  std::string out;
};

// Runs one function over a table of inputs. The failure text goes through PrintToString so that
// control bytes and empty strings can be seen.
void expectAll(const char* name, const std::function<std::string(const std::string&)>& f,
               const std::vector<TextCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(f(c.in), c.out) << name << "(" << testing::PrintToString(c.in) << ")";
}

TEST(StringFunctions, TrimmingUsesItsOwnCharacterSets) {
  // strTrim removes blanks and control bytes, \x01 and \x1f among them, but leaves punctuation
  // such as "(x)" alone.
  expectAll("strTrim", strTrim,
            {{"  a b  ", "a b"}, {"\t\r\n\x01x\x1f ", "x"}, {"   ", ""}, {"", ""}, {"(x)", "(x)"}});
  // strTrimLeft / strTrimRight strip the delimiter set D (punctuation included), one side each.
  expectAll("strTrimLeft", strTrimLeft,
            {{"(\"word\")", "word\")"}, {" !?.,:;[]{}'x ", "x "}, {"\x01x", "\x01x"}, {"", ""}});
  expectAll("strTrimRight", strTrimRight, {{"(\"word\")", "(\"word"}, {" x!?", " x"}, {"...", ""}});
}

TEST(StringFunctions, CaseChangesTouchAsciiOnly) {
  // Each letter takes two bytes that all lie above the ASCII range. A change to any single byte
  // would corrupt the letter, so the text must come back unchanged.
  const std::string utf8 = "\xC3\xA9\xC3\x89";  // éÉ
  expectAll("strLowerCase", strLowerCase, {{"MiXeD 1!", "mixed 1!"}, {utf8, utf8}});
  expectAll("strUpperCase", strUpperCase, {{"MiXeD 1!", "MIXED 1!"}, {utf8, utf8}});
  expectAll("strChangeCase", strChangeCase, {{"MiXeD 1!", "mIxEd 1!"}, {utf8, utf8}});
  // A blank, full stop, comma or semicolon starts a new word, but a hyphen does not: "a-b c" gives
  // "A-b C". Letters inside a word are lowered.
  expectAll("strTitleCase", strTitleCase,
            {{"hello world.again;x", "Hello World.Again;X"}, {"hELLO,wORLD", "Hello,World"}, {"", ""},
             {"a-b c", "A-b C"}});
  // Everything is lowered and then the first character is raised. In "1ABC" that character is a
  // digit, so no capital remains.
  expectAll("strSentenceCase", strSentenceCase, {{"hELLO World", "Hello world"}, {"", ""}, {"1ABC", "1abc"}});
  // Runs of delimiters collapse into one blank between words and vanish at both ends, so "hello,
  // big world." becomes "Hello Big World".
  expectAll("strInitialCase", strInitialCase,
            {{"hello,  big world.", "Hello Big World"},
             {"  ...", ""},
             {"(one)two;three", "One Two Three"},
             {"already Upper", "Already Upper"},
             {"mIxed", "MIxed"}});  // only the first letter changes
}

TEST(StringFunctions, CountWordsCountsRunsOutsideTheDelimiterSet) {
  const struct {
    std::string in;
    int words;
  } cases[] = {{"one, two;three", 3}, {"  ", 0}, {"...", 0}, {"", 0}, {"a", 1}, {"x-y z", 2}, {"\x01", 0}};
  // A hyphen does not split words, so "x-y z" counts two. A lone \x01 counts as none, although
  // strTrimLeft keeps that byte.
  for (const auto& c : cases) EXPECT_EQ(strCountWords(c.in), c.words) << c.in;
}

TEST(StringFunctions, CommaThousandGroupsDigitsNeverAfterTheSign) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {{0, "0"},          {999, "999"},          {1000, "1,000"},
               {1234, "1,234"},   {123456, "123,456"}, {-123, "-123"},
               {-1234, "-1,234"}, {-123456, "-123,456"}, {INT32_MAX, "2,147,483,647"},
               {INT32_MIN, "-2,147,483,648"}};
  // The sign must not count as a digit, or -123 would come out as "-,123". INT32_MIN has no
  // positive counterpart in 32 bits, so negating it in that type would overflow.
  for (const auto& c : cases) EXPECT_EQ(strCommaThousand(c.value), c.text) << c.value;
}

TEST(StringFunctions, StripCharAndReverseWorkOnBytes) {
  EXPECT_EQ(strStripChar("a-b-c", '-'), "abc");
  EXPECT_EQ(strStripChar("", '-'), "");
  EXPECT_EQ(strReverse("abc"), "cba");
  // The bytes C3 A9 78 come back as 78 A9 C3, so the result is no longer valid UTF-8.
  EXPECT_EQ(strReverse("\xC3\xA9x"), "x\xA9\xC3");
}

// The defaulted comparison covers all six parts, so a single EXPECT_EQ checks a whole row.
struct Url {
  std::string proto, user, pass, host, port, path;
  bool operator==(const Url&) const = default;
};

// GoogleTest finds this function by argument-dependent lookup, so a mismatch prints the parts
// instead of raw bytes.
void PrintTo(const Url& u, std::ostream* os) {
  *os << "{" << u.proto << "|" << u.user << "|" << u.pass << "|" << u.host << "|" << u.port << "|" << u.path << "}";
}

Url parse(const std::string& url) {
  Url u{"stale", "stale", "stale", "stale", "stale", "stale"};  // every output starts empty
  strParseURL(url, u.proto, u.user, u.pass, u.host, u.port, u.path);
  return u;
}

TEST(StringFunctions, ParseUrlSplitsEveryForm) {
  const struct {
    std::string url;
    Url parts;
  } cases[] = {
      {"ftp://u:p@h:21/d/f", {"ftp", "u", "p", "h", "21", "/d/f"}},
      {"http://example.com", {"http", "", "", "example.com", "", ""}},
      {"https://host/a/b?q=1", {"https", "", "", "host", "", "/a/b?q=1"}},
      {"mailto:someone@example.org", {"mailto", "someone", "", "example.org", "", ""}},
      {"host:8080", {"", "", "", "host", "8080", ""}},
      {"plainhost", {"", "", "", "plainhost", "", ""}},
      {"user@host", {"", "user", "", "host", "", ""}},
      {"svn+ssh://me@repo/x", {"svn+ssh", "me", "", "repo", "", "/x"}},
      {"/only/a/path", {"http", "", "", "", "", "/only/a/path"}},
      {"", {"", "", "", "", "", ""}},
      // Forms that used to lose their host: the whole "//" is skipped.
      {"//host/p", {"http", "", "", "host", "", "/p"}},
      {"FTP://U:P@H:21/D", {"FTP", "U", "P", "H", "21", "/D"}},
      {"HTTP://Host/x", {"HTTP", "", "", "Host", "", "/x"}},
      {"http:/x", {"http", "", "", "", "", "/x"}},
      {"a b://x/y", {"http", "", "", "a b", "", "//x/y"}},  // not a scheme: no "://" split
  };
  for (const auto& c : cases) EXPECT_EQ(parse(c.url), c.parts) << c.url;
}

TEST(StringFunctions, UrlEncodeAndDecode) {
  // The flag chooses how a blank is written, "+" or "%20". Marks that URLs may carry as they are,
  // such as "-" and "~", are encoded too.
  EXPECT_EQ(strUrlEncode("a b&c", true), "a+b%26c");
  EXPECT_EQ(strUrlEncode("a b&c", false), "a%20b%26c");
  EXPECT_EQ(strUrlEncode("-_.~\xC3\xA9", true), "%2D%5F%2E%7E%C3%A9");
  EXPECT_EQ(strUrlEncode("", true), "");

  // A malformed escape yields a byte instead of an error. A bad first digit gives zero, while a
  // bad second one counts as H: "%AH" is 10, a line feed. Expected texts with a zero byte need an
  // explicit length, because a plain literal would end at that byte.
  const struct {
    std::string in;
    std::string out;
  } decodes[] = {
      {"a+b%26c", "a b&c"},
      {"%41%zz", std::string("A\0", 2)},
      {"%4a%4A", "JJ"},
      {"%AH", "\n"},       // a second character H is ignored
      {"%ah", "\n"},
      {"%zH", std::string("\0", 1)},
      {"x%4", std::string("x\0", 2)},  // too short: a zero byte, and the text ends
      {"%", std::string("\0", 1)},
      {"%2", std::string("\0", 1)},
      {"100%25", "100%"},
  };
  for (const auto& c : decodes) EXPECT_EQ(strUrlDecode(c.in), c.out) << c.in;
}

TEST(StringFunctions, SubStringTrimsAndClipsToTheText) {
  const struct {
    std::string source;
    int start, end;
    std::string out;
  } cases[] = {
      {"  abc  ", 1, 7, "abc"}, {"abcdef", 2, 4, "bcd"}, {"abc", 3, 2, ""},   {"abc", 0, 2, "ab"},
      {"abc", -5, 99, "abc"},   {"abc", 4, 9, ""},       {"abc", INT32_MIN, INT32_MAX, "abc"},
      {"", 1, 1, ""},
  };
  // Positions count from 1 and both ends are included, so 2..4 of "abcdef" is "bcd". Ends outside
  // the text are clipped before the cut, and blanks are trimmed from the result. With the extreme
  // limits, computing end - start + 1 in int would overflow.
  for (const auto& c : cases) EXPECT_EQ(strSubString(c.source, c.start, c.end), c.out) << c.start << ".." << c.end;
}

TEST(StringFunctions, ReplaceAllIgnoresAsciiCaseOnly) {
  const struct {
    std::string s, oldPattern, newPattern, out;
  } cases[] = {
      {"Path\\path", "PATH", "x", "x\\x"},
      {"aaa", "a", "aa", "aaaaaa"},  // inserted text is not scanned again
      {"abc", "", "x", "abc"},
      {"", "a", "x", ""},
      {"AbCabc", "abc", "", ""},
      // Folding is ASCII only: É is not é, and byte positions stay those of the original text.
      {"\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89", "\xC3\xA9T\xC3\xA9", "x", "x \xC3\x89T\xC3\x89"},
      {"stra\xC3\x9f" "e", "STRASSE", "x", "stra\xC3\x9f" "e"},
  };
  // Both "straße" in UTF-8 and "STRASSE" take seven bytes, so a comparison by length alone could
  // not tell them apart. An empty pattern matches nothing and leaves the text unchanged.
  for (const auto& c : cases) EXPECT_EQ(strReplaceAll(c.s, c.oldPattern, c.newPattern), c.out) << c.s;
}

TEST(StringFunctions, ParseCutsAtTheDelimiterKeepingEmptyPiecesButTheLast) {
  using Items = std::vector<std::string>;
  const struct {
    std::string text;
    char delimiter;
    Items items;
  } cases[] = {
      {"a,,b,", ',', {"a", "", "b"}},
      {"a", ',', {"a"}},
      {",", ',', {""}},
      {",a", ',', {"", "a"}},
      {"x y  z", ' ', {"x", "y", "", "z"}},
      {"a;b", ',', {"a;b"}},
  };
  // The list starts with "old" to show that parsing replaces the contents while the pointer stays
  // the same. "a,,b," gives "a", "" and "b": the gap counts, but nothing is added after the final
  // delimiter.
  for (const auto& c : cases) {
    auto list = std::make_unique<TStringList>();
    list->Add("old");
    TStringList* ref = list.get();
    strParse(ref, c.text, c.delimiter);
    EXPECT_EQ(ref, list.get());
    EXPECT_EQ(itemsOf(*list), c.items) << c.text;
  }
}

TEST(StringFunctions, ParseOfEmptyTextChangesNothingAndNilGetsANewList) {
  // This list lives on the stack, so strParse must neither free it nor swap it for another.
  TStringList keep;
  keep.Add("stays");
  TStringList* ref = &keep;
  strParse(ref, "", ',');
  EXPECT_EQ(itemsOf(keep), std::vector<std::string>{"stays"});

  TStringList* none = nullptr;
  // Empty text returns before a list is made, so the nil pointer stays nil; only the next call
  // creates one.
  strParse(none, "", ',');
  EXPECT_EQ(none, nullptr);
  strParse(none, "p|q", '|');
  ASSERT_NE(none, nullptr);
  std::unique_ptr<TStringList> owned(none);  // the new list belongs to the caller
  EXPECT_EQ(itemsOf(*owned), (std::vector<std::string>{"p", "q"}));
}

TEST(StringFunctions, StripHtmlRemovesTagsAndBlocksAndAlwaysEnds) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"<p>Hi <b>you</b></p>", "Hi you"},
      {"a<style type=x>b{c:d}</STYLE>e", "ae"},
      {"a<SCRIPT>if (x<y) z();</script>b", "ab"},
      {"line1<br>\nline2 &amp;", "line1\nline2 &amp;"},
      // Unclosed constructs end cleanly: a style or script block runs to the end, a lone "<" stays.
      {"text <", "text <"},
      {"a < b", "a < b"},
      {"x > y <i>z", "x > y z"},  // a ">" before the "<" is just text
      {"keep<style>never closed", "keep"},
      {"keep<Script>never closed", "keep"},
      {"</style><style>x", ""},  // the closing tag must follow the opening one
      {"<<b>>", ">"},
  };
  // A tag runs from a "<" to the next ">", so "<<b>>" loses "<<b>" and keeps the last ">".
  // Entities such as "&amp;" are not decoded.
  for (const auto& c : cases) EXPECT_EQ(strStripHTML(c.in), c.out) << c.in;
}

TEST(StringFunctions, GuidsAreBracedUpperHexAndFresh) {
  // regex_match must cover the whole text, so the braces are required and nothing may follow them.
  const std::regex form(R"(\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\})");
  const std::string a = strGenerateGUID(), b = strGenerateGUID();
  EXPECT_TRUE(std::regex_match(a, form)) << a;
  EXPECT_NE(a, b);
}

TEST(StringFunctions, ColourTextsAndTheirConversionError) {
  EXPECT_EQ(strColorToStr(0x00FFFFFF), "clWhite");
  // A colour without a name is written as "$" and eight hex digits, leading zeros included.
  EXPECT_EQ(ColorToStr(0x000080FF), "$000080FF");
  EXPECT_EQ(strColorToStr(0x1FFFFFFF), "clNone");
  // Names are found regardless of case, and red sits in the lowest byte.
  EXPECT_EQ(strStrToColor("clred"), 0x0000FFu);
  EXPECT_EQ(StrToColor("$80000019"), 0x80000019u);
  EXPECT_EQ(StrToColor("255"), 255u);
  try {
    strStrToColor("reddish");
    // Without this line, a call that returned normally would let the test pass.
    ADD_FAILURE() << "no error raised";
  } catch (const ScriptError& e) {
    EXPECT_STREQ(e.what(), "\"reddish\" is an invalid integer");
  }
}

TEST(StringFunctions, DateAndTimeTextsUseThePinnedSettings) {
  // The test executable runs in the C locale: ISO-like dates, 24-hour times.
  const double date = ostrel::platform::encodeDate(2024, 3, 5).value();
  // Dates count whole days and times are fractions of a day, so adding the two gives one moment.
  const double time = ostrel::platform::encodeTime(14, 7, 9, 0).value();
  EXPECT_EQ(DateTimeToStr(date + time), "2024-03-05 14:07:09");
  EXPECT_EQ(DateTimeToStr(date), "2024-03-05");  // exactly midnight: no time
  EXPECT_EQ(DateToStr(date + time), "2024-03-05");
  EXPECT_EQ(TimeToStr(date + time), "14:07:09");
  // TimeToStr writes midnight out in full, while DateTimeToStr leaves it off.
  EXPECT_EQ(TimeToStr(0), "00:00:00");
  EXPECT_THROW(DateTimeToStr(1e12), ScriptError);
  // NaN compares false with every number, so a check that only asks "too small or too large?"
  // would let it through.
  EXPECT_THROW(DateToStr(std::nan("")), ScriptError);
}

}  // namespace
