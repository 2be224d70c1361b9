// Every script under this folder is one test case: it is compiled with the test host, its output
// passes the stack-balance check, it runs, and what happened is compared with the expectations in
// its comments (README.md). A failure names the script.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "Expectations.h"
#include "ScriptRun.h"
#include "ostrel/vm/Disassembler.h"

namespace ostrel::conformance {
namespace {

namespace fs = std::filesystem;

// A run this long is a hang (a loop that never ends), not a test.
constexpr uint64_t kInstructionLimit = 10'000'000;

// The scripts of this folder, or of the folder OSTREL_CONFORMANCE_ROOT names (to try scripts that
// are not part of the suite yet with the same driver).
const fs::path kRoot = [] {
  const char* root = std::getenv("OSTREL_CONFORMANCE_ROOT");
  return fs::path(root != nullptr && *root != '\0' ? root : OSTREL_CONFORMANCE_DIR);
}();

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<fs::path> scripts() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot)) {
    if (entry.is_regular_file() && entry.path().extension() == ".pas") {
      found.push_back(fs::relative(entry.path(), kRoot));
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::string testName(const fs::path& script) {
  std::string name = script.string();
  name.resize(name.size() - script.extension().string().size());
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text.empty() ? "  (nothing)\n" : text;
}

class Conformance : public ::testing::TestWithParam<fs::path> {};

TEST_P(Conformance, Script) {
  const fs::path script = kRoot / GetParam();
  fs::path listingPath = script;
  listingPath.replace_extension(".dis");
  const std::string listingFile = fs::exists(listingPath) ? readFile(listingPath) : std::string();
  const Expectations expect = parseExpectations(readFile(script), listingFile);
  ASSERT_TRUE(expect.Problems.empty()) << joined(expect.Problems);

  const CompileOutcome compiled = compileScript(readFile(script));
  if (expect.Error) {
    ASSERT_FALSE(compiled.Ok) << "compiled, but expected the error " << *expect.Error;
    ASSERT_EQ(compiled.Errors.size(), 1u) << joined(compiled.Errors);
    EXPECT_EQ(compiled.Errors[0], *expect.Error);
  } else {
    ASSERT_TRUE(compiled.Ok) << "compile errors:\n" << joined(compiled.Errors);
  }
  EXPECT_EQ(compiled.Warnings, expect.Warnings) << "warnings:\n" << joined(compiled.Warnings);
  if (expect.HintsChecked) {
    EXPECT_EQ(compiled.Hints, expect.Hints) << "hints:\n" << joined(compiled.Hints);
  }
  if (!compiled.Ok) return;

  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(compiled.Container.data()),
                                       compiled.Container.size());
  const vm::Disassembly listing = vm::disassemble(bytes);
  const vm::StackCheckReport balance = vm::checkStackBalance(bytes, compiled.ReturnDepths);
  EXPECT_TRUE(balance.Ok()) << balance.Text() << listing.Text;

  for (const GoldenListing& golden : expect.Listings) {
    const auto actual = procListing(listing.Text, golden.Proc);
    if (!actual) {
      ADD_FAILURE() << "no procedure \"" << golden.Proc << "\" (block at line " << golden.SourceLine
                    << ")\n" << listing.Text;
      continue;
    }
    EXPECT_EQ(*actual, golden.Lines) << "listing of " << golden.Proc << " (block at line "
                                     << golden.SourceLine << "), actual:\n" << joined(*actual);
  }

  std::vector<std::string> output;
  const RunOutcome run = runContainer(
      compiled.Container, [&](const std::string& line) { output.push_back(line); },
      kInstructionLimit);
  ASSERT_TRUE(run.Loaded) << "load error: " << run.ErrorText;
  ASSERT_FALSE(run.HitInstructionLimit) << run.ErrorText << "\noutput so far:\n" << joined(output);
  if (expect.RuntimeError) {
    EXPECT_FALSE(run.Ok) << "ran to its end, but expected the error " << *expect.RuntimeError;
    EXPECT_EQ(run.ErrorText, *expect.RuntimeError);
  } else {
    EXPECT_TRUE(run.Ok) << "run-time error: " << run.ErrorText;
  }
  EXPECT_EQ(output, expect.Output) << "output:\n" << joined(output);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(scripts()),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
}  // namespace ostrel::conformance
