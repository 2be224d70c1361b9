/*
 * Extracts the version resource from the bytes of a PE file and answers queries about it.
 * versionBlockOf walks the headers, section table and resource tree to a copy of the version data,
 * which is itself a tree of length-prefixed blocks read by blockAt and childNamed. readVersionInfo
 * takes the numeric version and first translation from that tree and keeps the copy, so
 * versionString can look up strings later without the file. Offsets found in the input are checked
 * before they are used, and malformed data ends in nullopt or an empty string.
 */
#include "ostrel/platform/VersionResource.h"

#include <algorithm>
#include <set>
#include <vector>

#include "ostrel/platform/Files.h"

namespace ostrel::platform {
namespace {

constexpr std::uint32_t kResourceTypeVersion = 16;
constexpr std::uint32_t kFixedInfoSignature = 0xFEEF04BD;

// Bounds-checked little-endian reads: nullopt for anything past the end.
struct Bytes {
  std::string_view data;

  bool has(std::uint64_t offset, std::uint64_t size) const {
    // Subtracts instead of adding offset and size, since a sum of two large values could wrap
    // around and pass.
    return offset <= data.size() && size <= data.size() - offset;
  }
  std::optional<std::uint32_t> u16(std::uint64_t at) const {
    if (!has(at, 2)) return std::nullopt;
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]) |
                                      static_cast<unsigned char>(data[at + 1]) << 8);
  }
  std::optional<std::uint32_t> u32(std::uint64_t at) const {
    const auto low = u16(at), high = u16(at + 2);
    if (!low || !high) return std::nullopt;
    return *low | *high << 16;
  }
};

