// LZMA streams as the LZMA container stores them: a 13-byte header of our own, then raw LZMA1
// data without an end marker.
//
// Header (little-endian): the properties byte (pb * 5 + lp) * 9 + lc, the 4-byte dictionary size
// and the 8-byte uncompressed length. We write lc = 3, lp = 0, pb = 2 (properties byte 0x5D) and
// a dictionary of 8 MiB, encoding with 128 fast bytes and the BT4 match finder. Reading takes the
// length from the header and also accepts a stream that carries an end marker right there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel::storage {

inline constexpr std::size_t kLzmaHeaderSize = 13;
inline constexpr std::uint8_t kLzmaProperties = (2 * 5 + 0) * 9 + 3;
inline constexpr std::uint32_t kLzmaDictionarySize = 1u << 23;

// The whole stream (header and data) for `bytes`.
std::string lzmaCompress(std::string_view bytes);

// The bytes a whole stream holds. Raises FileError with "input file is too short" when the stream
// ends early, "Incorrect stream properties" for a header that is not LZMA, "Error in data stream"
// for corrupt data, and when the header announces more than `maxSize` bytes.
std::string lzmaDecompress(std::string_view stream, std::uint64_t maxSize);

}  // namespace ostrel::storage
