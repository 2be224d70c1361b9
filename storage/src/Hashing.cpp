/*
 * Computes the CRC32, MD5 or SHA-1 of a file as hex text, in chunks, so memory use does not grow
 * with the file. The public functions share readFile(), which pushes each chunk into the running
 * checksum. A missing file gives an empty string, while one that exists but cannot be opened
 * raises FileError.
 */
#include "ostrel/storage/Hashing.h"

#include <cstdio>
#include <memory>

#include "Digest.h"
#include "StreamFiles.h"
#include "ZlibLibrary.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// Feeds every byte of the file to `feed`; false when no regular file of that name exists.
template <class Feed>
bool readFile(const std::string& name, Feed feed) {
  const std::string path = platform::toNativePath(name);
  if (!platform::isRegularFile(path)) return false;
  std::string error;
  InputFile input = InputFile::open(path, error);
  if (!input.valid()) throw FileError(error);
  // One buffer serves all chunks, so the view handed to `feed` holds good only during that call.
  const auto buffer = std::make_unique<char[]>(kChunkSize);
  while (const size_t n = input.read(std::span<char>(buffer.get(), kChunkSize))) feed(std::string_view(buffer.get(), n));
  return true;
}

std::string digestOfFile(const std::string& name, DigestKind kind) {
  Digest digest(kind);
  if (!readFile(name, [&](std::string_view bytes) { digest.update(bytes); })) return {};
  return lowerHex(digest.finish());
}

}  // namespace

std::string fileCRC32(const std::string& fname) {
  uLong crc = crc32(0, nullptr, 0);
  const bool found = readFile(fname, [&](std::string_view bytes) {
    crc = crc32_z(crc, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size());
  });
  if (!found) return {};
  // Eight hex digits and the closing NUL. Zero padding gives an empty file "00000000", distinct
  // from the empty text for a missing one.
  char text[9];
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(crc));
  return text;
}

std::string fileMD5(const std::string& Fname) { return digestOfFile(Fname, DigestKind::Md5); }

std::string fileSHA1(const std::string& Fname) { return digestOfFile(Fname, DigestKind::Sha1); }

}  // namespace ostrel::storage
