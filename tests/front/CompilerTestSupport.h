#pragma once

// Compiling small scripts in tests: the messages as their full texts, and the container as the
// disassembler prints it.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <cstdio>

#include "ostrel/front/Compiler.h"
#include "ostrel/front/TypeRules.h"
#include "ostrel/vm/Disassembler.h"
#include "ostrel/vm/Utf.h"

namespace ostrel::front {

struct CompileResult {
  bool Ok = false;
  std::vector<std::string> Messages;  // full texts, in order
  std::string Output;
  std::string DebugOutput;
  std::string Disassembly;  // empty without output

  // The disassembly lines that start with `prefix` ("type ", "proc ", "var ").
  std::vector<std::string> Lines(std::string_view prefix) const {
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < Disassembly.size()) {
      const std::size_t end = Disassembly.find('\n', pos);
      const std::string line = Disassembly.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
      if (end == std::string::npos) break;
      pos = end + 1;
    }
    return lines;
  }
};

// Compiles `text` with `compiler` (set up by the caller: options, callbacks).
inline CompileResult RunCompile(TPSPascalCompiler& compiler, std::string_view text) {
  CompileResult r;
  r.Ok = compiler.Compile(std::string(text));
  for (std::size_t i = 0; i < compiler.MsgCount(); ++i) r.Messages.push_back(compiler.Msg(i).FullText());
  compiler.GetOutput(r.Output);
  compiler.GetDebugOutput(r.DebugOutput);
  if (!r.Output.empty()) {
    const vm::Disassembly d =
        vm::disassemble({reinterpret_cast<const std::uint8_t*>(r.Output.data()), r.Output.size()});
    EXPECT_FALSE(d.Error) << d.Text;
    r.Disassembly = d.Text;
  }
  return r;
}

// Compiles with the host's options; `setup` may register in OnUses or set other callbacks.
inline CompileResult CompileScript(std::string_view text,
                                   const std::function<void(TPSPascalCompiler&)>& setup = {},
                                   TPSCompOptions options = kHostCompOptions) {
  TPSPascalCompiler compiler;
  compiler.CompilerOptions = options;
  if (setup) setup(compiler);
  return RunCompile(compiler, text);
}

// A registration callback for OnUses that runs `body` for the predefined unit only.
inline std::function<bool(TPSPascalCompiler&, const std::string&)> OnSystem(
    std::function<void(TPSPascalCompiler&)> body) {
  return [body = std::move(body)](TPSPascalCompiler& c, const std::string& unit) {
    if (unit == "SYSTEM") body(c);
    return unit == "SYSTEM";
  };
}

// A constant's value as text: "<type> <value>", the type named by `typeName`. Ordinals and Currency
// print their integer, floats their shortest exact form, strings quoted (UTF-16 as UTF-8), sets
// their bytes in hex.
inline std::string DescribeValue(const TPSConstData& v, const std::string& typeName) {
  const std::uint8_t code = v.Code();
  std::string value;
  if (IsFloatCode(code)) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17g", v.Real);
    value = buf;
  } else if (code == vm::tcAnsiString || code == vm::tcPChar) {
    value = "'" + v.Str + "'";
  } else if (code == vm::tcWideString || code == vm::tcUnicodeString) {
    value = "'" + vm::utf16ToUtf8(v.WStr) + "'";
  } else if (code == vm::tcSet) {
    value = "[";
    for (std::size_t i = 0; i < v.Str.size(); ++i) {
      char buf[4];
      std::snprintf(buf, sizeof buf, i == 0 ? "%02X" : " %02X", static_cast<unsigned char>(v.Str[i]));
      value += buf;
    }
    value += "]";
  } else {
    value = std::to_string(v.Int);
  }
  return typeName + " " + value;
}

}  // namespace ostrel::front
