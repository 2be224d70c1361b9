// Reading a bytecode container (layout in Bytecode.h): one pass over the tables that checks every
// format rule and hands each entry to a visitor as soon as it is read. The loader builds the
// run-time records from the entries (binding external procedures as they come), the
// disassembler prints them; so both apply exactly the same checks in the same order.
//
// Errors, by the first rule an entry breaks (the reader never reads past the end of the bytes and
// checks every count against the bytes left before anything is allocated):
//   erInvalidHeader    fewer than 28 bytes, magic not "IFPS", Version outside 12..23
//   erUnexpectedEof    an entry runs past the end; a record with 0 fields; a class name or
//                      parameter-mode string over 255 bytes; a static array count over
//                      0x1FFFFFFF; an internal procedure whose code lies outside the container
//                      (offset + length checked in 64 bits) or is empty; a procedure export name
//                      or declaration over 0x40000000 bytes
//   erInvalidType      type code 0, 15, 27 or above 28; a type export name over 0x40000000 bytes;
//                      a variable's type index not below TypeCount; an attribute value of a type
//                      without an attribute encoding
//   ErTypeMismatch     an array element type not read yet; a set over 256 bits
//   ErOutOfRange       a record field type not read yet; a truncated attribute block; an
//                      attribute value type not below TypeCount or, inside the type table, not
//                      read yet (a type's attribute may use the types up to itself)
//   erNoMainProc       MainProc neither below ProcCount nor kNoMainProc
// Visitor errors (binding, size caps, attribute handlers) stop the pass with the visitor's error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::vm {

struct ContainerError {
  TIFException Code = ErNoError;
  std::string Param;
  explicit operator bool() const { return Code != ErNoError; }
};

struct ContainerHeader {
  uint32_t Version = 0;
  uint32_t TypeCount = 0;
  uint32_t ProcCount = 0;
  uint32_t VarCount = 0;
  uint32_t MainProc = kNoMainProc;
};

struct TypeEntry {
  uint32_t Index = 0;
  TypeCode Code = tcU8;
  bool Exported = false;
  std::string_view ExportName;
  std::vector<uint32_t> FieldTypes;  // tcRecord
  uint32_t ElementType = 0;          // tcArray, tcStaticArray
  uint32_t ElementCount = 0;         // tcStaticArray
  uint32_t LowBound = 0;             // tcStaticArray
  uint32_t BitCount = 0;             // tcSet
  std::string_view Text;             // tcProcPtr: parameter modes; tcClass: class name
  Guid InterfaceGuid;                // tcInterface
};

struct AttributeValueEntry {
  uint32_t TypeIndex = 0;
  std::span<const uint8_t> Encoded;  // the value in its type's attribute encoding
};

struct AttributeEntry {
  std::string_view TypeName;
  std::vector<AttributeValueEntry> Values;
};

struct ProcEntry {
  uint32_t Index = 0;
  uint8_t Flags = 0;
  bool External = false;
  // External procedures.
  std::string_view Name;
  bool HasDeclaration = false;
  std::string_view Declaration;
  // Internal procedures.
  uint32_t CodeOffset = 0;
  std::span<const uint8_t> Code;
  bool HasExport = false;
  std::string_view ExportName;
  std::string_view ExportDeclaration;
};

struct VarEntry {
  uint32_t Index = 0;
  uint32_t TypeIndex = 0;
  uint8_t Flags = 0;
  bool Exported = false;
  std::string_view ExportName;
};

class ContainerVisitor {
public:
  virtual ~ContainerVisitor() = default;
  virtual ContainerError OnHeader(const ContainerHeader&) { return {}; }
  virtual ContainerError OnType(const TypeEntry& entry) = 0;
  virtual ContainerError OnProc(const ProcEntry& entry) = 0;
  // An attribute of the type or procedure announced last, once all its values are read.
  virtual ContainerError OnAttribute(const AttributeEntry& entry) = 0;
  virtual ContainerError OnVar(const VarEntry& entry) = 0;
};

// Reads the whole container; the first error stops it.
ContainerError readContainer(std::span<const uint8_t> bytes, ContainerVisitor& visitor);

// The facts about a type that decoding constants and attribute values needs.
struct TypeShape {
  TypeCode Code;
  uint32_t SetBytes;  // tcSet: ceil(bits / 8)
};

}  // namespace ostrel::vm
