// What a conformance script expects, read from its comments (syntax: README.md in this folder).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::conformance {

// The expected code listing of one procedure, as the disassembler prints it.
struct GoldenListing {
  std::string Proc;                // the procedure's export name ("!MAIN", "FIB"), "*": all
  std::vector<std::string> Lines;  // whitespace-normalised
  int SourceLine = 0;              // where the block starts (1-based), for messages
};

struct Expectations {
  std::vector<std::string> Output;          // WriteLn lines in order
  std::optional<std::string> Error;         // "row:col: text" of the compile error
  std::vector<std::string> Warnings;        // "row:col: text", all of them, in order
  std::vector<std::string> Hints;           // compared only when HintsChecked
  bool HintsChecked = false;
  std::optional<std::string> RuntimeError;  // text of the unhandled run-time error
  std::vector<GoldenListing> Listings;
  // Lines of the answer file the run's modal dialogs and forms take (runtime scripts).
  std::vector<std::string> Answers;
  std::vector<std::string> Problems;        // malformed or missing directives

  bool Empty() const {
    return Output.empty() && !Error && Warnings.empty() && !HintsChecked && !RuntimeError &&
           Listings.empty();
  }
};

// Reads the directives of a script and of its sibling listing file (empty when there is none).
Expectations parseExpectations(std::string_view script, std::string_view listingFile);

// Collapses runs of blanks into one and drops them at both ends.
std::string normaliseBlanks(std::string_view line);

// The code listing of the procedure exported as `proc` in a disassembly, normalised; nullopt
// when the disassembly has no such procedure. "*" stands for the whole container (its lines
// without comments).
std::optional<std::vector<std::string>> procListing(std::string_view disassembly,
                                                    std::string_view proc);

}  // namespace ostrel::conformance
