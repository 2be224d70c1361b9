// The script's pseudo-random numbers: one process-wide generator, seeded with a fixed value at
// start so that a script that never calls Randomize sees the same sequence on every run.
#pragma once

#include <cstdint>

namespace ostrel::hostlib {

// Seeds the generator with the tick count.
void Randomize();
// A number from 0 to range - 1; 0 when range is 0 or less.
std::int32_t Random(std::int32_t range);

}  // namespace ostrel::hostlib
