#pragma once

// Compile-time types, routine signatures and attributes.
//
// What must hold:
// - Every type belongs to the compiler that made it and lives until the end of that compile; types
//   refer to each other by plain pointers.
// - A type's base code is a container type code (ostrel::vm::TypeCode, 0..28) or one of the
//   compile-time-only codes below. Only the container codes are ever written.
// - Names are kept twice: upper-cased (with the name hash, for lookups) and as written (for
//   messages and debug names).
// - A type link (`T2 = T1`) is never used for anything but its name: every lookup goes through
//   ResolveType to the real type.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/front/ConstData.h"
#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::front {

class TPSPascalCompiler;
class TPSCompileTimeClass;
class TPSInterface;
class TPSInternalProcedure;
class TPSAttributeType;

// Compile-time-only base codes.
inline constexpr std::uint8_t btEnum = 129;            // enumeration (Boolean among them)
inline constexpr std::uint8_t btTypeValue = 130;       // a type used as a value (`TFoo` alone)
inline constexpr std::uint8_t btUndefinedClass = 131;  // a class known only by name so far
inline constexpr std::uint8_t btTypeLink = 255;        // `T2 = T1`

// A position in the compiled text: 0-based byte offset, 1-based row and column. Things registered
// by the host have no position (kNoPosition, row and column 0).
struct TPSSourcePos {
  std::uint32_t Pos = 0;
  std::uint32_t Row = 0;
  std::uint32_t Col = 0;
};
inline constexpr std::uint32_t kNoPosition = 0xFFFFFFFF;
inline constexpr TPSSourcePos kNoSourcePos{kNoPosition, 0, 0};

// An attribute placed on a type or routine: its attribute type and one value per field.
struct TPSAttribute {
  TPSAttributeType* Type = nullptr;
  std::vector<TPSConstData> Values;
  TPSSourcePos Pos;
};
using TPSAttributes = std::vector<TPSAttribute>;

// A name as written, upper-cased, and the upper-cased name's hash.
struct TPSName {
  std::string Name;          // upper case
  std::string OriginalName;  // as written
  std::uint32_t Hash = 0;

  TPSName() = default;
  explicit TPSName(std::string_view asWritten);
  void Set(std::string_view asWritten);
  // Whether `upper` (already upper-cased) with hash `hash` is this name.
  bool Is(std::string_view upper, std::uint32_t hash) const { return Hash == hash && Name == upper; }
};

class TPSType {
 public:
  explicit TPSType(std::uint8_t baseType) : baseType_(baseType) {}
  virtual ~TPSType() = default;
  TPSType(const TPSType&) = delete;
  TPSType& operator=(const TPSType&) = delete;

  std::uint8_t BaseType() const { return baseType_; }

  TPSName Name;
  TPSSourcePos DeclPos = kNoSourcePos;
  bool Used = false;        // only used types are written to the container
  bool ExportName = false;  // the type's name is written with it
  TPSAttributes Attributes;
  std::uint32_t FinalTypeNo = 0;  // valid once Used is set

 private:
  std::uint8_t baseType_;
};

class TPSVariantType final : public TPSType {
 public:
  TPSVariantType() : TPSType(vm::tcVariant) {}
};

struct TPSRecordFieldTypeDef {
  TPSName Name;
  TPSType* Type = nullptr;
};

class TPSRecordType final : public TPSType {
 public:
  TPSRecordType() : TPSType(vm::tcRecord) {}
  std::vector<TPSRecordFieldTypeDef> Fields;  // declaration order; never empty once declared
  // The field's index, or -1.
  int FindField(std::string_view upperName) const;
};

class TPSClassType final : public TPSType {
 public:
  TPSClassType() : TPSType(vm::tcClass) {}
  TPSCompileTimeClass* Class = nullptr;
};

// A class named before it exists. It resolves to the class's type as soon as a class of that name
// is registered; one left unresolved when the container is written is an unknown type.
class TPSUndefinedClassType final : public TPSType {
 public:
  TPSUndefinedClassType() : TPSType(btUndefinedClass) {}
  std::string ClassName;              // upper case
  TPSType* Resolved = nullptr;        // the class type, once it exists
};

