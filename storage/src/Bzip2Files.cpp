// bzip2 files.
#include <algorithm>
#include <cerrno>
#include <climits>

#include "Bzip2Library.h"
#include "StreamFiles.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// A joined stream is told from trailing bytes by this first byte alone; the rest of the header is
// left to libbz2.
constexpr char kBzip2Magic = 'B';

// libbz2's decoder; several concatenated streams (as bzip2 writes them when files are joined)
// decode as one. Bytes after the last stream that do not start another one are ignored, as the
// bzip2 tool does.
class Bzip2Decoder final : public StreamCodec {
public:
  Bzip2Decoder() { start(); }
  ~Bzip2Decoder() override { BZ2_bzDecompressEnd(&stream_); }
  Bzip2Decoder(const Bzip2Decoder&) = delete;
  Bzip2Decoder& operator=(const Bzip2Decoder&) = delete;

  // Moves both spans past what was used and written, so the caller passes the shortened spans back
  // in. It returns true once decoding is over: after a complete stream, either the input is used
  // up and finish is set, or the next byte is not the magic.
  bool step(std::span<const char>& in, std::span<char>& out, bool finish) override {
    if (betweenStreams_) {
      if (in.empty()) return finish;
      if (in.front() != kBzip2Magic) return true;
      // The old state has to be released first, because start() zeroes stream_ and would lose the
      // pointer to it.
      BZ2_bzDecompressEnd(&stream_);
      start();
      betweenStreams_ = false;
    }
    stream_.next_in = const_cast<char*>(in.data());
    // libbz2 counts in unsigned int, so a larger span is offered in part and the rest stays in the
    // span for a later step.
    stream_.avail_in = static_cast<unsigned>(std::min<size_t>(in.size(), UINT_MAX));
    stream_.next_out = out.data();
    stream_.avail_out = static_cast<unsigned>(std::min<size_t>(out.size(), UINT_MAX));
    const unsigned inBefore = stream_.avail_in, outBefore = stream_.avail_out;
    const int code = BZ2_bzDecompress(&stream_);
    in = in.subspan(inBefore - stream_.avail_in);
    // With 4096 bytes offered and 1000 still available afterwards, 3096 were written and the span
    // moves on by that many.
    out = out.subspan(outBefore - stream_.avail_out);
    if (code == BZ_STREAM_END) {
      betweenStreams_ = true;
      // Leftover input means another stream may follow, which the next call decides.
      return in.empty() && finish;
    }
    if (code == BZ_DATA_ERROR_MAGIC) throw FileError("not a bzip2 file");
    if (code == BZ_DATA_ERROR) throw FileError("data integrity error (the file is damaged)");
    if (code == BZ_MEM_ERROR) throw FileError("out of memory");
    if (code != BZ_OK) throw FileError("bzip2 decoder error " + std::to_string(code));
    return false;
  }

private:
  void start() {
    stream_ = {};
    if (BZ2_bzDecompressInit(&stream_, 0, 0) != BZ_OK) throw FileError("out of memory");
  }

  bz_stream stream_ {};
  bool betweenStreams_ = false;
};

}  // namespace

bool fileBZipDecompress(const std::string& inFile, const std::string& outFile) {
  const std::string source = platform::toNativePath(inFile), target = platform::toNativePath(outFile);
  std::string error;
  InputFile input = InputFile::open(source, error);
  // Checked before the replacement is created, so a file is never decompressed onto itself.
  if (!input.valid() || input.isSameFileAs(target)) return false;
  platform::ReplacementFile output = platform::ReplacementFile::create(target, error);
  if (!output.valid()) throw FileError("fileBZipDecompress: " + error, errno);
  Bzip2Decoder decoder;
  try {
    transcodeInto(input, decoder, output);
  } catch (const FileError& e) {
    // Decoder failures are thrown without a code and mean bad content, reported as false; a
    // failure that carries a system code is passed on as an exception.
    if (e.code() != 0) throw FileError("fileBZipDecompress: " + std::string(e.what()), e.code());
    return false;  // corrupt, truncated or not bzip2: outFile stays as it was
  }
  if (!output.commit(error)) throw FileError("fileBZipDecompress: " + error, errno);
  return true;
}

}  // namespace ostrel::storage
