// Running one script on the real runtime host (every host function and class of the runtime
// program): the scripts of the conformance folder `runtime/`.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace ostrel::conformance {

struct RuntimeOutcome {
  bool Compiled = false;
  bool Ok = false;  // compiled and ran to its end without an unhandled error
  // Compiler messages as "row:col: text", by kind, in the order they were made.
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
  std::vector<std::string> Hints;
  std::vector<std::string> Output;  // the debug text's lines (WriteLn, debugWrite)
  std::string ErrorText;            // the unhandled run-time error
  bool HitInstructionLimit = false;
};

// Copies the script into a fresh folder of its own and runs it there, as the runtime program runs
// a script file started from its folder: that folder is the current folder while it runs, so the
// files the script makes by relative names stay in it, and it is removed afterwards. At most
// `instructionLimit` instructions run.
RuntimeOutcome runOnRuntimeHost(const std::filesystem::path& script, uint64_t instructionLimit);

}  // namespace ostrel::conformance
