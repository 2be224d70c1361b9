// Printing a container as readable text, in the form the assembler reads back (Assembler.h).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "ostrel/vm/ContainerReader.h"

namespace ostrel::vm {

struct Disassembly {
  std::string Text;      // everything read up to the first error, then "; error: <text>"
  ContainerError Error;  // the load error the container's format gives, if any
};

// Checks the format as the loader does (without binding or sizing), printing every entry.
// Code that does not decode is printed from the first bad byte on as raw bytes.
Disassembly disassemble(std::span<const uint8_t> container);

}  // namespace ostrel::vm
