/*
 * Packs one file into a container and takes a named file out of one. A container is a 40-byte
 * header, a compressed table of contents and a data area holding the LZMA streams, with one MD5
 * over the table and one over each file's content. Compressing spools the stream first, because
 * the table ahead of it needs its length. Extracting checks the table before using it and checks
 * the content before the output is committed, so a damaged container does not replace the target.
 */
#include "ostrel/storage/LzmaContainer.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <vector>
#include <unistd.h>

#include "Digest.h"
#include "LzmaCodec.h"
#include "StreamFiles.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/TempFiles.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

constexpr std::string_view kTag = "ZMA";
// The tag and a NUL (4 bytes), fields of 4 and 8 bytes, the packed table's length at offset 16 (8
// bytes) and the table's MD5 at offset 24 (16 bytes).
constexpr size_t kHeaderSize = 40;
constexpr size_t kDigestSize = 16;
constexpr size_t kMaxStoredName = 255;
// The folder every stored file is filed under.
constexpr std::string_view kArchiveFolder = "/";
// A table of contents names one file per entry: far below this even for many files. It is held in
// memory, so a damaged length must not make us allocate without bound.
constexpr uint64_t kMaxTableSize = 64u << 20;

// The numbers appear in the message text, as in "UnCompressError(3) ...", so changing one changes
// what callers see.
enum class UnCompressCode { CorruptTable = 1, NotAContainer = 2, ContentDiffers = 3, NotFound = 4 };

[[noreturn]] void raise(UnCompressCode code, const std::string& message) {
  throw FileError("UnCompressError(" + std::to_string(static_cast<int>(code)) + ") " + message);
}
[[noreturn]] void corruptTable() { raise(UnCompressCode::CorruptTable, "corrupted table of contents"); }

