/*
 * Joins a main text and its include files into one output text, in which directives and
 * switched-off sections become blanks. PreProcess starts IntPreProcess on the main file; that
 * scans tokens and hands directives to HandleDirective, which calls IntPreProcess again for an
 * include. All levels share the symbols, the stack of open sections and lineInfo_, which records
 * where each file's text lies in the output. After compiling the output, AdjustMessages uses that
 * record to move messages back to the original files, so it has to run before the next PreProcess
 * or Clear.
 */
#include "ostrel/front/PreProcessor.h"

#include <algorithm>
#include <limits>

#include "FormatText.h"
#include "TextScan.h"

namespace ostrel::front {
namespace {

constexpr std::string_view kTooManyNested = "Too many nested include files while processing '%s' from '%s'";
constexpr std::string_view kUnableToFind = "Unable to find file '%s' used from '%s'";
constexpr std::string_view kTooManyParameters = "Too many parameters at %d:%d";
constexpr std::string_view kNoIfdefForEndif = "No IFDEF for ENDIF at %d:%d";
constexpr std::string_view kNoIfdefForElse = "No IFDEF for ELSE at %d:%d";
constexpr std::string_view kElseTwice = "Can't use ELSE twice at %d:%d";
constexpr std::string_view kUnknownDirective = "Unknown compiler directives at %d:%d";
constexpr std::string_view kDefineNotClosed = "Define not closed";
// A "{$" without its "}" would swallow the rest of the file.
constexpr std::string_view kDirectiveNotClosed = "Directive not closed at %d:%d";
// Output offsets are 32-bit, like every position of the compiler and its messages.
constexpr std::string_view kOutputTooLarge = "Preprocessed text too large at %d:%d";
constexpr std::size_t kMaxOutput = std::numeric_limits<std::uint32_t>::max();

// The cast loses nothing: IntPreProcess refuses a token that would take the output past
// kMaxOutput.
std::uint32_t SizeOf(const std::string& out) { return static_cast<std::uint32_t>(out.size()); }

template <class Place>
[[noreturn]] void Fail(const Place& at, std::string message) {
  throw EPSPreProcessor(TPSPreProcessorError{std::move(message), at.FileName, at.Pos, at.Row, at.Col});
}

// For the texts that end in "at %d:%d": row and column of the place.
template <class Place>
[[noreturn]] void FailAt(const Place& at, std::string_view tmpl) {
  Fail(at, FormatText(tmpl, {std::to_string(at.Row), std::to_string(at.Col)}));
}

// Runs a host callback; an exception out of it becomes a preprocessor error at `at`.
template <class Place, class F>
decltype(auto) Guarded(const Place& at, F&& callback) {
  // An EPSPreProcessor already carries its own place and passes unchanged; other standard
  // exceptions get the place of the directive that led to the callback.
  try {
    return callback();
  } catch (const EPSPreProcessor&) {
    throw;
  } catch (const std::exception& e) {
    Fail(at, e.what());
  }
}

}  // namespace

std::unique_ptr<TPSPascalCompilerError> ToCompilerError(const TPSPreProcessorError& error) {
  auto message = std::make_unique<TPSPascalCompilerError>(
      error.FileName, TPSPascalCompilerErrorType::ecCustomError, error.Message);
  message->SetCustomPos(error.Pos, error.Row, error.Col);
  return message;
}

TPSPreProcessor::TPSPreProcessor() { AddPredefinedSymbols(); }

// Symbols are kept in upper case, because directives convert their parameter before looking it up.
void TPSPreProcessor::AddPredefinedSymbols() {
  currentDefines_.push_back("VER23");  // the language version these scripts were written against
  currentDefines_.push_back("MSWINDOWS");
  currentDefines_.push_back("WIN32");
}

void TPSPreProcessor::Clear() {
  defineStates_.clear();
  defines_.clear();
  currentDefines_.clear();
  lineInfo_.Clear();
  SetMainFile(std::string());
}

// The innermost section is enough to ask: its flag was combined with the surrounding one when it
// was opened.
bool TPSPreProcessor::DoWrite() const { return defineStates_.empty() || defineStates_.back().DoWrite; }

// The state around the innermost section, which ELSE needs. With one section open that is the
// plain file text, which is written.
bool TPSPreProcessor::DoPreviousWrite() const {
  return defineStates_.size() < 2 || defineStates_[defineStates_.size() - 2].DoWrite;
}

void TPSPreProcessor::PreProcess(const std::string& fileName, std::string& output) {
  // Each run maps its own output and opens its own sections, even without a Clear in between.
  lineInfo_.Clear();
  defineStates_.clear();
  currentDefines_.insert(currentDefines_.end(), defines_.begin(), defines_.end());
  // Built aside, so that `output` keeps its old contents if an error is thrown.
  std::string out;
  out.reserve(mainFile_->size());
  IntPreProcess(0, std::string(), fileName, Place{fileName, 0, 1, 1}, out);
  // The error points at the opening directive of the innermost section still open.
  if (!defineStates_.empty()) Fail(defineStates_.back().Opened, std::string(kDefineNotClosed));
  output = std::move(out);
}

// Reports every failure as a value and empties `output`. Errors that are not preprocessor errors
// have no place, so position, row and column are 0.
std::optional<TPSPreProcessorError> TPSPreProcessor::TryPreProcess(const std::string& fileName,
                                                                   std::string& output) noexcept {
  try {
    PreProcess(fileName, output);
    return std::nullopt;
  } catch (const EPSPreProcessor& e) {
    output.clear();
    return e.Error();
  } catch (const std::exception& e) {
    output.clear();
    return TPSPreProcessorError{e.what(), fileName, 0, 0, 0};
  } catch (...) {
    output.clear();
    return TPSPreProcessorError{"Unknown exception", fileName, 0, 0, 0};
  }
}

void TPSPreProcessor::IntPreProcess(int level, const std::string& callingFile, std::string fileName,
                                    const Place& from, std::string& out) {
  // The main file is level 0 and each include adds one, so a file that includes itself ends here
  // too.
  if (level > maxLevel_) Fail(from, FormatText(kTooManyNested, {fileName, callingFile}));
  // The scanner views a text that no callback can change while it is being read: the main file
  // held here (a new one set meanwhile does not replace it) or this include's own copy.
  std::shared_ptr<const std::string> text;
  if (fileName == mainFileName_) {
    text = mainFile_;
  } else {
    std::string included;
    // Without a callback no include can be found.
    const bool found =
        onNeedFile_ && Guarded(from, [&] { return onNeedFile_(*this, callingFile, fileName, included); });
    if (!found) Fail(from, FormatText(kUnableToFind, {fileName, callingFile}));
    text = std::make_shared<const std::string>(std::move(included));
  }

  const std::size_t visit = lineInfo_.BeginVisit(fileName, SizeOf(out));
  TPSPascalPreProcessorParser scanner;
  scanner.SetOnNewLine([&](std::uint32_t, std::uint32_t pos) { lineInfo_.AddLineOffset(visit, pos); });
  scanner.SetText(*text);
  for (; scanner.TokenId() != TPSPascalPreProcessorType::ppEndOfFile; scanner.Next()) {
    const auto at = [&] { return Place{fileName, scanner.TokenPos(), scanner.Row(), scanner.Col()}; };
    const std::string_view token = scanner.Token();
    const bool directive = scanner.TokenId() == TPSPascalPreProcessorType::ppDirective;
    if (directive) HandleDirective(level, at(), visit, token, scanner, out);
    // Checked after the directive, as an include has lengthened `out` by then. The subtraction
    // cannot wrap, since `out` never grows past the limit.
    if (token.size() > kMaxOutput - out.size()) FailAt(at(), kOutputTooLarge);
    if (directive || !DoWrite()) {
      // One byte out for each byte in, with line breaks kept, so rows and columns still match the
      // source: "{$DEFINE A}" becomes 11 spaces.
      for (const char c : token) out.push_back(IsLineBreak(c) ? c : ' ');
    } else {
      out.append(token);
    }
  }
  lineInfo_.EndVisit(visit, SizeOf(out));
}

void TPSPreProcessor::HandleDirective(int level, const Place& at, std::size_t visit, std::string_view token,
                                      const TPSPascalPreProcessorParser& scanner, std::string& out) {
  // An unclosed directive runs to the end of the text and so lacks the brace.
  if (token.size() < 3 || token.back() != '}') FailAt(at, kDirectiveNotClosed);
  // Drops "{$" and "}": "{$ifdef Foo }" leaves "ifdef Foo ", and after trimming the name is IFDEF
  // and the parameter Foo.
  std::string_view body = token.substr(2, token.size() - 3);
  while (!body.empty() && body.back() == ' ') body.remove_suffix(1);
  const std::size_t space = body.find(' ');
  const std::string name = UpperCased(body.substr(0, space));
  const std::string param =
      space == std::string_view::npos ? std::string() : std::string(body.substr(space + 1));

  bool continueProcessing = true;
  // The host sees directives in switched-off sections as well and is told so by DoWrite(). If it
  // clears continueProcessing, the directive has no further effect but is still blanked.
  if (onProcessDirective_) {
    Guarded(at, [&] { onProcessDirective_(*this, scanner, DoWrite(), name, param, continueProcessing); });
  }
  if (!continueProcessing) return;

  const auto checkOneParameter = [&] {
    if (param.find(' ') != std::string::npos) FailAt(at, kTooManyParameters);
  };
  const auto defined = [&](const std::string& symbol) {
    return std::find(currentDefines_.begin(), currentDefines_.end(), symbol) != currentDefines_.end();
  };

  if (name == "I" || name == "INCLUDE") {
    if (!DoWrite()) return;
    IntPreProcess(level + 1, at.FileName, param, at, out);
    // The directive's blanks follow the included text; this file goes on from the directive.
    lineInfo_.ContinueVisit(visit, SizeOf(out), at.Pos);
  } else if (name == "DEFINE") {
    if (!DoWrite()) return;
    checkOneParameter();
    currentDefines_.push_back(UpperCased(param));
  } else if (name == "UNDEF") {
    if (!DoWrite()) return;
    checkOneParameter();
    const auto it = std::find(currentDefines_.begin(), currentDefines_.end(), UpperCased(param));
    if (it != currentDefines_.end()) currentDefines_.erase(it);
  } else if (name == "IFDEF" || name == "IFNDEF") {
    checkOneParameter();
    const bool wanted = defined(UpperCased(param)) == (name == "IFDEF");
    // Pushed even in a switched-off section, so that each ENDIF closes its own IFDEF. DoWrite() is
    // still the surrounding state here and keeps an inner section off inside an outer one that is
    // off.
    defineStates_.push_back(DefineState{false, wanted && DoWrite(), at});
  } else if (name == "ENDIF") {
    if (defineStates_.empty()) FailAt(at, kNoIfdefForEndif);
    defineStates_.pop_back();
  } else if (name == "ELSE") {
    if (!param.empty()) FailAt(at, kTooManyParameters);
    if (defineStates_.empty()) FailAt(at, kNoIfdefForElse);
    DefineState& top = defineStates_.back();
    if (top.InElse) FailAt(at, kElseTwice);
    top.InElse = true;
    // A written branch turns the other off. Otherwise the ELSE branch follows the surrounding
    // section, so it stays off when that one is off.
    top.DoWrite = top.DoWrite ? false : DoPreviousWrite();
  } else {
    // Checked in switched-off sections too.
    if (onProcessUnknownDirective_) {
      Guarded(at, [&] {
        onProcessUnknownDirective_(*this, scanner, DoWrite(), name, param, continueProcessing);
      });
    }
    // An unknown directive is an error unless the host's callback clears the flag.
    if (continueProcessing) FailAt(at, kUnknownDirective);
  }
}

void TPSPreProcessor::AdjustMessages(TPSPascalCompilerMessages& messages) const {
  for (std::size_t i = 0; i < messages.Count(); ++i) {
    TPSPascalCompilerMessage& message = messages[i];
    TPSLineInfoResults found;
    // Messages whose position lies in no recorded range stay as they are.
    if (lineInfo_.GetLineInfo(message.ModuleName(), message.Pos(), found)) {
      message.SetCustomPos(found.Pos, found.Row, found.Col);
      message.SetModuleName(std::move(found.Name));
    }
  }
}

}  // namespace ostrel::front
