/*
 * Walks the template once, byte by byte, putting the next argument at each place while any are
 * left; surplus arguments are ignored.
 */
#include "FormatText.h"

namespace ostrel::front {
namespace {

void AppendEchoed(std::string& out, std::string_view text) {
  if (text.size() <= kMaxEchoedBytes) {
    out.append(text);
    return;
  }
  // Reading text[cut] is in bounds because the text is longer than the limit; stepping back drops
  // a split character whole.
  std::size_t cut = kMaxEchoedBytes;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // inside a UTF-8 sequence
  out.append(text.substr(0, cut)).append("...");
}

}  // namespace

std::string FormatText(std::string_view tmpl, std::initializer_list<std::string_view> args) {
  std::string out;
  out.reserve(tmpl.size() + 32);
  auto next = args.begin();
  for (std::size_t i = 0; i < tmpl.size(); ++i) {
    const bool isPlace = tmpl[i] == '%' && i + 1 < tmpl.size() && (tmpl[i + 1] == 's' || tmpl[i + 1] == 'd');
    if (isPlace && next != args.end()) {
      AppendEchoed(out, *next++);
      ++i;
    } else {
      out.push_back(tmpl[i]);
    }
  }
  return out;
}

}  // namespace ostrel::front
