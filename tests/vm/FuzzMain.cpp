// libFuzzer entry: clang builds with -DOSTREL_FUZZ=ON.
#include <cstddef>
#include <cstdint>

#include "FuzzLoad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ostrel::vm::test::fuzzLoadOne(data, size);
}
