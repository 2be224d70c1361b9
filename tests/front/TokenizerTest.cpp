/*
 * Checks how TPSPascalParser cuts Pascal source into tokens: their ids, texts, places and errors.
 * Most tests go through ScanAll, which sets the options and the error handler first, because
 * SetText already scans the first token, and then records a token and calls Next until
 * ptEndOfFile. An error is reported once and turns the current token into ptEndOfFile at the place
 * of the failing token, so loops end the same way with or without one. Tables of cases cover id
 * sequences, literals and errors, while the tests near the end feed random texts and every byte
 * value and compare the result with rules worked out separately.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "FrontTestSupport.h"
#include "ostrel/front/Tokenizer.h"

namespace ostrel::front {
namespace {

using enum TPSPasToken;

// A copy of everything the parser says about one token. The position counts bytes from 0, rows and
// columns count from 1. Identifiers have their upper-case form in token and their spelling in raw;
// keywords and symbols leave both empty. Equality compares all six fields, so one comparison
// checks text and place together.
struct Tok {
  TPSPasToken id;
  std::uint32_t pos;
  std::uint32_t row;
  std::uint32_t col;
  std::string token;
  std::string raw;
  bool operator==(const Tok&) const = default;
};

// gtest prints a Tok through this operator, so a failed comparison shows ids and places instead of
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
  return os << TokenName(t.id) << "@" << t.pos << "(" << t.row << ":" << t.col << ") token='" << t.token
            << "' raw='" << t.raw << "'";
}

struct Scanned {
  std::vector<Tok> tokens;  // up to and including the first ptEndOfFile
  std::vector<TPSParserErrorKind> errors;
};

// Copies the two texts into strings, so the result stays valid after the parser moves on or is
// gone.
Tok Current(const TPSPascalParser& p) {
  return Tok{p.TokenId(), p.TokenPos(), p.Row(), p.Col(), std::string(p.Token()), std::string(p.RawToken())};
}

// The parser is local and keeps only a view of the text, so the text has to live just as long as
// this call. What comes back is made of copies.
Scanned ScanAll(std::string_view text, bool comments = false, bool whitespace = false) {
  Scanned out;
  TPSPascalParser p;
  p.SetReportComments(comments);
  p.SetReportWhitespace(whitespace);
  // Must be set before SetText: an error in the very first token, as in "{", is reported during
  // that call.
  p.SetOnError([&out](TPSPascalParser&, TPSParserErrorKind kind) { out.errors.push_back(kind); });
  p.SetText(text);
  // The limit keeps a parser that no longer advances from hanging the test. In that case the list
  // ends without ptEndOfFile and the comparison fails.
  for (int guard = 0; guard < 1000; ++guard) {
    // Recorded before the test for the end, so the end token is part of the list and empty text
    // gives one token, not none.
    out.tokens.push_back(Current(p));
    if (p.TokenId() == ptEndOfFile) break;
    p.Next();
  }
  return out;
}

// Keeps the end token, which is why each expected list finishes with ptEndOfFile.
std::vector<TPSPasToken> Ids(const Scanned& s) {
  std::vector<TPSPasToken> ids;
  for (const Tok& t : s.tokens) ids.push_back(t.id);
  return ids;
}

struct IdCase {
  const char* text;
  std::vector<TPSPasToken> ids;
};

// gtest finds this by argument lookup and uses it to show the parameter of a case.
void PrintTo(const IdCase& c, std::ostream* os) { *os << CaseName(c.text); }

class TokenIdSequence : public testing::TestWithParam<IdCase> {};

TEST_P(TokenIdSequence, ScansToTheseIds) {
  const Scanned s = ScanAll(GetParam().text);
  EXPECT_TRUE(s.errors.empty());
  EXPECT_EQ(Ids(s), GetParam().ids) << GetParam().text;
}

// The longest symbol wins, from left to right: "a...b" gives two dots and then a period, and ":="
// is one token while ": =" is two. A number gives way to a range, so "1..10" is integer, two dots,
// integer. Comments leave no token here, and a brace inside a "//" comment opens nothing, so the b
// on the next line is still found.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, TokenIdSequence,
    testing::Values(IdCase{"a:=b", {ptIdentifier, ptAssignment, ptIdentifier, ptEndOfFile}},
                    IdCase{"a: =b", {ptIdentifier, ptColon, ptEqual, ptIdentifier, ptEndOfFile}},
                    IdCase{"for i:=1..10",
                           {ptFor, ptIdentifier, ptAssignment, ptInteger, ptTwoDots, ptInteger, ptEndOfFile}},
                    IdCase{"1.2.3", {ptReal, ptPeriod, ptInteger, ptEndOfFile}},
                    IdCase{
                        "<> <= >= < > .. . ; , ( ) [ ] = + - * / @ ^ :",
                        {ptNotEqual,   ptLessEqual,   ptGreaterEqual, ptLess,      ptGreater,    ptTwoDots,
                         ptPeriod,     ptSemicolon,   ptComma,        ptOpenRound, ptCloseRound, ptOpenBlock,
                         ptCloseBlock, ptEqual,       ptPlus,         ptMinus,     ptMultiply,   ptDivide,
                         ptAddressOf,  ptDereference, ptColon,        ptEndOfFile}},
                    IdCase{"a...b", {ptIdentifier, ptTwoDots, ptPeriod, ptIdentifier, ptEndOfFile}},
                    IdCase{"x^.y", {ptIdentifier, ptDereference, ptPeriod, ptIdentifier, ptEndOfFile}},
                    IdCase{"(**)(* x *)a{}{ y }", {ptIdentifier, ptEndOfFile}},
                    IdCase{"a//comment {\nb", {ptIdentifier, ptIdentifier, ptEndOfFile}},
                    IdCase{"a(*\n*)b", {ptIdentifier, ptIdentifier, ptEndOfFile}},
                    IdCase{"if a then b else c",
                           {ptIf, ptIdentifier, ptThen, ptIdentifier, ptElse, ptIdentifier, ptEndOfFile}},
                    IdCase{"", {ptEndOfFile}}, IdCase{" \t\r\n ", {ptEndOfFile}}));

// Literals: id and raw text, one literal per case, followed by whatever is listed.
struct LiteralCase {
  const char* text;
  std::vector<std::pair<TPSPasToken, std::string>> tokens;  // id and Token() text
};

void PrintTo(const LiteralCase& c, std::ostream* os) { *os << CaseName(c.text); }

class LiteralScan : public testing::TestWithParam<LiteralCase> {};

// The end token is dropped, so the expected lists hold only what the text itself contains. Symbols
// and keywords appear with an empty text.
TEST_P(LiteralScan, GivesTheseTokens) {
  const Scanned s = ScanAll(GetParam().text);
  EXPECT_TRUE(s.errors.empty()) << GetParam().text;
  std::vector<std::pair<TPSPasToken, std::string>> got;
  for (const Tok& t : s.tokens) {
    if (t.id != ptEndOfFile) got.emplace_back(t.id, t.token);
  }
  EXPECT_EQ(got, GetParam().tokens) << GetParam().text;
}

// An exponent counts only if digits follow: "1e+" falls back to integer 1, identifier E and a
// plus, while "2E+5" is one real. A point needs no digits after it, so "1." and "1.e5" are reals.
// After an exponent a point no longer belongs to the number, so "12.5e3.1" splits into a real, a
// period and 1. "#" and "$" pass even without digits, and "$FFz" ends at the first character that
// is not a hex digit.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, LiteralScan,
    testing::Values(
        LiteralCase{"1..5", {{ptInteger, "1"}, {ptTwoDots, ""}, {ptInteger, "5"}}},
        LiteralCase{"1.2.3", {{ptReal, "1.2"}, {ptPeriod, ""}, {ptInteger, "3"}}},
        LiteralCase{"3e", {{ptInteger, "3"}, {ptIdentifier, "E"}}}, LiteralCase{"1.e5", {{ptReal, "1.e5"}}},
        LiteralCase{"3.14e-2", {{ptReal, "3.14e-2"}}}, LiteralCase{"2E+5", {{ptReal, "2E+5"}}},
        LiteralCase{"1.", {{ptReal, "1."}}}, LiteralCase{"1.)", {{ptReal, "1."}, {ptCloseRound, ""}}},
        LiteralCase{"1e+", {{ptInteger, "1"}, {ptIdentifier, "E"}, {ptPlus, ""}}},
        LiteralCase{"7e-x", {{ptInteger, "7"}, {ptIdentifier, "E"}, {ptMinus, ""}, {ptIdentifier, "X"}}},
        LiteralCase{"12.5e3.1", {{ptReal, "12.5e3"}, {ptPeriod, ""}, {ptInteger, "1"}}},
        LiteralCase{"'it''s'", {{ptString, "'it''s'"}}}, LiteralCase{"''''", {{ptString, "''''"}}},
        LiteralCase{"#13#10", {{ptChar, "#13"}, {ptChar, "#10"}}}, LiteralCase{"#$41", {{ptChar, "#$41"}}},
        LiteralCase{"#$4G", {{ptChar, "#$4"}, {ptIdentifier, "G"}}}, LiteralCase{"#", {{ptChar, "#"}}},
        LiteralCase{"$", {{ptHexInt, "$"}}}, LiteralCase{"$FFz", {{ptHexInt, "$FF"}, {ptIdentifier, "Z"}}},
        LiteralCase{"$1f", {{ptHexInt, "$1f"}}},
        LiteralCase{"Begin1 _x9", {{ptIdentifier, "BEGIN1"}, {ptIdentifier, "_X9"}}},
        LiteralCase{"begin Begin BEGIN", {{ptBegin, ""}, {ptBegin, ""}, {ptBegin, ""}}}));

// The doubled quote does not end the string.
TEST(Tokenizer, DoubledQuoteAtEndIsUnclosedString) {
  // After the opening quote and the a, the two quotes count as one quoted character, so the text
  // ends with the string still open.
  const Scanned s = ScanAll("'a''");
  EXPECT_EQ(s.errors, std::vector{TPSParserErrorKind::peStringError});
}

TEST(Tokenizer, IdentifierKeepsRawTextAndUpperCasesToken) {
  const Scanned s = ScanAll("Begin1 begin");
  ASSERT_EQ(s.tokens.size(), 3u);
  // The digit makes this an identifier, since the whole word has to match a keyword. The next word
  // is one: it starts at byte 7, which is column 8.
  EXPECT_EQ(s.tokens[0], (Tok{ptIdentifier, 0, 1, 1, "BEGIN1", "Begin1"}));
  EXPECT_EQ(s.tokens[1], (Tok{ptBegin, 7, 1, 8, "", ""}));
}

TEST(Tokenizer, CaseFoldingTouchesAsciiLettersOnly) {
  // A byte of 128 or more is no letter, so it ends the identifier and starts no token.
  const Scanned s = ScanAll("abc\xC3\xA4");
  ASSERT_FALSE(s.tokens.empty());
  EXPECT_EQ(s.tokens[0].token, "ABC");
  // Two bytes follow the identifier, but the scan stops at the first, so there is one error and
  // not two.
  EXPECT_EQ(s.errors, std::vector{TPSParserErrorKind::peSyntaxError});
}

TEST(Tokenizer, LongIdentifierIsNoKeyword) {
  // 305 characters that start with a keyword. The length is beyond 255, so it must not be cut or
  // wrapped, and the leading BEGIN must not decide the id.
  const std::string name = "BEGIN" + std::string(300, 'x');
  const Scanned s = ScanAll(name);
  ASSERT_EQ(s.tokens.size(), 2u);
  EXPECT_EQ(s.tokens[0].id, ptIdentifier);
  EXPECT_EQ(s.tokens[0].raw, name);
  EXPECT_EQ(s.tokens[0].token.size(), name.size());
}

TEST(Tokenizer, EveryKeywordHasItsFixedId) {
  // The compiler tests these numbers; they must never move.
  const std::vector<std::pair<const char*, int>> fixed = {
      {"and", 31},        {"array", 32},        {"as", 77},
      {"begin", 33},      {"case", 34},         {"chr", 88},
      {"class", 66},      {"const", 35},        {"constructor", 67},
      {"destructor", 68}, {"div", 36},          {"do", 37},
      {"downto", 38},     {"else", 39},         {"end", 40},
      {"except", 81},     {"exit", 65},         {"export", 85},
      {"external", 83},   {"finalization", 93}, {"finally", 82},
      {"for", 41},        {"forward", 84},      {"function", 42},
      {"goto", 87},       {"if", 43},           {"implementation", 91},
      {"in", 44},         {"inherited", 69},    {"initialization", 92},
      {"interface", 90},  {"is", 78},           {"label", 86},
      {"mod", 45},        {"nil", 95},          {"not", 46},
      {"of", 47},         {"or", 48},           {"ord", 89},
      {"out", 94},        {"override", 76},     {"private", 70},
      {"procedure", 49},  {"program", 50},      {"property", 74},
      {"protected", 73},  {"public", 71},       {"published", 72},
      {"record", 52},     {"repeat", 51},       {"set", 53},
      {"shl", 54},        {"shr", 55},          {"then", 56},
      {"to", 57},         {"try", 80},          {"type", 58},
      {"unit", 79},       {"until", 59},        {"uses", 60},
      {"var", 61},        {"virtual", 75},      {"while", 62},
      {"with", 63},       {"xor", 64}};
  // The ids run from 31 to 95 without a gap, which makes 65. A new keyword needs a new number
  // after these and a new line in the table.
  ASSERT_EQ(fixed.size(), 65u);
  for (const auto& [spelling, id] : fixed) {
    const Scanned s = ScanAll(spelling);
    // One token for the word and one for the end, so no keyword is split.
    ASSERT_EQ(s.tokens.size(), 2u) << spelling;
    EXPECT_EQ(static_cast<int>(s.tokens[0].id), id) << spelling;
    EXPECT_TRUE(s.tokens[0].token.empty()) << spelling;
    EXPECT_TRUE(IsKeyword(s.tokens[0].id));
  }
  // Near misses stay identifiers.
  for (const char* name : {"", "an", "andx", "beginn", "xor_", "e", "zzz", "a"}) {
    // Covers the empty name, a keyword cut short ("an"), and one with a character too many
    // ("andx"). None may match by prefix.
    EXPECT_EQ(LookupKeyword(name), ptIdentifier) << name;
  }
}

TEST(Tokenizer, TokenNamesAndKeywordTexts) {
  EXPECT_EQ(TokenName(ptEndOfFile), "ptEndOfFile");
  EXPECT_EQ(TokenName(ptTwoDots), "ptTwoDots");
  EXPECT_EQ(TokenName(ptNil), "ptNil");
  // 96 is one past ptNil, the highest keyword id. A value without a name gives empty text, just as
  // KeywordText does for an id that is no keyword.
  EXPECT_EQ(TokenName(static_cast<TPSPasToken>(96)), "");
  EXPECT_EQ(KeywordText(ptDownTo), "DOWNTO");
  EXPECT_EQ(KeywordText(ptIdentifier), "");
  EXPECT_FALSE(IsKeyword(ptTwoDots));
}

// Positions, rows and columns of every token, including reported comments and white space.
TEST(Tokenizer, PositionsRowsAndColumns) {
  // A run of blanks is one token even across line breaks, and "\r\n" counts as one break. The six
  // bytes after x therefore hold two breaks and two spaces, which puts y at byte 7, row 3, column
  // 3. The comment starts at byte 17 and is six bytes long with one break inside, so z is at byte
  // 23, row 5, column 3.
  const Scanned s = ScanAll("x\r\n\r\n  y := 'a';\n{c\r\nd}z", /*comments=*/true, /*whitespace=*/true);
  const std::vector<Tok> expected = {
      {ptIdentifier, 0, 1, 1, "X", "x"},
      {ptWhitespace, 1, 1, 2, "\r\n\r\n  ", "\r\n\r\n  "},
      {ptIdentifier, 7, 3, 3, "Y", "y"},
      {ptWhitespace, 8, 3, 4, " ", " "},
      {ptAssignment, 9, 3, 5, "", ""},
      {ptWhitespace, 11, 3, 7, " ", " "},
      {ptString, 12, 3, 8, "'a'", "'a'"},
      {ptSemicolon, 15, 3, 11, "", ""},
      {ptWhitespace, 16, 3, 12, "\n", "\n"},
      // A comment that spans lines has the row and column of its first byte.
      {ptComment, 17, 4, 1, "{c\r\nd}", "{c\r\nd}"},
      {ptIdentifier, 23, 5, 3, "Z", "z"},
      {ptEndOfFile, 24, 5, 4, "", ""},
  };
  EXPECT_EQ(s.tokens, expected);
  EXPECT_TRUE(s.errors.empty());
}

