/*
 * Finds the running program's path and works out where an ELF image stops, so that data appended
 * behind it can be located. Bytes in memory and bytes on disk are each wrapped in a reader with
 * the same read call, and one template, imageEnd, does the parsing for both. It picks a layout by
 * file class and a byte order from the identification bytes, then stretches a running end over the
 * tables and what they describe. A failed read or an overflowing sum ends the parse with nullopt.
 */
#include "ostrel/platform/Executable.h"

#include <cerrno>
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

// The bytes of a file in memory.
class MemoryBytes {
 public:
  explicit MemoryBytes(std::string_view data) : data_(data) {}
  bool read(std::uint64_t offset, std::size_t size, unsigned char* out) {
    // Subtracting only after the offset is known to fit keeps the test free of wrap-around, which
    // offset + size could suffer with a huge offset from a header.
    if (offset > data_.size() || data_.size() - offset < size) return false;
    std::memcpy(out, data_.data() + offset, size);
    return true;
  }

 private:
  std::string_view data_;
};

// The bytes of a file on disk, read a block at a time where they are asked for: the headers and
// tables, never the whole file (a bound runtime carries megabytes of image before its payload).
class FileBytes {
 public:
  explicit FileBytes(int fd) : fd_(fd) {}
  bool read(std::uint64_t offset, std::size_t size, unsigned char* out) {
    // A request may straddle blocks: 8 bytes at offset 4092 take 4 from the block at 0 and 4 from
    // the block at 4096.
    constexpr std::uint64_t kBlock = 4096;
    for (std::size_t done = 0; done < size;) {
      const std::uint64_t at = offset + done;
      if (at < blockStart_ || at >= blockStart_ + block_.size()) {
        blockStart_ = at - at % kBlock;
        block_.resize(kBlock);
        ssize_t n;
        do {
          n = ::pread(fd_, block_.data(), kBlock, static_cast<off_t>(blockStart_));
        } while (n < 0 && errno == EINTR);
        if (n <= 0) return false;
        // The block shrinks to what was really read, so bytes past the file's end never count as
        // cached. In a 5000-byte file the block at 4096 keeps 904 bytes, and a request at 5000
        // fails on the next check.
        block_.resize(static_cast<std::size_t>(n));
        if (at >= blockStart_ + block_.size()) return false;
      }
      const std::size_t take = std::min<std::uint64_t>(size - done, blockStart_ + block_.size() - at);
      std::memcpy(out + done, block_.data() + (at - blockStart_), take);
      done += take;
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t blockStart_ = 0;
  std::string block_;
};

// Reads a little- or big-endian unsigned field at `offset`; false when it lies outside the bytes.
template <typename T, typename Bytes>
bool readField(Bytes& bytes, std::uint64_t offset, bool bigEndian, T& out) {
  unsigned char raw[sizeof(T)];
  if (!bytes.read(offset, sizeof(T), raw)) return false;
  std::uint64_t value = 0;
  // Takes the most significant byte first in either order: little-endian bytes 34 12 are read from
  // the back and give 0x1234.
  for (size_t i = 0; i < sizeof(T); ++i) value = (value << 8) | raw[bigEndian ? i : sizeof(T) - 1 - i];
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

// Reads a field that is 8 bytes wide in 64-bit files and 4 in 32-bit ones, widened so that callers
// handle a single type.
template <typename Bytes>
bool readWord(Bytes& d, std::uint64_t at, const ElfLayout& l, bool be, std::uint64_t& out) {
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
  // readlink writes no terminating NUL, so the string is built from the returned length.
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return std::string(buffer, static_cast<size_t>(n));
}

namespace {

// The result is the highest file offset reached by the ELF header, either table, a segment or a
// section with file contents. It comes from the header fields alone and is not compared with the
// file's length.
template <typename Bytes>
std::optional<std::uint64_t> imageEnd(Bytes& d) {
  unsigned char ident[EI_NIDENT];
  if (!d.read(0, EI_NIDENT, ident) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return std::nullopt;
  const unsigned char cls = ident[EI_CLASS];
  const unsigned char enc = ident[EI_DATA];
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
  // Both factors are 16-bit, so the 64-bit product cannot overflow. With a count of zero the
  // table's offset is ignored.
  if (phnum && !extend(end, phoff, std::uint64_t(phnum) * phentsize)) return std::nullopt;
  for (std::uint64_t i = 0; i < phnum; ++i) {
    std::uint64_t entry = phoff + i * phentsize, offset = 0, size = 0;
    if (!readWord(d, entry + l.phOffsetField, l, be, offset) ||
        !readWord(d, entry + l.phFileSizeField, l, be, size) || !extend(end, offset, size))
      return std::nullopt;
  }
  if (shnum && !extend(end, shoff, std::uint64_t(shnum) * shentsize)) return std::nullopt;
  for (std::uint64_t i = 0; i < shnum; ++i) {
    // Entries are stepped by the size the file states, while field positions inside an entry come
    // from the layout.
    std::uint64_t entry = shoff + i * shentsize, offset = 0, size = 0;
    std::uint32_t type = 0;
    if (!readField(d, entry + l.shTypeField, be, type) ||
        !readWord(d, entry + l.shOffsetField, l, be, offset) ||
        !readWord(d, entry + l.shSizeField, l, be, size))
      return std::nullopt;
    // A SHT_NOBITS section such as .bss has a size but occupies no file bytes; counting it could
    // push the end into the appended data.
    if (type != SHT_NOBITS && type != SHT_NULL && !extend(end, offset, size)) return std::nullopt;
  }
  return end;
}

}  // namespace

std::optional<std::uint64_t> elfImageEnd(std::string_view fileBytes) {
  MemoryBytes bytes(fileBytes);
  return imageEnd(bytes);
}

std::optional<std::uint64_t> elfImageEndOfFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  FileBytes bytes(fd);
  const std::optional<std::uint64_t> end = imageEnd(bytes);
  ::close(fd);
  return end;
}

}  // namespace ostrel::platform
