// The comparison rules (opCompare).
#include <cstring>

#include "ValueOps.h"
#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"
#include "ostrel/vm/VariantOps.h"

namespace ostrel::vm {
namespace {

// Groups type codes that share a comparison rule. Other is compared only against its own type
// code, or through the variant rules.
enum class Kind { Integer, Real, Currency, Char, Text, Other };

Kind kindOf(TypeCode c) {
  switch (c) {
    case tcU8:
    case tcS8:
    case tcU16:
    case tcS16:
    case tcU32:
    case tcS32:
    case tcS64: return Kind::Integer;
    case tcSingle:
    case tcDouble:
    case tcExtended: return Kind::Real;
    case tcCurrency: return Kind::Currency;
    case tcChar:
    case tcWideChar: return Kind::Char;
    case tcAnsiString:
    case tcPChar:
    case tcWideString:
    case tcUnicodeString: return Kind::Text;
    default: return Kind::Other;
  }
}

bool isWide(TypeCode c) { return c == tcWideChar || c == tcWideString || c == tcUnicodeString; }

// -1, 0, 1 as <, =, >.
template <class T>
int order(const T& a, const T& b) {
  // Uses nothing but <, so a NaN on either side would come out as 0, meaning equal. compareValues
  // filters NaN out before calling this.
  return a < b ? -1 : b < a ? 1 : 0;
}

// Leaves out untouched and returns false for an operator that is not an ordering. The callers
// ignore that result, relying on compareValues to have handled cmpIn and cmpIs first.
bool fromOrder(uint8_t op, int c, bool& out) {
  switch (op) {
    case cmpGE: out = c >= 0; return true;
    case cmpLE: out = c <= 0; return true;
    case cmpGT: out = c > 0; return true;
    case cmpLT: out = c < 0; return true;
    case cmpNE: out = c != 0; return true;
    case cmpEQ: out = c == 0; return true;
    default: return false;
  }
}

// Identity only: = and <>.
TIFException identity(uint8_t op, bool same, bool& out) {
  if (op == cmpEQ) out = same;
  else if (op == cmpNE) out = !same;
  else return ErTypeMismatch;
  return ErNoError;
}

// For sets, >= means the left contains the right and <= the reverse; strict < and > are a type
// mismatch. With l = 0111 and r = 0101 the common bits are 0101, which equals r but not l, so >=
// is true and <= is false.
TIFException setCompare(uint8_t op, const uint8_t* l, const uint8_t* r, uint32_t bytes, bool& out) {
  bool equal = true, lContainsR = true, rContainsL = true;
  for (uint32_t i = 0; i < bytes; ++i) {
    equal = equal && l[i] == r[i];
    lContainsR = lContainsR && (l[i] & r[i]) == r[i];
    rContainsL = rContainsL && (l[i] & r[i]) == l[i];
  }
  switch (op) {
    case cmpEQ: out = equal; return ErNoError;
    case cmpNE: out = !equal; return ErNoError;
    case cmpGE: out = lContainsR; return ErNoError;
    case cmpLE: out = rContainsL; return ErNoError;
    default: return ErTypeMismatch;
  }
}

TIFException variantCompareTo(uint8_t op, const void* l, const TPSTypeRec* lt, const void* r,
                              const TPSTypeRec* rt, bool& out) {
  // Both start zeroed because Cleanup clears both on every return, even when the first conversion
  // fails and the second is not attempted.
  Variant lv{}, rv{};
  struct Cleanup {
    Variant* a;
    Variant* b;
    ~Cleanup() {
      variantClear(a);
      variantClear(b);
    }
  } cleanup{&lv, &rv};
  if (!toVariant(&lv, l, lt) || !toVariant(&rv, r, rt)) return ErTypeMismatch;
  const VariantOrder o = variantCompare(&lv, &rv);
  if (o == VariantOrder::Unordered) {
    out = op == cmpNE;
    return ErNoError;
  }
  // The cast relies on VariantOrder having the same signs as order(): negative for less, zero for
  // equal, positive for greater.
  fromOrder(op, int(o), out);
  return ErNoError;
}

TIFException membership(TPSExec& exec, const void* l, const TPSTypeRec* lt, const void* r,
                        const TPSTypeRec* rt, bool& out) {
  if (rt->BaseType == tcSet) {
    int64_t e;
    if (!getOrdinal(l, lt, e)) return ErTypeMismatch;
    // An element outside the set's range is simply not a member.
    const auto bits = static_cast<const TPSTypeRec_Set*>(rt)->BitCount;
    const auto* set = static_cast<const uint8_t*>(r);
    // The range test comes first so that no byte beyond the set is read. Element 10 is looked up
    // in byte 1 (10 >> 3), bit 2 (10 & 7).
    out = e >= 0 && e < int64_t(bits) && (set[e >> 3] >> (e & 7)) & 1;
    return ErNoError;
  }
  if (rt->BaseType == tcArray &&
      static_cast<const TPSTypeRec_Array*>(rt)->ElementType->BaseType == tcVariant) {
    const auto* b = load<const ArrayBlock*>(r);
    // A null block is an empty array, so the answer is false rather than an error.
    const int64_t n = b == nullptr ? 0 : b->length();
    out = false;
    // Each element goes back through compareValues as cmpEQ against a variant, so the variant
    // equality rules decide. The loop ends at the first match or the first error.
    for (int64_t i = 0; i < n && !out; ++i) {
      const TIFException e =
          compareValues(exec, cmpEQ, l, lt, b->data() + sizeof(Variant) * size_t(i), variantType(), out);
      if (e != ErNoError) return e;
    }
    return ErNoError;
  }
  return ErTypeMismatch;
}

TIFException instanceOf(TPSExec& exec, const void* l, const TPSTypeRec* lt, const void* r,
                        const TPSTypeRec* rt, bool& out) {
  if (lt->BaseType != tcClass || rt->BaseType != tcU32) return ErTypeMismatch;
  // The right operand is a type index held in a tcU32 value, not a class reference. It must
  // resolve to a class type; once it does, a null object or an absent object model simply gives
  // false.
  const TPSTypeRec* target = exec.TypeAt(load<uint32_t>(r));
  if (target == nullptr || target->BaseType != tcClass) return ErTypeMismatch;
  void* object = load<void*>(l);
  ObjectModel* model = exec.GetObjectModel();
  out = object != nullptr && model != nullptr &&
        model->IsInstanceOf(object, static_cast<const TPSTypeRec_Class*>(target)->ClassName);
  return ErNoError;
}

}  // namespace

// Picks the rule by operator first, then by operand types. The order matters: each later test
// assumes that the earlier ones have taken their cases away. The value in out is meaningful only
// when ErNoError is returned.
TIFException compareValues(TPSExec& exec, uint8_t op, const void* l, const TPSTypeRec* lt,
                           const void* r, const TPSTypeRec* rt, bool& out) {
  if (op > cmpIs) return erInvalidOpcodeParameter;
  if (op == cmpIn) return membership(exec, l, lt, r, rt, out);
  if (op == cmpIs) return instanceOf(exec, l, lt, r, rt, out);
  const TypeCode lc = lt->BaseType, rc = rt->BaseType;
  // Must precede the grouping below: a variant falls under Kind::Other there, and pairing it with
  // another type would be rejected as a mismatch.
  if (lc == tcVariant || rc == tcVariant) return variantCompareTo(op, l, lt, r, rt, out);

  const Kind lk = kindOf(lc), rk = kindOf(rc);
  const bool lNumber = lk == Kind::Integer || lk == Kind::Real || lk == Kind::Currency;
  const bool rNumber = rk == Kind::Integer || rk == Kind::Real || rk == Kind::Currency;
  if (lNumber && rNumber) {
    int c;
    if (lk == Kind::Integer && rk == Kind::Integer) {
      // Integer pairs stay out of double, which cannot tell 2^53 from 2^53 + 1. Currency pairs are
      // likewise compared by their stored 64-bit integers; any other mix of numbers goes through
      // double.
      c = order(readInteger(l, lt), readInteger(r, rt));
    } else if (lk == Kind::Currency && rk == Kind::Currency) {
      c = order(load<int64_t>(l), load<int64_t>(r));
    } else {
      const double a = readReal(l, lt), b = readReal(r, rt);
      if (a != a || b != b) {  // NaN: only <> holds
        out = op == cmpNE;
        return ErNoError;
      }
      c = order(a, b);
    }
    fromOrder(op, c, out);
    return ErNoError;
  }
  if (lk == Kind::Char && rk == Kind::Char) {
    fromOrder(op, order(readInteger(l, lt), readInteger(r, rt)), out);
    return ErNoError;
  }
  if ((lk == Kind::Char || lk == Kind::Text) && (rk == Kind::Char || rk == Kind::Text)) {
    int c;
    // One wide side is enough to have both read as Unicode. The branch below compares two
    // AnsiStrings through views, and the last one covers the remaining narrow mixes.
    if (isWide(lc) || isWide(rc)) {
      c = order(readUnicode(l, lt), readUnicode(r, rt));
    } else if (lc == tcAnsiString && rc == tcAnsiString) {
      c = ansiView(l).compare(ansiView(r));
      c = c < 0 ? -1 : c > 0 ? 1 : 0;
    } else {
      c = readAnsi(l, lt).compare(readAnsi(r, rt));
      c = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    fromOrder(op, c, out);
    return ErNoError;
  }
  // From here on both sides must have the same type code, so the switch needs to look only at lc.
  if (lc != rc) return ErTypeMismatch;
  switch (lc) {
    case tcSet:
      // setCompare reads lt->Size bytes from both sides, so sets of different sizes have to be
      // refused first.
      if (lt->Size != rt->Size) return ErTypeMismatch;
      return setCompare(op, static_cast<const uint8_t*>(l), static_cast<const uint8_t*>(r), lt->Size, out);
    case tcClass:
    case tcInterface:
    case tcArray:
      // Compares the stored pointers, not what they point to: two separate arrays with equal
      // elements are not equal.
      return identity(op, load<void*>(l) == load<void*>(r), out);
    case tcProcPtr:
      return identity(op, std::memcmp(l, r, sizeof(ProcPtrValue)) == 0, out);
    default:
      return ErTypeMismatch;
  }
}

}  // namespace ostrel::vm