TEST(Tokenizer, SkippedMultiLineCommentsStillCountRows) {
  // All three forms of line break count inside skipped comments: "\n", a lone "\r" and "\r\n"
  // bring b to row 4. Its column is 4 because the rest of the comment and the blanks on that row
  // still count. The "//" comment ends at its line break, so d starts row 5.
  const Scanned s = ScanAll("a (* 1\n2\r3 *) { 4\r\n } b // c\nd");
  const std::vector<Tok> expected = {
      {ptIdentifier, 0, 1, 1, "A", "a"},
      {ptIdentifier, 22, 4, 4, "B", "b"},
      {ptIdentifier, 29, 5, 1, "D", "d"},
      {ptEndOfFile, 30, 5, 2, "", ""},
  };
  EXPECT_EQ(s.tokens, expected);
}

TEST(Tokenizer, EmptyTextIsEndOfFileAtRowOneColumnOne) {
  const Scanned s = ScanAll("");
  ASSERT_EQ(s.tokens.size(), 1u);
  EXPECT_EQ(s.tokens[0], (Tok{ptEndOfFile, 0, 1, 1, "", ""}));
}

TEST(Tokenizer, EndOfFileAfterTrailingLineBreak) {
  const Scanned s = ScanAll("a\r\n");
  ASSERT_EQ(s.tokens.size(), 2u);
  // The end token stands after the last byte: three bytes give position 3, and the break has
  // already opened row 2.
  EXPECT_EQ(s.tokens[1], (Tok{ptEndOfFile, 3, 2, 1, "", ""}));
}

