// ostrel-disasm FILE: prints the bytecode container in FILE as text (the assembler's form).
// Exit status: 0 when the container is well formed, 1 when its format is refused (the text then
// ends with the load error), 2 when the file cannot be read.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "ostrel/vm/Disassembler.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: ostrel-disasm FILE\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "ostrel-disasm: cannot read %s\n", argv[1]);
    return 2;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const ostrel::vm::Disassembly d = ostrel::vm::disassemble(
      std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  std::fwrite(d.Text.data(), 1, d.Text.size(), stdout);
  return d.Error ? 1 : 0;
}
