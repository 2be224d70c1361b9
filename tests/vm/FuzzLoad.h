// The fuzz entry over container loading: run by libFuzzer (FuzzMain.cpp, clang builds with
// OSTREL_FUZZ) and, as a regression test, over the corpus in tests/data/vm.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel::vm::test {

// Loads arbitrary bytes as a container and exercises what loaded: every global is copied and
// finalised, dynamic arrays are resized, every procedure's code is decoded, the main procedure
// runs (twice, each run bounded in steps and stack), and the disassembly
// must assemble back to a container that disassembles to the same text; the bytes are also fed
// to the assembler as text. Aborts on any broken rule (a leak of value blocks, a failed round
// trip); the sanitizers catch everything else.
int fuzzLoadOne(const uint8_t* data, size_t size);

}  // namespace ostrel::vm::test
