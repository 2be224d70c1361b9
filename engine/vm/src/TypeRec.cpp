/*
 * Works out how much storage each script type needs, whether its values hold something to release,
 * and how deeply it nests, and creates type records, attribute values and a few shared built-in
 * types. Composite types build their results from the Size, Managed and Nesting of their parts, so
 * ComputeSize must have run on the parts first. A false result means a size or nesting limit was
 * exceeded.
 */
#include "ostrel/vm/TypeRec.h"

#include <algorithm>

#include "ostrel/vm/Values.h"

namespace ostrel::vm {

// The trailing parentheses zero the block. Type's Size must already be computed, and the type must
// outlive the value because the destructor reads it.
TPSAttributeValue::TPSAttributeValue(const TPSTypeRec* type)
    : Type(type), data_(new uint8_t[std::max<uint32_t>(type->Size, 1)]()) {}

TPSAttributeValue::TPSAttributeValue(TPSAttributeValue&& other) noexcept
    : Type(other.Type), data_(std::move(other.data_)), pcharText_(std::move(other.pcharText_)) {
  // A tcPChar value points at the characters it owns; they moved with the string's buffer
  // unless the string was short, so point it at their new home.
  if (data_ && Type->BaseType == tcPChar) store<const char*>(data_.get(), pcharText_.c_str());
}

TPSAttributeValue::~TPSAttributeValue() {
  // A moved-from value has no data_, so its content is finalized only once, by the new owner.
  if (data_) finalizeValue(data_.get(), Type);
}

const TPSRuntimeAttribute* findAttribute(const TPSRuntimeAttributes& list, std::string_view name) {
  const uint32_t h = nameHash(name);
  for (const auto& a : list)
    if (a.TypeNameHash == h && a.TypeName == name) return &a;
  return nullptr;
}

bool TPSTypeRec::ComputeSize() {
  Size = typeCodeInfo(BaseType).baseSize;
  switch (BaseType) {
    case tcAnsiString:
    case tcWideString:
    case tcUnicodeString:
    case tcVariant:
    case tcInterface:
    case tcPointer:  // a private copy or a kept array block is released with the value
      Managed = true;
      break;
    default:
      Managed = false;
      break;
  }
  Nesting = 1;
  return true;
}

// Fields are packed without alignment padding: sizes 1, 4 and 8 give offsets 0, 1 and 5 and a Size
// of 13. ManagedFields keeps just the fields that need releasing.
bool TPSTypeRec_Record::ComputeSize() {
  uint64_t offset = 0;
  uint32_t nesting = 0;
  FieldOffsets.clear();
  ManagedFields.clear();
  for (const TPSTypeRec* f : FieldTypes) {
    FieldOffsets.push_back(static_cast<uint32_t>(offset));
    if (f->Managed) ManagedFields.push_back({static_cast<uint32_t>(offset), f});
    offset += f->Size;
    nesting = std::max(nesting, f->Nesting);
    // Testing after each field keeps the 64-bit sum from running on; on failure Size, Managed and
    // Nesting keep their earlier values.
    if (offset > kMaxTypeSize) return false;
  }
  Size = static_cast<uint32_t>(offset);
  Managed = !ManagedFields.empty();
  Nesting = nesting + 1;
  return Nesting <= kMaxTypeNesting;
}

bool TPSTypeRec_Array::ComputeSize() {
  // The slot is 8 bytes whatever the element type, and it is managed even when the elements are
  // not.
  Size = 8;
  Managed = true;
  Nesting = ElementType->Nesting + 1;
  return Nesting <= kMaxTypeNesting;
}

bool TPSTypeRec_StaticArray::ComputeSize() {
  // Widening first keeps the product exact: 70000 * 70000 is 4900000000, which would wrap in 32
  // bits and could slip past the limit.
  const uint64_t bytes = uint64_t(ElementType->Size) * ElementCount;
  if (bytes > kMaxTypeSize) return false;
  Size = static_cast<uint32_t>(bytes);
  Managed = ElementCount > 0 && ElementType->Managed;
  Nesting = ElementType->Nesting + 1;
  return Nesting <= kMaxTypeNesting;
}

bool TPSTypeRec_Set::ComputeSize() {
  // Rounds up to whole bytes, so 9 bits take 2 bytes.
  ByteCount = (BitCount + 7) / 8;
  Size = ByteCount;
  Managed = false;
  Nesting = 1;
  return true;
}

// The caller must fill in element or field types before calling ComputeSize; no layout is computed
// here.
std::unique_ptr<TPSTypeRec> newTypeRec(TypeCode code) {
  switch (code) {
    case tcRecord: return std::make_unique<TPSTypeRec_Record>();
    case tcArray: return std::make_unique<TPSTypeRec_Array>();
    case tcStaticArray: return std::make_unique<TPSTypeRec_StaticArray>();
    case tcSet: return std::make_unique<TPSTypeRec_Set>();
    case tcClass: return std::make_unique<TPSTypeRec_Class>();
    case tcInterface: return std::make_unique<TPSTypeRec_Interface>();
    case tcProcPtr: return std::make_unique<TPSTypeRec_ProcPtr>();
    default: return std::make_unique<TPSTypeRec>(code);
  }
}

namespace {

struct BuiltinTypes {
  TPSTypeRec returnAddress{tcReturnAddress};
  TPSTypeRec variant{tcVariant};
  TPSTypeRec_Array variantArray;
  TPSTypeRec pointer{tcPointer};
  BuiltinTypes() {
    returnAddress.ComputeSize();
    pointer.ComputeSize();
    variant.ComputeSize();
    // The array type points at a sibling member, so this object must stay where it was built.
    variantArray.ElementType = &variant;
    variantArray.ComputeSize();
  }
};

const BuiltinTypes& builtins() {
  // Built on first use and kept until program exit, so the pointers handed out below stay valid.
  static const BuiltinTypes b;
  return b;
}

}  // namespace

const TPSTypeRec* returnAddressType() { return &builtins().returnAddress; }
const TPSTypeRec* variantType() { return &builtins().variant; }
const TPSTypeRec_Array* variantArrayType() { return &builtins().variantArray; }
const TPSTypeRec* pointerType() { return &builtins().pointer; }

}  // namespace ostrel::vm
