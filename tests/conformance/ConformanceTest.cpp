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
#include "RuntimeRun.h"
#include "ScriptRun.h"
#include "TestSupport.h"
#include "ostrel/ui/ModalRun.h"
#include "ostrel/vm/Disassembler.h"

namespace ostrel::conformance {
namespace {

namespace fs = std::filesystem;
using test::ScopedEnv;
using test::ScratchFolder;
using test::writeFile;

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

// The compiler's messages against the expected error, warnings and hints.
void compareMessages(const Expectations& expect, bool ok, const std::vector<std::string>& errors,
                     const std::vector<std::string>& warnings, const std::vector<std::string>& hints) {
  if (expect.Error) {
    EXPECT_FALSE(ok) << "compiled, but expected the error " << *expect.Error;
    if (errors.size() == 1) {
      EXPECT_EQ(errors[0], *expect.Error);
    } else {
      ADD_FAILURE() << "expected one error, got:\n" << joined(errors);
    }
  } else {
    EXPECT_TRUE(ok) << "compile errors:\n" << joined(errors);
  }
  EXPECT_EQ(warnings, expect.Warnings) << "warnings:\n" << joined(warnings);
  if (expect.HintsChecked) {
    EXPECT_EQ(hints, expect.Hints) << "hints:\n" << joined(hints);
  }
}

// How the run ended and what it wrote against the expected run-time error and output.
void compareRun(const Expectations& expect, bool ok, const std::string& errorText,
                const std::vector<std::string>& output) {
  if (expect.RuntimeError) {
    EXPECT_FALSE(ok) << "ran to its end, but expected the error " << *expect.RuntimeError;
    EXPECT_EQ(errorText, *expect.RuntimeError);
  } else {
    EXPECT_TRUE(ok) << "run-time error: " << errorText;
  }
  EXPECT_EQ(output, expect.Output) << "output:\n" << joined(output);
}

// Scripts below runtime/ run on the runtime program's own host.
bool runsOnRuntimeHost(const fs::path& script) { return *script.begin() == "runtime"; }

void checkOnRuntimeHost(const fs::path& script, const Expectations& expect) {
  ASSERT_TRUE(expect.Listings.empty()) << "scripts on the runtime host have no golden listings";
  // Modal things run headless, answered by the script's own answer lines (none: cancelled).
  ScratchFolder answers;
  std::string answerText;
  for (const std::string& line : expect.Answers) answerText += line + "\n";
  writeFile(answers.path() + "/answers.txt", answerText);
  ScopedEnv noDisplay{"DISPLAY", std::nullopt};
  ScopedEnv noWayland{"WAYLAND_DISPLAY", std::nullopt};
  ScopedEnv answerFile{"OSTREL_ANSWERS", expect.Answers.empty() ? std::nullopt
                                                                : std::optional<std::string>(answers.path() + "/answers.txt")};
  ui::resetModalSession();
  const RuntimeOutcome run = runOnRuntimeHost(script, kInstructionLimit);
  ui::resetModalSession();
  compareMessages(expect, run.Compiled, run.Errors, run.Warnings, run.Hints);
  if (!run.Compiled) return;
  ASSERT_FALSE(run.HitInstructionLimit) << run.ErrorText << "\noutput so far:\n" << joined(run.Output);
  compareRun(expect, run.Ok, run.ErrorText, run.Output);
}

class Conformance : public ::testing::TestWithParam<fs::path> {};

TEST_P(Conformance, Script) {
  const fs::path script = kRoot / GetParam();
  fs::path listingPath = script;
  listingPath.replace_extension(".dis");
  const std::string listingFile = fs::exists(listingPath) ? readFile(listingPath) : std::string();
  const Expectations expect = parseExpectations(readFile(script), listingFile);
  ASSERT_TRUE(expect.Problems.empty()) << joined(expect.Problems);
  if (runsOnRuntimeHost(GetParam())) {
    checkOnRuntimeHost(script, expect);
    return;
  }

  const CompileOutcome compiled = compileScript(readFile(script));
  compareMessages(expect, compiled.Ok, compiled.Errors, compiled.Warnings, compiled.Hints);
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
  compareRun(expect, run.Ok, run.ErrorText, output);
}

INSTANTIATE_TEST_SUITE_P(Scripts, Conformance, ::testing::ValuesIn(scripts()),
                         [](const auto& info) { return testName(info.param); });

}  // namespace
}  // namespace ostrel::conformance
