#pragma once

// The preprocessor: defines, conditional sections and include files, resolved into one text for the
// compiler, with a record of where every output byte came from.
//
// What must hold:
// - Positions stay stable: every dropped byte (directives, switched-off text) becomes a space, except
//   line breaks, which are kept so that rows in the output match rows in the source. An included
//   file's text is written in full before the blanks of its include directive.
// - Errors carry their texts exactly, and the file, row and column where they were found (for a
//   directive: the directive's own file and first byte). Preprocessing stops at the first error.
// - TryPreProcess never lets an exception out, also none thrown by the host's callbacks; the
//   script component turns its error into a compile error.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "ostrel/front/CompilerMessages.h"
#include "ostrel/front/LineInfo.h"
#include "ostrel/front/PreProcessorParser.h"

namespace ostrel::front {

// Deepest include nesting (the main file is level 0). A file that includes itself, directly or
// through others, fails at this depth instead of recursing until the stack runs out; real include
// trees stay far below it.
inline constexpr int kMaxIncludeDepth = 20;

struct TPSPreProcessorError {
  std::string Message;    // the error text, position parts included where the text has them
  std::string FileName;   // the file in which the error was found
  std::uint32_t Pos = 0;  // 0-based offset in that file
  std::uint32_t Row = 0;  // 1-based
  std::uint32_t Col = 0;  // 1-based
};

class EPSPreProcessor : public std::runtime_error {
 public:
  explicit EPSPreProcessor(TPSPreProcessorError error)
      : std::runtime_error(error.Message), error_(std::move(error)) {}
  const TPSPreProcessorError& Error() const { return error_; }

 private:
  TPSPreProcessorError error_;
};

// The custom compile error (kind 36) that reports a preprocessing failure at its place.
std::unique_ptr<TPSPascalCompilerError> ToCompilerError(const TPSPreProcessorError& error);

class TPSPreProcessor {
 public:
  // Gets the text of an included file. `callingFile` names the including file, `fileName` the name
  // written in the directive; the callback may change it (the line information records the changed
  // name). Returns false when the file cannot be found.
  using NeedFileHandler = std::function<bool(TPSPreProcessor& sender, const std::string& callingFile,
                                             std::string& fileName, std::string& output)>;
  // Sees a directive: `active` tells whether the current section is written, `name` is upper-cased,
  // `param` keeps its case. Setting `continueProcessing` to false marks the directive as handled.
  using DirectiveHandler =
      std::function<void(TPSPreProcessor& sender, const TPSPascalPreProcessorParser& parser, bool active,
                         const std::string& name, const std::string& param, bool& continueProcessing)>;

  // Starts with the predefined symbols VER23, MSWINDOWS and WIN32 in the current defines.
  TPSPreProcessor();

  // Empties the defines, the current defines (predefined symbols included), the open sections, the
  // line information and the main file text.
  void Clear();

  // Preprocesses `fileName` (the main file when it equals MainFileName) into `output`. Throws
  // EPSPreProcessor on the first error; `output` is then left unchanged.
  void PreProcess(const std::string& fileName, std::string& output);
  // The same, giving the error back instead of throwing. `output` is emptied on failure.
  std::optional<TPSPreProcessorError> TryPreProcess(const std::string& fileName,
                                                    std::string& output) noexcept;

  // Moves the compiler's message positions from the output back to their files: position, row,
  // column and module name of each message that maps.
  void AdjustMessages(TPSPascalCompilerMessages& messages) const;

  const TPSLineInfoList& CurrentLineInfo() const { return lineInfo_; }
  const std::vector<std::string>& CurrentDefines() const { return currentDefines_; }

  // Symbols the owner wants defined at the start of every run (appended to the current defines).
  std::vector<std::string>& Defines() { return defines_; }
  const std::string& MainFile() const { return *mainFile_; }
  void SetMainFile(std::string text) { mainFile_ = std::make_shared<const std::string>(std::move(text)); }
  const std::string& MainFileName() const { return mainFileName_; }
  void SetMainFileName(std::string name) { mainFileName_ = std::move(name); }
  int MaxLevel() const { return maxLevel_; }
  void SetMaxLevel(int level) { maxLevel_ = level; }

  void SetOnNeedFile(NeedFileHandler handler) { onNeedFile_ = std::move(handler); }
  void SetOnProcessDirective(DirectiveHandler handler) { onProcessDirective_ = std::move(handler); }
  void SetOnProcessUnknownDirective(DirectiveHandler handler) {
    onProcessUnknownDirective_ = std::move(handler);
  }

 private:
  struct Place {  // a byte of a source file
    std::string FileName;
    std::uint32_t Pos = 0;
    std::uint32_t Row = 1;
    std::uint32_t Col = 1;
  };
  struct DefineState {     // one open conditional section
    bool InElse = false;   // its ELSE was seen
    bool DoWrite = false;  // its text goes to the output
    Place Opened;          // where its IFDEF/IFNDEF stands
  };

  void AddPredefinedSymbols();
  bool DoWrite() const;
  bool DoPreviousWrite() const;
  void IntPreProcess(int level, const std::string& callingFile, std::string fileName, const Place& from,
                     std::string& out);
  void HandleDirective(int level, const Place& at, std::size_t visit, std::string_view token,
                       const TPSPascalPreProcessorParser& scanner, std::string& out);

  std::vector<std::string> currentDefines_;
  std::vector<std::string> defines_;
  std::vector<DefineState> defineStates_;
  TPSLineInfoList lineInfo_;
  std::string mainFileName_;
  // Shared with a run that scans it, so that a callback setting a new main file cannot pull the
  // text from under the scanner, and the text is not copied for the scan.
  std::shared_ptr<const std::string> mainFile_ = std::make_shared<const std::string>();
  int maxLevel_ = kMaxIncludeDepth;
  NeedFileHandler onNeedFile_;
  DirectiveHandler onProcessDirective_;
  DirectiveHandler onProcessUnknownDirective_;
};

}  // namespace ostrel::front
