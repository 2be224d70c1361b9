// Element paths folded at translation (XPath in ExecInternal.h).
//
// A pointer chain (PushType p; SetPointer p, x; SetPointer p, p[i]...) whose base is a global or a
// frame slot of known type, and whose every step is a field, a constant element or an element
// numbered by an index of known small-integer type, always passes through the same types. So the
// fields and constant elements become byte offsets, and only the indexed steps are left for the
// run: no operand modes, no type dispatch, no by-reference slot for a read. Where a step would
// fail when it runs (a constant element past a static array's end, a record numbered by a
// variable, a by-reference value on the way), the chain is left as it was, and the run loop falls
// back to the unfolded sequence for anything the folded path does not find (an index out of
// range, a nil array), which then reports the error at its own position.
#include "ExecInternal.h"

namespace ostrel::vm {
namespace {

bool smallIntCode(const TPSTypeRec* t) { return t != nullptr && t->BaseType >= tcU8 && t->BaseType <= tcS32; }

// Builds a path while the chain's operands are walked in order.
class PathBuilder {
public:
  explicit PathBuilder(XPath& path) : path_(path) {}

  // The chain's base x (the source of the first SetPointer).
  bool base(const XOperand& x) {
    path_.offset = 0;
    path_.steps = 0;
    if (x.mode == XMode::Static && !x.isConst) {
      path_.base = x.base;
    } else if (x.mode == XMode::StackTyped) {
      path_.base.type = nullptr;
      path_.base.off = x.base.off;
    } else {
      return false;
    }
    type_ = x.base.type;
    return usable(type_);
  }

  // One step: element o (of the pointer) of what the path leads to so far.
  bool element(const XOperand& o) {
    switch (type_->BaseType) {
      case tcRecord: {
        const auto* rec = static_cast<const TPSTypeRec_Record*>(type_);
        if (o.mode != XMode::ElemConst || o.element >= rec->FieldTypes.size()) return false;
        addOffset(rec->FieldOffsets[o.element]);
        type_ = rec->FieldTypes[o.element];
        break;
      }
      case tcStaticArray: {
        const auto* a = static_cast<const TPSTypeRec_StaticArray*>(type_);
        if (o.mode == XMode::ElemConst) {
          if (o.element >= a->ElementCount) return false;
          addOffset(o.element * a->ElementType->Size);
        } else if (!indexed(o, a->ElementType->Size, a->ElementCount)) {
          return false;
        }
        type_ = a->ElementType;
        break;
      }
      case tcArray: {
        const auto* a = static_cast<const TPSTypeRec_Array*>(type_);
        if (!indexed(o, a->ElementType->Size, 0)) return false;
        type_ = a->ElementType;
        break;
      }
      default:
        return false;
    }
    return usable(type_);
  }

  void finish() { path_.type = type_; }

private:
  // A value the chain can pass through as it is: a by-reference value would be followed.
  static bool usable(const TPSTypeRec* t) {
    return t != nullptr && t->BaseType != tcPointer && t->BaseType != tcReturnAddress;
  }

  void addOffset(uint32_t bytes) {
    if (path_.steps == 0) path_.offset += bytes;
    else path_.step[path_.steps - 1].offset += bytes;
  }

  bool indexed(const XOperand& o, uint32_t size, uint32_t count) {
    if (path_.steps == std::size(path_.step)) return false;
    XPathStep s{};
    s.size = size;
    s.count = count;
    if (o.mode == XMode::ElemConst) {
      s.from = XIndexFrom::Constant;
      s.number = o.element;
    } else if (o.mode == XMode::ElemVar && o.indexCode != 0) {
      s.from = XIndexFrom::Slot;
      s.code = o.indexCode;
      s.off = o.index.off;
    } else if (o.mode == XMode::ElemVar && smallIntCode(o.index.type)) {
      s.from = XIndexFrom::Global;
      s.code = o.index.type->BaseType;
      s.addr = o.index.addr;
    } else {
      return false;
    }
    path_.step[path_.steps++] = s;
    return true;
  }