TEST(Tokenizer, ZeroByteEndsTheText) {
  TPSPascalParser p;
  // The explicit length keeps the zero byte and what follows in the string; without it the string
  // would be just "ab" and the test would prove nothing.
  const std::string text("ab\0cd", 5);
  p.SetText(text);
  p.Next();
  EXPECT_EQ(p.TokenId(), ptEndOfFile);
  EXPECT_EQ(p.TokenPos(), 2u);
  // Text() is cut at the zero byte as well, so it agrees with the position of the end token.
  EXPECT_EQ(p.Text(), "ab");
}

// Each error: its kind, reported once, and the place of the token on which it was found.
struct ErrorCase {
  const char* text;
  TPSParserErrorKind kind;
  // Where the failing token starts, not where the scan noticed the problem. For an unclosed
  // comment that is its opening bracket, however many lines follow.
  std::uint32_t pos;
  std::uint32_t row;
  std::uint32_t col;
  std::size_t tokensBefore;  // tokens delivered before the error
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << CaseName(c.text); }

class TokenizerError : public testing::TestWithParam<ErrorCase> {};

// Drives the parser directly instead of through ScanAll, because the state after the end has to be
// looked at and Next called again.
TEST_P(TokenizerError, ReportedOnceThenEndOfText) {
  const ErrorCase& c = GetParam();
  std::vector<TPSParserErrorKind> errors;
  TPSPascalParser p;
  p.SetOnError([&errors](TPSPascalParser&, TPSParserErrorKind kind) { errors.push_back(kind); });
  p.SetText(c.text);
  std::size_t delivered = 0;
  // Counts the tokens handed out before the end. SetText has already scanned the first one, so an
  // error there gives a count of 0. The limit of 100 only matters if the end never comes.
  while (p.TokenId() != ptEndOfFile && delivered < 100) {
    ++delivered;
    p.Next();
  }
  EXPECT_EQ(delivered, c.tokensBefore);
  ASSERT_EQ(errors, std::vector{c.kind}) << c.text;
  // The texts are left blank on both sides of this comparison, and the two checks below cover
  // them.
  EXPECT_EQ((Tok{p.TokenId(), p.TokenPos(), p.Row(), p.Col(), "", ""}),
            (Tok{ptEndOfFile, c.pos, c.row, c.col, "", ""}));
  EXPECT_TRUE(p.Token().empty());
  EXPECT_TRUE(p.RawToken().empty());
  // Further calls neither move nor report again.
  for (int i = 0; i < 3; ++i) p.Next();
  EXPECT_EQ(errors.size(), 1u);
  EXPECT_EQ(p.TokenId(), ptEndOfFile);
  EXPECT_EQ(p.TokenPos(), c.pos);
  EXPECT_EQ(p.Row(), c.row);
  EXPECT_EQ(p.Col(), c.col);
}

