// The non-template parts of the host function adapters: variants, sets and records.
#include "ostrel/vm/HostFunction.h"

#include "ValueOps.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Stack.h"
#include "ostrel/vm/ValueAccess.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {
namespace {

[[noreturn]] void mismatch() { throw ValueError(exceptionTemplate(ErTypeMismatch)); }

// value := v converted to the value's type (the assignment rules for a variant source).
void assignFromVariant(uint8_t* value, const TPSTypeRec* t, const Variant* v) {
  switch (t->BaseType) {
    case tcVariant: variantCopy(value, v); return;
    case tcU8:
    case tcS8:
    case tcU16:
    case tcS16:
    case tcU32:
    case tcS32:
    case tcS64:
    case tcChar:
    case tcWideChar: writeInteger(value, t, variantToInt64(v)); return;
    case tcSingle:
    case tcDouble:
    case tcExtended:
    case tcCurrency: writeReal(value, t, variantToDouble(v)); return;
    case tcAnsiString: writeAnsi(value, t, variantToAnsi(v)); return;
    case tcWideString:
    case tcUnicodeString: writeUnicode(value, t, variantToUnicode(v)); return;
    // A base type not listed above has no conversion from a variant and ends in a type mismatch,
    // with nothing written.
    default: mismatch();
  }
}

}  // namespace

namespace hostfn {

// A variant slot is copied as it stands. A slot of another type is wrapped by toVariant, whose
// refusal becomes a type mismatch.
void readVariant(TPSStack& s, int64_t i, HostVariant& out) {
  const TPSTypeRec* t;
  const uint8_t* v = s.ValueAt(i, t);
  if (t->BaseType == tcVariant) {
    variantCopy(out.Raw(), v);
    return;
  }
  if (!toVariant(out.Raw(), v, t)) mismatch();
}

// The slot's type picks the conversion, so the slot keeps its type whatever the variant holds.
void writeVariant(TPSStack& s, int64_t i, const HostVariant& v) {
  const TPSTypeRec* t;
  uint8_t* value = s.ValueAt(i, t);
  assignFromVariant(value, t, v.Raw());
}

// The result points into the stack slot itself, so writes through it change the script's set. The
// size handed back in bits counts bits, not bytes.
uint8_t* setBytes(TPSStack& s, int64_t i, uint32_t& bits) {
  const TPSTypeRec* t;
  uint8_t* value = s.ValueAt(i, t);
  if (t->BaseType != tcSet) mismatch();
  bits = static_cast<const TPSTypeRec_Set*>(t)->BitCount;
  return value;
}

// The view borrows the slot's storage and must not be used once that value has left the stack.
RecordView recordView(TPSStack& s, int64_t i) {
  const TPSTypeRec* t;
  uint8_t* value = s.ValueAt(i, t);
  if (t->BaseType != tcRecord) mismatch();
  return RecordView(value, static_cast<const TPSTypeRec_Record*>(t));
}

// Gives the raw bytes for use as a host structure of the given size. Managed types are refused
// because plain byte access would bypass the handling their contents need, and the size must match
// exactly.
uint8_t* recordImage(TPSStack& s, int64_t i, size_t size) {
  const TPSTypeRec* t;
  uint8_t* value = s.ValueAt(i, t);
  if ((t->BaseType != tcRecord && t->BaseType != tcStaticArray) || t->Managed || t->Size != size)
    mismatch();
  return value;
}

}  // namespace hostfn

// A view without a type has zero fields, so field() throws for it before touching type_.
size_t RecordView::FieldCount() const { return type_ == nullptr ? 0 : type_->FieldTypes.size(); }

uint8_t* RecordView::field(size_t i) const {
  if (i >= FieldCount()) throw ValueError(exceptionTemplate(ErOutOfRange));
  return data_ + type_->FieldOffsets[i];
}

const TPSTypeRec* RecordView::FieldType(size_t i) const {
  // Called for its range check alone; the pointer is dropped.
  field(i);
  return type_->FieldTypes[i];
}

int64_t RecordView::Int(size_t i) const { return readInteger(field(i), type_->FieldTypes[i]); }
double RecordView::Real(size_t i) const { return readReal(field(i), type_->FieldTypes[i]); }
std::string RecordView::Text(size_t i) const { return readAnsi(field(i), type_->FieldTypes[i]); }
std::u16string RecordView::UnicodeText(size_t i) const {
  return readUnicode(field(i), type_->FieldTypes[i]);
}

RecordView RecordView::Record(size_t i) const {
  // The range check in field() has to come before the type lookup on the next line. The nested
  // view shares the outer record's bytes, so setting a field through it changes the outer record.
  uint8_t* f = field(i);
  const TPSTypeRec* t = type_->FieldTypes[i];
  if (t->BaseType != tcRecord) mismatch();
  return RecordView(f, static_cast<const TPSTypeRec_Record*>(t));
}

// The setters can be const because they change the bytes the view points to, not the view.
void RecordView::SetInt(size_t i, int64_t v) const { writeInteger(field(i), type_->FieldTypes[i], v); }
void RecordView::SetReal(size_t i, double v) const { writeReal(field(i), type_->FieldTypes[i], v); }
void RecordView::SetText(size_t i, std::string_view v) const {
  writeAnsi(field(i), type_->FieldTypes[i], v);
}
void RecordView::SetUnicodeText(size_t i, std::u16string_view v) const {
  writeUnicode(field(i), type_->FieldTypes[i], v);
}

}  // namespace ostrel::vm
