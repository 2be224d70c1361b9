// Run-time type records: one per entry of a loaded container's type table, plus the built-in
// return-address, variant and array-of-variant types.
//
// A record's fields follow each other without gaps (records are packed); FieldOffsets are the
// running sums of the preceding field sizes. Sizes are computed in 64 bits and capped at
// kMaxTypeSize, nesting at kMaxTypeNesting (ComputeSize returns false beyond them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/vm/Bytecode.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::vm {

class TPSTypeRec;

// One value of an attribute: its type and the value in its run-time layout. Owns the value
// (finalised on destruction) and, for tcPChar, the characters the value points at.
class TPSAttributeValue {
public:
  explicit TPSAttributeValue(const TPSTypeRec* type);
  TPSAttributeValue(TPSAttributeValue&& other) noexcept;
  TPSAttributeValue& operator=(TPSAttributeValue&&) = delete;
  TPSAttributeValue(const TPSAttributeValue&) = delete;
  ~TPSAttributeValue();

  const TPSTypeRec* Type;
  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  std::string& pcharText() { return pcharText_; }

private:
  std::unique_ptr<uint8_t[]> data_;
  std::string pcharText_;
};

struct TPSRuntimeAttribute {
  std::string TypeName;
  uint32_t TypeNameHash = 0;
  std::vector<TPSAttributeValue> Values;
};

using TPSRuntimeAttributes = std::vector<TPSRuntimeAttribute>;

// The first attribute of the given type name (hash, then exact bytes), or nullptr.
const TPSRuntimeAttribute* findAttribute(const TPSRuntimeAttributes& list, std::string_view name);

class TPSTypeRec {
public:
  explicit TPSTypeRec(TypeCode code) : BaseType(code) {}
  virtual ~TPSTypeRec() = default;
  TPSTypeRec(const TPSTypeRec&) = delete;
  TPSTypeRec& operator=(const TPSTypeRec&) = delete;

  // Computes Size (and the derived facts below) from the code and the payload, whose types are
  // complete. False when the size exceeds kMaxTypeSize or the nesting kMaxTypeNesting.
  virtual bool ComputeSize();

  uint32_t NameHash = 0;
  std::string ExportName;
  TypeCode BaseType;
  TPSRuntimeAttributes Attributes;
  uint32_t Size = 0;

  // Facts derived by ComputeSize for the value operations:
  // values need finalising (they hold, at a non-zero size, something counted or owned);
  bool Managed = false;
  // levels of records and arrays, this one included (1 for everything else).
  uint32_t Nesting = 1;
};

class TPSTypeRec_Record : public TPSTypeRec {
public:
  TPSTypeRec_Record() : TPSTypeRec(tcRecord) {}
  bool ComputeSize() override;

  std::vector<const TPSTypeRec*> FieldTypes;  // not owned
  std::vector<uint32_t> FieldOffsets;
  // The fields that need finalising, for the value operations: (offset, type).
  struct ManagedField {
    uint32_t offset;
    const TPSTypeRec* type;
  };
  std::vector<ManagedField> ManagedFields;
};

class TPSTypeRec_Array : public TPSTypeRec {
public:
  TPSTypeRec_Array() : TPSTypeRec(tcArray) {}
  bool ComputeSize() override;

  const TPSTypeRec* ElementType = nullptr;

protected:
  explicit TPSTypeRec_Array(TypeCode code) : TPSTypeRec(code) {}
};

class TPSTypeRec_StaticArray : public TPSTypeRec_Array {
public:
  TPSTypeRec_StaticArray() : TPSTypeRec_Array(tcStaticArray) {}
  bool ComputeSize() override;

  uint32_t ElementCount = 0;
  uint32_t LowBound = 0;  // the declared start index; element numbers in operands count from 0
};

class TPSTypeRec_Set : public TPSTypeRec {
public:
  TPSTypeRec_Set() : TPSTypeRec(tcSet) {}
  bool ComputeSize() override;

  uint32_t BitCount = 0;
  uint32_t ByteCount = 0;  // ceil(BitCount / 8); element e is bit e mod 8 of byte e div 8
};

class TPSTypeRec_Class : public TPSTypeRec {
public:
  TPSTypeRec_Class() : TPSTypeRec(tcClass) {}
  std::string ClassName;
};

class TPSTypeRec_Interface : public TPSTypeRec {
public:
  TPSTypeRec_Interface() : TPSTypeRec(tcInterface) {}
  Guid InterfaceGuid;
};

class TPSTypeRec_ProcPtr : public TPSTypeRec {
public:
  TPSTypeRec_ProcPtr() : TPSTypeRec(tcProcPtr) {}
  // First byte 1 when the procedure has a result; then one byte per parameter, 1 by reference.
  std::string ParamModes;
};

// The record class for a code (the base class for codes without payload).
std::unique_ptr<TPSTypeRec> newTypeRec(TypeCode code);

// Built-in types shared by every executor: the return-address type, a variant type and an array
// of that variant type (host code passes open arrays of variants with the last two).
const TPSTypeRec* returnAddressType();
const TPSTypeRec* variantType();
const TPSTypeRec_Array* variantArrayType();
// A by-reference (tcPointer) type, for by-reference slots of containers whose type table has none.
const TPSTypeRec* pointerType();

}  // namespace ostrel::vm
