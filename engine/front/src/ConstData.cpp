/*
 * Keeps constants in the form their type calls for and turns them into the bytes that are stored.
 * Ordinals live in one 64-bit field and are cut to their type's width, while strings and sets
 * carry their own bytes. Encoding is driven by the VM's type table, which has separate columns for
 * attributes and for ordinary constants.
 */
#include "ostrel/front/ConstData.h"

#include "ostrel/front/CompileTypes.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/ContainerWriter.h"

namespace ostrel::front {

std::uint8_t TPSConstData::Code() const { return BaseCodeOf(Type); }

// Cuts to the type's width, then extends by its signedness: 300 as tcU8 becomes 44, and 200 as
// tcS8 becomes -56. Codes not listed keep all 64 bits.
std::int64_t NormalizeOrdinal(std::uint8_t code, std::int64_t value) {
  switch (code) {
    case vm::tcU8:
    case vm::tcChar:
      return static_cast<std::uint8_t>(value);
    case vm::tcS8:
      return static_cast<std::int8_t>(value);
    case vm::tcU16:
    case vm::tcWideChar:
      return static_cast<std::uint16_t>(value);
    case vm::tcS16:
      return static_cast<std::int16_t>(value);
    case vm::tcU32:
    case btEnum:
      return static_cast<std::uint32_t>(value);
    case vm::tcS32:
      return static_cast<std::int32_t>(value);
    default:
      return value;
  }
}

TPSConstData ZeroConst(TPSType* type) {
  TPSConstData data;
  data.Type = ResolveType(type);
  if (data.Type != nullptr && data.Type->BaseType() == vm::tcSet) {
    // A set needs its full length even when empty, because FoldSet refuses operands of different
    // lengths.
    data.Str.assign(static_cast<TPSSetType*>(data.Type)->ByteSize(), '\0');
  }
  return data;
}

bool EncodeConstData(const TPSConstData& value, bool forAttribute, std::string& out) {
  std::uint8_t code = value.Code();
  // An enumeration is written under its storage code, so the swap must come before the range check
  // and the table lookup.
  if (code == btEnum) code = EnumStorageCode(*static_cast<const TPSEnumType*>(ResolveType(value.Type)));
  if (code > vm::tcUnicodeString) return false;
  const vm::TypeCodeInfo& info = vm::typeCodeInfo(code);
  switch (forAttribute ? info.attribute : info.constant) {
    case vm::ValueEncoding::Fixed1:
    case vm::ValueEncoding::Fixed2:
    case vm::ValueEncoding::Fixed4:
    case vm::ValueEncoding::Fixed8: {
      const std::uint32_t size = vm::fixedEncodingSize(forAttribute ? info.attribute : info.constant);
      if (code == vm::tcSingle) {
        out = vm::encodeSingle(static_cast<float>(value.Real));
      } else if (code == vm::tcDouble || code == vm::tcExtended) {
        out = vm::encodeDouble(value.Real);
      } else {
        out = vm::encodeInt(value.Int, size);
      }
      return true;
    }
    case vm::ValueEncoding::Counted8:
      out = vm::encodeCounted8(value.Str);
      return true;
    case vm::ValueEncoding::Counted16:
      out = vm::encodeCounted16(value.WStr);
      return true;
    case vm::ValueEncoding::SetBytes:
      out = value.Str;
      return true;
    case vm::ValueEncoding::None:
      break;
  }
  // Types without an encoding end here, with `out` untouched.
  return false;
}

}  // namespace ostrel::front
