// LZMA streams and the LZMA container: exact header bytes, and damaged or hostile files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "ostrel/storage/FileError.h"
#include "ostrel/storage/Hashing.h"
#include "ostrel/storage/LzmaContainer.h"
#include "ostrel/storage/LzmaStream.h"

using namespace ostrel::storage;
using ostrel::test::readFile;
using ostrel::test::writeFile;

namespace {

// Emits the least significant byte first. At most 8 bytes may be asked for, because shifting a
// 64-bit value by 64 or more is undefined. littleEndian(17, 8) gives 0x11 and then seven zero
// bytes.
std::string littleEndian(uint64_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// Expects `call` to raise FileError with exactly `message`.
template <class Call>
void expectFailure(Call call, const std::string& message) {
  // ADD_FAILURE records the failure without throwing, so the handler below does not see it. An
  // exception of another type passes through and fails the test.
  try {
    call();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(LzmaStream, HeaderCarriesPropertiesDictionaryAndLength) {
  const std::string stream = lzmaCompress("hello hello hello");
  // The 13 header bytes are one of properties, four of dictionary size and eight of length, here
  // 17. The literal holds zero bytes, so its length of 5 has to be given.
  EXPECT_EQ(stream.substr(0, 13), std::string("\x5D\x00\x00\x80\x00", 5) + littleEndian(17, 8));
  EXPECT_EQ(lzmaDecompress(stream, 1000), "hello hello hello");
  // No end marker: the data ends with the range coder's last bytes, one stream of exact length.
  EXPECT_EQ(lzmaDecompress(lzmaCompress(""), 0), "");
  EXPECT_EQ(lzmaCompress("").size(), 13u + 5u);
}

TEST(LzmaStream, DamagedStreamsAreErrors) {
  const std::string text(5000, 'a');
  const std::string stream = lzmaCompress(text + "tail");
  // Twelve bytes are one short of the header; the next case keeps the header whole and loses the
  // end of the data.
  expectFailure([&] { lzmaDecompress(stream.substr(0, 12), 1 << 20); }, "input file is too short");
  expectFailure([&] { lzmaDecompress(stream.substr(0, stream.size() - 3), 1 << 20); }, "input file is too short");
  std::string badProperties = stream;
  // The properties byte packs three settings as (pb * 5 + lp) * 9 + lc, so 224 is the highest
  // valid value and 0xE1, 225, is the first one outside.
  badProperties[0] = static_cast<char>(0xE1);
  expectFailure([&] { lzmaDecompress(badProperties, 1 << 20); }, "Incorrect stream properties");
  std::string damaged = stream;
  // Starting at 14 spares the header and the first byte of the range coder, so the error has to
  // come from decoding the data itself.
  for (size_t i = 14; i < damaged.size(); ++i) damaged[i] = static_cast<char>(~damaged[i]);
  EXPECT_THROW(lzmaDecompress(damaged, 1 << 20), FileError);
  // A length beyond what the caller allows is refused before anything is decoded.
  expectFailure([&] { lzmaDecompress(stream, 100); }, "Incorrect stream properties");
}

// Each test starts with an intact container in good.lzma, its bytes in `saved`, and other text in
// a.txt. A refused extraction that still wrote its output would therefore show up in a.txt.
class LzmaContainer : public ::testing::Test {
protected:
  ostrel::test::ScratchFolder dir;
  std::string saved;

  void SetUp() override {
    // The tests use bare file names, so the working directory of the whole process moves into the
    // scratch folder.
    std::filesystem::current_path(dir.path());
    writeFile("a.txt", "content of a, content of a, content of a");
    ASSERT_TRUE(fileLZMACompress("a.txt", "good.lzma"));
    saved = readFile("good.lzma");
    writeFile("a.txt", "the old output");
  }
  // Runs before the members are destroyed, so the process has left the scratch folder by the time
  // it is removed.
  void TearDown() override { std::filesystem::current_path("/"); }

  // A container around `table` (stored as an LZMA stream, its digest right) and `data`.
  static std::string container(const std::string& table, const std::string& data) {
    writeFile("table.bin", table);
    std::string digest;
    const std::string hex = fileMD5("table.bin");
    // Turns each pair of hex digits into one byte: "9d" becomes 0x9D, and 32 digits become 16
    // bytes.
    for (size_t i = 0; i < hex.size(); i += 2) digest += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    const std::string packed = lzmaCompress(table);
    // Offsets that the tests rely on: the packed table's length is at 16, its digest at 24 to 39,
    // and the table itself starts at 40.
    return std::string("ZMA\0", 4) + littleEndian(1, 4) + littleEndian(0, 8) + littleEndian(packed.size(), 8) + digest +
           packed + data;
  }
  // For "a.txt" the two zero-terminated strings take 8 bytes, so an entry cut to 12 bytes ends
  // halfway through its offset.
  static std::string entry(const std::string& name, uint64_t offset, uint64_t size, const std::string& digest) {
    return name + '\0' + "/" + '\0' + littleEndian(offset, 8) + littleEndian(size, 8) + digest;
  }

  void expectUntouched() { EXPECT_EQ(readFile("a.txt"), "the old output"); }
};

TEST_F(LzmaContainer, RoundTripAndLayout) {
  EXPECT_EQ(saved.substr(0, 16), std::string("ZMA\0\1\0\0\0\0\0\0\0\0\0\0\0", 16));
  // a.txt already exists with other text, so this also shows that a good container replaces the
  // output.
  ASSERT_TRUE(fileLZMADecompress("good.lzma", "a.txt"));
  EXPECT_EQ(readFile("a.txt"), "content of a, content of a, content of a");
}

TEST_F(LzmaContainer, TableLengthBeyondTheFileIsRefused) {
  std::string bad = saved;
  bad.replace(16, 8, littleEndian(uint64_t(1) << 62, 8));
  writeFile("bad.lzma", bad);
  expectFailure([] { fileLZMADecompress("bad.lzma", "a.txt"); }, "UnCompressError(1) corrupted table of contents");
  expectUntouched();
}

TEST_F(LzmaContainer, EntriesPointingOutsideTheDataAreRefused) {
  const std::string stream = lzmaCompress("x");
  const std::string digest(16, '\0');
  // The sizes and offsets are one byte too long, an offset that is negative when read as signed,
  // and a pair whose sum wraps: 4 + (2^64 - 3) is 1 in 64 bits, which a check of the plain sum
  // would accept.
  for (const auto& [offset, size] : {std::pair<uint64_t, uint64_t>{0, stream.size() + 1},
                                     {uint64_t(1) << 63, 4},
                                     {4, UINT64_MAX - 2}}) {
    writeFile("bad.lzma", container(entry("a.txt", offset, size, digest), stream));
    expectFailure([] { fileLZMADecompress("bad.lzma", "a.txt"); }, "UnCompressError(1) corrupted table of contents");
  }
  // A table cut in the middle of an entry.
  writeFile("bad.lzma", container(entry("a.txt", 0, stream.size(), digest).substr(0, 12), stream));
  expectFailure([] { fileLZMADecompress("bad.lzma", "a.txt"); }, "UnCompressError(1) corrupted table of contents");
  expectUntouched();
}

TEST_F(LzmaContainer, ContentNotMatchingItsDigestIsNeverWritten) {
  const std::string stream = lzmaCompress("x");
  // The table is valid and the stream decodes, so only the comparison of digests can fail. "Found"
  // is the MD5 of "x".
  writeFile("bad.lzma", container(entry("a.txt", 0, stream.size(), std::string(16, '\x11')), stream));
  expectFailure([] { fileLZMADecompress("bad.lzma", "a.txt"); },
                "UnCompressError(3) Saved=11111111111111111111111111111111 Found=9dd4e461268c8034f5c8564e155c67a6");
  expectUntouched();
}

TEST_F(LzmaContainer, WrongTagAndDamagedTableDigest) {
  writeFile("bad.lzma", "ZMB" + saved.substr(3));
  expectFailure([] { fileLZMADecompress("bad.lzma", "a.txt"); }, "UnCompressError(2) corrupt file or not a correct file type");
  std::string bad = saved;
  // Byte 30 lies within the table's digest, so the table no longer matches it.
  bad[30] = static_cast<char>(~bad[30]);
  writeFile("bad.lzma", bad);
  expectFailure([] { fileLZMADecompress("bad.lzma", "a.txt"); }, "UnCompressError(1) corrupted table of contents");
  writeFile("bad.lzma", saved.substr(0, saved.size() - 4));
  EXPECT_THROW(fileLZMADecompress("bad.lzma", "a.txt"), FileError);
  expectUntouched();
}

}  // namespace
