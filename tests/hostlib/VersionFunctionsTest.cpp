// Version resources of PE files made here: the fixed version, the strings of the first
// translation, truncated copies, looping resource trees, and random damage.

#include "ostrel/hostlib/VersionFunctions.h"

#include <gtest/gtest.h>

#include <random>

#include "TestSupport.h"
#include "ostrel/platform/VersionResource.h"

namespace ostrel::hostlib {
namespace {

namespace pf = platform;
using test::ScratchFolder;
using test::writeFile;

// Writes the low byte first, as PE files do. Indexing does not grow the string, so it must already
// reach past at + 1.
void put16(std::string& s, size_t at, std::uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8 & 0xFF);
}
void put32(std::string& s, size_t at, std::uint32_t v) {
  put16(s, at, v & 0xFFFF);
  put16(s, at + 2, v >> 16);
}
// Rounds the length up to a multiple of four: 5 becomes 8 and 8 stays 8.
void pad4(std::string& s) { s.resize((s.size() + 3) & ~size_t{3}, '\0'); }

// NUL-terminated UTF-16LE of UTF-8 text (BMP only, enough for these tests).
std::string utf16z(std::string_view utf8) {
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = static_cast<unsigned char>(utf8[i]);
    // The lead byte tells how many bytes follow, and its marker bits are masked off. For E2 82 AC
    // the value goes 0x2, 0x82, 0x20AC, which is written as AC 20.
    int extra = cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
    if (extra) cp &= extra == 2 ? 0x0F : 0x1F;
    for (int k = 1; k <= extra; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += 1 + extra;
    out += static_cast<char>(cp & 0xFF);
    out += static_cast<char>(cp >> 8);
  }
  return out + std::string(2, '\0');
}

// Builds one block: three 16-bit header fields, the key, the value and the children, with padding
// before the value and before each child. Padding is measured from the block's own start. That
// still holds once blocks are nested, because every child begins at a multiple of four within its
// parent.
std::string versionBlock(std::string_view key, const std::string& value, bool text, std::uint32_t valueLength,
                         const std::vector<std::string>& children) {
  std::string b(6, '\0');
  b += utf16z(key);
  pad4(b);
  b += value;
  for (const std::string& child : children) {
    pad4(b);
    b += child;
  }
  // The total length is known only now, so it is filled in last. It has 16 bits, so a block must
  // stay below 65536 bytes. Padding that a parent adds after this block is not counted.
  put16(b, 0, static_cast<std::uint32_t>(b.size()));
  put16(b, 2, valueLength);
  put16(b, 4, text ? 1 : 0);
  return b;
}

// Text lengths count 16-bit units including the terminator: "1.2.3" takes 12 bytes and is recorded
// as 6. Binary values are recorded in bytes.
std::string stringEntry(std::string_view name, std::string_view value) {
  const std::string v = utf16z(value);
  return versionBlock(name, v, true, static_cast<std::uint32_t>(v.size() / 2), {});
}

std::string versionInfo() {
  std::string fixed(52, '\0');
  put32(fixed, 0, 0xFEEF04BD);
  put32(fixed, 4, 0x10000);
  // Each 32-bit field packs two parts of the version, the higher part first: 1 and 2 here, then 3
  // and 65535, which read back as "1.2.3.65535".
  put32(fixed, 8, 1 << 16 | 2);
  put32(fixed, 12, 3 << 16 | 65535);
  std::string translation(4, '\0');
  // These two words, written in hex one after the other, give the key of the table to read,
  // "040904b0". Changing one without the other would leave the strings unfound.
  put16(translation, 0, 0x0409);
  put16(translation, 2, 0x04B0);
  const std::string table = versionBlock(
      "040904b0", "", true, 0,
      {stringEntry("CompanyName", "Ostrel Ltd \xC2\xA9"), stringEntry("FileVersion", "1.2.3"),
       stringEntry("ProductName", "Tool \xE2\x82\xAC"), stringEntry("Comments", "")});
  // A second table for another language is never consulted.
  const std::string other = versionBlock("040704b0", "", true, 0, {stringEntry("SpecialBuild", "German")});
  // The other language's table comes first, so a reader that simply took the first table would
  // fail the test.
  return versionBlock("VS_VERSION_INFO", fixed, false, 52,
                      {versionBlock("StringFileInfo", "", true, 0, {other, table}),
                       versionBlock("VarFileInfo", "", true, 0, {versionBlock("Translation", translation, false, 4, {})})});
}

constexpr size_t kResources = 0x200;  // file offset of the resource section
constexpr std::uint32_t kResourceRva = 0x1000;

// A PE32 or PE32+ file whose only section holds a resource tree with one version resource.
std::string peFile(bool plus) {
  const std::string version = versionInfo();
  // Three directories of 24 bytes each, a 16-byte header and one 8-byte entry, start at 0, 0x18
  // and 0x30. The data entry follows at 0x48 and takes 16 bytes, so the version block begins at
  // 0x58.
  std::string rsrc(0x58, '\0');
  put16(rsrc, 0x0E, 1);  // root: one id entry
  put32(rsrc, 0x10, 16);
  // The top bit marks an entry that leads to another directory. The language entry at 0x44 lacks
  // it and so leads to the data entry.
  put32(rsrc, 0x14, 0x80000000u | 0x18);
  put16(rsrc, 0x18 + 0x0E, 1);  // names
  put32(rsrc, 0x28, 1);
  put32(rsrc, 0x2C, 0x80000000u | 0x30);
  put16(rsrc, 0x30 + 0x0E, 1);  // languages
  put32(rsrc, 0x40, 0x409);
  put32(rsrc, 0x44, 0x48);
  // Unlike the offsets inside the tree, this is an address in the loaded image. 0x1058 lies 0x58
  // into the section, hence at 0x258 in the file.
  put32(rsrc, 0x48, kResourceRva + 0x58);  // the data entry
  put32(rsrc, 0x4C, static_cast<std::uint32_t>(version.size()));
  rsrc += version;

  std::string file(kResources, '\0');
  file[0] = 'M';
  file[1] = 'Z';
  put32(file, 0x3C, 0x40);
  file.replace(0x40, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x44, optional = coff + 20;
  // The two formats differ in the fields before the directory table: 240 - 112 and 224 - 96 both
  // leave 128 bytes, room for 16 entries of 8.
  const std::uint32_t optionalSize = plus ? 240 : 224;
  put16(file, coff, plus ? 0x8664 : 0x14C);
  put16(file, coff + 2, 1);
  put16(file, coff + 16, optionalSize);
  put16(file, optional, plus ? 0x20B : 0x10B);
  const size_t directories = optional + (plus ? 112 : 96);
  put32(file, directories - 4, 16);
  // Entry 2 of the table describes the resources, hence the offset of 2 * 8 bytes.
  put32(file, directories + 16, kResourceRva);
  put32(file, directories + 20, static_cast<std::uint32_t>(rsrc.size()));
  const size_t section = optional + optionalSize;
  // Replaces exactly as many bytes as it writes, so nothing behind it moves and the section still
  // starts at kResources.
  file.replace(section, 5, ".rsrc");
  put32(file, section + 8, static_cast<std::uint32_t>(rsrc.size()));
  put32(file, section + 12, kResourceRva);
  put32(file, section + 16, static_cast<std::uint32_t>(rsrc.size()));
  put32(file, section + 20, kResources);
  return file + rsrc;
}

TEST(VersionFunctions, ReadTheStringsOfTheFirstTranslation) {
  ScratchFolder dir;
  for (bool plus : {false, true}) {
    const std::string exe = dir.file(plus ? "tool64.exe" : "tool32.exe");
    writeFile(exe, peFile(plus));
    // The last part is the largest 16-bit value, which would come out as -1 if it were read as
    // signed.
    EXPECT_EQ(verGetDottedVersion(exe), "1.2.3.65535");
    EXPECT_EQ(verGetCompanyName(exe), "Ostrel Ltd \xC2\xA9");
    EXPECT_EQ(verGetFileVersion(exe), "1.2.3");
    EXPECT_EQ(verGetProductName(exe), "Tool \xE2\x82\xAC");
    EXPECT_EQ(verGetComments(exe), "");
    EXPECT_EQ(verGetSpecialBuild(exe), "");  // only in the other language's table
    EXPECT_EQ(verGetLegalCopyright(exe), "");
  }
  writeFile(dir.file("notes.txt"), "MZ but nothing else");
  for (const std::string& name : {dir.file("notes.txt"), dir.file("missing.exe")}) {
    EXPECT_EQ(verGetDottedVersion(name), "0.0.0.0");
    EXPECT_EQ(verGetCompanyName(name), "");
  }
}

TEST(VersionResource, EveryTruncatedCopyHasNoVersion) {
  const std::string whole = peFile(true);
  // Checked first, because the refusals below prove nothing unless the whole file can be read.
  ASSERT_TRUE(pf::readVersionInfo(whole));
  // The version block ends the file, so losing even the last byte cuts into it.
  for (size_t size = 0; size < whole.size(); ++size)
    EXPECT_FALSE(pf::readVersionInfo(std::string_view(whole).substr(0, size))) << size;
  // Through the host functions: a truncated copy on disk gives "".
  ScratchFolder dir;
  writeFile(dir.file("cut.exe"), whole.substr(0, whole.size() - 10));
  EXPECT_EQ(verGetCompanyName(dir.file("cut.exe")), "");
  EXPECT_EQ(verGetDottedVersion(dir.file("cut.exe")), "0.0.0.0");
}

TEST(VersionResource, LoopingTreesAreRefused) {
  // The targets are the root, the names directory and the language directory itself, so following
  // the entry would go round for ever.
  for (std::uint32_t backTo : {0x00u, 0x18u, 0x30u}) {
    std::string file = peFile(false);
    put32(file, kResources + 0x44, 0x80000000u | backTo);  // the language entry leads to a directory
    EXPECT_FALSE(pf::readVersionInfo(file)) << backTo;
  }
  // 0x30 is left out because it is the correct target of this entry.
  for (std::uint32_t backTo : {0x00u, 0x18u}) {
    std::string file = peFile(false);
    put32(file, kResources + 0x2C, 0x80000000u | backTo);  // the name entry leads back up
    EXPECT_FALSE(pf::readVersionInfo(file)) << backTo;
  }
}

TEST(VersionResource, RandomDamageNeverReadsOutsideTheFile) {
  const std::string whole = peFile(false);
  // The fixed seed gives the same damage on every run, so a failing round can be repeated.
  std::mt19937 random(20261215);
  int stillRead = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string damaged = whole;
    const int changes = 1 + static_cast<int>(random() % 6);
    for (int c = 0; c < changes; ++c) {
      // Mostly the headers and the tree, where offsets and sizes live.
      const size_t at = random() % 2 ? random() % (kResources + 0x60) : random() % damaged.size();
      damaged[at] = static_cast<char>(random() % 4 ? random() & 0xFF : 0xFF);
    }
    // The cut comes after the byte changes, which index the string at its full length. It may
    // leave nothing at all.
    if (random() % 8 == 0) damaged.resize(random() % damaged.size());
    const auto info = pf::readVersionInfo(damaged);
    if (!info) continue;
    ++stillRead;
    EXPECT_FALSE(pf::dottedVersion(info).empty());
    // A string longer than the file would mean that a damaged length was believed.
    for (const char* name : {"CompanyName", "FileVersion", "ProductName", "Comments"})
      EXPECT_LE(pf::versionString(*info, name).size(), damaged.size());
  }
  EXPECT_GT(stillRead, 0);  // damage to unread bytes leaves the resource readable
}

}  // namespace
}  // namespace ostrel::hostlib
