/*
 * Checks conditional sections, symbols and includes, the errors they raise, and the mapping from
 * the output back to the source files. The output keeps one blank for each dropped byte, and the
 * text of an include goes in before the blanks of its directive. Fixture serves include files from
 * a map and records each request; Run gives no value on success and an error with its place
 * otherwise. After a run, the line information of the preprocessor answers which file, row and
 * column an output position came from. Symbols add up from run to run, while the mapping is
 * replaced.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "FrontTestSupport.h"
#include "ostrel/front/PreProcessor.h"

namespace ostrel::front {
namespace {

// Used both as the name of the main text and as the file to start from. The two must agree, or the
// run would ask the include callback for the main file.
const std::string kMain = "main.ostr";

// The text as the preprocessor leaves it when it drops it: blanks, line breaks kept.
std::string Blank(std::string_view s) {
  // The result has the length of the input, so "{$ENDIF}" becomes eight blanks and the text after
  // it keeps its column.
  std::string out(s);
  for (char& c : out) {
    if (c != '\r' && c != '\n') c = ' ';
  }
  return out;
}

struct Sources {
  std::string main;
  std::map<std::string, std::string> files;  // include name -> text
  std::vector<std::string> defines;
};

// One preprocessor with its include files. The include callback captures this object's address, so
// a fixture has to stay where it was built and must not be copied or moved.
struct Fixture {
  TPSPreProcessor pp;
  std::map<std::string, std::string> files;
  std::vector<std::string> requested;  // (calling file + " -> " + name) for each include callback

  explicit Fixture(const Sources& s) : files(s.files) {
    // Clear has to come first: it drops the predefined symbols, which would leak into the
    // conditions, but also the main text, which would be lost if it were set earlier.
    pp.Clear();
    pp.Defines() = s.defines;
    pp.SetMainFile(s.main);
    pp.SetMainFileName(kMain);
    pp.SetOnNeedFile(
        [this](TPSPreProcessor&, const std::string& calling, std::string& name, std::string& text) {
          // Recorded before the lookup, so a request for a file that does not exist is listed too.
          requested.push_back(calling + " -> " + name);
          const auto it = files.find(name);
          // Returning false is how the callback says that there is no such file; the run then ends
          // with the "Unable to find file" error.
          if (it == files.end()) return false;
          text = it->second;
          return true;
        });
  }

  std::optional<TPSPreProcessorError> Run(std::string& output) { return pp.TryPreProcess(kMain, output); }
};

// Outputs.
struct OutputCase {
  const char* name;
  Sources setup;
  std::string output;
};

// Prints only the name of the case; the texts would flood the listing.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class PreProcessOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(PreProcessOutput, GivesThisText) {
  const OutputCase& c = GetParam();
  Fixture f(c.setup);
  std::string output;
  const auto error = f.Run(output);
  // The streamed message is evaluated only when the assertion fails, so the error is read only
  // when there is one.
  ASSERT_FALSE(error.has_value()) << c.name << ": " << error->Message;
  EXPECT_EQ(output, c.output) << c.name;
}

// The expected text is built from the same pieces as the input, with Blank around what is dropped.
// In a false outer section neither branch of an inner condition is kept, and its directives take
// no effect. Symbols are shared across files: a symbol defined in an include still holds in the
// main text after it.
INSTANTIATE_TEST_SUITE_P(
    PreProcessor, PreProcessOutput,
    testing::Values(
        OutputCase{"DefineIfdefElse",
                   {"{$DEFINE DEBUG}{$IFDEF DEBUG}x{$ELSE}y{$ENDIF}", {}, {}},
                   Blank("{$DEFINE DEBUG}{$IFDEF DEBUG}") + "x" + Blank("{$ELSE}y{$ENDIF}")},
        OutputCase{"SymbolCaseIgnored",
                   {"{$IFDEF debug}a{$ENDIF}", {}, {"DEBUG"}},
                   Blank("{$IFDEF debug}") + "a" + Blank("{$ENDIF}")},
        OutputCase{"IfndefTakesElse",
                   {"{$IFNDEF X}a{$ELSE}b{$ENDIF}", {}, {"X"}},
                   Blank("{$IFNDEF X}a{$ELSE}") + "b" + Blank("{$ENDIF}")},
        OutputCase{"NestedInFalseSectionStaysFalse",
                   {"{$IFDEF NO}{$IFDEF X}a{$ELSE}b{$ENDIF}c{$ENDIF}d", {}, {"X"}},
                   Blank("{$IFDEF NO}{$IFDEF X}a{$ELSE}b{$ENDIF}c{$ENDIF}") + "d"},
        OutputCase{"NestedElseInTrueSection",
                   {"{$IFDEF X}{$IFDEF NO}a{$ELSE}b{$ENDIF}c{$ELSE}e{$ENDIF}", {}, {"X"}},
                   Blank("{$IFDEF X}{$IFDEF NO}a{$ELSE}") + "b" + Blank("{$ENDIF}") + "c" +
                       Blank("{$ELSE}e{$ENDIF}")},
        OutputCase{"UndefRemovesSymbol",
                   {"{$UNDEF X}{$IFDEF X}a{$ENDIF}", {}, {"X"}},
                   Blank("{$UNDEF X}{$IFDEF X}a{$ENDIF}")},
        OutputCase{"DefineInFalseSectionIgnored",
                   {"{$IFDEF NO}{$DEFINE Y}{$ENDIF}{$IFDEF Y}a{$ENDIF}", {}, {}},
                   Blank("{$IFDEF NO}{$DEFINE Y}{$ENDIF}{$IFDEF Y}a{$ENDIF}")},
        OutputCase{"TrailingSpacesTrimmed",
                   {"{$DEFINE X   }{$IFDEF X}a{$ENDIF}", {}, {}},
                   Blank("{$DEFINE X   }{$IFDEF X}") + "a" + Blank("{$ENDIF}")},
        OutputCase{"LineBreaksKeptInDroppedText",
                   {"{$IFDEF NO}\r\nfoo\nbar{$ENDIF}z\n", {}, {}},
                   Blank("{$IFDEF NO}") + "\r\n   \n   " + Blank("{$ENDIF}") + "z\n"},
        OutputCase{"IncludedTextBeforeDirectiveBlanks",
                   {"a{$I inc}b", {{"inc", "XY"}}, {}},
                   "aXY" + Blank("{$I inc}") + "b"},
        OutputCase{"IncludeLongForm", {"{$INCLUDE inc}", {{"inc", "q"}}, {}}, "q" + Blank("{$INCLUDE inc}")},
        OutputCase{
            "IncludedFileIsPreprocessedToo",
            {"{$DEFINE A}{$I inc}{$IFDEF B}b{$ENDIF}", {{"inc", "{$IFDEF A}a{$DEFINE B}{$ENDIF}"}}, {}},
            Blank("{$DEFINE A}") + Blank("{$IFDEF A}") + "a" + Blank("{$DEFINE B}{$ENDIF}") +
                Blank("{$I inc}{$IFDEF B}") + "b" + Blank("{$ENDIF}")},
        OutputCase{"EmptyInclude", {"a{$I e}b", {{"e", ""}}, {}}, "a" + Blank("{$I e}") + "b"},
        OutputCase{"DirectivesInStringsAndCommentsAreText",
                   {"s := '{$FOO}'; // {$BAR}\n(*$BAZ*){ $QUX }", {}, {}},
                   "s := '{$FOO}'; // {$BAR}\n(*$BAZ*){ $QUX }"},
        OutputCase{"UnclosedCommentPassesThrough", {"a { open\nstill", {}, {}}, "a { open\nstill"},
        OutputCase{"UnclosedStringPassesThrough", {"'abc\nx", {}, {}}, "'abc\nx"},
        OutputCase{"EmptyMain", {"", {}, {}}, ""}));

// A false section must not even ask for the file, so a script can guard an include that is not
// available everywhere.
TEST(PreProcessor, IncludeInFalseSectionIsNotFetched) {
  Fixture f(Sources{"{$IFDEF NO}{$I inc}{$ENDIF}", {{"inc", "x"}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  EXPECT_TRUE(f.requested.empty());
  EXPECT_EQ(output, Blank("{$IFDEF NO}{$I inc}{$ENDIF}"));
}

// The message repeats at most the first 256 characters of the name, followed by dots, so a huge
// name cannot produce a huge message.
TEST(PreProcessor, AHugeMissingIncludeNameIsCutInTheMessage) {
  const std::string name(1'000'000, 'n');
  Fixture f(Sources{"{$I " + name + "}", {}, {}});
  std::string output;
  const auto error = f.Run(output);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message, "Unable to find file '" + name.substr(0, 256) + "...' used from 'main.ostr'");
}

// The calling file is the one that contains the directive, not the main file: b.inc is requested
// by a.inc. The name arrives as it is written in the directive.
TEST(PreProcessor, CallbackGetsCallingFileAndWrittenName) {
  Fixture f(Sources{"{$I a.inc}", {{"a.inc", "{$I b.inc}"}, {"b.inc", ""}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  EXPECT_EQ(f.requested, (std::vector<std::string>{"main.ostr -> a.inc", "a.inc -> b.inc"}));
}

TEST(PreProcessor, PredefinedSymbolsUntilClear) {
  // Built without Clear, unlike the fixture, so that the predefined symbols are still there.
  TPSPreProcessor pp;
  pp.SetMainFileName("m");
  pp.SetMainFile("{$IFDEF VER23}1{$ENDIF}{$IFDEF MSWINDOWS}2{$ENDIF}{$IFDEF WIN32}3{$ENDIF}");
  std::string output;
  ASSERT_FALSE(pp.TryPreProcess("m", output).has_value());
  EXPECT_EQ(output, Blank("{$IFDEF VER23}") + "1" + Blank("{$ENDIF}{$IFDEF MSWINDOWS}") + "2" +
                        Blank("{$ENDIF}{$IFDEF WIN32}") + "3" + Blank("{$ENDIF}"));

  pp.Clear();
  EXPECT_TRUE(pp.CurrentDefines().empty());
  EXPECT_TRUE(pp.MainFile().empty());
  // Only the text is set again. The run still finds it under "m", so the name of the main file
  // outlasts Clear.
  pp.SetMainFile("{$IFDEF VER23}1{$ENDIF}");
  ASSERT_FALSE(pp.TryPreProcess("m", output).has_value());
  EXPECT_EQ(output, Blank("{$IFDEF VER23}1{$ENDIF}"));
}

// Each run appends the preset symbols and those the text defines, without resetting the list or
// dropping duplicates: A and B after the first run, A, B, A, B after the second. A caller that
// wants a fresh start has to call Clear.
TEST(PreProcessor, DefinesAccumulateWithoutClear) {
  TPSPreProcessor pp;
  pp.Clear();
  pp.Defines() = {"A"};
  pp.SetMainFileName("m");
  pp.SetMainFile("{$DEFINE B}");
  std::string output;
  ASSERT_FALSE(pp.TryPreProcess("m", output).has_value());
  ASSERT_FALSE(pp.TryPreProcess("m", output).has_value());
  EXPECT_EQ(pp.CurrentDefines(), (std::vector<std::string>{"A", "B", "A", "B"}));
}

// The general callback sees each directive, known or not and also in false sections, before it
// takes effect: IFDEF NO still reports an active section. One blank separates name and parameter
// and trailing blanks are cut, so "Foo  bar  " arrives as FOO with " bar".
TEST(PreProcessor, DirectiveCallbacks) {
  TPSPreProcessor pp;
  pp.SetMainFileName("m");
  pp.SetMainFile("{$IFDEF NO}{$Foo  bar  }{$ENDIF}{$Own x}");
  std::vector<std::string> seen;
  pp.SetOnProcessDirective([&](TPSPreProcessor&, const TPSPascalPreProcessorParser& parser, bool active,
                               const std::string& name, const std::string& param, bool& cont) {
    seen.push_back(std::string(active ? "+" : "-") + name + "|" + param + "|" + std::to_string(parser.Col()));
    // Clearing cont marks the directive as handled. OWN therefore reaches neither the callback for
    // unknown directives nor the error.
    if (name == "OWN") cont = false;
  });
  pp.SetOnProcessUnknownDirective([&](TPSPreProcessor&, const TPSPascalPreProcessorParser&, bool active,
                                      const std::string& name, const std::string& param, bool& cont) {
    seen.push_back(std::string("unknown ") + (active ? "+" : "-") + name + "|" + param);
    // Without this the unknown directive would end the run with an error, although it stands in a
    // false section.
    cont = false;
  });
  std::string output;
  const auto error = pp.TryPreProcess("m", output);
  ASSERT_FALSE(error.has_value()) << error->Message;
  // The numbers are columns: the directives before them are 11, 13 and 8 bytes long, which puts
  // the starts at 1, 12, 25 and 33. The entry for an unknown directive carries no column.
  EXPECT_EQ(seen, (std::vector<std::string>{"+IFDEF|NO|1", "-FOO| bar|12", "unknown -FOO| bar", "-ENDIF||25",
                                            "+OWN|x|33"}));
  EXPECT_EQ(output, Blank("{$IFDEF NO}{$Foo  bar  }{$ENDIF}{$Own x}"));
}

// Errors: exact text, and the file, row and column where they were found.
struct ErrorCase {
  const char* name;
  Sources setup;
  std::string message;
  std::string file;
  std::uint32_t row;
  std::uint32_t col;
};

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class PreProcessError : public testing::TestWithParam<ErrorCase> {};

TEST_P(PreProcessError, Reported) {
  const ErrorCase& c = GetParam();
  Fixture f(c.setup);
  // Starts with text in it to show that a failed run empties the output and leaves no stale or
  // partial text behind.
  std::string output = "previous";
  const auto error = f.Run(output);
  // Ends the test here when there is no error, since the lines below read through it.
  ASSERT_TRUE(error.has_value()) << c.name;
  EXPECT_EQ(error->Message, c.message) << c.name;
  EXPECT_EQ(error->FileName, c.file) << c.name;
  EXPECT_EQ(error->Row, c.row) << c.name;
  EXPECT_EQ(error->Col, c.col) << c.name;
  EXPECT_TRUE(output.empty());
}

// A chain main -> f1 -> ... -> f<depth>.
std::map<std::string, std::string> IncludeChain(int depth) {
  std::map<std::string, std::string> files;
  for (int i = 1; i <= depth; ++i) {
    files["f" + std::to_string(i)] = i < depth ? "{$I f" + std::to_string(i + 1) + "}" : "end";
  }
  return files;
}

// The place is that of the directive at fault, in the file that contains it. A section left open
// is reported at its opening directive, here 2:2, and not at the end of the text. Only one blank
// separates a directive from its parameter, so a second one already counts as too many parameters.
// The main file can include itself, which fails at the nesting limit.
INSTANTIATE_TEST_SUITE_P(
    PreProcessor, PreProcessError,
    testing::Values(
        ErrorCase{
            "DefineTwoParameters", {"{$DEFINE A B}", {}, {}}, "Too many parameters at 1:1", kMain, 1, 1},
        ErrorCase{
            "UndefTwoParameters", {"x\n  {$UNDEF A B}", {}, {}}, "Too many parameters at 2:3", kMain, 2, 3},
        ErrorCase{"IfdefTwoParameters",
                  {"{$IFDEF A B}{$ENDIF}", {}, {}},
                  "Too many parameters at 1:1",
                  kMain,
                  1,
                  1},
        ErrorCase{"DefineLeadingSpaces", {"{$DEFINE  A}", {}, {}}, "Too many parameters at 1:1", kMain, 1, 1},
        ErrorCase{"ElseWithParameter",
                  {"{$IFDEF A}{$ELSE A}{$ENDIF}", {}, {}},
                  "Too many parameters at 1:11",
                  kMain,
                  1,
                  11},
        ErrorCase{"EndifWithoutIfdef", {"{$ENDIF}", {}, {}}, "No IFDEF for ENDIF at 1:1", kMain, 1, 1},
        ErrorCase{"ElseWithoutIfdef", {"\r\n\r\n {$ELSE}", {}, {}}, "No IFDEF for ELSE at 3:2", kMain, 3, 2},
        ErrorCase{"ElseTwice",
                  {"{$IFDEF A}{$ELSE}{$ELSE}{$ENDIF}", {}, {}},
                  "Can't use ELSE twice at 1:18",
                  kMain,
                  1,
                  18},
        ErrorCase{"DefineNotClosed",
                  {"a\n {$IFDEF A}\n{$IFNDEF B}{$ENDIF}x", {}, {}},
                  "Define not closed",
                  kMain,
                  2,
                  2},
        ErrorCase{"UnknownDirective", {"{$FOO}", {}, {}}, "Unknown compiler directives at 1:1", kMain, 1, 1},
        ErrorCase{"UnknownDirectiveInFalseSection",
                  {"{$IFDEF NO}\n{$R+}{$ENDIF}", {}, {}},
                  "Unknown compiler directives at 2:1",
                  kMain,
                  2,
                  1},
        ErrorCase{"MissingInclude",
                  {"ab{$I missing.inc}", {}, {}},
                  "Unable to find file 'missing.inc' used from 'main.ostr'",
                  kMain,
                  1,
                  3},
        ErrorCase{"MissingNestedInclude",
                  {"{$I a}", {{"a", "\n\n   {$I b}"}}, {}},
                  "Unable to find file 'b' used from 'a'",
                  "a",
                  3,
                  4},
        ErrorCase{"SelfInclude",
                  {"{$I main.ostr}", {}, {}},
                  "Too many nested include files while processing 'main.ostr' from 'main.ostr'",
                  kMain,
                  1,
                  1},
        ErrorCase{"TwentyOneNestedIncludes",
                  {"{$I f1}", IncludeChain(21), {}},
                  "Too many nested include files while processing 'f21' from 'f20'",
                  "f20",
                  1,
                  1},
        ErrorCase{"ErrorAfterMultiLineInclude", {"{$I inc}x\n {$ENDIF}", {{"inc", "1\n2\n3\n"}}, {}},
                  "No IFDEF for ENDIF at 2:2", kMain, 2, 2},
        ErrorCase{"ErrorInsideInclude",
                  {"x\ny{$I inc}", {{"inc", "ok\n  {$ENDIF}"}}, {}},
                  "No IFDEF for ENDIF at 2:3",
                  "inc",
                  2,
                  3},
        ErrorCase{"UnclosedDirective", {"abc{$DEFINE X", {}, {}}, "Directive not closed at 1:4", kMain, 1, 4},
        ErrorCase{"UnclosedBareDirective", {"a\n{$", {}, {}}, "Directive not closed at 2:1", kMain, 2, 1},
        ErrorCase{"UnclosedEndif",
                  {"{$IFDEF NO}x\n{$ENDIF\nbegin end.", {}, {}},
                  "Directive not closed at 2:1",
                  kMain,
                  2,
                  1},
        ErrorCase{"UnclosedDirectiveInInclude",
                  {"{$I inc}", {{"inc", " {$I"}}, {}},
                  "Directive not closed at 1:2",
                  "inc",
                  1,
                  2}));

// The other side of the limit from the error case with 21 files. The main text does not count
// toward the twenty.
TEST(PreProcessor, TwentyNestedIncludesAreAllowed) {
  Fixture f(Sources{"{$I f1}", IncludeChain(20), {}});
  std::string output;
  const auto error = f.Run(output);
  ASSERT_FALSE(error.has_value()) << error->Message;
  // The innermost text comes first in the output, because at each level the included text goes
  // before the blanks of its directive.
  EXPECT_EQ(output.substr(0, 3), "end");
  EXPECT_EQ(f.requested.size(), 20u);
}

TEST(PreProcessor, ThrowingEntryPointCarriesTheSameError) {
  Fixture f(Sources{"{$ENDIF}", {}, {}});
  // The throwing call leaves the caller's text alone, whereas TryPreProcess empties it on an
  // error.
  std::string output = "kept";
  try {
    f.pp.PreProcess(kMain, output);
    // Reached only if nothing was thrown; without it a missing exception would go unnoticed until
    // the last check, which would pass.
    FAIL() << "no error raised";
  } catch (const EPSPreProcessor& e) {
    EXPECT_STREQ(e.what(), "No IFDEF for ENDIF at 1:1");
    EXPECT_EQ(e.Error().FileName, kMain);
  }
  EXPECT_EQ(output, "kept");
}

// The error takes its text from the exception and its place from the directive that asked for the
// file, here row 2, column 2.
TEST(PreProcessor, ExceptionFromIncludeCallbackBecomesAnError) {
  TPSPreProcessor pp;
  pp.SetMainFileName("m");
  pp.SetMainFile("x\n {$I broken.dsc}");
  // The return type is written out because a body that only throws would be deduced as void, which
  // does not fit a callback that returns bool.
  pp.SetOnNeedFile([](TPSPreProcessor&, const std::string&, std::string&, std::string&) -> bool {
    throw std::runtime_error("inflate failed");
  });
  std::string output;
  const auto error = pp.TryPreProcess("m", output);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message, "inflate failed");
  EXPECT_EQ(error->FileName, "m");
  EXPECT_EQ(error->Row, 2u);
  EXPECT_EQ(error->Col, 2u);
}

TEST(PreProcessor, ExceptionFromDirectiveCallbackBecomesAnError) {
  TPSPreProcessor pp;
  pp.SetMainFileName("m");
  pp.SetMainFile("{$X}");
  pp.SetOnProcessUnknownDirective([](TPSPreProcessor&, const TPSPascalPreProcessorParser&, bool,
                                     const std::string&, const std::string&, bool&) {
    throw 42;  // not even an exception class: still must not escape
  });
  std::string output;
  const auto error = pp.TryPreProcess("m", output);
  ASSERT_TRUE(error.has_value());
  // A thrown int carries no text, so the test asks only for some message and does not fix its
  // wording.
  EXPECT_FALSE(error->Message.empty());
}

// Having no callback counts as not finding the file: the error is the same and the run does not
// crash.
TEST(PreProcessor, MissingIncludeWithoutCallback) {
  TPSPreProcessor pp;
  pp.SetMainFileName("m");
  pp.SetMainFile("{$I x}");
  std::string output;
  const auto error = pp.TryPreProcess("m", output);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message, "Unable to find file 'x' used from 'm'");
}

TEST(PreProcessor, RenamedIncludeIsReportedUnderItsNewName) {
  TPSPreProcessor pp;
  pp.SetMainFileName("m");
  pp.SetMainFile("{$I a}{$I b}");
  pp.SetOnNeedFile([](TPSPreProcessor&, const std::string&, std::string& name, std::string& text) {
    // The name is passed by reference, so the callback can replace it with the path it resolved.
    // Messages and line information use the new name even when the callback then reports failure.
    name = "/scripts/" + name + ".inc";
    text = "t";
    // True only for the first include, so one run shows both a renamed file that was found and one
    // that was not.
    return name == "/scripts/a.inc";
  });
  std::string output;
  const auto error = pp.TryPreProcess("m", output);
  ASSERT_TRUE(error.has_value());
  EXPECT_EQ(error->Message, "Unable to find file '/scripts/b.inc' used from 'm'");
  // Stops before the index below could go out of range. Entry 0 is the main text and entry 1 the
  // first include.
  ASSERT_GE(pp.CurrentLineInfo().Count(), 2u);
  EXPECT_EQ(pp.CurrentLineInfo()[1].FileName, "/scripts/a.inc");
}

TEST(PreProcessor, ToCompilerErrorKeepsTextAndPlace) {
  // The fields are message, file, offset, row and column. The message already names its place, so
  // the full text shows the place twice.
  const auto message = ToCompilerError(TPSPreProcessorError{"No IFDEF for ENDIF at 2:3", "inc", 7, 2, 3});
  EXPECT_EQ(message->Kind(), TPSPascalCompilerErrorType::ecCustomError);
  EXPECT_EQ(message->Pos(), 7u);
  EXPECT_EQ(message->FullText(), "[Error] inc(2:3): No IFDEF for ENDIF at 2:3");
}

// ---- Mapping output positions back to files ----

struct Place {
  // A place in a source file: offset from 0, row and column from 1, comparable as a whole.
  std::string file;
  std::uint32_t pos;
  std::uint32_t row;
  std::uint32_t col;
  bool operator==(const Place&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Place& p) {
  return os << p.file << "@" << p.pos << "(" << p.row << ":" << p.col << ")";
}

Place Lookup(const TPSPreProcessor& pp, std::uint32_t pos, std::string_view module = "") {
  TPSLineInfoResults r;
  if (!pp.CurrentLineInfo().GetLineInfo(module, pos, r)) return Place{"<none>", 0, 0, 0};
  return Place{r.Name, r.Pos, r.Row, r.Col};
}

// Every output position, the end included, maps to a byte of some file whose text matches the
// output byte (or was dropped to a blank), with that file's own row and column.
void ExpectEveryPositionMaps(const TPSPreProcessor& pp, const std::string& output,
                             const std::map<std::string, std::string>& sources) {
  // Runs one step past the last byte, because messages about the end of the text point there.
  for (std::uint32_t p = 0; p <= output.size(); ++p) {
    const Place place = Lookup(pp, p);
    // ASSERT leaves only this helper and not the test that called it. A caller that loops has to
    // check for a fatal failure itself.
    ASSERT_NE(place.file, "<none>") << "position " << p;
    const std::string& src = sources.at(place.file);
    ASSERT_LE(place.pos, src.size()) << "position " << p;
    if (p < output.size()) {
      ASSERT_LT(place.pos, src.size());
      const char o = output[p], s = src[place.pos];
      // Accepts a blank for any source byte except a line break: breaks survive in dropped text,
      // and a blank in place of one would shift the rows.
      EXPECT_TRUE(o == s || (o == ' ' && s != '\r' && s != '\n')) << "position " << p;
    }
    // Compares with a separate count over the source file, so that the scanner's own line counting
    // is not checked against itself.
    EXPECT_EQ(std::make_pair(place.row, place.col), RowCol(src, place.pos)) << "position " << p;
  }
}

TEST(PreProcessorMapping, IncludedFileAndLaterTokensOnTheSameLine) {
  const std::string main = "line1\n{$I inc}x := 1;\nlast";
  const std::string inc = "a\nbb\nccc";
  Fixture f(Sources{main, {{"inc", inc}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  ASSERT_EQ(output, "line1\n" + inc + Blank("{$I inc}") + "x := 1;\nlast");

  // Finds the place in the output by its text. A text that is missing becomes the largest 32-bit
  // number, which maps nowhere, so the comparison fails.
  const auto at = [&](std::string_view needle) { return static_cast<std::uint32_t>(output.find(needle)); };
  EXPECT_EQ(Lookup(f.pp, at("bb")), (Place{"inc", 2, 2, 1}));
  EXPECT_EQ(Lookup(f.pp, at("ccc") + 2), (Place{"inc", 7, 3, 3}));
  // The token after the include on the same line keeps its column in its own line.
  EXPECT_EQ(Lookup(f.pp, at("x :=")), (Place{kMain, 14, 2, 9}));
  // The first line takes 6 bytes, the directive 8 and "x := 1;" with its break 8, which puts
  // "last" at 22 in the main file whatever the length of the include.
  EXPECT_EQ(Lookup(f.pp, at("last")), (Place{kMain, 22, 3, 1}));
  // The end of the text maps to the end of the main file.
  EXPECT_EQ(Lookup(f.pp, static_cast<std::uint32_t>(output.size())), (Place{kMain, 26, 3, 5}));
  // The end is the last position that maps; one beyond it belongs to no file.
  EXPECT_EQ(Lookup(f.pp, static_cast<std::uint32_t>(output.size()) + 1).file, "<none>");
  ExpectEveryPositionMaps(f.pp, output, {{kMain, main}, {"inc", inc}});
}

TEST(PreProcessorMapping, NestedAndRepeatedIncludes) {
  const std::string main = "{$I a}\r\n{$I b}{$I a}\r\nz";
  const std::string a = "a1\r\n{$I b}\r\na3";
  const std::string b = "b1\nb2";
  Fixture f(Sources{main, {{"a", a}, {"b", b}, {"e", ""}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  ExpectEveryPositionMaps(f.pp, output, {{kMain, main}, {"a", a}, {"b", b}});
  EXPECT_EQ(Lookup(f.pp, static_cast<std::uint32_t>(output.rfind('z'))), (Place{kMain, 22, 3, 1}));
  // There is one entry for each visit, not for each file, in the order in which the files are
  // entered.
  EXPECT_EQ(f.pp.CurrentLineInfo().Count(), 6u);  // main, a, b, b, a, b
}

TEST(PreProcessorMapping, EmptyIncludesAndEmptyMain) {
  const std::string main = "{$I e}{$I e}x";
  Fixture f(Sources{main, {{"e", ""}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  ExpectEveryPositionMaps(f.pp, output, {{kMain, main}, {"e", ""}});
  // Two empty includes also start at output position 0 but cover no bytes, so the position must go
  // to the main file.
  EXPECT_EQ(Lookup(f.pp, 0), (Place{kMain, 0, 1, 1}));

  Fixture empty(Sources{"", {}, {}});
  ASSERT_FALSE(empty.Run(output).has_value());
  // In an empty text position 0 is both start and end, and it still has to map.
  EXPECT_EQ(Lookup(empty.pp, 0), (Place{kMain, 0, 1, 1}));
}

TEST(PreProcessorMapping, MultiLineFalseSectionKeepsRows) {
  const std::string main = "{$IFDEF NO}\na\nb\n{$ENDIF}c";
  Fixture f(Sources{main, {}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  // Three lines of 12, 2 and 2 bytes come before the 8 bytes of ENDIF, so c stands at 24 in row 4,
  // column 9.
  EXPECT_EQ(Lookup(f.pp, static_cast<std::uint32_t>(output.find('c'))), (Place{kMain, 24, 4, 9}));
  ExpectEveryPositionMaps(f.pp, output, {{kMain, main}});
}

TEST(PreProcessorMapping, ModuleNameRestrictsTheLookup) {
  const std::string main = "m{$I Inc.pas}m";
  Fixture f(Sources{main, {{"Inc.pas", "i\ni"}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  // Position 2 is the included file's second line.
  EXPECT_EQ(Lookup(f.pp, 3, "INC.PAS"), (Place{"Inc.pas", 2, 2, 1}));
  // Names compare without regard to case: both spellings find the file, and the result carries the
  // name as it was written in the include.
  EXPECT_EQ(Lookup(f.pp, 3, "inc.pas"), (Place{"Inc.pas", 2, 2, 1}));
  // Just past the included text is the end of that file.
  EXPECT_EQ(Lookup(f.pp, 4, "inc.pas"), (Place{"Inc.pas", 3, 2, 2}));
  // A position outside every visit of the named file does not map.
  EXPECT_EQ(Lookup(f.pp, 0, "inc.pas").file, "<none>");
  // This position falls in the blanks of the directive, which belong to the main file.
  EXPECT_EQ(Lookup(f.pp, 10, "inc.pas").file, "<none>");
  EXPECT_EQ(Lookup(f.pp, 3, "other").file, "<none>");
  EXPECT_EQ(Lookup(f.pp, 0, kMain), (Place{kMain, 0, 1, 1}));

  // Filled beforehand to show that a failed lookup does not touch the caller's result.
  TPSLineInfoResults untouched{"keep", 1, 2, 3};
  EXPECT_FALSE(f.pp.CurrentLineInfo().GetLineInfo("other", 3, untouched));
  EXPECT_EQ(untouched.Name, "keep");
  EXPECT_EQ(untouched.Row, 2u);
}

TEST(PreProcessorMapping, AdjustMessagesMovesPositionsToTheirFiles) {
  const std::string main = "program p;\n{$I lib.inc}\nbegin x end.";
  const std::string lib = "procedure q;\nbegin\n  y\nend;";
  Fixture f(Sources{main, {{"lib.inc", lib}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());

  // Parses the output, as a compiler would, so each message first carries a position in the joined
  // text that AdjustMessages then has to translate.
  TPSPascalParser parser;
  parser.SetText(output);
  TPSPascalCompilerMessages messages;
  while (parser.TokenId() != TPSPasToken::ptEndOfFile) {
    // The parser gives identifiers in upper case, so the y of the script is compared as "Y".
    if (parser.Token() == "Y")
      messages.AddError(parser, "", TPSPascalCompilerErrorType::ecUnknownIdentifier, "y");
    if (parser.Token() == "X")
      messages.AddHint(parser, "", TPSPascalCompilerHintType::ehCustomHint, "x here");
    parser.Next();
  }
  messages.AddError(parser, "", TPSPascalCompilerErrorType::ecUnexpectedEndOfFile);
  auto far = std::make_unique<TPSPascalCompilerError>("", TPSPascalCompilerErrorType::ecMathError);
  // An offset far beyond the output, with a row and column of its own, to show what happens to a
  // message that cannot be mapped.
  far->SetCustomPos(100000, 9, 9);
  messages.Add(std::move(far));

  f.pp.AdjustMessages(messages);
  ASSERT_EQ(messages.Count(), 4u);
  EXPECT_EQ(messages[0].FullText(), "[Error] lib.inc(3:3): Unknown identifier 'y'");
  // In lib.inc the first two lines take 13 and 6 bytes and two blanks follow, so y is at 21. The
  // offset is translated along with the row and column.
  EXPECT_EQ(messages[0].Pos(), 21u);
  // The compiler's own rows are right too, since dropped line breaks stay.
  EXPECT_EQ(messages[1].FullText(), "[Hint] main.ostr(3:7): x here");
  EXPECT_EQ(messages[2].FullText(), "[Error] main.ostr(3:13): Unexpected end of file");
  // A position that maps nowhere is left as it was.
  EXPECT_EQ(messages[3].FullText(), "[Error] (9:9): Math Error");
}

TEST(PreProcessorMapping, ANewRunReplacesTheOldMapping) {
  Fixture f(Sources{"{$I inc}", {{"inc", "0123456789"}}, {}});
  std::string output;
  ASSERT_FALSE(f.Run(output).has_value());
  // The new text is shorter than the old output, so an entry left over from the first run would
  // still answer for position 5.
  f.pp.SetMainFile("ab");
  ASSERT_FALSE(f.Run(output).has_value());
  EXPECT_EQ(f.pp.CurrentLineInfo().Count(), 1u);
  EXPECT_EQ(Lookup(f.pp, 1), (Place{kMain, 1, 1, 2}));
  EXPECT_EQ(Lookup(f.pp, 5).file, "<none>");
}

// Random mixes of directives, strings, comments and line breaks: either an error with a place in a
// real file, or an output in which every position maps back to a matching source byte.
TEST(PreProcessorMapping, RandomTextsMapEveryPosition) {
  const std::vector<std::string_view> pieces = {
      "{$IFDEF A}", "{$IFNDEF A}", "{$ELSE}", "{$ENDIF}", "{$DEFINE A}", "{$UNDEF A}", "{$I inc}", "x",
      " ",          "\r\n",        "\n",       "\r",       "'",           "{",          "}",        "(*",
      "*)",         "//",          "{$"};
  // Contains line breaks and a condition of its own but no include, so a random text cannot reach
  // the nesting limit.
  const std::string inc = "i1\r\ni2{$IFDEF A}a{$ENDIF}\n";
  // The seed is fixed and the choices use plain remainders, because the C++ standard fixes the
  // sequence of mt19937 but not that of its distributions. A failing text therefore comes back on
  // each run and platform.
  std::mt19937 rng(20240611);
  int succeeded = 0;
  for (int round = 0; round < 1500; ++round) {
    std::string main;
    // Takes 0 to 23 pieces, so the empty text occurs too.
    for (unsigned n = rng() % 24; n > 0; --n) main += pieces[rng() % pieces.size()];
    Fixture f(Sources{main, {{"inc", inc}}, {}});
    std::string output;
    const auto error = f.Run(output);
    if (error) {
      ASSERT_FALSE(error->Message.empty()) << main;
      ASSERT_TRUE(error->FileName == kMain || error->FileName == "inc") << main;
      const std::string& src = error->FileName == kMain ? main : inc;
      // An error must give a row and column that agree with its own offset in the file it names.
      ASSERT_EQ(std::make_pair(error->Row, error->Col), RowCol(src, error->Pos)) << main;
      continue;
    }
    ++succeeded;
    // Without an include, each source byte gives one output byte, kept or blanked, so the lengths
    // must match. The search goes by the bare text, so a directive inside a string or comment also
    // skips this check.
    if (main.find("{$I ") == std::string::npos) {
      ASSERT_EQ(output.size(), main.size()) << main;
    }
    ExpectEveryPositionMaps(f.pp, output, {{kMain, main}, {"inc", inc}});
    // A fatal failure in the helper returns only from the helper. Stopping here adds the random
    // text to the report and keeps later rounds from burying it.
    if (testing::Test::HasFatalFailure()) FAIL() << main;
  }
  EXPECT_GT(succeeded, 100);  // the mix must exercise the success path too
}

}  // namespace
}  // namespace ostrel::front