  XPath& path_;
  const TPSTypeRec* type_ = nullptr;
};

// Folds the chain of x (an ElementRead or PointerChain): its SetPointers, and for a read the
// element the operation after them reads. The path is built aside and stored only when whole.
bool fold(XIns& x) {
  const bool read = x.op == xElementRead;
  const XIns* chain = &x + 1;
  const size_t elements = size_t(x.sub) + (read ? 1 : 0);
  XPath path{};
  PathBuilder b(path);
  if (!b.base(chain->o[1])) return false;
  for (size_t k = 1; k <= elements; ++k)
    if (!b.element(chain[k].o[1])) return false;
  b.finish();
  x.path = path;
  x.op = read ? xElementFolded : xPointerFolded;
  return true;
}

// The type an instruction's destination has wherever it runs: a global's, a typed slot's, or an
// element of the folded pointer at frame offset p (whose target has the type `target`).
const TPSTypeRec* destinationType(const XOperand& d, uint32_t p, const TPSTypeRec* target) {
  if (d.mode == XMode::Static || d.mode == XMode::StackTyped) return d.base.type;
  if ((d.mode != XMode::ElemConst && d.mode != XMode::ElemVar) || d.base.type != nullptr || d.base.off != p)
    return nullptr;
  switch (target->BaseType) {
    case tcRecord: {
      const auto* rec = static_cast<const TPSTypeRec_Record*>(target);
      return d.mode == XMode::ElemConst && d.element < rec->FieldTypes.size() ? rec->FieldTypes[d.element] : nullptr;
    }
    case tcArray:
    case tcStaticArray: return static_cast<const TPSTypeRec_Array*>(target)->ElementType;
    default: return nullptr;
  }
}

// Writing a value of type t releases nothing but, at most, a string.
bool releasesNoArray(const TPSTypeRec* t) {
  return t != nullptr && (!t->Managed || t->BaseType == tcAnsiString || t->BaseType == tcWideString ||
                          t->BaseType == tcUnicodeString);
}

// Whether the pointer the folded chain at run[i] pushes may borrow (XPath::borrow): the
// instructions after the chain up to the Pop of the pointer run straight on and are pushes, pops,
// pointers made in slots pushed after it and operations whose destination releases no array.
bool borrowable(const XIns* run, size_t n, size_t i) {
  const XIns& x = run[i];
  const uint32_t p = run[i + 1].o[0].base.off;
  uint32_t depth = 1;
  for (size_t k = i + 2 + x.sub; k < n; ++k) {
    const XIns& y = run[k];
    switch (singleOp(y.op)) {
      case xPushType: ++depth; break;
      case xPop:
        if (--depth == 0) return true;
        break;
      case xSetPointer:
        // Only a pointer pushed after this one, and so popped before it, may be set from it.
        if (y.o[0].mode != XMode::StackLocal || int32_t(y.o[0].base.off) <= int32_t(p)) return false;
        break;
      case xAssign:
      case xCalc:
      case xCompare:
      case xSetFlag:
      case xInc:
      case xDec:
      case xBoolNot:
      case xNegate:
      case xIntNot:
        if (!releasesNoArray(destinationType(y.o[0], p, x.path.type))) return false;
        break;
      default: return false;
    }
  }
  return false;
}

}  // namespace

void foldElementPaths(TPSTranslatedProc& tp) {
  for (XRun& run : tp.runs) {
    for (size_t i = 0; i < run.count; ++i) {
      XIns& x = run.ins[i];
      if ((x.op == xElementRead || x.op == xPointerChain) && fold(x) && x.op == xPointerFolded)
        x.path.borrow = borrowable(run.ins.get(), run.count, i);
    }
  }
}

}  // namespace ostrel::vm
