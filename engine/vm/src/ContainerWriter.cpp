/*
 * Builds a container in the layout that readContainer parses. The free functions encode numbers
 * and strings in little-endian form, and the ContainerType factories fill in the fields that each
 * type code needs. ContainerWriter collects types, procedures and variables, each Add call
 * returning the index by which other entries refer to the new one. Finish then writes the header,
 * the three tables and finally the code of the internal procedures, going back to fill in each
 * code offset once it is known.
 */
#include "ostrel/vm/ContainerWriter.h"

#include <bit>
#include <stdexcept>

namespace ostrel::vm {
namespace {

// Writes a 32-bit byte count and then the bytes, with no terminator; an empty string is just four
// zero bytes.
void appendCounted(std::string& out, std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::invalid_argument("string too long for a container");
  appendU32(out, static_cast<uint32_t>(text.size()));
  out.append(text);
}

void appendAttributes(std::string& out, const std::vector<ContainerAttribute>& list) {
  appendU32(out, static_cast<uint32_t>(list.size()));
  for (const ContainerAttribute& a : list) {
    appendCounted(out, a.TypeName);
    appendU32(out, static_cast<uint32_t>(a.Values.size()));
    for (const auto& v : a.Values) {
      appendU32(out, v.TypeIndex);
      // The value carries no length of its own: a reader derives it from the type, so Encoded must
      // already match the encoding for TypeIndex.
      out.append(v.Encoded);
    }
  }
}

// The order of the fields must match readType exactly, as nothing in the output marks where one
// field ends and the next begins.
void appendType(std::string& out, const ContainerType& t, uint32_t version) {
  const uint8_t code = t.Code & kTypeCodeMask;
  appendU8(out, static_cast<uint8_t>(code | (t.ExportName ? kTypeExported : 0)));
  switch (typeCodeInfo(code).payload) {
    case PayloadKind::None:
    case PayloadKind::Rejected:
      break;
    case PayloadKind::Record:
      appendU32(out, static_cast<uint32_t>(t.FieldTypes.size()));
      for (uint32_t f : t.FieldTypes) appendU32(out, f);
      break;
    case PayloadKind::Element:
      appendU32(out, t.ElementType);
      break;
    case PayloadKind::StaticArray:
      appendU32(out, t.ElementType);
      appendU32(out, t.ElementCount);
      appendU32(out, t.LowBound);
      break;
    case PayloadKind::Set:
      appendU32(out, t.BitCount);
      break;
    case PayloadKind::ParamModes:
    case PayloadKind::ClassName:
      appendCounted(out, t.Text);
      break;
    case PayloadKind::Guid:
      out.append(reinterpret_cast<const char*>(t.InterfaceGuid.bytes.data()), 16);
      break;
  }
  if (t.ExportName) appendCounted(out, *t.ExportName);
  // From this version on the block is written even when empty, as a zero count, because the reader
  // expects one after each type. For older versions attributes raise an error instead of being
  // dropped silently.
  if (version >= kFirstVersionWithTypeAttributes) {
    appendAttributes(out, t.Attributes);
  } else if (!t.Attributes.empty()) {
    throw std::invalid_argument("type attributes need container version 21 or later");
  }
}

}  // namespace

void appendU8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

// Low byte first: 0x01020304 becomes 04 03 02 01.
void appendU32(std::string& out, uint32_t v) {
  // One append, not four: the compiler writes a few of these for every instruction.
  const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                         static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
  out.append(bytes, 4);
}

// Keeps the low `bytes` bytes in little-endian order, so -2 in two bytes is FE FF and higher bits
// are cut off. At most 8 bytes may be asked for, as a larger shift of a 64-bit value is undefined.
std::string encodeInt(int64_t value, uint32_t bytes) {
  std::string out;
  for (uint32_t i = 0; i < bytes; ++i)
    out.push_back(static_cast<char>((uint64_t(value) >> (8 * i)) & 0xFF));
  return out;
}

// Stores the bit pattern rather than a converted number: 1.0f is 0x3F800000 and is written as 00
// 00 80 3F.
std::string encodeSingle(float value) { return encodeInt(std::bit_cast<uint32_t>(value), 4); }
std::string encodeDouble(double value) {
  return encodeInt(int64_t(std::bit_cast<uint64_t>(value)), 8);
}

std::string encodeCounted8(std::string_view text) {
  std::string out;
  appendCounted(out, text);
  return out;
}

std::string encodeCounted16(std::u16string_view text) {
  std::string out;
  // The count is in 16-bit units, not bytes or characters. Two units give 4 + 4 = 8 bytes, and a
  // surrogate pair counts as two.
  appendU32(out, static_cast<uint32_t>(text.size()));
  for (char16_t c : text) out.append(encodeInt(c, 2));
  return out;
}

// Starting point for the other factories. Used alone it suits codes without a payload; for the
// rest, the payload fields keep their defaults until they are set.
ContainerType ContainerType::Simple(uint8_t code) {
  ContainerType t;
  t.Code = code;
  return t;
}

ContainerType ContainerType::Record(std::vector<uint32_t> fieldTypes) {
  ContainerType t = Simple(tcRecord);
  t.FieldTypes = std::move(fieldTypes);
  return t;
}

ContainerType ContainerType::Array(uint32_t elementType) {
  ContainerType t = Simple(tcArray);
  t.ElementType = elementType;
  return t;
}

ContainerType ContainerType::StaticArray(uint32_t elementType, uint32_t count, uint32_t lowBound) {
  ContainerType t = Simple(tcStaticArray);
  t.ElementType = elementType;
  t.ElementCount = count;
  t.LowBound = lowBound;
  return t;
}

ContainerType ContainerType::Set(uint32_t bits) {
  ContainerType t = Simple(tcSet);
  t.BitCount = bits;
  return t;
}

ContainerType ContainerType::ProcPtr(std::string paramModes) {
  ContainerType t = Simple(tcProcPtr);
  t.Text = std::move(paramModes);
  return t;
}

ContainerType ContainerType::Class(std::string name) {
  ContainerType t = Simple(tcClass);
  t.Text = std::move(name);
  return t;
}

ContainerType ContainerType::Interface(const Guid& id) {
  ContainerType t = Simple(tcInterface);
  t.InterfaceGuid = id;
  return t;
}

// Types are written in the order they are added, and the reader accepts references to earlier
// types only, so element and field types have to be added before the types that use them.
uint32_t ContainerWriter::AddType(ContainerType type) {
  types_.push_back(std::move(type));
  return static_cast<uint32_t>(types_.size() - 1);
}

// The name is stored with a one-byte length, so it may have at most 255 bytes; that is checked in
// Finish, not here.
uint32_t ContainerWriter::AddExternalProc(std::string name, std::optional<std::string> declaration) {
  ContainerProc p;
  p.External = true;
  p.Name = std::move(name);
  p.Declaration = std::move(declaration);
  procs_.push_back(std::move(p));
  return static_cast<uint32_t>(procs_.size() - 1);
}

uint32_t ContainerWriter::AddInternalProc(std::string code) {
  ContainerProc p;
  p.Code = std::move(code);
  procs_.push_back(std::move(p));
  return static_cast<uint32_t>(procs_.size() - 1);
}

uint32_t ContainerWriter::AddInternalProc(std::string code, std::string exportName,
                                          std::string exportDecl) {
  const uint32_t i = AddInternalProc(std::move(code));
  // Kept as a separate flag, so an export with an empty name is still written as an export.
  procs_[i].HasExport = true;
  procs_[i].ExportName = std::move(exportName);
  procs_[i].ExportDeclaration = std::move(exportDecl);
  return i;
}

uint32_t ContainerWriter::AddVar(uint32_t typeIndex, std::optional<std::string> exportName) {
  vars_.push_back({typeIndex, std::move(exportName)});
  return static_cast<uint32_t>(vars_.size() - 1);
}

std::string ContainerWriter::Finish() const {
  std::string out;
  // The code is most of a container: room for it and a little per entry up front, so that a
  // large program is not copied again each time the text outgrows its buffer.
  size_t estimate = 64 + 16 * (types_.size() + vars_.size());
  for (const ContainerProc& p : procs_)
    estimate += 32 + p.Code.size() + p.Name.size() + p.ExportName.size() + p.ExportDeclaration.size() +
                (p.Declaration ? p.Declaration->size() : 0);
  out.reserve(estimate);
  out.append(kContainerMagic);
  appendU32(out, version_);
  appendU32(out, static_cast<uint32_t>(types_.size()));
  appendU32(out, static_cast<uint32_t>(procs_.size()));
  appendU32(out, static_cast<uint32_t>(vars_.size()));
  appendU32(out, mainProc_);
  // The sixth word after the magic; readContainer reads the five before it and not this one.
  appendU32(out, 0);

  for (const ContainerType& t : types_) appendType(out, t, version_);

  // Holds entries for internal procedures only, so its positions do not match procedure indices.
  std::vector<size_t> offsetFields;  // where each internal procedure's code offset goes
  for (const ContainerProc& p : procs_) {
    uint8_t flags = p.External ? kProcExternal : 0;
    // One bit serves both kinds: a declaration for an external procedure, an export for an
    // internal one. It has to agree with the optional fields written below, or the reader would
    // lose its place.
    if (p.External ? p.Declaration.has_value() : p.HasExport) flags |= kProcHasDeclaration;
    if (!p.Attributes.empty()) flags |= kProcHasAttributes;
    appendU8(out, flags);
    if (p.External) {
      // The length goes into a single byte; without this check a 300-byte name would be recorded
      // as 44 bytes long.
      if (p.Name.size() > kMaxShortText)
        throw std::invalid_argument("external procedure name over 255 bytes");
      appendU8(out, static_cast<uint8_t>(p.Name.size()));
      out.append(p.Name);
      if (p.Declaration) appendCounted(out, *p.Declaration);
    } else {
      // The code comes after the variables, so its offset is unknown at this point; a zero holds
      // the place.
      offsetFields.push_back(out.size());
      appendU32(out, 0);
      appendU32(out, static_cast<uint32_t>(p.Code.size()));
      if (p.HasExport) {
        appendCounted(out, p.ExportName);
        appendCounted(out, p.ExportDeclaration);
      }
    }
    if (!p.Attributes.empty()) appendAttributes(out, p.Attributes);
  }

  for (const ContainerVar& v : vars_) {
    appendU32(out, v.TypeIndex);
    appendU8(out, v.ExportName ? kVarExported : 0);
    if (v.ExportName) appendCounted(out, *v.ExportName);
  }

  // Repeats the order of the procedure loop and skips external ones, which keeps next in step with
  // offsetFields. For internal, external, internal, the third procedure uses entry 1.
  size_t next = 0;
  for (const ContainerProc& p : procs_) {
    if (p.External) continue;
    std::string offset;
    // The size before the append is where this code starts, counted from the start of the
    // container, just as readProc interprets it.
    appendU32(offset, static_cast<uint32_t>(out.size()));
    out.replace(offsetFields[next++], 4, offset);  // the same length: nothing moves
    out.append(p.Code);
  }
  return out;
}

}  // namespace ostrel::vm