// In "(*)" the star belongs to the opening and cannot also close the comment. A string may not
// cross a line break, be it "\n" or a lone "\r", so "x := 'abc\ny" fails at byte 5 after two
// tokens and y is never reached. A letter or underscore directly after "#" and its decimal digits
// is an error, as in "#65A", although "#" at the end of the text is accepted as a literal.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, TokenizerError,
    testing::Values(ErrorCase{"{ unclosed", TPSParserErrorKind::peCommentError, 0, 1, 1, 0},
                    ErrorCase{"ab {x\ny\n", TPSParserErrorKind::peCommentError, 3, 1, 4, 1},
                    ErrorCase{"a\n  (* x\r\n", TPSParserErrorKind::peCommentError, 4, 2, 3, 1},
                    ErrorCase{"(*)", TPSParserErrorKind::peCommentError, 0, 1, 1, 0},
                    ErrorCase{"x := 'abc\ny", TPSParserErrorKind::peStringError, 5, 1, 6, 2},
                    ErrorCase{"'abc\r", TPSParserErrorKind::peStringError, 0, 1, 1, 0},
                    ErrorCase{"'abc", TPSParserErrorKind::peStringError, 0, 1, 1, 0},
                    ErrorCase{"#65A", TPSParserErrorKind::peCharError, 0, 1, 1, 0},
                    ErrorCase{"x #_", TPSParserErrorKind::peCharError, 2, 1, 3, 1},
                    ErrorCase{"a\n\xA7", TPSParserErrorKind::peSyntaxError, 2, 2, 1, 1},
                    ErrorCase{"a ! b", TPSParserErrorKind::peSyntaxError, 2, 1, 3, 1},
                    ErrorCase{"\x01", TPSParserErrorKind::peSyntaxError, 0, 1, 1, 0},
                    ErrorCase{"\"s\"", TPSParserErrorKind::peSyntaxError, 0, 1, 1, 0}));

