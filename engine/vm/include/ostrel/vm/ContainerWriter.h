// Writing bytecode containers (layout in Bytecode.h): the compiler's output stage, and the way
// tests build containers before a compiler exists.
//
// The writer encodes what it is given without judging it, so tests can also build containers the
// loader must refuse (forward type references, empty code, rejected codes). Code blocks are laid
// out after the variable table in procedure order, the offsets filled in by Finish.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::vm {

struct ContainerAttribute {
  struct Value {
    uint32_t TypeIndex = 0;
    std::string Encoded;  // in the type's attribute encoding (see the encode functions below)
  };
  std::string TypeName;
  std::vector<Value> Values;
};

struct ContainerType {
  uint8_t Code = tcU8;  // written as is (bits 0 to 6)
  std::optional<std::string> ExportName;
  std::vector<uint32_t> FieldTypes;  // tcRecord
  uint32_t ElementType = 0;          // tcArray, tcStaticArray
  uint32_t ElementCount = 0;         // tcStaticArray
  uint32_t LowBound = 0;             // tcStaticArray
  uint32_t BitCount = 0;             // tcSet
  std::string Text;                  // tcProcPtr parameter modes, tcClass name
  Guid InterfaceGuid;                // tcInterface
  std::vector<ContainerAttribute> Attributes;

  static ContainerType Simple(uint8_t code);
  static ContainerType Record(std::vector<uint32_t> fieldTypes);
  static ContainerType Array(uint32_t elementType);
  static ContainerType StaticArray(uint32_t elementType, uint32_t count, uint32_t lowBound);
  static ContainerType Set(uint32_t bits);
  static ContainerType ProcPtr(std::string paramModes);
  static ContainerType Class(std::string name);
  static ContainerType Interface(const Guid& id);
};

struct ContainerProc {
  bool External = false;
  // External procedures: name (upper case, at most 255 bytes) and optional declaration.
  std::string Name;
  std::optional<std::string> Declaration;
  // Internal procedures: code and optional export name and declaration.
  std::string Code;
  bool HasExport = false;
  std::string ExportName;
  std::string ExportDeclaration;
  std::vector<ContainerAttribute> Attributes;
};

struct ContainerVar {
  uint32_t TypeIndex = 0;
  std::optional<std::string> ExportName;
};

class ContainerWriter {
public:
  explicit ContainerWriter(uint32_t version = kContainerVersion) : version_(version) {}

  uint32_t Version() const { return version_; }
  void SetVersion(uint32_t version) { version_ = version; }

  // Each Add returns the new entry's index.
  uint32_t AddType(ContainerType type);
  uint32_t AddExternalProc(std::string name, std::optional<std::string> declaration = {});
  uint32_t AddInternalProc(std::string code = {});
  uint32_t AddInternalProc(std::string code, std::string exportName, std::string exportDecl);
  uint32_t AddVar(uint32_t typeIndex, std::optional<std::string> exportName = {});
  void SetMainProc(uint32_t index) { mainProc_ = index; }

  ContainerType& Type(uint32_t i) { return types_.at(i); }
  ContainerProc& Proc(uint32_t i) { return procs_.at(i); }
  ContainerVar& Var(uint32_t i) { return vars_.at(i); }
  const std::vector<ContainerType>& Types() const { return types_; }
  size_t TypeCount() const { return types_.size(); }
  size_t ProcCount() const { return procs_.size(); }
  size_t VarCount() const { return vars_.size(); }

  // The container bytes. Throws std::invalid_argument for what the format cannot hold (a name
  // over 255 bytes, type attributes in a version without them).
  std::string Finish() const;

private:
  uint32_t version_;
  uint32_t mainProc_ = kNoMainProc;
  std::vector<ContainerType> types_;
  std::vector<ContainerProc> procs_;
  std::vector<ContainerVar> vars_;
};

// Encodings of constants and attribute values (little-endian).
std::string encodeInt(int64_t value, uint32_t bytes);  // the low `bytes` bytes (1, 2, 4 or 8)
std::string encodeSingle(float value);
std::string encodeDouble(double value);
std::string encodeCounted8(std::string_view text);      // tcAnsiString, tcPChar
std::string encodeCounted16(std::u16string_view text);  // tcWideString, tcUnicodeString

// Little-endian appenders shared by the writer and the code emitter.
void appendU8(std::string& out, uint8_t v);
void appendU32(std::string& out, uint32_t v);

}  // namespace ostrel::vm
