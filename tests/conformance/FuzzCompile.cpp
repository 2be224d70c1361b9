// libFuzzer entry for the compiler (clang, -DOSTREL_FUZZ=ON, best with -DOSTREL_SANITIZE=ON): any
// text compiles or fails with messages, never crashes or hangs; what compiles passes the
// stack-balance check and runs (a bounded number of instructions) without crashing.
//   ostrel_compile_fuzz -max_len=262144 -dict=tests/conformance/fuzz.dict SEED_FOLDER
// (inputs that long are what reaches the nesting limits; tests/conformance/README.md has the full run)
#include <sys/resource.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <span>
#include <string_view>

#include "ScriptRun.h"
#include "ostrel/vm/StackCheck.h"

// The nesting limits must hold on a stack well below the usual 8 MB, with room to spare: the run
// lowers its own stack limit to this, so a reader that recurses without counting toward the limits
// overflows long before a script could reach it in a desktop process. The deepest nesting the
// compiler accepts needs about 2 MB in a sanitizer build.
constexpr rlim_t kFuzzStackBytes = rlim_t{4} << 20;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  rlimit stack{};
  if (getrlimit(RLIMIT_STACK, &stack) == 0 &&
      (stack.rlim_cur == RLIM_INFINITY || stack.rlim_cur > kFuzzStackBytes)) {
    stack.rlim_cur = kFuzzStackBytes;
    if (setrlimit(RLIMIT_STACK, &stack) != 0) std::perror("setrlimit(RLIMIT_STACK)");
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ostrel::conformance::CompileOutcome compiled = ostrel::conformance::compileScript(text);
  if (!compiled.Ok) return 0;
  const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(compiled.Container.data()),
                                       compiled.Container.size());
  const ostrel::vm::StackCheckReport balance = ostrel::vm::checkStackBalance(bytes, compiled.ReturnDepths);
  if (!balance.Ok()) {
    std::fprintf(stderr, "unbalanced code:\n%s\n", balance.Text().c_str());
    std::abort();
  }
  ostrel::conformance::runContainer(compiled.Container, [](const std::string&) {}, 20000);
  return 0;
}
