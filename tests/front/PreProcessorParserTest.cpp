/*
 * Checks how source text is cut into runs of plain text, directives and a closing end token.
 * ScanAll runs one parser from SetText through Next to the end and copies each token with its
 * place; the table then compares the whole list, so a token too many or too few fails as well. Two
 * further tests vary the length of a run and collect the line starts that the parser reports
 * through its callback. Offsets count bytes from 0, rows and columns from 1.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "FrontTestSupport.h"
#include "ostrel/front/PreProcessorParser.h"

namespace ostrel::front {
namespace {

using enum TPSPascalPreProcessorType;

// A copy of one token that owns its text, so it stays valid once the parser has moved on or is
// gone. Equality covers the place as well as the text.
struct PTok {
  TPSPascalPreProcessorType id;
  std::string text;
  std::uint32_t pos;
  std::uint32_t row;
  std::uint32_t col;
  bool operator==(const PTok&) const = default;
};

// Lets GoogleTest print a differing token as text and place instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const PTok& t) {
  return os << static_cast<int>(t.id) << " '" << t.text << "' @" << t.pos << "(" << t.row << ":" << t.col
            << ")";
}

// SetText already leaves the parser on the first token, so the loop reads before it calls Next.
std::vector<PTok> ScanAll(std::string_view text) {
  std::vector<PTok> out;
  TPSPascalPreProcessorParser p;
  p.SetText(text);
  // The guard ends the loop after 100 tokens. A parser that stopped advancing would then give a
  // list that fails the comparison instead of hanging the test.
  for (int guard = 0; guard < 100 && p.TokenId() != ppEndOfFile; ++guard, p.Next()) {
    out.push_back(PTok{p.TokenId(), std::string(p.Token()), p.TokenPos(), p.Row(), p.Col()});
  }
  // The token that ended the loop is added here, so empty text still gives one entry, the end
  // token.
  out.push_back(PTok{p.TokenId(), std::string(p.Token()), p.TokenPos(), p.Row(), p.Col()});
  return out;
}

struct ScanCase {
  std::string text;
  std::vector<PTok> tokens;  // end of text included
};

// Names a case by its escaped text, as raw line breaks or a zero byte would spoil the test
// listing.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << CaseName(c.text); }

class PreScan : public testing::TestWithParam<ScanCase> {};

TEST_P(PreScan, Tokens) { EXPECT_EQ(ScanAll(GetParam().text), GetParam().tokens) << GetParam().text; }

// Directives that are not closed still come out as directives, running to the end of the text, and
// a zero byte ends the text even when more bytes follow. Comments, strings and line comments come
// out as text tokens of their own.
INSTANTIATE_TEST_SUITE_P(
    PreProcessorParser, PreScan,
    testing::Values(
        ScanCase{"", {{ppEndOfFile, "", 0, 1, 1}}},
        ScanCase{"a{$X}b",
                 {{ppText, "a", 0, 1, 1},
                  {ppDirective, "{$X}", 1, 1, 2},
                  {ppText, "b", 5, 1, 6},
                  {ppEndOfFile, "", 6, 1, 7}}},
        ScanCase{"a{b}c",
                 {{ppText, "a", 0, 1, 1},
                  {ppText, "{b}", 1, 1, 2},
                  {ppText, "c", 4, 1, 5},
                  {ppEndOfFile, "", 5, 1, 6}}},
        // Strings and comments hide directives.
        ScanCase{"'x{$y}'z",
                 {{ppText, "'x{$y}'", 0, 1, 1}, {ppText, "z", 7, 1, 8}, {ppEndOfFile, "", 8, 1, 9}}},
        ScanCase{"'it''s'", {{ppText, "'it''s'", 0, 1, 1}, {ppEndOfFile, "", 7, 1, 8}}},
        ScanCase{"(*$X*)", {{ppText, "(*$X*)", 0, 1, 1}, {ppEndOfFile, "", 6, 1, 7}}},
        ScanCase{"//{$X}\n{$Y}",
                 {{ppText, "//{$X}", 0, 1, 1},
                  {ppText, "\n", 6, 1, 7},
                  {ppDirective, "{$Y}", 7, 2, 1},
                  {ppEndOfFile, "", 11, 2, 5}}},
        // An unclosed string ends with its line break.
        ScanCase{"'abc\r\nx",
                 {{ppText, "'abc\r\n", 0, 1, 1}, {ppText, "x", 6, 2, 1}, {ppEndOfFile, "", 7, 2, 2}}},
        ScanCase{"(*\n", {{ppText, "(*\n", 0, 1, 1}, {ppEndOfFile, "", 3, 2, 1}}},
        ScanCase{"a/b(c",
                 {{ppText, "a", 0, 1, 1},
                  {ppText, "/", 1, 1, 2},
                  {ppText, "b", 2, 1, 3},
                  {ppText, "(", 3, 1, 4},
                  {ppText, "c", 4, 1, 5},
                  {ppEndOfFile, "", 5, 1, 6}}},
        // Only the bytes that may open a string, a comment or a directive end a run of text.
        ScanCase{"a)*}$\xA7\t'b'",
                 {{ppText, "a)*}$\xA7\t", 0, 1, 1}, {ppText, "'b'", 7, 1, 8}, {ppEndOfFile, "", 10, 1, 11}}},
        ScanCase{"{$X", {{ppDirective, "{$X", 0, 1, 1}, {ppEndOfFile, "", 3, 1, 4}}},
        ScanCase{"{$", {{ppDirective, "{$", 0, 1, 1}, {ppEndOfFile, "", 2, 1, 3}}},
        ScanCase{std::string("x\0{$Y}", 6), {{ppText, "x", 0, 1, 1}, {ppEndOfFile, "", 1, 1, 2}}},
        // A token spanning lines keeps the row and column of its first byte.
        ScanCase{"  {$A\nB} c",
                 {{ppText, "  ", 0, 1, 1},
                  {ppDirective, "{$A\nB}", 2, 1, 3},
                  {ppText, " c", 8, 2, 3},
                  {ppEndOfFile, "", 10, 2, 5}}},
        ScanCase{"x\r\n\r\n{ a\rb }y",
                 {{ppText, "x\r\n\r\n", 0, 1, 1},
                  {ppText, "{ a\rb }", 5, 3, 1},
                  {ppText, "y", 12, 4, 4},
                  {ppEndOfFile, "", 13, 4, 5}}}));

// Runs of text are scanned several bytes a step: a run stops at its stop byte, or at the end of the
// text, at every offset within such a step.
TEST(PreProcessorParser, TextRunEndsExactlyAtEveryOffset) {
  // Lengths 1 to 9 cover each offset within a step of up to eight bytes and the first one beyond
  // it.
  for (std::uint32_t n = 1; n <= 9; ++n) {
    const std::string run(n, 'x');
    EXPECT_EQ(ScanAll(run), (std::vector<PTok>{{ppText, run, 0, 1, 1}, {ppEndOfFile, "", n, 1, n + 1}})) << n;
    EXPECT_EQ(ScanAll(run + "{$A}"), (std::vector<PTok>{{ppText, run, 0, 1, 1},
                                                        {ppDirective, "{$A}", n, 1, n + 1},
                                                        {ppEndOfFile, "", n + 4, 1, n + 5}}))
        << n;
    // A line break does not end a run. For n = 3 there is one token of 7 bytes, and the end token
    // stands at offset 7, row 2, column 4.
    EXPECT_EQ(ScanAll(run + "\n" + run), (std::vector<PTok>{{ppText, run + "\n" + run, 0, 1, 1},
                                                           {ppEndOfFile, "", 2 * n + 1, 2, n + 1}}))
        << n;
  }
}

TEST(PreProcessorParser, ReportsEveryLineStartOnce) {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
  TPSPascalPreProcessorParser p;
  // The callback is set before SetText because the first token, which already contains a line
  // break, can be read as soon as SetText returns.
  p.SetOnNewLine([&lines](std::uint32_t row, std::uint32_t pos) { lines.emplace_back(row, pos); });
  // Line breaks inside strings, comments, directives and text runs all count; CR LF is one.
  const std::string text = "a\r\nb'x\n{c\rd}\n(*\r\n*){$E\n}//z\n";
  p.SetText(text);
  while (p.TokenId() != ppEndOfFile) p.Next();
  // Each pair is a row and the offset of its first byte. The last one, 28, equals the length of
  // the text: a break at the very end still opens a line.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {{1, 0},  {2, 3},  {3, 7},  {4, 10},
                                                                         {5, 13}, {6, 17}, {7, 23}, {8, 28}};
  EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace ostrel::front
