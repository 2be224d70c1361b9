/*
 * Sorts type codes into families, decides whether a value of one type may be used where another is
 * expected, and works out how many bytes a type takes at run time. The compatibility check
 * resolves both types, then walks a ladder of rules built on the family tests, where the first
 * rule that matches decides. The size calculation resolves its type too and recurses through
 * record fields and static array elements. No state is kept here.
 */
#include "ostrel/front/TypeRules.h"

#include "ostrel/front/CompileTimeClasses.h"

namespace ostrel::front {

// A range test: it relies on the vm numbering these codes consecutively, and a code inserted
// between the two ends would count as an integer.
bool IsIntTypeCode(std::uint8_t code) { return code >= vm::tcU8 && code <= vm::tcS32; }
bool IsIntegerCode(std::uint8_t code) { return IsIntTypeCode(code) || code == vm::tcS64; }
bool IsFloatCode(std::uint8_t code) { return code == vm::tcSingle || code == vm::tcDouble || code == vm::tcExtended; }
bool IsUnsignedCode(std::uint8_t code) { return code == vm::tcU8 || code == vm::tcU16 || code == vm::tcU32; }
bool IsCharCode(std::uint8_t code) { return code == vm::tcChar || code == vm::tcWideChar; }

bool IsStringCode(std::uint8_t code) {
  return code == vm::tcAnsiString || code == vm::tcPChar || code == vm::tcWideString || code == vm::tcUnicodeString;
}

std::uint32_t OrdinalBits(std::uint8_t code) {
  switch (code) {
    case vm::tcU8:
    case vm::tcS8:
    case vm::tcChar:
      return 8;
    case vm::tcU16:
    case vm::tcS16:
    case vm::tcWideChar:
      return 16;
    case vm::tcU32:
    case vm::tcS32:
    // 32 bits whatever the enumeration's range, unlike EnumStorageCode, which picks the storage by
    // HighValue.
    case btEnum:
      return 32;
    case vm::tcS64:
      return 64;
    default:
      return 0;
  }
}

namespace {

bool IsNarrowString(std::uint8_t code) { return code == vm::tcAnsiString || code == vm::tcPChar; }
bool IsWideString(std::uint8_t code) { return code == vm::tcWideString || code == vm::tcUnicodeString; }
// Currency counts as real here, while the public IsFloatCode leaves it out.
bool IsRealCode(std::uint8_t code) { return IsFloatCode(code) || code == vm::tcCurrency; }

}  // namespace

// Not symmetric, so argument order matters: an integer fits a real destination, but a real source
// with an integer destination falls through to false. A type that resolves to null fits nothing.
bool IsCompatibleType(const TPSType* destType, const TPSType* srcType, bool allowEnumInt) {
  const TPSType* dest = ResolveType(destType);
  const TPSType* src = ResolveType(srcType);
  if (dest == nullptr || src == nullptr) return false;
  const std::uint8_t d = dest->BaseType();
  const std::uint8_t s = src->BaseType();

  if (d == vm::tcPointer || s == vm::tcPointer) return true;
  if (d == vm::tcVariant || s == vm::tcVariant) return true;
  // Identity of the resolved type objects decides; signatures are not compared. Records below
  // follow the same rule.
  if (d == vm::tcProcPtr && s == vm::tcProcPtr) return dest == src;
  if (IsIntegerCode(d) && IsIntegerCode(s)) return true;
  if (IsRealCode(d) && (IsIntegerCode(s) || IsRealCode(s))) return true;
  if (IsNarrowString(d) && (IsNarrowString(s) || s == vm::tcChar || s == vm::tcWideString || s == vm::tcWideChar)) {
    return true;
  }
  if (IsCharCode(d) && IsCharCode(s)) return true;
  if (IsWideString(d) && (IsStringCode(s) || IsCharCode(s))) return true;
  if (s == vm::tcUnicodeString) return true;
  if ((d == vm::tcArray || d == vm::tcStaticArray) && (s == vm::tcArray || s == vm::tcStaticArray)) {
    const TPSType* de = static_cast<const TPSArrayType*>(dest)->ElementType;
    const TPSType* se = static_cast<const TPSArrayType*>(src)->ElementType;
    if (de == nullptr || se == nullptr) return true;  // "any array"
    // Passes false for allowEnumInt, so an array of integers does not fit an array of enumerations
    // even when the caller allows that mix for single values. Array lengths are not compared.
    return IsCompatibleType(de, se, false);
  }
  if (d == vm::tcSet && s == vm::tcSet) return true;
  if (d == vm::tcRecord && s == vm::tcRecord) return dest == src;
  if (d == btEnum && s == btEnum) return true;
  if (allowEnumInt && ((d == btEnum && IsIntegerCode(s)) || (IsIntegerCode(d) && s == btEnum))) return true;
  if (d == vm::tcClass && s == vm::tcClass) {
    const auto* dc = static_cast<const TPSClassType*>(dest)->Class;
    const auto* sc = static_cast<const TPSClassType*>(src)->Class;
    // The source is asked about the destination, and a missing class on either side refuses the
    // match.
    return dc != nullptr && sc != nullptr && sc->IsCompatibleWith(*dc);
  }
  if (d == vm::tcClass && (s == vm::tcS32 || s == vm::tcU32)) return true;
  if (s == vm::tcClass && (d == vm::tcS32 || d == vm::tcU32)) return true;
  if (d == vm::tcInterface && s == vm::tcInterface) {
    const auto* di = static_cast<const TPSInterfaceType*>(dest)->Interface;
    const auto* si = static_cast<const TPSInterfaceType*>(src)->Interface;
    return di != nullptr && si != nullptr && si->IsCompatibleWith(*di);
  }
  return false;
}

// Picks the smallest unsigned code that holds HighValue: 255 gives tcU8, 256 gives tcU16, 65536
// gives tcU32.
std::uint8_t EnumStorageCode(const TPSEnumType& type) {
  if (type.HighValue < 256) return vm::tcU8;
  if (type.HighValue < 65536) return vm::tcU16;
  return vm::tcU32;
}

std::uint64_t RuntimeSize(const TPSType* type) {
  const TPSType* t = ResolveType(type);
  if (t == nullptr) return 0;
  switch (t->BaseType()) {
    case btEnum:
      return vm::typeCodeInfo(EnumStorageCode(*static_cast<const TPSEnumType*>(t))).baseSize;
    case btTypeValue:
    case vm::tcNotificationVariant:
      return 4;  // written as U32
    case btUndefinedClass:
      return vm::typeCodeInfo(vm::tcClass).baseSize;
    case vm::tcRecord: {
      std::uint64_t size = 0;
      // Field sizes are summed without alignment padding, so a record with no fields has size 0.
      for (const TPSRecordFieldTypeDef& f : static_cast<const TPSRecordType*>(t)->Fields) size += RuntimeSize(f.Type);
      return size;
    }
    case vm::tcStaticArray: {
      const auto* a = static_cast<const TPSStaticArrayType*>(t);
      // Ten elements of a type stored as U32 give 4 * 10 = 40 bytes.
      return RuntimeSize(a->ElementType) * a->Length;  // Length <= 0x1FFFFFFF: no 64-bit overflow for sane sizes
    }
    case vm::tcSet:
      return static_cast<const TPSSetType*>(t)->ByteSize();
    default:
      return vm::typeCodeInfo(t->BaseType()).baseSize;
  }
}

}  // namespace ostrel::front
