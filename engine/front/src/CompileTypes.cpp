/*
 * Implements the name, type and parameter helpers that the rest of the compiler compares
 * declarations with. Names are kept as written and in upper case with a hash, and searches expect
 * the upper-case form. Types may be reached through links, so comparisons first go through
 * ResolveType, while RangeOf looks at the links themselves.
 */
#include "ostrel/front/CompileTypes.h"

#include "TextScan.h"

namespace ostrel::front {

TPSName::TPSName(std::string_view asWritten) { Set(asWritten); }

// Sets all three forms together. Code that assigns Name directly must also set Hash, or Is
// compares against a stale value.
void TPSName::Set(std::string_view asWritten) {
  OriginalName = std::string(asWritten);
  Name = UpperCased(asWritten);
  Hash = vm::nameHash(Name);
}

int TPSRecordType::FindField(std::string_view upperName) const {
  const std::uint32_t hash = vm::nameHash(upperName);
  for (std::size_t i = 0; i < Fields.size(); ++i) {
    if (Fields[i].Name.Is(upperName, hash)) return static_cast<int>(i);
  }
  return -1;
}

// Compares result, modes and types, but not parameter names. Aliases of one type count as equal.
bool TPSParametersDecl::Same(const TPSParametersDecl& other) const {
  if (ResolveType(Result) != ResolveType(other.Result) || Params.size() != other.Params.size()) return false;
  for (std::size_t i = 0; i < Params.size(); ++i) {
    if (Params[i].Mode != other.Params[i].Mode) return false;
    if (ResolveType(Params[i].Type) != ResolveType(other.Params[i].Type)) return false;
  }
  return true;
}

// A function with a value parameter and a var parameter gives 01 00 01.
std::string TPSParametersDecl::ParamModes() const {
  std::string modes;
  modes.push_back(Result != nullptr ? '\x01' : '\x00');
  for (const TPSParameterDecl& p : Params) modes.push_back(p.ByReference() ? '\x01' : '\x00');
  return modes;
}

int TPSParametersDecl::FindParam(std::string_view upperName) const {
  const std::uint32_t hash = vm::nameHash(upperName);
  for (std::size_t i = 0; i < Params.size(); ++i) {
    if (Params[i].Name.Is(upperName, hash)) return static_cast<int>(i);
  }
  return -1;
}

// One bit per value from 0 to HighValue, so a highest value of 2 gives 3. An unresolved element
// type gives 0.
std::uint32_t TPSSetType::BitSize() const {
  const TPSType* element = ResolveType(SetType);
  if (element == nullptr) return 0;
  if (element->BaseType() == btEnum) {
    // Computed wide: an enumeration may have 2^32 values, and sets that large are refused anyway.
    const std::uint64_t count = std::uint64_t{static_cast<const TPSEnumType*>(element)->HighValue} + 1;
    return count > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(count);
  }
  return 256;  // Char and Byte
}

TPSType* ResolveType(TPSType* type) {
  // A link chain is finite: a link is made to an existing type, never to itself.
  while (type != nullptr) {
    if (type->BaseType() == btTypeLink) {
      type = static_cast<TPSTypeLink*>(type)->LinkTypeNo;
    } else if (type->BaseType() == btUndefinedClass && static_cast<TPSUndefinedClassType*>(type)->Resolved) {
      type = static_cast<TPSUndefinedClassType*>(type)->Resolved;
    } else {
      break;
    }
  }
  return type;
}

const TPSType* ResolveType(const TPSType* type) { return ResolveType(const_cast<TPSType*>(type)); }

// Returns the outermost link that carries a range, which ResolveType would skip past.
const TPSTypeLink* RangeOf(const TPSType* type) {
  while (type != nullptr && type->BaseType() == btTypeLink) {
    const auto* link = static_cast<const TPSTypeLink*>(type);
    if (link->IsRange) return link;
    type = link->LinkTypeNo;
  }
  return nullptr;
}

std::uint8_t BaseCodeOf(const TPSType* type) {
  const TPSType* real = ResolveType(type);
  return real == nullptr ? 0 : real->BaseType();
}

TPSAttributeTypeField& TPSAttributeType::AddField(std::string_view name, TPSType* type) {
  TPSAttributeTypeField& field = Fields.emplace_back();
  field.Name.Set(name);
  field.Type = type;
  return field;
}

}  // namespace ostrel::front
