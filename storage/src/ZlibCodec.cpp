/*
 * Compresses and decompresses zlib and gzip streams in steps. Each codec keeps its z_stream from
 * one step to the next, while run lends it the caller's spans for a single call and shrinks them
 * by what zlib used. A step returning false asks for another call with more input or fresh output
 * room.
 */
#include "ZlibCodec.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// zlib's window bits: 15 for the largest window, +16 for the gzip wrapper.
int windowBits(ZlibWrapper wrapper) { return wrapper == ZlibWrapper::Gzip ? 15 + 16 : 15; }

constexpr unsigned char kGzipMagic = 0x1f;

// zlib leaves msg null for some errors; the general text for the code then stands in.
std::string messageOf(const z_stream& stream, int code) {
  return stream.msg != nullptr ? std::string(stream.msg) : std::string(zError(code));
}

// Hands the spans to zlib, runs `call` and takes back what it used.
template <class Call>
int run(z_stream& stream, std::span<const char>& in, std::span<char>& out, Call call) {
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  // zlib counts in uInt, so a longer span is cut to UINT_MAX and the rest stays in it for a later
  // step.
  stream.avail_in = static_cast<uInt>(std::min<size_t>(in.size(), UINT_MAX));
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(std::min<size_t>(out.size(), UINT_MAX));
  const uInt inBefore = stream.avail_in, outBefore = stream.avail_out;
  const int code = call();
  in = in.subspan(inBefore - stream.avail_in);
  // If avail_out falls from 1000 to 200, 800 bytes were written and the span now starts after
  // them.
  out = out.subspan(outBefore - stream.avail_out);
  return code;
}

}  // namespace

Deflater::Deflater(ZlibWrapper wrapper, int level, int strategy) {
  // Memory level 8 is zlib's default: its output is what the gzip tool and zlib's own
  // compress2() write.
  if (deflateInit2(&stream_, level, Z_DEFLATED, windowBits(wrapper), 8, strategy) != Z_OK)
    throw FileError("deflate: " + messageOf(stream_, Z_MEM_ERROR));
}

Deflater::~Deflater() { deflateEnd(&stream_); }

bool Deflater::step(std::span<const char>& in, std::span<char>& out, bool finish) {
  const int code = run(stream_, in, out, [&] { return deflate(&stream_, finish ? Z_FINISH : Z_NO_FLUSH); });
  if (code == Z_STREAM_END) return true;
  // Z_BUF_ERROR only means that no progress was possible with the given input and room, so it is
  // not a failure.
  if (code != Z_OK && code != Z_BUF_ERROR) throw FileError(messageOf(stream_, code));
  return false;
}

Inflater::Inflater(ZlibWrapper wrapper) : wrapper_(wrapper) {
  if (inflateInit2(&stream_, windowBits(wrapper)) != Z_OK) throw FileError("inflate: " + messageOf(stream_, Z_MEM_ERROR));
}

Inflater::~Inflater() { inflateEnd(&stream_); }

bool Inflater::step(std::span<const char>& in, std::span<char>& out, bool finish) {
  if (betweenMembers_) {
    // A gzip file may hold several members in a row. With no bytes at hand, the stream is over
    // only if no input follows; otherwise the next chunk decides.
    if (in.empty()) return finish;
    // Anything but the first byte of a gzip header is trailing data and is left unread in `in`.
    if (static_cast<unsigned char>(in.front()) != kGzipMagic) return true;
    inflateReset(&stream_);
    betweenMembers_ = false;
  }
  // `finish` is not passed on: a stream cut short simply stops making progress, which the calling
  // loop reports.
  const int code = run(stream_, in, out, [&] { return inflate(&stream_, Z_NO_FLUSH); });
  if (code == Z_STREAM_END) {
    // A zlib stream has no further members, so its end is final.
    if (wrapper_ == ZlibWrapper::Zlib) return true;
    betweenMembers_ = true;
    return in.empty() && finish;
  }
  if (code == Z_NEED_DICT) throw FileError("need dictionary");
  if (code != Z_OK && code != Z_BUF_ERROR) throw FileError(messageOf(stream_, code));
  return false;
}

}  // namespace ostrel::storage