TEST(Tokenizer, WorksWithoutErrorHandler) {
  TPSPascalParser p;
  p.SetText("a 'x");
  p.Next();
  // The error still ends the scan at the opening quote, so a caller without a handler sees only an
  // early end of text.
  EXPECT_EQ(p.TokenId(), ptEndOfFile);
  EXPECT_EQ(p.TokenPos(), 2u);
}

TEST(Tokenizer, SetTextRestartsAfterAnError) {
  int errors = 0;
  TPSPascalParser p;
  p.SetOnError([&errors](TPSPascalParser&, TPSParserErrorKind) { ++errors; });
  p.SetText("{");
  EXPECT_EQ(errors, 1);
  // The same parser and handler are used again. Error state, position, row and column all start
  // afresh: the new token is at byte 3, row 2, column 3, and the count stays at 1.
  p.SetText("\n  ok");
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(
      (Tok{p.TokenId(), p.TokenPos(), p.Row(), p.Col(), std::string(p.Token()), std::string(p.RawToken())}),
      (Tok{ptIdentifier, 3, 2, 3, "OK", "ok"}));
}

TEST(Tokenizer, ErrorHandlerSeesThePlaceOfTheFailingToken) {
  TPSPascalParser p;
  std::uint32_t row = 0, col = 0, pos = 0;
  // The place is read inside the handler, so it must already be set when the error is reported. It
  // is that of the opening brace and not of the end of the text, which is a row further down.
  p.SetOnError([&](TPSPascalParser& parser, TPSParserErrorKind) {
    row = parser.Row();
    col = parser.Col();
    pos = parser.TokenPos();
  });
  p.SetText("x\n  { never\n closed");
  p.Next();
  EXPECT_EQ(pos, 4u);
  EXPECT_EQ(row, 2u);
  EXPECT_EQ(col, 3u);
}

