#include "ostrel/vm/StackCheck.h"

#include <map>
#include <set>

#include "ostrel/vm/Instruction.h"

namespace ostrel::vm {
namespace {

constexpr int64_t kUnknown = -1;

// How many stack slots a call of the procedure reads: its parameters and, for a function, the
// result reference. Unknown for procedures bound by a special importer, whose declarations belong
// to the importer.
struct CalleeNeed {
  bool Known = false;
  uint32_t Slots = 0;
};

// An internal procedure's export declaration: "-1" or the result's type number, then one
// " @n" or " !n" per parameter.
CalleeNeed needOfExportDeclaration(std::string_view decl) {
  CalleeNeed need;
  if (decl.empty()) return need;
  const size_t firstSpace = decl.find(' ');
  const std::string_view result = decl.substr(0, firstSpace);
  need.Known = true;
  need.Slots = result == "-1" ? 0 : 1;
  for (size_t i = firstSpace; i != std::string_view::npos && i < decl.size(); i = decl.find(' ', i + 1)) {
    ++need.Slots;
  }
  return need;
}

// A host procedure's parameter-mode string: a result flag byte, then one 0/1 byte per parameter.
CalleeNeed needOfParameterModes(std::string_view modes) {
  CalleeNeed need;
  if (modes.empty()) return need;
  for (char c : modes) {
    if (c != 0 && c != 1) return need;  // "dll:...", "class:..." and the like
  }
  need.Known = true;
  need.Slots = static_cast<uint32_t>(modes.size() - 1) + (modes[0] == 1 ? 1 : 0);
  return need;
}

struct ProcInfo {
  bool External = false;
  std::string Name;
  std::span<const uint8_t> Code;
  CalleeNeed Need;
};

class Collector final : public ContainerVisitor {
public:
  std::vector<TypeShape> shapes;
  std::vector<ProcInfo> procs;

  ContainerError OnType(const TypeEntry& e) override {
    shapes.push_back({e.Code, e.Code == tcSet ? (e.BitCount + 7) / 8 : 0});
    return {};
  }
  ContainerError OnProc(const ProcEntry& e) override {
    ProcInfo p;
    p.External = e.External;
    if (e.External) {
      p.Name = e.Name.empty() ? std::string(e.Declaration) : std::string(e.Name);
      if (e.HasDeclaration) p.Need = needOfParameterModes(e.Declaration);
    } else {
      p.Code = e.Code;
      if (e.HasExport) {
        p.Name = std::string(e.ExportName);
        p.Need = needOfExportDeclaration(e.ExportDeclaration);
      }
    }
    if (p.Name.empty()) p.Name = "proc " + std::to_string(e.Index);
    procs.push_back(std::move(p));
    return {};
  }
  ContainerError OnAttribute(const AttributeEntry&) override { return {}; }
  ContainerError OnVar(const VarEntry&) override { return {}; }
};

class ProcChecker {
public:
  ProcChecker(uint32_t procNo, const std::vector<ProcInfo>& procs,
              std::span<const TypeShape> shapes, uint32_t returnDepth,
              std::vector<StackIssue>& issues)
      : procNo_(procNo), procs_(procs), shapes_(shapes), returnDepth_(returnDepth),
        issues_(issues), code_(procs[procNo].Code) {}

  void Run() {
    if (!Decode()) return;
    Reach(0, 0, 0);
    while (!work_.empty()) {
      const size_t i = work_.back();
      work_.pop_back();
      Step(i);
    }
  }

private:
  void Issue(uint32_t pos, std::string text) {
    issues_.push_back({procNo_, procs_[procNo_].Name, pos, std::move(text)});
  }

  // Splits the code into its instructions; false (after a finding) when some byte does not decode.
  bool Decode() {
    uint32_t pos = 0;
    while (pos < code_.size()) {
      DecodedInstruction ins;
      if (decodeInstruction(code_, pos, shapes_, ins) != DecodeError::None) {
        Issue(pos, "the instruction does not decode");
        return false;
      }
      index_.emplace(pos, instructions_.size());
      if (ins.Op == opPushTry) {
        const int64_t end = ins.Try[3] == kTryAbsent
                                ? int64_t(code_.size())
                                : int64_t(pos) + ins.Length + int64_t(int32_t(ins.Try[3]));
        tries_.push_back({pos, end, instructions_.size()});
      }
      instructions_.push_back(ins);
      pos += ins.Length;
    }
    depth_.assign(instructions_.size(), kUnknown);
    return true;
  }

  // The instruction `target` is reached from the instruction at `from` with `depth`.
  void Reach(uint32_t from, int64_t target, int64_t depth) {
    if (target < 0 || target >= static_cast<int64_t>(code_.size())) {
      Issue(from, "leads to position " + std::to_string(target) + ", outside the code (" +
                      std::to_string(code_.size()) + " bytes)");
      return;
    }
    const auto it = index_.find(static_cast<uint32_t>(target));
    if (it == index_.end()) {
      Issue(from, "leads to position " + std::to_string(target) + ", inside an instruction");
      return;
    }
    int64_t& known = depth_[it->second];
    if (known == kUnknown) {
      known = depth;
      work_.push_back(it->second);
    } else if (known != depth && mismatchReported_.insert(it->second).second) {
      Issue(static_cast<uint32_t>(target),
            "reached with stack depth " + std::to_string(known) + " and with depth " +
                std::to_string(depth) + " (from position " + std::to_string(from) + ")");
    }
  }