void putLittleEndian(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

uint64_t getLittleEndian(std::string_view bytes) {
  uint64_t value = 0;
  for (size_t i = bytes.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// The name part as stored: after the last folder separator, without surrounding blanks and
// control characters, at most 255 bytes.
std::string storedName(const std::string& path) {
  std::string_view name(path);
  // Without a slash, npos + 1 wraps to 0 and nothing is removed.
  name.remove_prefix(name.rfind('/') + 1);
  while (!name.empty() && static_cast<unsigned char>(name.front()) <= ' ') name.remove_prefix(1);
  while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.remove_suffix(1);
  return std::string(name.substr(0, kMaxStoredName));
}

struct TableEntry {
  std::string name;
  std::string folder;
  uint64_t offset = 0;
  uint64_t size = 0;
  std::string digest;
};

// Layout of one entry: name, NUL, folder, NUL, offset, size, digest. "a.txt" in "/" takes 5 + 1 +
// 1 + 1 + 8 + 8 + 16 = 40 bytes. decodeTable() reads the same order, so the two must change
// together.
std::string encodeTable(const TableEntry& entry) {
  std::string table = entry.name;
  table += '\0';
  table += entry.folder;
  table += '\0';
  putLittleEndian(table, entry.offset, 8);
  putLittleEndian(table, entry.size, 8);
  table += entry.digest;
  return table;
}

// The entries of a table, each checked to lie inside a data area of `dataSize` bytes.
std::vector<TableEntry> decodeTable(std::string_view table, uint64_t dataSize) {
  std::vector<TableEntry> entries;
  // Takes one NUL-terminated text off the front of `table`; a missing NUL means that the table was
  // cut short.
  auto text = [&]() {
    const size_t end = table.find('\0');
    if (end == std::string_view::npos) corruptTable();
    std::string value(table.substr(0, end));
    table.remove_prefix(end + 1);
    return value;
  };
  while (!table.empty()) {
    TableEntry entry;
    entry.name = text();
    entry.folder = text();
    if (table.size() < 16 + kDigestSize) corruptTable();
    entry.offset = getLittleEndian(table.substr(0, 8));
    entry.size = getLittleEndian(table.substr(8, 8));
    entry.digest = std::string(table.substr(16, kDigestSize));
    table.remove_prefix(16 + kDigestSize);
    // Compared by subtraction because offset + size could wrap: with a data area of 200, offset
    // 100 and size 2^64 - 50 would add up to 50 and pass. The first test keeps the subtraction
    // from wrapping in turn.
    if (entry.offset > dataSize || entry.size > dataSize - entry.offset) corruptTable();
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A scratch file in the temporary folder, open for reading and writing, removed on every path.
struct Spool {
  platform::TempFile file;
  int fd = -1;
  Spool() {
    std::string error;
    file = platform::TempFile::create("lzma", ".tmp", error);
    if (file.valid()) fd = ::open(file.path().c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    // When this throws, ~Spool() does not run, but there is no descriptor to close and the `file`
    // member is still destroyed.
    if (fd < 0) throw FileError("fileLZMACompress: no scratch file in the temporary folder: " + error, errno);
  }
  // The descriptor is closed first; `file` is destroyed after this body.
  ~Spool() { ::close(fd); }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
};

}  // namespace

// Returns false when the source is missing, cannot be opened or is the same file as the output;
// later failures raise FileError.
bool fileLZMACompress(const std::string& source, const std::string& output) {
  const std::string sourcePath = platform::toNativePath(source), target = platform::toNativePath(output);
  if (!platform::isRegularFile(sourcePath)) return false;
  std::string error;
  InputFile input = InputFile::open(sourcePath, error);
  if (!input.valid() || input.isSameFileAs(target)) return false;

  // The table of contents, which comes first, needs the compressed length: the stream goes to a
  // scratch file first, and from there behind the table.
  Spool spool;
  std::string spoolError;
  uint64_t length = 0, packed = 0;
  Digest content(DigestKind::Md5);
  LzmaEncoder encoder;
  transcode(
      input, encoder,
      [&](std::string_view bytes) {
        // write() may take only part of the bytes, so the loop goes on with the rest and repeats a
        // call that a signal interrupted.
        for (std::string_view rest = bytes; !rest.empty();) {
          const ssize_t n = ::write(spool.fd, rest.data(), rest.size());
          if (n < 0 && errno == EINTR) continue;
          if (n <= 0) throw FileError("fileLZMACompress: " + spool.file.path() + ": cannot write", errno);
          rest.remove_prefix(static_cast<size_t>(n));
        }
        packed += bytes.size();
      },
      [&](std::string_view bytes) {
        // This sink sees the plain bytes, the one above the compressed ones. Digest and length
        // therefore describe the original content, and `packed` the stream without its header.
        content.update(bytes);
        length += bytes.size();
      });

  // The offset counts from the start of the data area, not of the container. The size includes the
  // stream's LZMA header, which is written at the front of that area.
  const TableEntry entry{storedName(sourcePath), std::string(kArchiveFolder), 0, kLzmaHeaderSize + packed, content.finish()};
  const std::string table = encodeTable(entry);
  const std::string packedTable = lzmaCompress(table);
  std::string head(kTag);
  head += '\0';
  putLittleEndian(head, 1, 4);
  putLittleEndian(head, 0, 8);
  putLittleEndian(head, packedTable.size(), 8);
  // Taken over the table before compression, so the reader can check it only after unpacking.
  head += Digest::of(DigestKind::Md5, table);
  head += packedTable;
  // Comes last in `head`, directly before the spooled data, and can be built only now that the
  // length is known.
  const LzmaHeader streamHeader = lzmaHeader(length);
  head.append(streamHeader.begin(), streamHeader.end());

  platform::ReplacementFile out = platform::ReplacementFile::create(target, error);
  if (!out.valid() || !out.write(head, error)) throw FileError("fileLZMACompress: " + error, errno);
  // A second handle, which reads from the beginning; spool.fd stands at the end of what was
  // written.
  InputFile spooled = InputFile::open(spool.file.path(), spoolError);
  if (!spooled.valid()) throw FileError("fileLZMACompress: " + spoolError, errno);
  const auto buffer = std::make_unique<char[]>(kChunkSize);
  while (const size_t n = spooled.read(std::span<char>(buffer.get(), kChunkSize)))
    if (!out.write(std::string_view(buffer.get(), n), error)) throw FileError("fileLZMACompress: " + error, errno);
  if (!out.commit(error)) throw FileError("fileLZMACompress: " + error, errno);
  return true;
}

// Unlike fileLZMACompress(), reports failures by exception, including a source that cannot be
// opened; the only value returned is true.
bool fileLZMADecompress(const std::string& source, const std::string& output) {
  const std::string sourcePath = platform::toNativePath(source), target = platform::toNativePath(output);
  std::string error;
  InputFile input = InputFile::open(sourcePath, error);
  if (!input.valid()) throw FileError("fileLZMADecompress: " + error, errno);

  std::string head(kHeaderSize, '\0');
  // A file shorter than the header is reported in the same way as one with a different tag.
  if (!input.readExactly(head) || head.substr(0, kTag.size()) != kTag)
    raise(UnCompressCode::NotAContainer, "corrupt file or not a correct file type");
  const uint64_t tableSize = getLittleEndian(std::string_view(head).substr(16, 8));
  // The subtraction cannot wrap, since a full header has just been read. Both limits are tested
  // before the table's buffer is allocated.
  if (tableSize > input.size() - kHeaderSize || tableSize > kMaxTableSize) corruptTable();
  std::string packedTable(tableSize, '\0');
  if (!input.readExactly(packedTable)) corruptTable();
  const std::string table = lzmaDecompress(packedTable, kMaxTableSize);
  // The digest is compared before decodeTable() interprets the bytes.
  if (Digest::of(DigestKind::Md5, table) != head.substr(24, kDigestSize)) corruptTable();

  const uint64_t dataStart = kHeaderSize + tableSize;
  // `output` serves as both the entry's name and the target path. With "a.txt" the search is for
  // "/a.txt", which matches folder "/" and name "a.txt".
  const std::string wanted = std::string(kArchiveFolder) + output;
  const TableEntry* found = nullptr;
  // `found` points into this vector, so it must stay alive and unchanged until the digest has been
  // compared.
  const std::vector<TableEntry> entries = decodeTable(table, input.size() - dataStart);
  for (const TableEntry& entry : entries)
    if (entry.folder + entry.name == wanted) {
      found = &entry;
      break;
    }
  if (found == nullptr) raise(UnCompressCode::NotFound, "Could not find " + wanted + " in ");
  refuseSameFile(input, target, "fileLZMADecompress");

  // Limits reading to this entry's stream, so the decoder cannot run on into the bytes of another
  // one.
  input.confine(dataStart + found->offset, found->size);
  LzmaHeader streamHeader;
  if (!input.readExactly(streamHeader)) throw FileError("input file is too short");
  LzmaDecoder decoder(streamHeader);
  platform::ReplacementFile out = platform::ReplacementFile::create(target, error);
  if (!out.valid()) throw FileError("fileLZMADecompress: " + error, errno);
  Digest content(DigestKind::Md5);
  transcode(input, decoder, [&](std::string_view bytes) {
    if (!out.write(bytes, error)) throw FileError("fileLZMADecompress: " + error, errno);
    content.update(bytes);
  });
  const std::string digest = content.finish();
  // Must stay ahead of commit(): the content has been written to the replacement by now, but the
  // target is still the old file.
  if (digest != found->digest)
    raise(UnCompressCode::ContentDiffers, "Saved=" + lowerHex(found->digest) + " Found=" + lowerHex(digest));
  if (!out.commit(error)) throw FileError("fileLZMADecompress: " + error, errno);
  return true;
}

}  // namespace ostrel::storage
