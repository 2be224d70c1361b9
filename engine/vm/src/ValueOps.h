// The executor's rules for values: assignment with conversion, calculation, comparison and the
// in-place unary operations, over every pair of type codes the instructions allow.
//
// Each returns ErNoError or the error its rule gives for an unsupported combination (mostly
// ErTypeMismatch). Failures of a conversion itself (a variant or a text that is no number, a
// currency out of range) throw ValueError("Type Mismatch"), which the executor reports as
// erException "Type Mismatch"; divisions by zero and floating-point failures throw
// DivideByZeroError / MathError; allocation failures std::bad_alloc.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Memory.h"

namespace ostrel::vm {

// The source getters of the assignment rules: true with the value converted, false when the
// source's type is not one the getter takes.
//   ordinal   codes 1 to 6, tcChar, tcWideChar, tcS64, tcVariant
//   real      codes 1 to 9, tcS64, tcCurrency, tcVariant
//   currency  the same, scaled by 10000
//   text      tcAnsiString, tcPChar, tcChar, tcU8 (one character), tcWideChar, tcWideString,
//             tcUnicodeString, tcVariant
bool getOrdinal(const void* p, const TPSTypeRec* t, int64_t& out);
bool getReal(const void* p, const TPSTypeRec* t, double& out);
bool getCurrency(const void* p, const TPSTypeRec* t, int64_t& scaled);
bool getAnsi(const void* p, const TPSTypeRec* t, std::string& out);
bool getUnicode(const void* p, const TPSTypeRec* t, std::u16string& out);

// An integer stored in the width of an ordinal code (1 to 6, tcChar, tcWideChar, tcS64): wraps.
inline void storeInWidth(void* p, TypeCode c, uint64_t v) {
  switch (c) {
    case tcU8:
    case tcS8:
    case tcChar: store(p, uint8_t(v)); return;
    case tcU16:
    case tcS16:
    case tcWideChar: store(p, uint16_t(v)); return;
    case tcU32:
    case tcS32: store(p, uint32_t(v)); return;
    default: store(p, v); return;
  }
}
// Codes 1 to 6, tcChar, tcWideChar, tcS64.
inline bool isOrdinalCode(TypeCode c) {
  return (c >= tcU8 && c <= tcS32) || c == tcChar || c == tcWideChar || c == tcS64;
}

// Boolean is a one-byte enumeration whose type is exported as "BOOLEAN".
bool isBooleanType(const TPSTypeRec* t);
// dst (a variant) := src converted to a variant; false when the source's type has no variant form.
bool toVariant(void* dst, const void* src, const TPSTypeRec* st);

// opAssign: dst := src converted by the destination's type.
TIFException assignValue(TPSExec& exec, void* dst, const TPSTypeRec* dt, const void* src,
                         const TPSTypeRec* st);
// opCalc: dst := dst op src.
TIFException calcValue(TPSExec& exec, uint8_t op, void* dst, const TPSTypeRec* dt, const void* src,
                       const TPSTypeRec* st);
// opCompare: out := left op right.
TIFException compareValues(TPSExec& exec, uint8_t op, const void* left, const TPSTypeRec* lt,
                           const void* right, const TPSTypeRec* rt, bool& out);
// Integer calculation without traps (Calculation.cpp has the rules): codes 1 to 6 on 32 bits,
// signed or not; tcS64 on 64 bits. Operations calcAdd to calcXor; ErDivideByZero for div and mod
// by zero.
inline TIFException int32Calc(uint8_t op, uint32_t a, uint32_t b, bool isSigned, uint32_t& r) {
  switch (op) {
    case calcAdd: r = a + b; return ErNoError;
    case calcSub: r = a - b; return ErNoError;
    case calcMul: r = a * b; return ErNoError;
    case calcDiv:
    case calcMod:
      if (b == 0) return ErDivideByZero;
      if (isSigned) {
        const auto x = int32_t(a), y = int32_t(b);
        if (y == -1) r = op == calcDiv ? 0u - a : 0u;  // no trap at MinInt
        else r = uint32_t(op == calcDiv ? x / y : x % y);
      } else {
        r = op == calcDiv ? a / b : a % b;
      }
      return ErNoError;
    case calcShl: r = b >= 32 ? 0 : a << b; return ErNoError;
    case calcShr: r = b >= 32 ? 0 : a >> b; return ErNoError;
    case calcAnd: r = a & b; return ErNoError;
    case calcOr: r = a | b; return ErNoError;
    case calcXor: r = a ^ b; return ErNoError;
    default: return ErTypeMismatch;
  }
}

// A real result; a division by zero, or an overflow or invalid operation of finite operands,
// is an error, as the floating-point unit would report it.
inline TIFException realCalc(uint8_t op, double a, double b, double& r) {
  switch (op) {
    case calcAdd: r = a + b; break;
    case calcSub: r = a - b; break;
    case calcMul: r = a * b; break;
    case calcDiv:
      if (b == 0) return a == 0 || std::isnan(a) ? ErMathError : ErDivideByZero;
      r = a / b;
      break;
    default: return ErTypeMismatch;
  }
  if (!std::isfinite(r) && std::isfinite(a) && std::isfinite(b)) return ErMathError;
  return ErNoError;
}

inline TIFException int64Calc(uint8_t op, uint64_t a, uint64_t b, uint64_t& r) {
  switch (op) {
    case calcAdd: r = a + b; return ErNoError;
    case calcSub: r = a - b; return ErNoError;
    case calcMul: r = a * b; return ErNoError;
    case calcDiv:
    case calcMod: {
      if (b == 0) return ErDivideByZero;
      const auto x = int64_t(a), y = int64_t(b);
      if (y == -1) r = op == calcDiv ? 0 - a : 0;
      else r = uint64_t(op == calcDiv ? x / y : x % y);
      return ErNoError;
    }
    case calcShl: r = b >= 64 ? 0 : a << b; return ErNoError;
    case calcShr: r = b >= 64 ? 0 : a >> b; return ErNoError;
    case calcAnd: r = a & b; return ErNoError;
    case calcOr: r = a | b; return ErNoError;
    case calcXor: r = a ^ b; return ErNoError;
    default: return ErTypeMismatch;
  }
}

// opBoolNot, opNegate, opIntNot, opInc, opDec on the value in place; with `write` false (a pooled
// constant) only the type is checked.
TIFException unaryValue(uint8_t opcode, void* p, const TPSTypeRec* t, bool write);

}  // namespace ostrel::vm