class TPSInterfaceType final : public TPSType {
 public:
  TPSInterfaceType() : TPSType(vm::tcInterface) {}
  TPSInterface* Interface = nullptr;
};

enum class TPSParameterMode : std::uint8_t {
  pmIn = 0,     // value and const parameters
  pmOut = 1,    // by reference
  pmInOut = 2,  // var: by reference
};

struct TPSParameterDecl {
  TPSName Name;
  TPSParameterMode Mode = TPSParameterMode::pmIn;
  TPSType* Type = nullptr;  // null: an argument of any type is accepted
  TPSSourcePos DeclPos = kNoSourcePos;

  bool ByReference() const { return Mode != TPSParameterMode::pmIn; }
};

// A routine's signature.
class TPSParametersDecl {
 public:
  TPSType* Result = nullptr;  // null for procedures
  std::vector<TPSParameterDecl> Params;

  // Same result type, and the same modes and types parameter by parameter (names may differ).
  bool Same(const TPSParametersDecl& other) const;
  // The parameter-mode string: 1 if there is a result, else 0; then per parameter 1 for a
  // by-reference parameter, 0 for a value parameter.
  std::string ParamModes() const;
  // The index of the parameter named `upperName`, or -1.
  int FindParam(std::string_view upperName) const;
};

class TPSProceduralType final : public TPSType {
 public:
  TPSProceduralType() : TPSType(vm::tcProcPtr) {}
  TPSParametersDecl Decl;
};

class TPSArrayType : public TPSType {
 public:
  TPSArrayType() : TPSType(vm::tcArray) {}
  TPSType* ElementType = nullptr;  // null only for the "any array" parameter type

 protected:
  explicit TPSArrayType(std::uint8_t code) : TPSType(code) {}
};

class TPSStaticArrayType final : public TPSArrayType {
 public:
  TPSStaticArrayType() : TPSArrayType(vm::tcStaticArray) {}
  std::int32_t StartOffset = 0;  // the declared low bound
  std::uint32_t Length = 0;      // element count
};

class TPSSetType final : public TPSType {
 public:
  TPSSetType() : TPSType(vm::tcSet) {}
  TPSType* SetType = nullptr;  // the element type: an enumeration, Char or Byte
  // The element type's value count: 256 for Char and Byte, high value + 1 for enumerations.
  std::uint32_t BitSize() const;
  std::uint32_t ByteSize() const { return (BitSize() + 7) / 8; }
};

class TPSEnumType final : public TPSType {
 public:
  TPSEnumType() : TPSType(btEnum) {}
  std::uint32_t HighValue = 0;  // count of names minus 1
};

class TPSTypeLink final : public TPSType {
 public:
  TPSTypeLink() : TPSType(btTypeLink) {}
  TPSType* LinkTypeNo = nullptr;
  // A subrange (`0..100`, `'a'..'z'`) is its base type under a name of its own, with bounds that
  // Low and High give; values are not checked against them.
  bool IsRange = false;
  std::int64_t RangeLow = 0;
  std::int64_t RangeHigh = 0;
};

// The subrange that `type` names (links followed up to the first subrange), or null.
const TPSTypeLink* RangeOf(const TPSType* type);

// Follows links (and resolved forward class names) to the real type; null stays null.
TPSType* ResolveType(TPSType* type);
const TPSType* ResolveType(const TPSType* type);
// The base code of the resolved type (0 for null).
std::uint8_t BaseCodeOf(const TPSType* type);

// The attribute types that the host registers: each field has a type and optionally a default,
// and the host may check an attribute when it is placed (false fails the compile).
struct TPSAttributeTypeField {
  TPSName Name;
  TPSType* Type = nullptr;
  std::optional<TPSConstData> Default;  // a field with a default may be left out at the end
};

class TPSAttributeType {
 public:
  TPSName Name;
  std::vector<TPSAttributeTypeField> Fields;
  std::function<bool(TPSPascalCompiler&, const TPSAttribute&, TPSType&)> OnApplyToType;
  std::function<bool(TPSPascalCompiler&, const TPSAttribute&, TPSInternalProcedure&)> OnApplyToProc;

  TPSAttributeTypeField& AddField(std::string_view name, TPSType* type);
};

}  // namespace ostrel::front
