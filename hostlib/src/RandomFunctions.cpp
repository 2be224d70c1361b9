/*
 * Draws whole numbers from one generator shared by all calls; its seed is fixed at first, so runs
 * repeat the same sequence until Randomize reseeds it from the tick count.
 */
#include "ostrel/hostlib/RandomFunctions.h"

#include <random>

#include "ostrel/platform/System.h"

namespace ostrel::hostlib {
namespace {

std::mt19937& generator() {
  static std::mt19937 engine(0);
  return engine;
}

}  // namespace

void Randomize() { generator().seed(static_cast<std::mt19937::result_type>(platform::tickCountMs())); }

std::int32_t Random(std::int32_t range) {
  if (range <= 0) return 0;
  // Both bounds are inclusive, so a range of 6 gives 0 to 5.
  std::uniform_int_distribution<std::int32_t> pick(0, range - 1);
  return pick(generator());
}

}  // namespace ostrel::hostlib
