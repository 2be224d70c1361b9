#include "ostrel/front/Tokens.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace ostrel::front {
namespace {

struct Keyword {
  std::string_view text;
  TPSPasToken id;
};

constexpr std::array<Keyword, kKeywordCount> kKeywords = {{
#define OSTREL_K(name, id, text) {text, TPSPasToken::name},
    OSTREL_FRONT_KEYWORDS(OSTREL_K)
#undef OSTREL_K
}};

constexpr std::array<std::string_view, kTokenIdCount> kNames = [] {
  std::array<std::string_view, kTokenIdCount> names{};
#define OSTREL_X(name, id) names[id] = #name;
#define OSTREL_K(name, id, text) names[id] = #name;
  OSTREL_FRONT_PLAIN_TOKENS(OSTREL_X)
  OSTREL_FRONT_KEYWORDS(OSTREL_K)
#undef OSTREL_X
#undef OSTREL_K
  return names;
}();

constexpr int CountPlainTokens() {
  int n = 0;
#define OSTREL_X(name, id) ++n;
  OSTREL_FRONT_PLAIN_TOKENS(OSTREL_X)
#undef OSTREL_X
  return n;
}

constexpr bool PlainIdsAreDense() {
  int expected = 0;
  bool ok = true;
#define OSTREL_X(name, id) ok = ok && (id == expected++);
  OSTREL_FRONT_PLAIN_TOKENS(OSTREL_X)
#undef OSTREL_X
  return ok;
}

constexpr bool KeywordsSortedAndDistinct() {
  for (std::size_t i = 1; i < kKeywords.size(); ++i) {
    if (!(kKeywords[i - 1].text < kKeywords[i].text)) return false;
  }
  return true;
}

// Every keyword id lies after the plain tokens, and each id of that range is used exactly once.
constexpr bool KeywordIdsCoverRangeOnce() {
  std::array<int, kKeywordCount> seen{};
  for (const Keyword& k : kKeywords) {
    const int id = static_cast<int>(k.id);
    if (id < kPlainTokenCount || id >= kTokenIdCount) return false;
    if (seen[id - kPlainTokenCount]++ != 0) return false;
  }
  return true;
}

static_assert(CountPlainTokens() == kPlainTokenCount);
static_assert(PlainIdsAreDense());
static_assert(kKeywords.size() == 65);
static_assert(KeywordsSortedAndDistinct(), "keyword table must stay sorted (and so free of repeats)");
static_assert(KeywordIdsCoverRangeOnce());

// The keywords in an open-addressed table by length, first and last letter: a word read (mostly
// an identifier) is compared with one or two keywords instead of searched for among all of them.
constexpr std::size_t kKeywordSlots = 256;

constexpr std::size_t SlotOf(std::string_view word) {
  return (word.size() * 61u + static_cast<unsigned char>(word.front()) * 31u + static_cast<unsigned char>(word.back())) %
         kKeywordSlots;
}

constexpr std::array<std::int8_t, kKeywordSlots> kKeywordAt = [] {
  std::array<std::int8_t, kKeywordSlots> at{};
  for (std::int8_t& slot : at) slot = -1;
  for (std::size_t i = 0; i < kKeywords.size(); ++i) {
    std::size_t slot = SlotOf(kKeywords[i].text);
    while (at[slot] >= 0) slot = (slot + 1) % kKeywordSlots;
    at[slot] = static_cast<std::int8_t>(i);
  }
  return at;
}();

constexpr std::size_t kShortestKeyword = [] {
  std::size_t shortest = kKeywords[0].text.size();
  for (const Keyword& k : kKeywords) shortest = std::min(shortest, k.text.size());
  return shortest;
}();

constexpr std::size_t kLongestKeyword = [] {
  std::size_t longest = 0;
  for (const Keyword& k : kKeywords) longest = std::max(longest, k.text.size());
  return longest;
}();

// Compared byte by byte in line: keywords are a few bytes long, shorter than a call to memcmp costs.
bool SameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

std::string_view TokenName(TPSPasToken id) {
  const auto i = static_cast<std::size_t>(id);
  return i < kNames.size() ? kNames[i] : std::string_view{};
}

bool IsKeyword(TPSPasToken id) {
  const int i = static_cast<int>(id);
  return i >= kPlainTokenCount && i < kTokenIdCount;
}

std::string_view KeywordText(TPSPasToken id) {
  for (const Keyword& k : kKeywords) {
    if (k.id == id) return k.text;
  }
  return {};
}

TPSPasToken LookupKeyword(std::string_view upperCased) {
  // Most words read are identifiers; a length no keyword has rules one out at once.
  if (upperCased.size() < kShortestKeyword || upperCased.size() > kLongestKeyword) return TPSPasToken::ptIdentifier;
  for (std::size_t slot = SlotOf(upperCased); kKeywordAt[slot] >= 0; slot = (slot + 1) % kKeywordSlots) {
    const Keyword& k = kKeywords[static_cast<std::size_t>(kKeywordAt[slot])];
    if (SameShortText(k.text, upperCased)) return k.id;
  }
  return TPSPasToken::ptIdentifier;
}

}  // namespace ostrel::front
