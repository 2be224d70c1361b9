// zlib's deflate and inflate as stream codecs, in the zlib wrapper (two-byte header, Adler-32
// trailer) or the gzip wrapper.
#pragma once

#include "ZlibLibrary.h"

#include "StreamFiles.h"

namespace ostrel::storage {

enum class ZlibWrapper { Zlib, Gzip };

// Compresses at `level` (0-9) with `strategy` (Z_DEFAULT_STRATEGY, Z_FILTERED, ...). A gzip
// stream gets the minimal header: no name, no time stamp.
class Deflater final : public StreamCodec {
public:
  Deflater(ZlibWrapper wrapper, int level, int strategy);
  ~Deflater() override;
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;
  bool step(std::span<const char>& in, std::span<char>& out, bool finish) override;

private:
  z_stream stream_ {};
};

// Decompresses one zlib stream, or a gzip file: one member or several concatenated ones, as gzip
// writes them when files are joined. Bytes after the last member that do not start another one
// are ignored, as gzip's own readers do; bytes after a zlib stream likewise.
class Inflater final : public StreamCodec {
public:
  explicit Inflater(ZlibWrapper wrapper);
  ~Inflater() override;
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool step(std::span<const char>& in, std::span<char>& out, bool finish) override;

private:
  ZlibWrapper wrapper_;
  z_stream stream_ {};
  bool betweenMembers_ = false;  // a gzip member has ended; another one may follow
};

}  // namespace ostrel::storage
