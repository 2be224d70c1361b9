/*
 * Turns variable references, byte runs and encoded constants into assembly text, and reads
 * references back. formatLiteral picks the text form from the encoding first and the type code
 * second, then leans on the small helpers for hex digits, reals and quoted strings. Nothing is
 * kept between calls, and parseRef is the exact inverse of formatRef.
 */
#include "AsmSyntax.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace ostrel::vm::asmtext {
namespace {

const char kHex[] = "0123456789abcdef";

// Writes exactly `digits` digits, highest first; higher bits of v are dropped, so 0x1AB with 2
// digits gives "ab".
void appendHex(std::string& out, uint64_t v, int digits) {
  for (int i = digits - 1; i >= 0; --i) out.push_back(kHex[(v >> (4 * i)) & 0xF]);
}

template <class T>
T loadLE(std::span<const uint8_t> b) {
  // Copied rather than cast because the bytes may sit at any alignment; b must hold at least
  // sizeof(T) bytes.
  T v;
  std::memcpy(&v, b.data(), sizeof(T));
  return v;
}

template <class F>
std::string realText(F value) {
  // Infinities and NaNs go out as raw bits so that a NaN keeps its payload; a single infinity
  // prints as 0x7f800000.
  if (!std::isfinite(value)) {
    using Bits = std::conditional_t<sizeof(F) == 4, uint32_t, uint64_t>;
    std::string out = "0x";
    appendHex(out, std::bit_cast<Bits>(value), int(sizeof(F) * 2));
    return out;
  }
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, end);
}

bool isSigned(TypeCode c) {
  return c == tcS8 || c == tcS16 || c == tcS32 || c == tcS64 || c == tcCurrency;
}

// Printable ASCII as is, quote and backslash escaped, every other unit as `escape` + hex digits.
template <class Unit>
std::string quote(std::basic_string_view<Unit> units, const char* open, const char* escape,
                  int digits) {
  std::string out = open;
  for (Unit u : units) {
    // Going through the unsigned type stops a negative char from sign-extending: byte 0xE9 stays
    // 0xE9 and prints as \xe9.
    const auto c = static_cast<uint32_t>(static_cast<std::make_unsigned_t<Unit>>(u));
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c >= 0x20 && c < 0x7F) {
      out.push_back(char(c));
    } else {
      out += escape;
      appendHex(out, c, digits);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

std::string quote8(std::string_view text) { return quote(text, "\"", "\\x", 2); }
std::string quote16(std::u16string_view units) { return quote(units, "u\"", "\\u", 4); }

std::string formatRef(uint32_t ref) {
  // Built by appending: GCC's -Wrestrict misjudges "x" + std::string at -O3.
  if (ref == kFrameBaseRef) return "RA";
  // Locals count up from the frame base and parameters count down, so kFrameBaseRef + 1 is L0 and
  // kFrameBaseRef - 1 is P0.
  std::string out(1, ref < kFirstStackRef ? 'G' : ref > kFrameBaseRef ? 'L' : 'P');
  if (ref < kFirstStackRef) out += std::to_string(ref);
  else if (ref > kFrameBaseRef) out += std::to_string(ref - kFrameBaseRef - 1);
  else out += std::to_string(kFrameBaseRef - 1 - ref);
  return out;
}

std::optional<uint32_t> parseRef(std::string_view w) {
  if (w == "RA") return kFrameBaseRef;
  if (w.size() < 2 || (w[0] != 'G' && w[0] != 'L' && w[0] != 'P')) return std::nullopt;
  uint64_t n = 0;
  auto [end, ec] = std::from_chars(w.data() + 1, w.data() + w.size(), n);
  if (ec != std::errc() || end != w.data() + w.size()) return std::nullopt;
  switch (w[0]) {
    case 'G':
      if (n >= kFirstStackRef) return std::nullopt;
      return uint32_t(n);
    case 'L':
      // The limits keep each letter inside its own range: a larger L number would wrap past 32
      // bits, a larger P number would land among the globals.
      if (n > 0xFFFFFFFFull - kFrameBaseRef - 1) return std::nullopt;
      return uint32_t(kFrameBaseRef + 1 + n);
    default:
      if (n > kFrameBaseRef - 1 - kFirstStackRef) return std::nullopt;
      return uint32_t(kFrameBaseRef - 1 - n);
  }
}

std::string hexBytes(std::span<const uint8_t> bytes) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) out.push_back(' ');
    appendHex(out, bytes[i], 2);
  }
  return out;
}

std::string formatLiteral(const TypeShape& shape, ValueEncoding encoding,
                          std::span<const uint8_t> b) {
  // b must hold the whole encoded value; for counted text that includes the 4-byte count, which is
  // skipped when printing.
  switch (encoding) {
    case ValueEncoding::Fixed1:
      return isSigned(shape.Code) ? std::to_string(int8_t(b[0])) : std::to_string(b[0]);
    case ValueEncoding::Fixed2:
      return isSigned(shape.Code) ? std::to_string(loadLE<int16_t>(b))
                                  : std::to_string(loadLE<uint16_t>(b));
    case ValueEncoding::Fixed4:
      if (shape.Code == tcSingle) return realText(loadLE<float>(b));
      return isSigned(shape.Code) ? std::to_string(loadLE<int32_t>(b))
                                  : std::to_string(loadLE<uint32_t>(b));
    case ValueEncoding::Fixed8:
      if (shape.Code == tcDouble || shape.Code == tcExtended) return realText(loadLE<double>(b));
      // Other 8-byte values print as signed integers, so a currency of 1.5 appears as its scaled
      // 15000.
      return std::to_string(loadLE<int64_t>(b));
    case ValueEncoding::Counted8:
      return quote8(std::string_view(reinterpret_cast<const char*>(b.data() + 4), b.size() - 4));
    case ValueEncoding::Counted16: {
      std::u16string units((b.size() - 4) / 2, u'\0');
      std::memcpy(units.data(), b.data() + 4, b.size() - 4);
      return quote16(units);
    }
    case ValueEncoding::SetBytes:
      return std::string("[").append(hexBytes(b)).append("]");
    case ValueEncoding::None:
      break;
  }
  return "?";
}

}  // namespace ostrel::vm::asmtext
