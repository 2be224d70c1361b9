// The assembler: what it accepts and the errors it reports with their lines.
#include <gtest/gtest.h>

#include "VmTestUtil.h"
#include "ostrel/vm/ContainerWriter.h"

namespace ostrel::vm {
namespace {

// Feeds assembler source text to the assembler and checks both sides of its contract: the exact
// bytes it emits and the errors it reports. One test builds the same container by hand through
// ContainerWriter and compares the two byte for byte. Another picks single fields out of the
// emitted code at fixed offsets, so it depends on the size of each operand encoding. The last runs
// broken sources and expects a failed Assembly that carries both a line number and a message.
TEST(Assembler, BuildsTheSameBytesAsTheWriter) {
  ContainerWriter w(21);
  w.AddType(ContainerType::Simple(tcS32));
  ContainerType s = ContainerType::Simple(tcAnsiString);
  s.ExportName = "STRING";
  w.AddType(s);
  w.AddExternalProc("PRINT");
  // Assign G0, 0:-2 ; Goto back to the Assign ; Return
  const std::string code = std::string("\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\xfe\xff\xff\xff", 15) +
                           std::string("\x06\xec\xff\xff\xff\x09", 6);
  // Both pieces pass an explicit length because the bytes contain zeros, at which a plain C string
  // would end. The Goto offset counts from the end of its instruction: it starts at 15, is 5 bytes
  // long, and 20 - 20 (0xFFFFFFEC) gives 0.
  w.AddInternalProc(code, "!MAIN", "-1");
  w.SetMainProc(1);
  w.AddVar(0, "X");
  w.AddVar(1);
  EXPECT_EQ(test::assembled(R"(
; comments and blank lines are ignored
version 21
main 1
type 0 S32              ; entry numbers are optional
type AnsiString export "STRING"
proc external "PRINT"
proc 1 internal export "!MAIN" "-1"
  @top:
  0 Assign G0, 0:-2
  Goto @top
  Return
var 0 export "X"
var 1
)"),
            w.Finish());
}

TEST(Assembler, OperandForms) {
  const std::string bytes = test::assembled(R"(
type U8
proc internal
  Assign G3, RA
  Assign P0, L0
  Assign G1[7], G1[P2]
  Assign G0, 0:0xff
)");
  // The four Assigns take 11 + 11 + 19 + 12 = 53 bytes, so the last 53 bytes start at the first
  // opcode. A plain operand is a kind byte plus 4 bytes, hence G3 at offset 2 and RA at 7; an
  // element operand adds 4 more for its index.
  const std::string code = bytes.substr(bytes.size() - 53);  // the code is last
  // Reads four bytes, lowest first. The uint8_t cast keeps a byte of 0x80 or more from being
  // sign-extended into the higher bits.
  auto u32At = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(code[at + i])) << (8 * i);
    return v;
  };
  EXPECT_EQ(u32At(2), 3u);
  EXPECT_EQ(u32At(7), kFrameBaseRef);
  EXPECT_EQ(u32At(13), paramRef(0));
  EXPECT_EQ(u32At(18), localRef(0));
  EXPECT_EQ(uint8_t(code[23]), okElemConst);
  EXPECT_EQ(u32At(28), 7u);
  EXPECT_EQ(uint8_t(code[32]), okElemVar);
  EXPECT_EQ(u32At(37), paramRef(2));
}

struct ErrorCase {
  std::string text;
  int line;
  const char* message;
};

TEST(Assembler, ErrorsNameTheLine) {
  const ErrorCase cases[] = {
      {"type Float", 1, "unknown type code Float"},
      {"type U8\nvar", 2, "expected a type index"},
      {"proc internal\n  12", 2, "unknown instruction 12"},
      {"type 1 U8", 1, "type number out of order (next is 0)"},
      {"type U8\nvar 0\nversion 20", 3, "version must come before the first entry"},
      {"Return", 1, "an instruction belongs inside an internal procedure"},
      {"proc internal\n  Jump @x", 2, "unknown instruction Jump"},
      {"proc internal\n  Goto @x\nproc internal", 3, "label @x is never placed"},
      {"proc internal\n@a:\n@a:", 3, "label @a placed twice"},
      {"proc internal\n  5 Return", 2, "position 5 but the code is at 0"},
      {"type U8\nproc internal\n  Assign G0, 0:256", 3, "number 256 does not fit"},
      {"type U8\nproc internal\n  Assign G0, 1:0", 3, "unknown type 1"},
      {"type Currency\nproc internal\n  Push 0:1", 3, "type Currency has no such encoding"},
      {"type Set 9\nproc internal\n  Push 0:[01]", 3, "the set needs 2 bytes"},
      {"type AnsiString\nproc internal\n  Push 0:\"abc", 3, "unterminated string"},
      {"type AnsiString\nproc internal\n  Push 0:\"\\q\"", 3, "unknown escape \\q"},
      {"type UnicodeString\nproc internal\n  Push 0:\"x\"", 3, "expected a UTF-16 string (u\"...\")"},
      {"proc internal\n  Goto 5", 2, "expected a target (@label or +offset)"},
      {"proc internal\n  Goto +2147483648", 2, "offset out of range"},
      {"proc internal\n  Return G0", 2, "unexpected text at the end of the line"},
      {"attribute \"X\"", 1, "an attribute belongs after a type or procedure"},
      {"proc other", 1, "expected external or internal"},
      {"proc external \"" + std::string(256, 'N') + "\"", 1, "external procedure name over 255 bytes"},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Assembly a = assemble(c.text);
    EXPECT_FALSE(a.Ok);
    EXPECT_EQ(a.Line, c.line);
    EXPECT_EQ(a.Error, c.message);
  }
}

}  // namespace
}  // namespace ostrel::vm
