/*
 * Checks the wording and layout of the errors, hints and warnings that the compiler reports. A
 * message is built from a module name, a kind and an optional parameter: the short text comes from
 * the kind and parameter, and the full text puts the type word, module, row and column before it.
 * The position stays 0:0 until SetCustomPos sets it or the message list stamps it from a parser's
 * current token. Kinds are passed as plain numbers where a test needs values with no text of their
 * own. The last tests cover the length limit on echoed text and the mapping from parser errors to
 * compiler errors.
 */
#include <gtest/gtest.h>

#include <string>

#include "ostrel/front/CompilerMessages.h"

namespace ostrel::front {
namespace {

using enum TPSPascalCompilerErrorType;

struct ErrorTextCase {
  // An int rather than the enumeration, so that the table can also hold 43 and 255.
  int kind;
  const char* param;
  const char* text;
};

// GoogleTest finds this function by argument-dependent lookup when it prints a parameter. Without
// it the struct would be shown as raw bytes, pointer values included, which can differ between
// runs.
void PrintTo(const ErrorTextCase& c, std::ostream* os) { *os << "kind" << c.kind; }

class ErrorText : public testing::TestWithParam<ErrorTextCase> {};

TEST_P(ErrorText, ShortTextIsExact) {
  const ErrorTextCase& c = GetParam();
  const TPSPascalCompilerError e("", static_cast<TPSPascalCompilerErrorType>(c.kind), c.param);
  EXPECT_EQ(e.ShortText(), c.text) << "kind " << c.kind;
  EXPECT_EQ(e.TypeWord(), "Error");
}

// Kinds 0 to 42 appear once each, and texts are compared character for character, capitals and
// spacing included. Rows whose text takes no parameter pass an empty one. Kinds 43 and 255 fall
// back to the wording of kind 0, so 255 with an empty parameter gives a pair of quotes with
// nothing between them.
INSTANTIATE_TEST_SUITE_P(
    CompilerMessages, ErrorText,
    testing::Values(
        ErrorTextCase{0, "Foo", "Unknown identifier 'Foo'"}, ErrorTextCase{1, "", "Identifier expected"},
        ErrorTextCase{2, "", "Comment error"}, ErrorTextCase{3, "", "String error"},
        ErrorTextCase{4, "", "Char error"}, ErrorTextCase{5, "", "Syntax error"},
        ErrorTextCase{6, "", "Unexpected end of file"}, ErrorTextCase{7, "", "Semicolon (';') expected"},
        ErrorTextCase{8, "", "'BEGIN' expected"}, ErrorTextCase{9, "", "period ('.') expected"},
        ErrorTextCase{10, "Foo", "Duplicate identifier 'Foo'"}, ErrorTextCase{11, "", "colon (':') expected"},
        ErrorTextCase{12, "TBar", "Unknown type 'TBar'"},
        ErrorTextCase{13, "", "Closing parenthesis expected"}, ErrorTextCase{14, "", "Type mismatch"},
        ErrorTextCase{15, "0001", "Internal error (0001)"}, ErrorTextCase{16, "", "Assignment expected"},
        ErrorTextCase{17, "", "'THEN' expected"}, ErrorTextCase{18, "", "'DO' expected"},
        ErrorTextCase{19, "", "No result"}, ErrorTextCase{20, "", "opening parenthesis ('(')expected"},
        ErrorTextCase{21, "", "comma (',') expected"}, ErrorTextCase{22, "", "'TO' expected"},
        ErrorTextCase{23, "", "is ('=') expected"}, ErrorTextCase{24, "", "'OF' expected"},
        ErrorTextCase{25, "", "Closing square bracket (']') expected"},
        ErrorTextCase{26, "", "Variable Expected"}, ErrorTextCase{27, "", "String Expected"},
        ErrorTextCase{28, "", "'END' expected"}, ErrorTextCase{29, "L1", "Label 'L1' not set"},
        ErrorTextCase{30, "", "Not in a loop"}, ErrorTextCase{31, "", "Invalid jump"},
        ErrorTextCase{32, "", "Opening square brackets ('[') expected"},
        ErrorTextCase{33, "", "Write-only property"}, ErrorTextCase{34, "", "Read-only property"},
        ErrorTextCase{35, "", "Class type expected"},
        ErrorTextCase{36, "Invalid External", "Invalid External"}, ErrorTextCase{37, "", "Divide by Zero"},
        ErrorTextCase{38, "", "Math Error"}, ErrorTextCase{39, "Foo", "Unsatisfied Forward Foo"},
        ErrorTextCase{40, "", "Forward Parameter Mismatch"},
        ErrorTextCase{41, "", "Invalid number of parameters"}, ErrorTextCase{42, "", "Attributes not closed"},
        // Kinds beyond the table.
        ErrorTextCase{43, "X", "Unknown identifier 'X'"}, ErrorTextCase{255, "", "Unknown identifier ''"}));

TEST(CompilerMessages, HintAndWarningTexts) {
  using H = TPSPascalCompilerHintType;
  using W = TPSPascalCompilerWarningType;
  // Hints and warnings number their kinds separately: 3 is past the end for a hint, but for a
  // warning it is the kind that returns its parameter unchanged.
  const auto hint = [](int kind, const char* param) {
    return TPSPascalCompilerHint("", static_cast<H>(kind), param).ShortText();
  };
  const auto warning = [](int kind, const char* param) {
    return TPSPascalCompilerWarning("", static_cast<W>(kind), param).ShortText();
  };
  EXPECT_EQ(hint(0, "i"), "Variable 'i' never used");
  EXPECT_EQ(hint(1, "F"), "Function 'F' never used");
  EXPECT_EQ(hint(2, "as it is"), "as it is");
  EXPECT_EQ(hint(3, "x"), "Unknown hint");
  EXPECT_EQ(warning(0, "True"), "Calculation always evaluates to True");
  EXPECT_EQ(warning(1, "Cast"), "Cast is not needed");
  EXPECT_EQ(warning(2, "x"), "Abstract Class Construction");
  EXPECT_EQ(warning(3, "as it is"), "as it is");
  EXPECT_EQ(warning(4, "x"), "Unknown warning");
  EXPECT_EQ(TPSPascalCompilerHint("", H::ehVariableNotUsed).TypeWord(), "Hint");
  EXPECT_EQ(TPSPascalCompilerWarning("", W::ewAbstractClass).TypeWord(), "Warning");
}

// Names from a script may contain percent signs. If the finished text went through a printf-style
// formatter, "%s" would be taken as a request for an argument that nobody passed.
TEST(CompilerMessages, ParameterIsNeverUsedAsFormat) {
  EXPECT_EQ(TPSPascalCompilerError("", ecUnknownIdentifier, "%s%d%").ShortText(),
            "Unknown identifier '%s%d%'");
  EXPECT_EQ(TPSPascalCompilerError("", ecCustomError, "100% %s %d %x").ShortText(), "100% %s %d %x");
  EXPECT_EQ(TPSPascalCompilerWarning("", TPSPascalCompilerWarningType::ewIsNotNeeded, "%s").ShortText(),
            "%s is not needed");
  // A module name with % signs is copied as it is too.
  TPSPascalCompilerError e("m%s.inc", ecTypeMismatch);
  // The arguments are offset, row and column. Only the last two appear in the full text, so 0, 1,
  // 2 prints as (1:2).
  e.SetCustomPos(0, 1, 2);
  EXPECT_EQ(e.FullText(), "[Error] m%s.inc(1:2): Type mismatch");
}

TEST(CompilerMessages, FullText) {
  TPSPascalCompilerError e("", ecDuplicateIdentifier, "Foo");
  e.SetCustomPos(17, 3, 5);
  EXPECT_EQ(e.FullText(), "[Error] (3:5): Duplicate identifier 'Foo'");
  // The module name is set after FullText has already been called once, so the text must be built
  // anew on each call.
  e.SetModuleName("lib.inc");
  EXPECT_EQ(e.FullText(), "[Error] lib.inc(3:5): Duplicate identifier 'Foo'");

  TPSPascalCompilerHint h("MAIN", TPSPascalCompilerHintType::ehVariableNotUsed, "i");
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so a column printed as signed
  // would come out negative.
  h.SetCustomPos(0, 120, 4000000000u);
  EXPECT_EQ(h.FullText(), "[Hint] MAIN(120:4000000000): Variable 'i' never used");

  TPSPascalCompilerWarning w("", TPSPascalCompilerWarningType::ewCustomWarning, "note");
  EXPECT_EQ(w.FullText(), "[Warning] (0:0): note");
}

TEST(CompilerMessages, ListStampsThePositionOfTheCurrentToken) {
  TPSPascalParser parser;
  // `begin` starts at offset 13: ten characters, the line break and two spaces come before it.
  // Offsets count from 0, rows and columns from 1, hence row 2 and column 3.
  const std::string text = "program x;\n  begin";
  parser.SetText(text);
  while (parser.TokenId() != TPSPasToken::ptBegin) parser.Next();

  TPSPascalCompilerMessages list;
  TPSPascalCompilerError& e = list.AddError(parser, "", ecSemicolonExpected);
  EXPECT_EQ(e.Pos(), 13u);
  EXPECT_EQ(e.Row(), 2u);
  EXPECT_EQ(e.Col(), 3u);
  // The list stamps 2:3 first, and the returned reference then lets the caller replace it with
  // 1:2.
  list.AddHint(parser, "", TPSPascalCompilerHintType::ehVariableNotUsed, "v").SetCustomPos(1, 1, 2);
  list.AddWarning(parser, "", TPSPascalCompilerWarningType::ewAbstractClass);
  auto custom = std::make_unique<TPSPascalCompilerError>("", ecCustomError, "own");
  custom->SetCustomPos(5, 6, 7);
  // The list takes ownership and leaves the position alone: this entry keeps 6:7 and is not
  // stamped with the parser's 2:3.
  list.Add(std::move(custom));

  ASSERT_EQ(list.Count(), 4u);
  EXPECT_EQ(list[0].FullText(), "[Error] (2:3): Semicolon (';') expected");
  EXPECT_EQ(list[1].FullText(), "[Hint] (1:2): Variable 'v' never used");
  EXPECT_EQ(list[2].FullText(), "[Warning] (2:3): Abstract Class Construction");
  EXPECT_EQ(list[3].FullText(), "[Error] (6:7): own");
  list.Clear();
  EXPECT_EQ(list.Count(), 0u);
}

// A message echoes names and text of the script; a name of megabytes must not make a message of
// megabytes. The cut never splits a UTF-8 sequence.
TEST(CompilerMessages, EchoedTextIsCutWithAnEllipsis) {
  const std::string huge(20'000'000, 'a');
  EXPECT_EQ(TPSPascalCompilerError("", ecUnknownIdentifier, huge).ShortText(),
            "Unknown identifier '" + std::string(256, 'a') + "...'");
  // The limit is 256 bytes, which is no multiple of three. 85 characters take 255 bytes and the
  // 86th would end at 258, so the cut falls back to 255.
  std::string euros;
  for (int i = 0; i < 100; ++i) euros += "\xE2\x82\xAC";  // 300 bytes of three-byte characters
  EXPECT_EQ(TPSPascalCompilerHint("", TPSPascalCompilerHintType::ehVariableNotUsed, euros).ShortText(),
            "Variable '" + euros.substr(0, 255) + "...' never used");
  // Exactly 256 bytes still fit, so no ellipsis is added.
  const std::string fits(256, 'b');
  EXPECT_EQ(TPSPascalCompilerError("", ecUnknownType, fits).ShortText(), "Unknown type '" + fits + "'");
}

TEST(CompilerMessages, ParserErrorKindsMapToTheirErrors) {
  EXPECT_EQ(CompilerErrorForParserError(TPSParserErrorKind::peCommentError), ecCommentError);
  EXPECT_EQ(CompilerErrorForParserError(TPSParserErrorKind::peStringError), ecStringError);
  EXPECT_EQ(CompilerErrorForParserError(TPSParserErrorKind::peCharError), ecCharError);
  EXPECT_EQ(CompilerErrorForParserError(TPSParserErrorKind::peSyntaxError), ecSyntaxError);
  // A value with no mapping of its own becomes a syntax error.
  EXPECT_EQ(CompilerErrorForParserError(static_cast<TPSParserErrorKind>(9)), ecSyntaxError);
}

}  // namespace
}  // namespace ostrel::front
