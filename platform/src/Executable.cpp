#include "ostrel/platform/Executable.h"

#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace ostrel::platform {
namespace {

// Reads a little- or big-endian unsigned field at `offset`; false when it lies outside `data`.
template <typename T>
bool readField(std::string_view data, std::uint64_t offset, bool bigEndian, T& out) {
  if (offset > data.size() || data.size() - offset < sizeof(T)) return false;
  std::uint64_t value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) {
    auto byte = static_cast<unsigned char>(data[offset + (bigEndian ? i : sizeof(T) - 1 - i)]);
    value = (value << 8) | byte;
  }
  out = static_cast<T>(value);
  return true;
}

// The ELF layout differs between 32- and 64-bit files only in field offsets and widths.
struct ElfLayout {
  bool is64;
  std::uint64_t headerSize;
  std::uint64_t phoff, shoff;             // offsets of e_phoff, e_shoff in the ELF header
  std::uint64_t phentsize, phnum, shentsize, shnum;
  std::uint64_t phOffsetField, phFileSizeField;  // p_offset, p_filesz inside a program header
  std::uint64_t shTypeField, shOffsetField, shSizeField;
};

constexpr ElfLayout kElf32{false, 52, 28, 32, 42, 44, 46, 48, 4, 16, 4, 16, 20};
constexpr ElfLayout kElf64{true, 64, 32, 40, 54, 56, 58, 60, 8, 32, 4, 24, 32};

bool readWord(std::string_view d, std::uint64_t at, const ElfLayout& l, bool be, std::uint64_t& out) {
  if (l.is64) return readField<std::uint64_t>(d, at, be, out);
  std::uint32_t v = 0;
  if (!readField<std::uint32_t>(d, at, be, v)) return false;
  out = v;
  return true;
}

// Adds `offset + size` to `end` unless it overflows; false on overflow.
bool extend(std::uint64_t& end, std::uint64_t offset, std::uint64_t size) {
  if (offset > UINT64_MAX - size) return false;
  end = std::max(end, offset + size);
  return true;
}

}  // namespace

std::string executablePath() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

std::optional<std::uint64_t> elfImageEnd(std::string_view d) {
  if (d.size() < EI_NIDENT || std::memcmp(d.data(), ELFMAG, SELFMAG) != 0) return std::nullopt;
  const unsigned char cls = static_cast<unsigned char>(d[EI_CLASS]);
  const unsigned char enc = static_cast<unsigned char>(d[EI_DATA]);
  if ((cls != ELFCLASS32 && cls != ELFCLASS64) || (enc != ELFDATA2LSB && enc != ELFDATA2MSB))
    return std::nullopt;
  const ElfLayout& l = cls == ELFCLASS64 ? kElf64 : kElf32;
  const bool be = enc == ELFDATA2MSB;

  std::uint64_t phoff = 0, shoff = 0;
  std::uint16_t phentsize = 0, phnum = 0, shentsize = 0, shnum = 0;
  if (!readWord(d, l.phoff, l, be, phoff) || !readWord(d, l.shoff, l, be, shoff) ||
      !readField(d, l.phentsize, be, phentsize) || !readField(d, l.phnum, be, phnum) ||
      !readField(d, l.shentsize, be, shentsize) || !readField(d, l.shnum, be, shnum))
    return std::nullopt;

  std::uint64_t end = l.headerSize;
  if (phnum && !extend(end, phoff, std::uint64_t(phnum) * phentsize)) return std::nullopt;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    std::uint64_t entry = phoff + i * phentsize, offset = 0, size = 0;
    if (!readWord(d, entry + l.phOffsetField, l, be, offset) ||
        !readWord(d, entry + l.phFileSizeField, l, be, size) || !extend(end, offset, size))
      return std::nullopt;
  }
  if (shnum && !extend(end, shoff, std::uint64_t(shnum) * shentsize)) return std::nullopt;
  for (std::uint64_t i = 0; i < shnum; ++i) {
    std::uint64_t entry = shoff + i * shentsize, offset = 0, size = 0;
    std::uint32_t type = 0;
    if (!readField(d, entry + l.shTypeField, be, type) ||
        !readWord(d, entry + l.shOffsetField, l, be, offset) ||
        !readWord(d, entry + l.shSizeField, l, be, size))
      return std::nullopt;
    if (type != SHT_NOBITS && type != SHT_NULL && !extend(end, offset, size)) return std::nullopt;
  }
  return end;
}

std::optional<std::uint64_t> elfImageEndOfFile(const std::string& path) {
  // The tables can sit anywhere in the file (the section headers usually last), so read it
  // whole; executables are a few MiB at most, and only a bound runtime's payload follows.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  char buffer[65536];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) return std::nullopt;
  return elfImageEnd(bytes);
}

}  // namespace ostrel::platform