  void Step(size_t i) {
    const DecodedInstruction& ins = instructions_[i];
    const int64_t before = depth_[i];
    const int64_t next = int64_t(ins.Position) + ins.Length;
    const uint8_t facts = opcodeInfo(ins.Op).facts;
    int64_t after = before;
    switch (ins.Op) {
      case opPush:
      case opPushVar:
      case opPushType:
        ++after;
        break;
      case opPop:
      case opPopGoto:
        --after;
        break;
      case opPop2Goto:
        after -= 2;
        break;
      case opLeave:
        after = DepthAfterLeave(ins, before);
        break;
      case opCall:
        CheckCall(ins, before);
        break;
      case opReturn: {
        const int64_t expected = ReturnDepthAt(ins.Position);
        if (before != expected) {
          Issue(ins.Position, "returns with stack depth " + std::to_string(before) + ", expected " +
                                  std::to_string(expected));
        }
        break;
      }
      case opPushTry:
        for (uint32_t part : ins.Try) {
          if (part != kTryAbsent) Reach(ins.Position, next + int64_t(int32_t(part)), before);
        }
        break;
      default:
        break;
    }
    if (after < 0) {
      Issue(ins.Position, std::string(opcodeName(ins.Op)) + " at stack depth " +
                              std::to_string(before) + " takes the depth below zero");
      return;
    }
    if (facts & kFactJumps) Reach(ins.Position, next + ins.Offset, after);
    if (facts & kFactEndsFlow) return;
    if (next >= static_cast<int64_t>(code_.size())) {
      Issue(ins.Position, "the code runs past its end");
      return;
    }
    Reach(ins.Position, next, after);
  }

  // The depth an opReturn must find: the routine's declared locals, or inside try blocks the depth
  // the innermost block was entered with. Its finally parts run with the slots that were alive at
  // its opPushTry, so the temporaries pushed before it must stay; the ones pushed inside it are
  // released like anywhere else.
  int64_t ReturnDepthAt(uint32_t pos) const {
    const TryRange* innermost = nullptr;
    for (const TryRange& t : tries_) {
      if (t.Start <= pos && int64_t(pos) < t.End && (innermost == nullptr || t.Start > innermost->Start)) {
        innermost = &t;
      }
    }
    if (innermost == nullptr || depth_[innermost->Instruction] == kUnknown) return returnDepth_;
    return depth_[innermost->Instruction];
  }

  // Leaving try blocks drops the call stack to what it held when the outermost block left was
  // entered (its opPushTry's depth); a leave that leaves no block is a plain jump. A block holds
  // the positions from its opPushTry up to its end; a target at the opPushTry itself enters the
  // block anew, so it is outside.
  int64_t DepthAfterLeave(const DecodedInstruction& ins, int64_t before) const {
    const int64_t target = int64_t(ins.Position) + ins.Length + ins.Offset;
    const TryRange* outermost = nullptr;
    for (const TryRange& t : tries_) {
      const bool holdsLeave = t.Start <= ins.Position && int64_t(ins.Position) < t.End;
      const bool holdsTarget = t.Start < target && target < t.End;
      if (holdsLeave && !holdsTarget && (outermost == nullptr || t.Start < outermost->Start)) {
        outermost = &t;
      }
    }
    if (outermost == nullptr || depth_[outermost->Instruction] == kUnknown) return before;
    return depth_[outermost->Instruction];
  }

  void CheckCall(const DecodedInstruction& ins, int64_t depth) {
    if (ins.Index >= procs_.size()) {
      Issue(ins.Position, "calls procedure " + std::to_string(ins.Index) + " of " +
                              std::to_string(procs_.size()));
      return;
    }
    const ProcInfo& callee = procs_[ins.Index];
    if (callee.Need.Known && depth < int64_t(callee.Need.Slots)) {
      Issue(ins.Position, "calls " + callee.Name + ", which takes " +
                              std::to_string(callee.Need.Slots) + " stack slots, at depth " +
                              std::to_string(depth));
    }
  }

  uint32_t procNo_;
  const std::vector<ProcInfo>& procs_;
  std::span<const TypeShape> shapes_;
  int64_t returnDepth_;
  std::vector<StackIssue>& issues_;
  std::span<const uint8_t> code_;
  struct TryRange {
    uint32_t Start;      // the opPushTry's position
    int64_t End;         // its end position (the code's end when absent)
    size_t Instruction;  // the opPushTry's number
  };

  std::vector<DecodedInstruction> instructions_;
  std::vector<TryRange> tries_;
  std::map<uint32_t, size_t> index_;  // instruction position -> number
  std::vector<int64_t> depth_;        // before each instruction; kUnknown until reached
  std::vector<size_t> work_;
  std::set<size_t> mismatchReported_;
};

}  // namespace

std::string StackIssue::Describe() const {
  return ProcName + " at " + std::to_string(Pos) + ": " + Text;
}

std::string StackCheckReport::Text() const {
  std::string text;
  if (Format) text += "format error " + exceptionToString(Format.Code, Format.Param) + "\n";
  for (const StackIssue& issue : Issues) text += issue.Describe() + "\n";
  return text;
}

StackCheckReport checkStackBalance(std::span<const uint8_t> container,
                                   const ReturnDepths& returnDepths) {
  StackCheckReport report;
  Collector collected;
  report.Format = readContainer(container, collected);
  if (report.Format) return report;
  for (uint32_t p = 0; p < collected.procs.size(); ++p) {
    if (collected.procs[p].External) continue;
    const uint32_t expected = p < returnDepths.size() ? returnDepths[p] : 0;
    ProcChecker(p, collected.procs, collected.shapes, expected, report.Issues).Run();
  }
  return report;
}

}  // namespace ostrel::vm
