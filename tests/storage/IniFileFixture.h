// A fresh scratch folder per test with one INI file path in it, and helpers to set up the file's
// bytes and check whether the engine rewrote it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "TestSupport.h"

namespace ostrel::storage::test {

class IniFileTest : public ::testing::Test {
protected:
  ostrel::test::ScratchFolder dir;
  const std::string path = dir.file("test.ini");

  void give(const std::string& bytes) { ostrel::test::writeFile(path, bytes); }
  std::string bytes() const { return ostrel::test::readFile(path); }

  // Dates the file back to 2001, so any rewrite shows as a newer modification time.
  void makeOld() const {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  bool stillOld() const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_mtim.tv_sec == 1000000000;
  }
};

}  // namespace ostrel::storage::test
