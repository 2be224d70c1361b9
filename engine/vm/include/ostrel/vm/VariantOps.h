// Arithmetic, logic and comparison on variants, as scripts use them (opCalc, opCompare and the
// unary instructions on variant operands).
//
// Operands by kind: Empty counts as 0 or as "" (as the other side needs), Null makes the result
// Null (comparisons with Null are unordered), integers (the integer types, varError, varBoolean)
// stay integers while they fit 64 bits, reals (varSingle, varDouble, varDate) and currency
// compute in double, text is converted to a number when the other side is a number (and added as
// text when both are text). Integer results fit back into varInteger when they can, else
// varInt64. Anything else (interfaces, arrays) is a ValueError("Type Mismatch"); a division by
// zero throws DivideByZeroError, a floating-point overflow or invalid operation MathError.
#pragma once

#include <cstdint>

namespace ostrel::vm {

// dst := dst op src for an opCalc operation (calcAdd .. calcXor; others: ValueError).
void variantCalc(void* dst, const void* src, uint8_t calcOp);
// In place: arithmetic negation; logical not of a Boolean / bitwise not of an integer.
void variantNegate(void* v);
void variantNot(void* v);

enum class VariantOrder : int8_t { Less = -1, Equal = 0, Greater = 1, Unordered = 2 };
// Unordered when either side is Null (and the other is not): such a comparison is only <>.
VariantOrder variantCompare(const void* a, const void* b);

}  // namespace ostrel::vm
