/*
 * Parses a container from a byte span and reports its header, types, procedures and variables, in
 * that order, to a ContainerVisitor. Parsing stops at the first error, whether found here or
 * returned by the visitor, so a visitor may already have received entries from a container that
 * fails later. Counts and lengths are checked against the bytes left before they size a buffer.
 * For each type a small shape is kept in shapes_, so that the attribute values that follow can be
 * measured.
 */
#include "ostrel/vm/ContainerReader.h"

#include <algorithm>

#include "ByteCursor.h"

namespace ostrel::vm {
namespace {

// A default ContainerError stands for success and tests false, which is what lets the `if (auto e
// = ...) return e;` lines pass on failures alone.
ContainerError fail(TIFException code) { return ContainerError{code, {}}; }

class Reader {
public:
  // The body cursor is placed after the header before the size is known to be sufficient; run()
  // checks the size before reading through it.
  Reader(std::span<const uint8_t> bytes, ContainerVisitor& visitor)
      : bytes_(bytes), cur_(bytes, kHeaderSize), visitor_(visitor) {}

  ContainerError run() {
    if (bytes_.size() < kHeaderSize) return fail(erInvalidHeader);
    if (std::string_view(reinterpret_cast<const char*>(bytes_.data()), 4) != kContainerMagic)
      return fail(erInvalidHeader);
    ByteCursor h(bytes_, 4);
    // The results of these reads are not tested because the size check above already covers the
    // fixed header.
    h.u32(header_.Version);
    h.u32(header_.TypeCount);
    h.u32(header_.ProcCount);
    h.u32(header_.VarCount);
    h.u32(header_.MainProc);
    if (header_.Version < kMinContainerVersion || header_.Version > kMaxContainerVersion)
      return fail(erInvalidHeader);
    if (auto e = visitor_.OnHeader(header_)) return e;

    // Never reserve more entries than the bytes left could hold (each takes at least one byte).
    shapes_.reserve(std::min<size_t>(header_.TypeCount, cur_.left()));
    // Types come first because variables and attributes refer to them by index, and readType(i)
    // counts on shapes_ holding exactly the i types before it.
    for (uint32_t i = 0; i < header_.TypeCount; ++i)
      if (auto e = readType(i)) return e;
    for (uint32_t i = 0; i < header_.ProcCount; ++i)
      if (auto e = readProc(i)) return e;
    for (uint32_t i = 0; i < header_.VarCount; ++i)
      if (auto e = readVar(i)) return e;
    // Checked after all entries have been visited. With three procedures the valid indices are 0
    // to 2, and kNoMainProc is accepted as having no main procedure.
    if (header_.MainProc != kNoMainProc && header_.MainProc >= header_.ProcCount)
      return fail(erNoMainProc);
    return {};
  }

private:
  // A counted string of at most `max` bytes: over the limit is `tooLong`, past the end EOF.
  ContainerError countedText(std::string_view& out, uint32_t max, TIFException tooLong) {
    uint32_t n;
    if (!cur_.u32(n)) return fail(erUnexpectedEof);
    if (n > max) return fail(tooLong);
    if (!cur_.text(n, out)) return fail(erUnexpectedEof);
    return {};
  }

  ContainerError readType(uint32_t index) {
    uint8_t typeByte;
    if (!cur_.u8(typeByte)) return fail(erUnexpectedEof);
    TypeEntry e;
    e.Index = index;
    e.Code = static_cast<TypeCode>(typeByte & kTypeCodeMask);
    e.Exported = (typeByte & kTypeExported) != 0;
    const TypeCodeInfo& info = typeCodeInfo(e.Code);
    uint32_t setBytes = 0;

    switch (info.payload) {
      case PayloadKind::Rejected:
        return fail(erInvalidType);
      case PayloadKind::None:
        break;
      case PayloadKind::Record: {
        uint32_t count;
        if (!cur_.u32(count)) return fail(erUnexpectedEof);
        // Each field index takes four bytes, so with 40 bytes left at most 10 fields can follow.
        // This bounds the resize and is why the reads in the loop need no check. An empty record
        // is refused too.
        if (count == 0 || count > cur_.left() / 4) return fail(erUnexpectedEof);
        e.FieldTypes.resize(count);
        for (uint32_t& f : e.FieldTypes) {
          cur_.u32(f);
          // A type may refer only to types before it: type 3 may use 0 to 2. That rules out cycles
          // and lets a visitor resolve references as entries arrive. The element types below
          // follow the same rule with a different error code.
          if (f >= index) return fail(ErOutOfRange);
        }
        break;
      }
      case PayloadKind::Element:
        if (!cur_.u32(e.ElementType)) return fail(erUnexpectedEof);
        if (e.ElementType >= index) return fail(ErTypeMismatch);
        break;
      case PayloadKind::StaticArray:
        if (!cur_.u32(e.ElementType) || !cur_.u32(e.ElementCount) || !cur_.u32(e.LowBound))
          return fail(erUnexpectedEof);
        if (e.ElementType >= index) return fail(ErTypeMismatch);
        if (e.ElementCount > kMaxStaticArrayCount) return fail(erUnexpectedEof);
        break;
      case PayloadKind::Set:
        if (!cur_.u32(e.BitCount)) return fail(erUnexpectedEof);
        if (e.BitCount > kMaxSetBits) return fail(ErTypeMismatch);
        // Rounds up to whole bytes: 9 bits take 2. Kept in the shape because a set's encoded
        // length depends on it.
        setBytes = (e.BitCount + 7) / 8;
        break;
      case PayloadKind::ParamModes:
      case PayloadKind::ClassName:
        if (auto err = countedText(e.Text, kMaxShortText, erUnexpectedEof)) return err;
        break;
      case PayloadKind::Guid: {
        std::span<const uint8_t> g;
        if (!cur_.take(16, g)) return fail(erUnexpectedEof);
        std::copy(g.begin(), g.end(), e.InterfaceGuid.bytes.begin());
        break;
      }
    }
    if (e.Exported)
      if (auto err = countedText(e.ExportName, kMaxExportText, erInvalidType)) return err;

    // Has to happen before the attributes are read, since readAttributes also checks indices
    // against shapes_.size() and this type may be used by its own attributes.
    shapes_.push_back({e.Code, setBytes});
    if (auto err = visitor_.OnType(e)) return err;
    // Older versions have no attribute block at all, not an empty one; reading a count there would
    // consume the start of the next entry.
    if (header_.Version >= kFirstVersionWithTypeAttributes)
      return readAttributes(index + 1);  // a type's attributes may use the types up to itself
    return {};
  }

