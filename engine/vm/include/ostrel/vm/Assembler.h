// A small assembler: containers from readable text, so the virtual machine can be tested
// without a compiler. It reads exactly what the disassembler prints.
//
// One directive or instruction per line; ";" starts a comment. Entries are numbered in order;
// a number after "type", "proc" or "var" is optional and checked when given.
//   version 23                              container version (default 23)
//   main 1 | main none                      MainProc (default none)
//   type [i] U8 [export "NAME"]             codes by mnemonic (Bytecode.h), with their payload:
//   type [i] Record 1 2                     field types
//   type [i] Array 1 | StaticArray 1 3 0    element type [count low-bound]
//   type [i] Set 9 | ProcPtr "\x01\x00" | Class "TOBJECT" | Interface <32 hex digits>
//   attribute "NAME" 1:5 2:"text"           an attribute of the entry above (type:value ...)
//   proc [i] external "NAME" ["decl"]
//   proc [i] internal [export "NAME" "decl"]  followed by its code:
//   @label:                                 a jump target in the current procedure
//   [position] Mnemonic operands            e.g. "Assign G0, 6:42", "Calc Add L0, G1",
//                                           "CondGoto @loop, G2", "PushTry -, @ex, -, @end";
//                                           a position, when given, must equal the actual one
//   [position] bytes 0a ff                  raw code bytes
//   var [i] <type> [export "NAME"]
// Operand and literal forms: src/AsmSyntax.h (G1, L0, P0, RA, G1[3], G1[L0], 6:42, 10:"x").
#pragma once

#include <string>
#include <string_view>

namespace ostrel::vm {

struct Assembly {
  bool Ok = false;
  std::string Bytes;  // the container when Ok
  int Line = 0;       // 1-based line of the error
  std::string Error;
};

Assembly assemble(std::string_view text);

}  // namespace ostrel::vm
