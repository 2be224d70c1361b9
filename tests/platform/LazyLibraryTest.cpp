#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <string>

#include "ostrel/platform/LazyLibrary.h"

namespace pf = ostrel::platform;

// zlib used the way the subsystems use their libraries: objects named like its functions hide
// the global declarations for the unqualified calls below, and zlib is not linked into this test.
namespace lazy_zlib {

inline constinit pf::LazyLibrary libz{OSTREL_TEST_ZLIB_SONAME};
OSTREL_LAZY_FUNCTION(libz, crc32);
OSTREL_LAZY_FUNCTION(libz, deflateInit2_);  // reached through the deflateInit2 macro
OSTREL_LAZY_FUNCTION(libz, deflateBound);
OSTREL_LAZY_FUNCTION(libz, deflate);
OSTREL_LAZY_FUNCTION(libz, deflateEnd);
OSTREL_LAZY_FUNCTION(libz, inflateInit2_);  // reached through the inflateInit2 macro
OSTREL_LAZY_FUNCTION(libz, inflate);
OSTREL_LAZY_FUNCTION(libz, inflateEnd);

// Runs one finishing `step` (deflate or inflate) over all of `in` into `room` bytes.
template <class Step>
std::string finish(z_stream& s, const Step& step, const std::string& in, size_t room) {
  std::string out(room, '\0');
  s.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  s.avail_in = static_cast<uInt>(in.size());
  s.next_out = reinterpret_cast<Bytef*>(out.data());
  s.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(step(&s, Z_FINISH), Z_STREAM_END);
  out.resize(s.total_out);
  return out;
}

std::string rawDeflate(const std::string& text) {
  z_stream s{};
  EXPECT_EQ(deflateInit2(&s, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string packed = finish(s, deflate, text, deflateBound(&s, text.size()));
  deflateEnd(&s);
  return packed;
}

std::string rawInflate(const std::string& packed, size_t length) {
  z_stream s{};
  EXPECT_EQ(inflateInit2(&s, -15), Z_OK);
  std::string text = finish(s, inflate, packed, length);
  inflateEnd(&s);
  return text;
}

uLong checksum(const std::string& text) {
  return crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
}

}  // namespace lazy_zlib

// The C library: snprintf is variadic and declared noexcept.
namespace lazy_libc {

inline constinit pf::LazyLibrary libc{"libc.so.6"};
OSTREL_LAZY_FUNCTION(libc, snprintf);

std::string format(int i, const char* s, float f, long long big) {
  char buffer[64];
  snprintf(buffer, sizeof buffer, "%d|%s|%.2f|%lld", i, s, f, big);  // f is promoted as in a direct call
  return buffer;
}

}  // namespace lazy_libc

TEST(LazyLibrary, CallsReachTheLibraryThroughItsOwnNamesAndMacros) {
  EXPECT_EQ(lazy_zlib::checksum("123456789"), 0xCBF43926u);
  const std::string text(5000, 'a');
  const std::string packed = lazy_zlib::rawDeflate(text + "tail");
  EXPECT_LT(packed.size(), text.size() / 10);
  EXPECT_EQ(lazy_zlib::rawInflate(packed, text.size() + 4), text + "tail");
}

TEST(LazyLibrary, VariadicFunctionsPassTheirExtraArguments) {
  EXPECT_EQ(lazy_libc::format(-42, "word", 2.5f, 1LL << 40), "-42|word|2.50|1099511627776");
}

TEST(LazyLibrary, AMissingLibraryIsAnErrorOnEveryCall) {
  pf::LazyLibrary missing{"libostrel-no-such-library.so.7"};
  pf::LazyFunction<int(int)> function{missing, "abs"};
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      function(1);
      FAIL() << "a function of a missing library ran";
    } catch (const pf::LibraryError& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("libostrel-no-such-library.so.7 cannot be loaded: ", 0), 0u) << text;
      EXPECT_NE(text.find("No such file"), std::string::npos) << text;
    }
  }
}

TEST(LazyLibrary, ALibraryThatLacksOneFunctionOffersNone) {
  pf::LazyLibrary zlib{OSTREL_TEST_ZLIB_SONAME};
  pf::LazyFunction<uLong(uLong, const Bytef*, uInt)> present{zlib, "crc32"};
  pf::LazyFunction<int()> absent{zlib, "ostrel_no_such_function"};
  const std::string expected = std::string(OSTREL_TEST_ZLIB_SONAME) + " cannot be loaded: it has no function ostrel_no_such_function";
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      present(0, nullptr, 0);
      FAIL() << "a function of an incomplete library ran";
    } catch (const pf::LibraryError& e) {
      EXPECT_EQ(e.what(), expected);
    }
  }
}
