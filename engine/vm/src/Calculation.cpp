// The calculation rules (opCalc) and the in-place unary operations.
//
// Integer arithmetic never traps: codes 1 to 6 compute on 32 bits (signed codes sign-extended,
// unsigned ones zero-extended) and store the result in the destination's width; tcS64 computes on
// 64 bits. Overflow wraps, MinInt div -1 is MinInt and MinInt mod -1 is 0, division by zero is
// "divide by Zero", shifts are logical and a count at or past 32 (64) bits gives 0.
#include <cmath>
#include <cstring>

#include "ValueOps.h"
#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Utf.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"
#include "ostrel/vm/VariantOps.h"

namespace ostrel::vm {
namespace {

// Applies binary operators and unary operations in place to typed VM values, reading and writing
// the destination's bytes directly. calcValue picks the rules by the destination's type code,
// converts the right operand to suit, and passes currency, strings, sets and class casts to
// helpers; unaryValue does the same for a single operand. Failures take two routes: an unsupported
// pairing or failed arithmetic comes back as a TIFException code, while an operand that will not
// convert throws ValueError. Numeric branches store only after the calculation succeeds, so the
// destination keeps its old value on error.
[[noreturn]] void conversionFailed() { throw ValueError(kTypeMismatchText); }

bool isSignedCode(TypeCode c) { return c == tcS8 || c == tcS16 || c == tcS32; }

// A value of codes 1 to 6 widened to 32 bits by its signedness.
uint32_t widen32(int64_t v, TypeCode c) {
  // Signed codes pass through their narrow signed type first, which copies the sign bit upward:
  // byte 0xFF becomes 0xFFFFFFFF as tcS8 but 0x000000FF as tcU8.
  switch (c) {
    case tcU8: return uint8_t(v);
    case tcS8: return uint32_t(int32_t(int8_t(v)));
    case tcU16: return uint16_t(v);
    case tcS16: return uint32_t(int32_t(int16_t(v)));
    default: return uint32_t(v);
  }
}

TIFException currencyCalc(uint8_t op, void* dst, const void* src, const TPSTypeRec* st) {
  const int64_t a = load<int64_t>(dst);
  int64_t r = 0;
  if (op == calcAdd || op == calcSub) {
    int64_t b;
    if (!getCurrency(src, st, b)) conversionFailed();
    // Sums are exact 64-bit integer arithmetic on the stored values, and overflow is reported here
    // instead of wrapping as it does for integers.
    if (op == calcAdd ? __builtin_add_overflow(a, b, &r) : __builtin_sub_overflow(a, b, &r))
      return ErMathError;
  } else if (op == calcMul || op == calcDiv) {
    // The factor is read as a plain real, not as currency, so the destination's fixed scale
    // carries through: a stored 25000 times 1.5 gives a stored 37500.
    double b;
    if (!getReal(src, st, b)) conversionFailed();
    double x;
    const TIFException e = realCalc(op, double(a), b, x);
    if (e != ErNoError) return e;
    x = std::nearbyint(x);
    // The upper bound is exclusive because 2^63 exists as a double but not as an int64_t. The
    // negated test also rejects NaN, for which both comparisons are false; casting such values
    // would be undefined.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return ErMathError;
    r = int64_t(x);
  } else {
    return ErTypeMismatch;
  }
  store(dst, r);
  return ErNoError;
}

TIFException stringCalc(TPSExec& exec, uint8_t op, void* dst, const TPSTypeRec* dt,
                        const void* src, const TPSTypeRec* st) {
  if (op != calcAdd) return ErTypeMismatch;
  switch (dt->BaseType) {
    case tcAnsiString: {
      std::string tail;
      std::string_view add;
      if (st->BaseType == tcAnsiString) {
        add = ansiView(src);
      } else {
        if (!getAnsi(src, st, tail)) conversionFailed();
        add = tail;
      }
      // Nothing to append: the destination keeps its block, shared or not, and no new one is
      // allocated.
      if (add.empty()) return ErNoError;
      // Appending to a string held only here grows its block in place (amortised, so building a
      // text piece by piece is linear); a shared block is copied first.
      AnsiBlock* b = stringRef<char>(dst);
      // The address test catches a string appended to itself, where growing the block could move
      // the bytes that add still views.
      if (b != nullptr && b->RefCount == 1 && static_cast<const void*>(add.data()) != b->data()) {
        appendAnsi(dst, add);
      } else {
        // Joined straight into the new block: the sum exists once, never also as a working copy.
        const std::string_view head = ansiView(dst);
        checkJoinedLength<char>(head.size(), add.size());
        AnsiBlock* joined = newAnsiBlock(head.size() + add.size());
        // An empty head may have a null data pointer, which memcpy must not be given even for zero
        // bytes; add is known to be non-empty here.
        if (!head.empty()) std::memcpy(joined->data(), head.data(), head.size());
        std::memcpy(joined->data() + head.size(), add.data(), add.size());
        store(dst, joined);
        // Released last, since head and possibly add view this block until both copies are done.
        releaseString(b);
      }
      return ErNoError;
    }
    case tcPChar: {
      std::string tail;
      if (!getAnsi(src, st, tail)) conversionFailed();
      std::string text = readAnsi(dst, dt);
      checkJoinedLength<char>(text.size(), tail.size());
      text += tail;
      // The local text dies on return, so the stored pointer has to come from the executor's
      // interned copy.
      store<const char*>(dst, exec.InternPChar(text));
      return ErNoError;
    }
    default: {
      std::u16string tail;
      std::u16string_view add;
      if (st->BaseType == tcWideString || st->BaseType == tcUnicodeString) {
        add = unicodeView(src);
      } else {
        if (!getUnicode(src, st, tail)) conversionFailed();
        add = tail;
      }
      checkJoinedLength<char16_t>(unicodeView(dst).size(), add.size());
      // The sum is built in a separate buffer, so add may view the destination's own text until
      // setUnicode replaces it.
      std::u16string text(unicodeView(dst));
      text += add;
      setUnicode(dst, text);
      return ErNoError;
    }
  }
}

TIFException setCalc(uint8_t op, void* dst, const TPSTypeRec* dt, const void* src,
                     const TPSTypeRec* st) {
  if (st->BaseType != tcSet || st->Size != dt->Size) return ErTypeMismatch;
  auto* d = static_cast<uint8_t*>(dst);
  const auto* s = static_cast<const uint8_t*>(src);
  for (uint32_t i = 0; i < dt->Size; ++i) {
    // Union, difference and intersection, byte by byte: 0110 with 0011 gives 0111, 0100 and 0010.
    // An unsupported operator returns at the first byte, before anything has changed.
    switch (op) {
      case calcAdd: d[i] |= s[i]; break;
      case calcSub: d[i] &= uint8_t(~s[i]); break;
      case calcMul: d[i] &= s[i]; break;
      default: return ErTypeMismatch;
    }
  }
  return ErNoError;
}

TIFException classAs(TPSExec& exec, void* dst, const TPSTypeRec* dt, const void* src,
                     const TPSTypeRec* st) {
  // The right operand is a type number, not an object. The cast only checks: the destination
  // handle stays as it is, and nil is a mismatch.
  if (dt->BaseType != tcClass || st->BaseType != tcU32) return ErTypeMismatch;
  const TPSTypeRec* target = exec.TypeAt(load<uint32_t>(src));
  void* object = load<void*>(dst);
  if (target == nullptr || target->BaseType != tcClass || object == nullptr) return ErTypeMismatch;
  ObjectModel* model = exec.GetObjectModel();
  const auto& name = static_cast<const TPSTypeRec_Class*>(target)->ClassName;
  if (model == nullptr || !model->IsInstanceOf(object, name)) return ErTypeMismatch;
  return ErNoError;
}

}  // namespace

TIFException calcValue(TPSExec& exec, uint8_t op, void* dst, const TPSTypeRec* dt, const void* src,
                       const TPSTypeRec* st) {
  if (op > calcAs) return erInvalidOpcodeParameter;
  if (op == calcAs) return classAs(exec, dst, dt, src, st);
  const TypeCode dc = dt->BaseType;
  switch (dc) {
    case tcU8:
    case tcS8:
    case tcU16:
    case tcS16:
    case tcU32:
    case tcS32: {
      int64_t b;
      if (!getOrdinal(src, st, b)) conversionFailed();
      uint32_t r;
      // The operand is first cut to the destination's type, so 300 added to a tcU8 counts as 44.
      const TIFException e = int32Calc(op, widen32(readInteger(dst, dt), dc),
                                       widen32(b, dc), isSignedCode(dc), r);
      if (e == ErNoError) storeInWidth(dst, dc, r);
      return e;
    }
    case tcS64: {
      int64_t b;
      if (!getOrdinal(src, st, b)) conversionFailed();
      uint64_t r;
      const TIFException e = int64Calc(op, load<uint64_t>(dst), uint64_t(b), r);
      if (e == ErNoError) store(dst, r);
      return e;
    }
    case tcChar:
    case tcWideChar: {
      if (op != calcAdd && op != calcSub) return ErTypeMismatch;
      int64_t b;
      if (!getOrdinal(src, st, b)) conversionFailed();
      const int64_t a = readInteger(dst, dt);
      // Moves the character by an ordinal, as 'A' + 2 gives 'C'; the result is cut to the
      // character's width.
      storeInWidth(dst, dc, uint64_t(op == calcAdd ? a + b : a - b));
      return ErNoError;
    }
    case tcSingle:
    case tcDouble:
    case tcExtended: {
      if (op > calcDiv) return ErTypeMismatch;
      double b;
      if (!getReal(src, st, b)) conversionFailed();
      const double a = dc == tcSingle ? double(load<float>(dst)) : load<double>(dst);
      double r;
      const TIFException e = realCalc(op, a, b, r);
      if (e != ErNoError) return e;
      if (dc == tcSingle) {
        const float f = float(r);
        // Singles are computed as doubles, so a result such as 1e60 is finite until narrowed. Only
        // that new infinity is an error here; one already in r is stored.
        if (!std::isfinite(f) && std::isfinite(r)) return ErMathError;
        store(dst, f);
      } else {
        store(dst, r);
      }
      return ErNoError;
    }
    case tcCurrency:
      return currencyCalc(op, dst, src, st);
    case tcAnsiString:
    case tcPChar:
    case tcWideString:
    case tcUnicodeString:
      return stringCalc(exec, op, dst, dt, src, st);
    case tcSet:
      return setCalc(op, dst, dt, src, st);
    case tcVariant: {
      if (st->BaseType == tcVariant) {
        variantCalc(dst, src, op);
        return ErNoError;
      }
      Variant other{};
      if (!toVariant(&other, src, st)) conversionFailed();
      // The temporary variant is cleared by hand on both paths, so a throwing calculation does not
      // leak what it holds.
      try {
        variantCalc(dst, &other, op);
      } catch (...) {
        variantClear(&other);
        throw;
      }
      variantClear(&other);
      return ErNoError;
    }
    default:
      return ErTypeMismatch;
  }
}

TIFException unaryValue(uint8_t opcode, void* p, const TPSTypeRec* t, bool write) {
  // With write false only the type check runs: the same code is returned and the value stays
  // untouched.
  const TypeCode c = t->BaseType;
  const bool integer = (c >= tcU8 && c <= tcS32) || c == tcS64;
  switch (opcode) {
    case opBoolNot:
      if (integer) {
        // Logical, not bitwise: 5 becomes 0 and 0 becomes 1, whereas opIntNot turns a signed 5
        // into -6.
        if (write) storeInWidth(p, c, readInteger(p, t) == 0 ? 1 : 0);
      } else if (c == tcVariant) {
        if (write) variantSetOrdinal(p, varBoolean, !variantToBool(p));
      } else {
        return ErTypeMismatch;
      }
      return ErNoError;
    case opNegate:
      if (integer) {
        // Unsigned subtraction keeps the lowest value defined: a tcS8 of -128 wraps back to -128.
        if (write) storeInWidth(p, c, 0 - uint64_t(readInteger(p, t)));
      } else if (c == tcCurrency) {
        if (write) store(p, 0 - load<uint64_t>(p));
      } else if (c == tcSingle) {
        // Flipping the sign bit also turns 0.0 into -0.0, which subtracting from zero would not.
        if (write) store(p, load<uint32_t>(p) ^ 0x80000000u);
      } else if (c == tcDouble || c == tcExtended) {
        if (write) store(p, load<uint64_t>(p) ^ 0x8000000000000000ull);
      } else if (c == tcVariant) {
        if (write) variantNegate(p);
      } else {
        return ErTypeMismatch;
      }
      return ErNoError;
    case opIntNot:
      if (integer) {
        if (write) storeInWidth(p, c, ~uint64_t(readInteger(p, t)));
      } else if (c == tcVariant) {
        if (write) variantNot(p);
      } else {
        return ErTypeMismatch;
      }
      return ErNoError;
    default: {  // opInc, opDec
      // Every opcode not handled above except opInc counts down, so callers must pass only the
      // unary opcodes.
      const int64_t delta = opcode == opInc ? 1 : -1;
      if (integer) {
        // As unsigned, -1 is all ones, so adding it subtracts one with wrapping: a tcU8 of 0
        // becomes 255.
        if (write) storeInWidth(p, c, uint64_t(readInteger(p, t)) + uint64_t(delta));
      } else if (c == tcVariant) {
        // For loops may count with a variant.
        if (write) {
          Variant one{};
          variantSetOrdinal(&one, varInteger, 1);
          variantCalc(p, &one, delta > 0 ? calcAdd : calcSub);
        }
      } else {
        return ErTypeMismatch;
      }
      return ErNoError;
    }
  }
}

}  // namespace ostrel::vm