struct Section {
  std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// Where the bytes of an RVA range lie in the file; nullopt unless one section holds all of them.
std::optional<std::uint64_t> fileOffsetOf(const std::vector<Section>& sections, const Bytes& file, std::uint32_t rva,
                                          std::uint32_t size) {
  for (const Section& s : sections) {
    if (rva < s.virtualAddress) continue;
    const std::uint64_t within = rva - s.virtualAddress;
    // Compared with the raw size, because only that part of a section is in the file. With
    // virtualAddress 0x3000, rawOffset 0x1200 and rva 0x3010, `within` is 0x10 and the file offset
    // 0x1210.
    if (within + size > s.rawSize) continue;
    const std::uint64_t offset = std::uint64_t{s.rawOffset} + within;
    if (file.has(offset, size)) return offset;
  }
  return std::nullopt;
}

// The data entry reached from the resource root by `type`, then the first name, then the first
// language: its offset within the resource section. Refuses loops and out-of-range entries.
std::optional<std::uint32_t> versionDataEntry(const Bytes& resources) {
  std::set<std::uint32_t> visited;
  std::uint32_t directory = 0;
  for (int level = 0; level < 3; ++level) {
    if (!visited.insert(directory).second) return std::nullopt;  // the tree loops
    // A directory has a 16-byte header that ends with the counts of named and numbered entries,
    // followed by 8-byte entries.
    const auto named = resources.u16(directory + 12), ids = resources.u16(directory + 14);
    if (!named || !ids) return std::nullopt;
    const std::uint64_t count = *named + *ids;
    // Covers the whole entry table, so the unchecked dereferences in the loop below cannot hit a
    // nullopt.
    if (!resources.has(directory + 16, count * 8) || count == 0) return std::nullopt;
    std::optional<std::uint32_t> target;
    for (std::uint64_t i = 0; i < count && !target; ++i) {
      const std::uint64_t entry = directory + 16 + i * 8;
      const std::uint32_t name = *resources.u32(entry);
      // The type is looked up by its number; below it the first entry is taken.
      if (level == 0 && (name & 0x80000000u || name != kResourceTypeVersion)) continue;
      target = *resources.u32(entry + 4);
    }
    if (!target) return std::nullopt;
    // The high bit marks a subdirectory. Levels 0 and 1 must lead to one and level 2 to a data
    // entry; anything else is refused.
    const bool isDirectory = (*target & 0x80000000u) != 0;
    if (isDirectory != (level < 2)) return std::nullopt;
    directory = *target & 0x7FFFFFFFu;
  }
  return directory;
}

std::optional<std::string> versionBlockOf(std::string_view fileBytes) {
  const Bytes file{fileBytes};
  if (!file.has(0, 64) || fileBytes.substr(0, 2) != "MZ") return std::nullopt;
  const std::uint32_t pe = *file.u32(0x3C);
  // 24 bytes are the 4-byte signature plus the 20-byte COFF header, which covers the two header
  // reads that follow.
  if (!file.has(pe, 24) || fileBytes.substr(pe, 4) != std::string_view("PE\0\0", 4)) return std::nullopt;
  const std::uint64_t coff = pe + 4;
  const std::uint32_t sectionCount = *file.u16(coff + 2);
  const std::uint32_t optionalSize = *file.u16(coff + 16);
  const std::uint64_t optional = coff + 20;
  const auto magic = file.u16(optional);
  if (!magic || (*magic != 0x10B && *magic != 0x20B)) return std::nullopt;
  // The magic tells PE32 (0x10B) from PE32+ (0x20B), whose wider fields move the data directories
  // from offset 96 to 112. The directory count is the four bytes just before them.
  const std::uint64_t directories = optional + (*magic == 0x10B ? 96 : 112);
  const auto directoryCount = file.u32(directories - 4);
  // Resources are directory 2, so at least three 8-byte entries must be present and lie within the
  // optional header.
  if (!directoryCount || *directoryCount <= 2 || directories + 3 * 8 > optional + optionalSize) return std::nullopt;
  const auto resourceRva = file.u32(directories + 16), resourceSize = file.u32(directories + 20);
  if (!resourceRva || !resourceSize || *resourceSize == 0) return std::nullopt;

  std::vector<Section> sections;
  const std::uint64_t table = optional + optionalSize;
  if (!file.has(table, std::uint64_t{sectionCount} * 40)) return std::nullopt;
  for (std::uint32_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t s = table + std::uint64_t{i} * 40;
    // Section lists the virtual address first, while the file has the virtual size at 8 and the
    // address at 12; hence the swapped offsets.
    sections.push_back({*file.u32(s + 12), *file.u32(s + 8), *file.u32(s + 16), *file.u32(s + 20)});
  }
  const auto resourceOffset = fileOffsetOf(sections, file, *resourceRva, *resourceSize);
  if (!resourceOffset) return std::nullopt;
  const Bytes resources{fileBytes.substr(*resourceOffset, *resourceSize)};
  const auto entry = versionDataEntry(resources);
  if (!entry || !resources.has(*entry, 16)) return std::nullopt;
  // The data entry holds an RVA, not an offset within the resource section, so it goes through the
  // section table again.
  const auto dataOffset = fileOffsetOf(sections, file, *resources.u32(*entry), *resources.u32(*entry + 4));
  if (!dataOffset) return std::nullopt;
  return std::string(fileBytes.substr(*dataOffset, *resources.u32(*entry + 4)));
}

// One block of the version data: its key and where its value and children lie.
struct Block {
  std::string key;  // UTF-8
  // Offsets from the start of the version data, with value <= children <= end.
  std::uint64_t value = 0, valueBytes = 0, children = 0, end = 0;
  bool text = false;
};

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
std::uint64_t align4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

void appendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// UTF-16LE text from `at` up to a NUL or `end`, as UTF-8 (an unpaired surrogate becomes U+FFFD);
// `next` is set past the NUL.
std::string utf16Text(const Bytes& data, std::uint64_t at, std::uint64_t end, std::uint64_t* next = nullptr) {
  std::string out;
  // The dereferences rely on `end` lying within the data, which blockAt ensures for the blocks it
  // returns. An odd last byte is ignored.
  while (at + 2 <= end) {
    std::uint32_t unit = *data.u16(at);
    at += 2;
    if (unit == 0) break;
    if (unit >= 0xD800 && unit < 0xDC00 && at + 2 <= end && *data.u16(at) >= 0xDC00 && *data.u16(at) < 0xE000) {
      // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      unit = 0x10000 + ((unit - 0xD800) << 10) + (*data.u16(at) - 0xDC00);
      at += 2;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      unit = 0xFFFD;
    }
    appendUtf8(out, unit);
  }
  if (next) *next = at;
  return out;
}

// Reads a 6-byte header (length, value length, type), then the key, then the aligned value and
// children. For "Translation" at offset 0 the key ends at 6 + 24 = 30, so the value starts at 32.
// Alignment counts from the start of `data`, which must therefore be the whole version data and
// not a slice.
std::optional<Block> blockAt(const Bytes& data, std::uint64_t at, std::uint64_t limit) {
  const auto length = data.u16(at), valueLength = data.u16(at + 2), type = data.u16(at + 4);
  // The minimum of 6 also guarantees that childNamed moves forward with each block.
  if (!length || !valueLength || !type || *length < 6 || at + *length > limit) return std::nullopt;
  Block block;
  block.end = at + *length;
  std::uint64_t afterKey = 0;
  block.key = utf16Text(data, at + 6, block.end, &afterKey);
  block.text = *type == 1;
  block.value = align4(afterKey);
  // Text values give their length in UTF-16 units, binary ones in bytes. The clamps below cut a
  // value that claims more than its block holds.
  block.valueBytes = block.text ? std::uint64_t{*valueLength} * 2 : *valueLength;
  if (block.value > block.end) block.value = block.end;
  if (block.valueBytes > block.end - block.value) block.valueBytes = block.end - block.value;
  block.children = std::min(align4(block.value + block.valueBytes), block.end);
  return block;
}

bool equalFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The child of `parent` with key `key`.
std::optional<Block> childNamed(const Bytes& data, const Block& parent, std::string_view key) {
  for (std::uint64_t at = parent.children; at + 6 <= parent.end;) {
    const auto child = blockAt(data, at, parent.end);
    // Without a valid length the next sibling cannot be located, so the search ends here.
    if (!child) return std::nullopt;
    if (equalFolded(child->key, key)) return child;
    at = align4(child->end);
  }
  return std::nullopt;
}

std::string hex4(std::uint16_t value) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 15];
  return out;
}

}  // namespace

