// liblzma's raw LZMA1 encoder and decoder as stream codecs (see LzmaStream.h for the layout).
#pragma once

#include <array>
#include <cstdint>

#include "LzmaLibrary.h"
#include "StreamFiles.h"
#include "ostrel/storage/LzmaStream.h"

namespace ostrel::storage {

using LzmaHeader = std::array<char, kLzmaHeaderSize>;

// The header for a stream of `length` uncompressed bytes.
LzmaHeader lzmaHeader(std::uint64_t length);

// Writes the data part only (no header): the caller knows the length at the end.
class LzmaEncoder final : public StreamCodec {
public:
  LzmaEncoder();
  ~LzmaEncoder() override;
  LzmaEncoder(const LzmaEncoder&) = delete;
  LzmaEncoder& operator=(const LzmaEncoder&) = delete;
  bool step(std::span<const char>& in, std::span<char>& out, bool finish) override;

private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
};

// Reads the data part of a stream whose header is given.
class LzmaDecoder final : public StreamCodec {
public:
  explicit LzmaDecoder(const LzmaHeader& header);
  ~LzmaDecoder() override;
  LzmaDecoder(const LzmaDecoder&) = delete;
  LzmaDecoder& operator=(const LzmaDecoder&) = delete;
  bool step(std::span<const char>& in, std::span<char>& out, bool finish) override;
  std::string_view truncatedMessage() const override { return "input file is too short"; }
  std::uint64_t length() const { return length_; }

private:
  lzma_stream stream_ = LZMA_STREAM_INIT;
  std::uint64_t length_ = 0;
};

}  // namespace ostrel::storage
