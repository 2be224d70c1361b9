/*
 * Converts text between UTF-8 and UTF-16. Malformed input does not fail; each bad piece becomes
 * U+FFFD and decoding goes on after it. Both converters assemble and check one code point at a
 * time, then pass it to an append helper that does no checking of its own.
 */
#include "ostrel/vm/Utf.h"

#include <cstdint>

namespace ostrel::vm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf16(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower ten bits 0xDE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}

// The lead byte's high bits tell the sequence length, and each later byte carries six bits: U+20AC
// becomes E2 82 AC.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  // Enough for any input, since no byte yields more than one UTF-16 unit.
  out.reserve(text.size());
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    const auto b0 = static_cast<uint8_t>(text[i]);
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    }
    // Lead byte: number of continuation bytes and the valid range of the first one, which
    // excludes overlong forms, surrogates and values past U+10FFFF.
    int need = 0;
    uint8_t lo = 0x80, hi = 0xBF;
    char32_t c = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
      c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      c = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      c = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    } else {
      // Reached by stray continuation bytes and by C0, C1 and F5 to FF, which can't start a
      // sequence.
      out.push_back(static_cast<char16_t>(kReplacement));
      ++i;
      continue;
    }
    size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) {
        ok = false;
        break;
      }
      const auto b = static_cast<uint8_t>(text[j]);
      if (b < lo || b > hi) {
        ok = false;
        break;
      }
      // Only the first continuation byte has a narrowed range; later ones may be anything from 80
      // to BF.
      lo = 0x80;
      hi = 0xBF;
      c = (c << 6) | (b & 0x3F);
    }
    if (ok) {
      appendUtf16(out, c);
    } else {
      out.push_back(static_cast<char16_t>(kReplacement));
    }
    // For E2 82 41 this gives one U+FFFD and then 'A'. As j is at least i + 1, the loop always
    // advances.
    i = j;  // a maximal invalid subpart is replaced once; the offending byte is read again
  }
  return out;
}

std::string utf16ToUtf8(std::u16string_view text) {
  std::string out;
  // Just a starting guess, as one unit can need three bytes.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200, which is U+1F600. The extra increment skips the
      // low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // An unpaired surrogate has no valid UTF-8 form; the unit after it is still read on its own.
      c = kReplacement;
    }
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace ostrel::vm
