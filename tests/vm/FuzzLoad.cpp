#include "FuzzLoad.h"

#include <cstdlib>
#include <new>
#include <span>
#include <string_view>
#include <vector>

#include "ostrel/vm/Assembler.h"
#include "ostrel/vm/Disassembler.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Instruction.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm::test {
namespace {

// Values and elements above this size are not copied or resized: the point is the operations,
// not the memory, and a fuzz run must stay fast.
constexpr uint32_t kMaxExercisedSize = 1 << 20;

bool hostCall(TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) { return true; }
bool importAny(TPSExec&, TPSExternalProcRec& proc, void*) {
  proc.CallHandler = hostCall;
  return proc.Declaration.size() % 2 == 0;  // some bind, some do not
}

void check(bool ok) {
  if (!ok) std::abort();
}

void registerHost(TPSExec& exec) {
  for (const char* name : {"A", "B", "WRITELN", "INTTOSTR", "KNOWN"}) exec.RegisterHostProc(name, hostCall);
  exec.RegisterSpecialImporter("dll", importAny);
  exec.RegisterSpecialImporter("", importAny);
  exec.RegisterAttributeType("DOC", [](TPSExec& e, std::string_view, TPSRuntimeAttribute& a, size_t) {
    if (a.Values.size() == 3) {
      e.SetException(erCustomError, "three values refused");
      return false;
    }
    return true;
  });
}

void exerciseValues(TPSExec& exec) {
  for (size_t i = 0; i < exec.GlobalCount(); ++i) {
    Slot* s = exec.GlobalVarSlot(i);
    const TPSTypeRec* t = s->Type;
    if (t->Size > kMaxExercisedSize) continue;
    try {
      if (t->BaseType == tcArray) {
        const auto* elem = static_cast<const TPSTypeRec_Array*>(t)->ElementType;
        if (elem->Size <= kMaxExercisedSize) setArrayLength(s->value(), t, 3);
      }
      void* copy = allocValue(t);
      copyValues(copy, s->value(), t);
      copyValues(s->value(), s->value(), t);
      if (t->BaseType == tcArray) setArrayLength(copy, t, 1);
      freeValue(copy, t);
    } catch (const std::bad_alloc&) {
      // Out Of Memory is an allowed outcome.
    }
  }
  exec.ResetGlobals();
}

void decodeAllCode(TPSExec& exec) {
  std::vector<TypeShape> shapes;
  for (size_t i = 0; i < exec.TypeCount(); ++i) {
    const TPSTypeRec* t = exec.TypeAt(i);
    shapes.push_back({t->BaseType, t->BaseType == tcSet ? t->Size : 0});
  }
  for (size_t p = 0; p < exec.ProcCount(); ++p) {
    if (exec.ProcAt(p)->IsExternal()) continue;
    const auto* proc = static_cast<const TPSInternalProcRec*>(exec.ProcAt(p));
    const std::span<const uint8_t> code(proc->Code.get(), proc->CodeLength);
    DecodedInstruction ins;
    for (uint32_t pos = 0; pos < code.size(); pos += ins.Length) {
      if (decodeInstruction(code, pos, shapes, ins) != DecodeError::None) break;
      check(ins.Length > 0 && pos + ins.Length <= code.size());
    }
  }
}

// Runs the loaded code twice (the second run starts afresh whatever the first left) with a
// bound on the steps and a small call stack, so that no input can hang or exhaust the fuzzer.
constexpr uint32_t kMaxSteps = 20000;
constexpr uint64_t kFuzzStackLimit = 1 << 20;

void runBounded(TPSExec& exec) {
  exec.CallStack().SetLimit(kFuzzStackLimit);
  uint32_t steps = 0;
  exec.SetInstructionHook([&steps](TPSExec& e) {
    if (++steps >= kMaxSteps) e.RequestStop();
  });
  for (int run = 0; run < 2; ++run) {
    steps = 0;
    const bool ok = exec.Run();
    check(!ok || exec.ExceptionCode() == ErNoError);
    check(exec.Status() == stLoaded || exec.Status() == stPaused);
  }
  exec.RequestStop();
  check(exec.Status() == stLoaded && exec.CallStack().Count() == 0);
}

bool load(std::string_view bytes) {
  const int64_t before = liveValueBlocks();
  bool loaded;
  {
    TPSExec exec;
    registerHost(exec);
    loaded = exec.LoadContainer(bytes);
    check(loaded == (exec.ExceptionCode() == ErNoError));
    if (loaded) {
      exerciseValues(exec);
      decodeAllCode(exec);
      runBounded(exec);
    } else {
      check(exec.Status() == stNotLoaded && exec.GlobalCount() == 0);
    }
  }
  check(liveValueBlocks() == before);
  return loaded;
}

}  // namespace

int fuzzLoadOne(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  assemble(bytes);  // the same bytes as assembler text: refused or assembled, never a crash
  const bool loaded = load(bytes);

  const Disassembly d = disassemble(std::span(data, size));
  if (d.Error) {
    check(!loaded);
    return 0;
  }
  const Assembly again = assemble(d.Text);
  check(again.Ok);
  const Disassembly d2 = disassemble(
      std::span(reinterpret_cast<const uint8_t*>(again.Bytes.data()), again.Bytes.size()));
  check(!d2.Error && d2.Text == d.Text);
  if (loaded) check(load(again.Bytes));
  return 0;
}

}  // namespace ostrel::vm::test