  // The two kinds of procedure are laid out differently. An external one has a name with a
  // one-byte length; an internal one has a code offset and length. The kProcHasDeclaration bit
  // means a declaration for the first and an export name plus declaration for the second.
  ContainerError readProc(uint32_t index) {
    ProcEntry e;
    e.Index = index;
    if (!cur_.u8(e.Flags)) return fail(erUnexpectedEof);
    e.External = (e.Flags & kProcExternal) != 0;
    if (e.External) {
      uint8_t n;
      if (!cur_.u8(n) || !cur_.text(n, e.Name)) return fail(erUnexpectedEof);
      if (e.Flags & kProcHasDeclaration) {
        e.HasDeclaration = true;
        if (auto err = countedText(e.Declaration, UINT32_MAX, erUnexpectedEof)) return err;
      }
    } else {
      uint32_t length;
      if (!cur_.u32(e.CodeOffset) || !cur_.u32(length)) return fail(erUnexpectedEof);
      // Added in 64 bits, because offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 and
      // pass. The offset counts from the start of the container, and empty code is refused.
      if (length == 0 || uint64_t(e.CodeOffset) + length > bytes_.size())
        return fail(erUnexpectedEof);
      e.Code = bytes_.subspan(e.CodeOffset, length);
      if (e.Flags & kProcHasDeclaration) {
        e.HasExport = true;
        if (auto err = countedText(e.ExportName, kMaxExportText, erUnexpectedEof)) return err;
        if (auto err = countedText(e.ExportDeclaration, kMaxExportText, erUnexpectedEof))
          return err;
      }
    }
    // The procedure is reported before its attributes. No owner is set on an attribute entry here,
    // so a visitor has to attach it to the type or procedure it was given last.
    if (auto err = visitor_.OnProc(e)) return err;
    if (e.Flags & kProcHasAttributes) return readAttributes(header_.TypeCount);
    return {};
  }

  ContainerError readVar(uint32_t index) {
    VarEntry e;
    e.Index = index;
    if (!cur_.u32(e.TypeIndex)) return fail(erUnexpectedEof);
    if (e.TypeIndex >= header_.TypeCount) return fail(erInvalidType);
    if (!cur_.u8(e.Flags)) return fail(erUnexpectedEof);
    if (e.Flags & kVarExported) {
      e.Exported = true;
      if (auto err = countedText(e.ExportName, UINT32_MAX, erUnexpectedEof)) return err;
    }
    return visitor_.OnVar(e);
  }

  // An attribute block whose values may use the types below typeLimit. Every truncation is
  // "Out Of Range".
  ContainerError readAttributes(uint32_t typeLimit) {
    uint32_t count;
    if (!cur_.u32(count)) return fail(ErOutOfRange);
    for (uint32_t a = 0; a < count; ++a) {
      AttributeEntry e;
      uint32_t nameLength, valueCount;
      if (!cur_.u32(nameLength) || !cur_.text(nameLength, e.TypeName) || !cur_.u32(valueCount))
        return fail(ErOutOfRange);
      // Each value starts with a 4-byte type index, which caps how many can follow and so bounds
      // the reserve.
      if (valueCount > cur_.left() / 4) return fail(ErOutOfRange);
      e.Values.reserve(valueCount);
      for (uint32_t v = 0; v < valueCount; ++v) {
        AttributeValueEntry value;
        if (!cur_.u32(value.TypeIndex)) return fail(ErOutOfRange);
        if (value.TypeIndex >= typeLimit || value.TypeIndex >= shapes_.size())
          return fail(ErOutOfRange);
        const TypeShape shape = shapes_[value.TypeIndex];
        // Measures the value without consuming it. Both special results must be ruled out before
        // the length is cast to size_t, after which take() covers bytes already known to be
        // present.
        const int64_t length = encodedValueLength(typeCodeInfo(shape.Code).attribute,
                                                  shape.SetBytes, cur_.here(), cur_.left());
        if (length == kNoEncoding) return fail(erInvalidType);
        if (length == kEncodingTruncated) return fail(ErOutOfRange);
        cur_.take(size_t(length), value.Encoded);
        e.Values.push_back(value);
      }
      if (auto err = visitor_.OnAttribute(e)) return err;
    }
    return {};
  }

  std::span<const uint8_t> bytes_;
  ByteCursor cur_;
  ContainerVisitor& visitor_;
  ContainerHeader header_;
  // One entry per type read so far, in index order.
  std::vector<TypeShape> shapes_;
};

}  // namespace

ContainerError readContainer(std::span<const uint8_t> bytes, ContainerVisitor& visitor) {
  return Reader(bytes, visitor).run();
}

}  // namespace ostrel::vm
