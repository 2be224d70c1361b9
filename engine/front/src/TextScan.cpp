/*
 * Cuts text to a scannable prefix, still viewing the caller's buffer.
 */
#include "TextScan.h"

#include <limits>

namespace ostrel::front {

std::string_view ScannableText(std::string_view text) {
  // Without a zero byte, find gives npos and substr keeps everything.
  text = text.substr(0, text.find('\0'));
  constexpr std::size_t kMaxOffset = std::numeric_limits<std::uint32_t>::max();
  return text.size() > kMaxOffset ? text.substr(0, kMaxOffset) : text;
}

}  // namespace ostrel::front