std::optional<VersionInfo> readVersionInfo(std::string_view fileBytes) {
  const std::optional<std::string> block = versionBlockOf(fileBytes);
  if (!block) return std::nullopt;
  const Bytes data{*block};
  const auto root = blockAt(data, 0, block->size());
  // Requiring the 52 bytes of fixed info makes the reads at offsets 8 and 12 below valid.
  if (!root || root->valueBytes < 52 || *data.u32(root->value) != kFixedInfoSignature) return std::nullopt;
  VersionInfo info;
  const std::uint32_t ms = *data.u32(root->value + 8), ls = *data.u32(root->value + 12);
  // Each word holds two parts, high half first: 0x00010002 and 0x00030004 give 1.2.3.4.
  info.fileVersion = {static_cast<std::uint16_t>(ms >> 16), static_cast<std::uint16_t>(ms),
                      static_cast<std::uint16_t>(ls >> 16), static_cast<std::uint16_t>(ls)};
  // Optional: without a translation the numeric version is still returned, but versionString then
  // yields nothing. Only the first language and code page pair is used.
  if (const auto vars = childNamed(data, *root, "VarFileInfo"))
    if (const auto translation = childNamed(data, *vars, "Translation"); translation && translation->valueBytes >= 4) {
      info.hasTranslation = true;
      info.language = static_cast<std::uint16_t>(*data.u16(translation->value));
      info.codePage = static_cast<std::uint16_t>(*data.u16(translation->value + 2));
    }
  info.versionBlock = *block;
  return info;
}

std::optional<VersionInfo> readVersionInfoOfFile(const std::string& path) {
  std::string bytes, error;
  if (!readWholeFile(path, bytes, error)) return std::nullopt;
  return readVersionInfo(bytes);
}

std::string versionString(const VersionInfo& info, std::string_view name) {
  if (!info.hasTranslation) return {};
  const Bytes data{info.versionBlock};
  const auto root = blockAt(data, 0, info.versionBlock.size());
  if (!root) return {};
  const auto strings = childNamed(data, *root, "StringFileInfo");
  if (!strings) return {};
  // The table's key is language and code page in hex: 0x0409 and 1200 give "040904B0".
  const auto table = childNamed(data, *strings, hex4(info.language) + hex4(info.codePage));
  if (!table) return {};
  const auto entry = childNamed(data, *table, name);
  // Binary values are refused, since their bytes are not UTF-16 text.
  if (!entry || !entry->text) return {};
  return utf16Text(data, entry->value, entry->value + entry->valueBytes);
}

std::string dottedVersion(const std::optional<VersionInfo>& info) {
  if (!info) return "0.0.0.0";
  const auto& v = info->fileVersion;
  return std::to_string(v[0]) + "." + std::to_string(v[1]) + "." + std::to_string(v[2]) + "." + std::to_string(v[3]);
}

}  // namespace ostrel::platform
