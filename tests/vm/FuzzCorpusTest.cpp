// The fuzz entry over the stored corpus: valid containers, truncated and mutated ones, and every
// input the fuzzer once found crashing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzLoad.h"

namespace ostrel::vm::test {
namespace {

std::filesystem::path corpusFolder() {
  if (const char* data = std::getenv("OSTREL_TEST_DATA")) return std::filesystem::path(data) / "vm";
  return OSTREL_VM_CORPUS;
}

TEST(FuzzCorpus, EveryInputLoadsOrFailsCleanly) {
  size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpusFolder())) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    fuzzLoadOne(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ++count;
  }
  EXPECT_GT(count, 20u) << "the corpus in " << corpusFolder() << " is missing";
}

}  // namespace
}  // namespace ostrel::vm::test