// The parser keeps the text only as a view, so it refuses a temporary string.
template <class P>
concept TakesTemporaryString = requires(P p) { p.SetText(std::string()); };
// The check goes through a concept because a refused call inside a template requirement gives
// false, while the same call written out plainly would not compile. The next line makes sure that
// a named string is still taken.
static_assert(!TakesTemporaryString<TPSPascalParser>);
static_assert(requires(TPSPascalParser p, const std::string& s) { p.SetText(s); });

// Random mixes of token fragments: tokens follow each other without gaps, every token carries the
// row and column of its first byte, an error is reported at most once, and without one the scan
// reaches the end of the text.
TEST(Tokenizer, RandomTextsScanContiguouslyWithRightPlaces) {
  const std::vector<std::string_view> pieces = {
      "a",  "Z9", "_", " ", "\t", "\r", "\n", "\r\n", "{",  "}",  "(*", "*)", "//",     "'",
      "''", "#",  "#$", "$", "1",  ".",  "..", "e",    "E-", "+",  ":",  "=",  "<",      ">",
      ";",  "(",  ")",  "@", "^",  "7",  "3.", "\xA7", "\x01"};
  // A fixed seed, and plain remainders instead of a library distribution, give the same texts on
  // every platform, so a failure can be repeated.
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    // From 0 to 19 pieces, so empty text can occur too. Joining makes tokens that are in no single
    // piece, such as ":=" from ":" and "=".
    for (unsigned n = rng() % 20; n > 0; --n) text += pieces[rng() % pieces.size()];
    int errors = 0;
    TPSPascalParser p;
    p.SetReportComments(true);
    p.SetReportWhitespace(true);
    p.SetOnError([&errors](TPSPascalParser&, TPSParserErrorKind) { ++errors; });
    p.SetText(text);
    std::uint32_t expectedPos = 0;
    // Each token takes at least one byte, so a text of n bytes has at most n tokens and the end
    // token. That is n + 1 rounds, which is what guard allows.
    for (std::size_t guard = 0; guard <= text.size(); ++guard) {
      ASSERT_EQ(p.TokenPos(), expectedPos) << CaseName(text);
      // RowCol works the place out from the text and the position, apart from the parser's own
      // counting.
      ASSERT_EQ(std::make_pair(p.Row(), p.Col()), RowCol(text, p.TokenPos())) << CaseName(text);
      if (p.TokenId() == ptEndOfFile) break;
      // A token of length zero would leave the expected position where it is and the scan without
      // progress.
      ASSERT_GT(p.TokenLength(), 0u) << CaseName(text);
      expectedPos += p.TokenLength();
      p.Next();
    }
    ASSERT_EQ(p.TokenId(), ptEndOfFile) << CaseName(text);
    ASSERT_LE(errors, 1) << CaseName(text);
    if (errors == 0) {
      // Only holds without an error, since after one the end token stays at the failing token.
      ASSERT_EQ(p.TokenPos(), text.size()) << CaseName(text);
    }
  }
}

