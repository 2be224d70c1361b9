// Exact bytes of Base64 and of the Blowfish text cipher.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ostrel/storage/Base64.h"
#include "ostrel/storage/Blowfish.h"

using namespace ostrel::storage;

namespace {

TEST(Base64, EncodesWithFillToFourCharacters) {
  EXPECT_EQ(base64Encode(""), "");
  EXPECT_EQ(base64Encode("f"), "Zg==");
  EXPECT_EQ(base64Encode("fo"), "Zm8=");
  EXPECT_EQ(base64Encode("foobar"), "Zm9vYmFy");
  EXPECT_EQ(base64Encode(std::string("\0\xff\xfe", 3)), "AP/+");
}

TEST(Base64, DecodingIsTolerant) {
  const struct {
    const char* text;
    std::string bytes;
  } cases[] = {
      {"Zm9vYmFy", "foobar"},
      {"Zm9v YmFy", "foobar"},            // a blank changes nothing
      {"Zm9v\r\nYmFy\r\n", "foobar"},     // nor do line breaks
      {"*Zm9v-Ym.Fy!", "foobar"},         // nor anything else outside the alphabet
      {"Zm9vYg", "foob"},                 // a final group of two without fill: one byte
      {"Zm9vYmE", "fooba"},               // of three: two bytes
      {"Zm9vY", "foo"},                   // a lone final character adds nothing
      {"Zg==Zm8=", "ffo"},                // fill ends its group; decoding goes on after it
      {"=", ""},
      {"", ""},
      {"AP/+", std::string("\0\xff\xfe", 3)},
  };
  for (const auto& c : cases) EXPECT_EQ(base64Decode(c.text), c.bytes) << c.text;
}

TEST(Blowfish, BlocksUseLittleEndianHalves) {
  // The standard all-zero vector is 4EF99745 6198DD78; each half is stored little-endian.
  const std::string zeros(8, '\0');
  EXPECT_EQ(base64Decode(bfEncrypt(zeros, zeros)), "\x45\x97\xF9\x4E\x78\xDD\x98\x61");
  EXPECT_EQ(bfDecrypt(bfEncrypt(zeros, zeros), zeros), zeros);
}

TEST(Blowfish, StoredTextsKeepTheirForm) {
  EXPECT_EQ(bfEncrypt("abc", "key"), "nMYTekwnfUE=");
  EXPECT_EQ(bfDecrypt("nMYTekwnfUE=", "key"), std::string("abc\0\0\0\0\0", 8));
  EXPECT_EQ(bfEncrypt("12345678", "password"), "FL/3uVtBnz4=");
  // Sixteen bytes: two blocks, each on its own (equal blocks give equal ciphertext).
  const std::string twice = base64Decode(bfEncrypt("12345678" "12345678", "password"));
  ASSERT_EQ(twice.size(), 16u);
  EXPECT_EQ(twice.substr(0, 8), twice.substr(8));
}

TEST(Blowfish, KeyIsCutAt56Bytes) {
  const std::string key56(56, 'k');
  EXPECT_EQ(bfEncrypt("secret", key56 + "z"), bfEncrypt("secret", key56));
  EXPECT_NE(bfEncrypt("secret", key56.substr(0, 55) + "z"), bfEncrypt("secret", key56));
}

TEST(Blowfish, IncompleteCipherBlockIsFilledWithZeros) {
  const std::string cipher = base64Decode(bfEncrypt("abcdefgh", "key"));
  // Three bytes of a block: deciphered as if five zero bytes followed.
  EXPECT_EQ(bfDecrypt(base64Encode(cipher.substr(0, 3)), "key"),
            bfDecrypt(base64Encode(cipher.substr(0, 3) + std::string(5, '\0')), "key"));
}

TEST(Blowfish, EmptyPasswordIsRefusedUnlessTheTextIsEmpty) {
  EXPECT_EQ(bfEncrypt("", ""), "");
  EXPECT_EQ(bfDecrypt("", ""), "");
  EXPECT_THROW(bfEncrypt("x", ""), std::invalid_argument);
  EXPECT_THROW(bfDecrypt("x", ""), std::invalid_argument);
}

}  // namespace
