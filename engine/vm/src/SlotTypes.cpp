// The types of a frame's own slots, known at translation (rule 4 of ExecInternal.h).
//
// A walk over the translated instructions from the entry carries the shape of the stack above
// the frame base: which slots are there and, where the code pushed them with PushType, their
// types. Every instruction is walked once; another path into it must bring the same shape, or
// the procedure is left as it is. So is a procedure with exception blocks or opLeave (an error
// cuts the stack back to a block's depth, wherever the code was), and code that pops more than
// it pushed (it fails when it runs).
#include <deque>
#include <unordered_map>
#include <vector>

#include "ExecInternal.h"

namespace ostrel::vm {
namespace {

// A stack shape as a list from the top: one node per slot, shared by every shape above it.
struct Shape {
  const TPSTypeRec* type;  // nullptr: a slot of a type only known when it runs (Push, PushVar)
  const Shape* below;
  uint32_t depth;  // slots from the frame base up to this one
};

bool sameShape(const Shape* a, const Shape* b) {
  for (; a != b; a = a->below, b = b->below)
    if (a == nullptr || b == nullptr || a->depth != b->depth || a->type != b->type) return false;
  return true;
}

class ShapeWalk {
public:
  // False where a path disagrees or the procedure is of a kind left alone.
  bool walk(const XIns* entry) {
    pending_.push_back({entry, nullptr});
    while (!pending_.empty()) {
      auto [x, shape] = pending_.back();
      pending_.pop_back();
      if (!follow(x, shape)) return false;
    }
    return true;
  }

  // The shape the walk found at x (a miss: x is not reached from the entry).
  bool shapeAt(const XIns* x, const Shape*& shape) const {
    const auto it = at_.find(x);
    if (it == at_.end()) return false;
    shape = it->second;
    return true;
  }

private:
  // Walks from x, entered with `shape`, to where the flow ends or meets a walked instruction.
  bool follow(const XIns* x, const Shape* shape) {
    while (true) {
      const auto [it, first] = at_.emplace(x, shape);
      if (!first) return sameShape(it->second, shape);
      switch (singleOp(x->op)) {
        case xPushType: shape = push(shape, x->type); break;
        case xPush:
        case xPushVar: shape = push(shape, nullptr); break;
        case xPop:
          if ((shape = pop(shape)) == nullptr && failed_) return false;
          break;
        case xPopGoto:
        case xPop2Goto:
          shape = pop(shape);
          if (x->op == xPop2Goto && !failed_) shape = pop(shape);
          if (failed_) return false;
          x = x->target;
          continue;
        case xGoto:
        case xLink:
          x = x->target;
          continue;
        case xCondGoto:
        case xCondNotGoto:
        case xFlagGoto: pending_.push_back({x->target, shape}); break;
        case xReturn:
        case xFail:
        case xInvalidOpcode:
        case xOutOfRange: return true;
        case xAssign:
        case xCalc:
        case xCall:
        case xCallExternal:
        case xCallVar:
        case xCompare:
        case xSetPointer:
        case xSetPointerToCopy:
        case xBoolNot:
        case xNegate:
        case xIntNot:
        case xInc:
        case xDec:
        case xSetFlag:
        case xNop: break;
        default: return false;  // exception blocks, opLeave
      }
      ++x;
    }
  }

  const Shape* push(const Shape* below, const TPSTypeRec* type) {
    return &nodes_.emplace_back(Shape{type, below, below == nullptr ? 1 : below->depth + 1});
  }

  const Shape* pop(const Shape* shape) {
    if (shape == nullptr) {
      failed_ = true;
      return nullptr;
    }
    return shape->below;
  }

  std::deque<Shape> nodes_;
  std::unordered_map<const XIns*, const Shape*> at_;
  std::vector<std::pair<const XIns*, const Shape*>> pending_;
  bool failed_ = false;
};

// The type the frame slot at `off` has in `shape`, when it is known and needs no following.
const TPSTypeRec* slotType(uint32_t off, const Shape* shape) {
  if (int32_t(off) <= 0) return nullptr;  // a parameter or the return address: pushed by the caller
  for (; shape != nullptr; shape = shape->below) {
    if (shape->depth == off) {
      const TPSTypeRec* t = shape->type;
      return t != nullptr && t->BaseType != tcPointer && t->BaseType != tcReturnAddress ? t : nullptr;
    }
    if (shape->depth < off) break;
  }
  return nullptr;
}

}  // namespace

void typeFrameSlots(TPSTranslatedProc& tp) {
  if (tp.entry == nullptr) return;
  ShapeWalk w;
  if (!w.walk(tp.entry)) return;
  for (XRun& run : tp.runs) {
    for (size_t i = 0; i < run.count; ++i) {
      XIns& x = run.ins[i];
      const Shape* shape;
      if (x.op == xPushTry || !w.shapeAt(&x, shape)) continue;
      for (uint8_t k = 0; k < x.count && k < 3; ++k) {
        XOperand& o = x.o[k];
        if (o.mode == XMode::StackLocal) {
          if (const TPSTypeRec* t = slotType(o.base.off, shape)) {
            o.mode = XMode::StackTyped;
            o.base.type = t;
            tp.slotsTyped = true;
          }
        } else if ((o.mode == XMode::ElemVar || o.mode == XMode::ElemStatic) && o.index.type == nullptr) {
          const TPSTypeRec* t = slotType(o.index.off, shape);
          if (t != nullptr && t->BaseType >= tcU8 && t->BaseType <= tcS32) {
            o.indexCode = t->BaseType;
            tp.slotsTyped = true;
          }
        }
      }
    }
  }
}

void untypeFrameSlots(TPSTranslatedProc& tp) {
  for (XRun& run : tp.runs) {
    for (size_t i = 0; i < run.count; ++i) {
      XIns& x = run.ins[i];
      // A folded path may rest on typed slots (its base, its indexes).
      if (x.op == xElementFolded) x.op = xElementRead;
      else if (x.op == xPointerFolded) x.op = xPointerChain;
      if (!tp.slotsTyped || x.op == xPushTry) continue;
      for (uint8_t k = 0; k < x.count && k < 3; ++k) {
        XOperand& o = x.o[k];
        o.indexCode = 0;
        if (o.mode != XMode::StackTyped) continue;
        o.mode = XMode::StackLocal;
        o.base.type = nullptr;
      }
    }
  }
  tp.slotsTyped = false;
}

}  // namespace ostrel::vm