// The scan of a run of one byte class stops exactly at the first byte outside it, for every byte
// value: identifier characters after a letter, hex digits after '$', digits after a digit, blanks
// after a blank (the class boundaries are checked here against the plain definitions).
TEST(Tokenizer, EveryByteValueEndsARunOrContinuesItAsItsClassSays) {
  // The parameter is unsigned char, so bytes of 128 and more compare as large values and fall
  // outside every range instead of turning negative.
  const auto letter = [](unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  const auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
  const auto hex = [&](unsigned char c) { return digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  const auto blank = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  struct Run {
    char first;
    std::function<bool(unsigned char)> continues;
  };
  const std::vector<Run> runs = {{'a', [&](unsigned char c) { return letter(c) || digit(c); }},
                                 {'$', hex},
                                 {'7', digit},
                                 {' ', blank}};
  for (const Run& run : runs) {
    // Starts at 1 because a zero byte ends the text. The counter is an int so that it can reach
    // 256 and end the loop.
    for (int c = 1; c < 256; ++c) {
      const std::string text = {run.first, static_cast<char>(c)};
      TPSPascalParser p;
      // Without this the leading blank would be skipped and there would be no blank token to
      // measure.
      p.SetReportWhitespace(true);
      p.SetText(text);
      // Looks only at the first token, which SetText has already scanned: two bytes if the second
      // continues the run, otherwise one. With 'a' and '9' it is 2, with 'a' and '-' it is 1. Next
      // is not called, so a second byte that starts no token does no harm.
      const std::uint32_t expected = run.continues(static_cast<unsigned char>(c)) ? 2 : 1;
      if (run.first == '7' && c == '.') continue;  // "7." is a real: a fraction point, not a digit
      EXPECT_EQ(p.TokenLength(), expected) << CaseName(text);
    }
  }
}

// Blanks that are not reported are passed without a token of their own: every other token comes
// out the same, at the same place, as when they are reported and then left out.
TEST(Tokenizer, UnreportedBlanksChangeNoOtherToken) {
  // The lone quote and the byte \xA7 make some texts end in an error, so both ways of scanning are
  // also compared there.
  const std::vector<std::string_view> pieces = {"a", "Bc", " ", "\t", "\r", "\n", "\r\n", "{x}", "(*\n*)",
                                                "//c", "'s'", "'", "1", "..", ":=", "\xA7", "#1", "$F"};
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    for (unsigned n = rng() % 16; n > 0; --n) text += pieces[rng() % pieces.size()];
    for (const bool comments : {false, true}) {
      Scanned reported = ScanAll(text, comments, /*whitespace=*/true);
      // Removes only the blanks. Comments stay in both lists when they are reported, so the rest
      // must match token by token, with position, row and column.
      std::erase_if(reported.tokens, [](const Tok& t) { return t.id == ptWhitespace; });
      const Scanned skipped = ScanAll(text, comments, /*whitespace=*/false);
      ASSERT_EQ(skipped.tokens, reported.tokens) << CaseName(text);
      // Both scans must also fail alike, as passing over blanks may not hide or add an error.
      ASSERT_EQ(skipped.errors, reported.errors) << CaseName(text);
    }
  }
}

}  // namespace
}  // namespace ostrel::front
