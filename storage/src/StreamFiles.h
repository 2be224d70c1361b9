// Files streamed through a codec in fixed-size chunks, so that memory stays flat whatever the
// size of the file: the shared core of the compression, archive and digest functions.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <sys/stat.h>

#include "ostrel/platform/ReplacementFile.h"

namespace ostrel::storage {

// Every read and every codec step works on at most this many bytes.
inline constexpr std::size_t kChunkSize = 256 * 1024;

// A regular file open for reading, optionally confined to a region of it.
class InputFile {
public:
  // Opens `path` (system form). Invalid, with `error` set ("<path>: <reason>") and errno telling
  // the reason, when it cannot be opened or is not a regular file (a pipe under the name never
  // stalls the open).
  static InputFile open(const std::string& path, std::string& error);

  InputFile() = default;
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile();

  bool valid() const { return fd_ >= 0; }
  std::uint64_t size() const { return static_cast<std::uint64_t>(status_.st_size); }
  // Whether `path` leads to this very file (same device and inode), however it is reached.
  bool isSameFileAs(const std::string& path) const;
  // Reads from now on only the `length` bytes from `offset` on (the caller has checked that the
  // region lies inside the file).
  void confine(std::uint64_t offset, std::uint64_t length);
  // Up to `buffer.size()` bytes; 0 at the end. Raises FileError ("<path>: <reason>", with the
  // error number) on a read error.
  std::size_t read(std::span<char> buffer);
  // Exactly `buffer.size()` bytes; false when the file (or region) ends first.
  bool readExactly(std::span<char> buffer);

private:
  int fd_ = -1;
  std::string path_;
  struct stat status_ {};
  std::uint64_t remaining_ = UINT64_MAX;  // bytes left in the confined region
};

// One step of a streaming codec (deflate, inflate, bzip2, LZMA): takes bytes from the front of
// `in` and writes bytes to the front of `out`, shrinking both spans by what it used. `finish`
// says that no input follows what `in` holds. Returns true once the stream has ended (input after
// that end is not the codec's). Raises FileError with the library's message on corrupt data.
class StreamCodec {
public:
  virtual ~StreamCodec() = default;
  virtual bool step(std::span<const char>& in, std::span<char>& out, bool finish) = 0;
  // What a stream that stops before its end is reported as.
  virtual std::string_view truncatedMessage() const { return "unexpected end of file"; }
};

using ChunkSink = std::function<void(std::string_view bytes)>;

// Runs the input through the codec until the stream ends, handing each produced chunk to
// `output` and each chunk read to `observeInput` (when given). Raises FileError with the codec's
// message on corrupt data and with its truncatedMessage() when the input ends first.
void transcode(InputFile& input, StreamCodec& codec, const ChunkSink& output, const ChunkSink& observeInput = {});

// Runs the input through the codec into `output`, which the caller then commits. Raises FileError
// ("<output>: <reason>", with the error number) when a write fails.
void transcodeInto(InputFile& input, StreamCodec& codec, platform::ReplacementFile& output,
                   const ChunkSink& observeInput = {});

// Refuses (FileError "<function>: <output> is the file being read") to write `output` from
// `input` when both are one file.
void refuseSameFile(const InputFile& input, const std::string& output, const char* function);

// Runs bytes held in memory through the codec the same way.
void transcode(std::string_view input, StreamCodec& codec, const ChunkSink& output);

}  // namespace ostrel::storage
