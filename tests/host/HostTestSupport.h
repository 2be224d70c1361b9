// Helpers of the host tests.
#pragma once

#include <zlib.h>

#include <filesystem>
#include <string>

namespace ostrel::host::test {

// `text` as one zlib stream, the form ".dsc" includes are stored in.
inline std::string ZlibStream(const std::string& text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()), text.size());
  out.resize(size);
  return out;
}

// Restores the current folder at scope end: include resolution changes it.
class KeepCurrentFolder {
 public:
  KeepCurrentFolder() : saved_(std::filesystem::current_path()) {}
  ~KeepCurrentFolder() { std::filesystem::current_path(saved_); }
  KeepCurrentFolder(const KeepCurrentFolder&) = delete;
  KeepCurrentFolder& operator=(const KeepCurrentFolder&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace ostrel::host::test
