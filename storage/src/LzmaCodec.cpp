/*
 * Wraps liblzma's raw LZMA1 coder as step-wise codecs and adds whole-buffer compress and
 * decompress on top. The raw coder knows nothing of the 13 header bytes, so lzmaHeader() builds
 * them and LzmaDecoder's constructor takes its settings from them. Each step() hands its spans to
 * run(), which shrinks them by what was used, and finished() turns the result into "done", "go on"
 * or a FileError.
 */
#include "LzmaCodec.h"

#include <algorithm>

#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// The encoder's settings.
constexpr uint32_t kFastBytes = 128;
// The largest dictionary a stream may ask the decoder for. Our streams use 8 MiB; a header asking
// for more than this is not ours, and must not make us allocate without bound.
constexpr uint64_t kMaxDecoderDictionary = 1u << 28;
// The decoder never needs more dictionary than the data is long; below this liblzma refuses.
constexpr uint64_t kMinDictionary = LZMA_DICT_SIZE_MIN;

// Starts from the highest byte: 00 00 80 00 gives 0x800000, which is 8 MiB. The cast to unsigned
// char keeps bytes from 0x80 up from being sign-extended over the rest of the value.
uint64_t readLittleEndian(const char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

void writeLittleEndian(char* bytes, uint64_t value, int count) {
  for (int i = 0; i < count; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

[[noreturn]] void raise(lzma_ret code) {
  switch (code) {
    case LZMA_OPTIONS_ERROR:
    case LZMA_FORMAT_ERROR: throw FileError("Incorrect stream properties");
    case LZMA_MEM_ERROR:
    case LZMA_MEMLIMIT_ERROR: throw FileError("Out of memory");
    default: throw FileError("Error in data stream");
  }
}

// Hands the spans to liblzma, runs one step and takes back what it used.
lzma_ret run(lzma_stream& stream, std::span<const char>& in, std::span<char>& out, bool finish) {
  stream.next_in = reinterpret_cast<const uint8_t*>(in.data());
  stream.avail_in = in.size();
  stream.next_out = reinterpret_cast<uint8_t*>(out.data());
  stream.avail_out = out.size();
  // LZMA_FINISH tells liblzma that no input follows what is in `in`; once it has been given, later
  // steps must keep giving it until the stream ends.
  const lzma_ret code = lzma_code(&stream, finish ? LZMA_FINISH : LZMA_RUN);
  in = in.subspan(in.size() - stream.avail_in);
  out = out.subspan(out.size() - stream.avail_out);
  return code;
}

bool finished(lzma_ret code) {
  if (code == LZMA_STREAM_END) return true;
  // LZMA_BUF_ERROR: no progress was possible this step; the caller sees that and reports it.
  if (code != LZMA_OK && code != LZMA_BUF_ERROR) raise(code);
  return false;
}

}  // namespace

LzmaHeader lzmaHeader(std::uint64_t length) {
  LzmaHeader header{};
  // Byte 0 holds the properties, bytes 1 to 4 the dictionary size and bytes 5 to 12 the
  // uncompressed length, the offsets LzmaDecoder reads.
  header[0] = static_cast<char>(kLzmaProperties);
  writeLittleEndian(header.data() + 1, kLzmaDictionarySize, 4);
  writeLittleEndian(header.data() + 5, length, 8);
  return header;
}

LzmaEncoder::LzmaEncoder() {
  lzma_options_lzma options{};
  lzma_lzma_preset(&options, 6);
  options.dict_size = kLzmaDictionarySize;
  // lc, lp and pb must agree with kLzmaProperties, since a decoder learns them only from that
  // byte: (pb * 5 + lp) * 9 + lc, here (2 * 5 + 0) * 9 + 3 = 93.
  options.lc = 3;
  options.lp = 0;
  options.pb = 2;
  options.mode = LZMA_MODE_NORMAL;
  options.nice_len = kFastBytes;
  options.mf = LZMA_MF_BT4;
  options.ext_flags = 0;  // no end marker: the header carries the length
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  const lzma_ret code = lzma_raw_encoder(&stream_, filters);
  if (code != LZMA_OK) raise(code);
}

LzmaEncoder::~LzmaEncoder() { lzma_end(&stream_); }

bool LzmaEncoder::step(std::span<const char>& in, std::span<char>& out, bool finish) {
  return finished(run(stream_, in, out, finish));
}

LzmaDecoder::LzmaDecoder(const LzmaHeader& header) {
  unsigned properties = static_cast<unsigned char>(header[0]);
  // The largest valid byte is 224, for lc 8, lp 4 and pb 4. As an example, 93 unpacks to lc 3,
  // then 93 / 9 = 10 gives lp 0 and pb 2.
  if (properties >= 9 * 5 * 5) raise(LZMA_OPTIONS_ERROR);
  lzma_options_lzma options{};
  options.lc = properties % 9;
  properties /= 9;
  options.lp = properties % 5;
  options.pb = properties / 5;
  length_ = readLittleEndian(header.data() + 5, 8);
  const uint64_t dictionary = readLittleEndian(header.data() + 1, 4);
  // Refused only when both are over the limit, because the smaller one sets the allocation. A 1
  // GiB dictionary with 1000 bytes of data passes and is cut to LZMA_DICT_SIZE_MIN below. An
  // unknown length counts as huge, so the dictionary alone must then be within the limit.
  if (dictionary > kMaxDecoderDictionary && length_ > kMaxDecoderDictionary) raise(LZMA_OPTIONS_ERROR);
  options.dict_size = static_cast<uint32_t>(std::max(kMinDictionary, std::min(dictionary, length_)));
  // Accepts a stream that closes with an end marker even though its header gives the length.
  options.ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
  // A length of UINT64_MAX means unknown to liblzma; such a stream ends at its end marker.
  lzma_set_ext_size(options, length_);
  const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
  const lzma_ret code = lzma_raw_decoder(&stream_, filters);
  if (code != LZMA_OK) raise(code);
}

LzmaDecoder::~LzmaDecoder() { lzma_end(&stream_); }

bool LzmaDecoder::step(std::span<const char>& in, std::span<char>& out, bool finish) {
  return finished(run(stream_, in, out, finish));
}

std::string lzmaCompress(std::string_view bytes) {
  const LzmaHeader header = lzmaHeader(bytes.size());
  std::string stream(header.begin(), header.end());
  LzmaEncoder encoder;
  transcode(bytes, encoder, [&](std::string_view chunk) { stream += chunk; });
  return stream;
}

std::string lzmaDecompress(std::string_view stream, std::uint64_t maxSize) {
  if (stream.size() < kLzmaHeaderSize) throw FileError("input file is too short");
  LzmaHeader header;
  std::copy_n(stream.begin(), kLzmaHeaderSize, header.begin());
  LzmaDecoder decoder(header);
  // Refuses an oversized stream before any decoding. An unknown length has to pass here, so the
  // sink below also counts the bytes that really arrive.
  if (decoder.length() > maxSize && decoder.length() != UINT64_MAX) throw FileError("Incorrect stream properties");
  std::string bytes;
  transcode(stream.substr(kLzmaHeaderSize), decoder, [&](std::string_view chunk) {
    // Tested before appending, so `bytes` never grows beyond maxSize.
    if (bytes.size() + chunk.size() > maxSize) throw FileError("Incorrect stream properties");
    bytes += chunk;
  });
  return bytes;
}

}  // namespace ostrel::storage
