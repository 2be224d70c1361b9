// Helpers shared by the virtual machine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ostrel/vm/Assembler.h"
#include "ostrel/vm/Interface.h"

namespace ostrel::vm::test {

inline std::span<const uint8_t> bytesOf(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The container for assembler text; a failed assembly fails the test.
inline std::string assembled(std::string_view text) {
  const Assembly a = assemble(text);
  EXPECT_TRUE(a.Ok) << "line " << a.Line << ": " << a.Error;
  return a.Bytes;
}

// Raw little-endian bytes, for containers the writer would not produce.
class Bytes {
public:
  Bytes& u8(uint8_t v) {
    s_.push_back(static_cast<char>(v));
    return *this;
  }
  Bytes& u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i)));
    return *this;
  }
  Bytes& text(std::string_view t) {
    s_.append(t);
    return *this;
  }
  Bytes& counted(std::string_view t) { return u32(uint32_t(t.size())).text(t); }
  Bytes& header(uint32_t version, uint32_t types, uint32_t procs, uint32_t vars,
                uint32_t mainProc = 0xFFFFFFFF) {
    return text("IFPS").u32(version).u32(types).u32(procs).u32(vars).u32(mainProc).u32(0);
  }
  std::string str() const { return s_; }
  size_t size() const { return s_.size(); }

private:
  std::string s_;
};

// A host interface that counts its references and records when it was released last.
class CountedInterface : public ScriptInterface {
public:
  void AddRef() noexcept override { ++refs; }
  void Release() noexcept override {
    --refs;
    if (onRelease) onRelease();
  }
  ScriptInterface* QueryInterface(const Guid&) noexcept override { return nullptr; }
  int refs = 1;
  void (*onRelease)() = nullptr;
};

}  // namespace ostrel::vm::test
