// The disassembler's text, pinned as golden output, and its round trip through the assembler.
#include <gtest/gtest.h>

#include "VmTestUtil.h"
#include "ostrel/vm/CodeEmitter.h"
#include "ostrel/vm/ContainerWriter.h"
#include "ostrel/vm/Disassembler.h"

namespace ostrel::vm {
namespace {

using test::assembled;
using test::bytesOf;

std::string disassembled(const std::string& container) {
  const Disassembly d = disassemble(bytesOf(container));
  EXPECT_FALSE(d.Error) << d.Text;
  return d.Text;
}

// A small program built with the C++ builder API: a counting loop, a try block, a call.
std::string sampleContainer() {
  ContainerWriter w;
  const uint32_t tPointer = w.AddType(ContainerType::Simple(tcPointer));
  ContainerType integer = ContainerType::Simple(tcS32);
  integer.ExportName = "INTEGER";
  const uint32_t tInt = w.AddType(integer);
  const uint32_t tStr = w.AddType(ContainerType::Simple(tcAnsiString));
  ContainerType rec = ContainerType::Record({tInt, tStr});
  rec.Attributes.push_back({"DOC", {{tStr, encodeCounted8("a pair")}, {tInt, encodeInt(-1, 4)}}});
  const uint32_t tRec = w.AddType(rec);
  const uint32_t tBool = w.AddType(ContainerType::Simple(tcU8));
  const uint32_t tSet = w.AddType(ContainerType::Set(12));
  const uint32_t tReal = w.AddType(ContainerType::Simple(tcDouble));
  const uint32_t tWide = w.AddType(ContainerType::Simple(tcUnicodeString));
  (void)tPointer;

  const uint32_t show = w.AddExternalProc("SHOW", std::string("\x00\x00", 2));

  CodeEmitter e;
  const auto loop = e.NewLabel();
  const auto handler = e.NewLabel();
  const auto done = e.NewLabel();
  e.EmitPushType(tBool);                                                         // L0
  e.Emit(opAssign, Operand::Var(0), Operand::Const(tInt, encodeInt(3, 4)));
  e.Bind(loop);
  e.EmitCalc(calcSub, Operand::Var(0), Operand::Const(tInt, encodeInt(1, 4)));
  e.EmitCompare(cmpGT, Operand::Var(localRef(0)), Operand::Var(0),
                Operand::Const(tInt, encodeInt(0, 4)));
  e.EmitCondJump(opCondGoto, CodeEmitter::Target::To(loop), Operand::Var(localRef(0)));
  e.Emit(opAssign, Operand::ElemConst(1, 1), Operand::Const(tStr, encodeCounted8("done\n")));
  e.Emit(opAssign, Operand::Var(2), Operand::Const(tSet, std::string("\x05\x08", 2)));
  e.Emit(opAssign, Operand::Var(3), Operand::Const(tReal, encodeDouble(-0.25)));
  e.Emit(opAssign, Operand::Var(4), Operand::Const(tWide, encodeCounted16(u"\u00e9t\u00e9")));
  e.EmitPushTry(CodeEmitter::Target::Absent(), CodeEmitter::Target::To(handler),
                CodeEmitter::Target::Absent(), CodeEmitter::Target::To(done));
  e.Emit(opPushVar, Operand::ElemVar(1, localRef(0)));
  e.EmitCall(show);
  e.Emit(opPop);
  e.EmitPopTry(kEndGuarded);
  e.Bind(handler);
  e.EmitPopTry(kEndExcept);
  e.Bind(done);
  e.Emit(opPop);
  e.Emit(opReturn);
  const uint32_t main = w.AddInternalProc(e.Finish(), "!MAIN", "-1");
  w.Proc(main).Attributes.push_back({"ENTRY", {}});
  w.SetMainProc(main);
  w.AddVar(tInt, "COUNT");
  w.AddVar(tRec);
  w.AddVar(tSet);
  w.AddVar(tReal);
  w.AddVar(tWide);
  return w.Finish();
}

const char* const kSampleText = R"(; Ostrel bytecode container
version 23
main 1
type 0 Pointer
type 1 S32 export "INTEGER"
type 2 AnsiString
type 3 Record 1 2
  attribute "DOC" 2:"a pair" 1:-1
type 4 U8
type 5 Set 12
type 6 Double
type 7 UnicodeString
proc 0 external "SHOW" "\x00\x00"
proc 1 internal export "!MAIN" "-1"
  attribute "ENTRY"
     0  PushType 4
     5  Assign G0, 1:3
  @20:
    20  Calc Sub G0, 1:1
    36  Compare GT L0, G0, 1:0
    57  CondGoto @20, L0
    67  Assign G1[1], 2:"done\x0a"
    91  Assign G2, 5:[05 08]
   104  Assign G3, 6:-0.25
   123  Assign G4, 7:u"\u00e9t\u00e9"
   144  PushTry -, @179, -, @181
   161  PushVar G1[L0]
   171  Call 0
   176  Pop
   177  PopTry 0
  @179:
   179  PopTry 2
  @181:
   181  Pop
   182  Return
var 0 1 export "COUNT"
var 1 3
var 2 5
var 3 6
var 4 7
)";

TEST(Disassembler, GoldenTextOfASmallProgram) {
  EXPECT_EQ(disassembled(sampleContainer()), kSampleText);
}

TEST(Disassembler, TextAssemblesBackToTheSameBytes) {
  const std::string bytes = sampleContainer();
  EXPECT_EQ(assembled(disassembled(bytes)), bytes);
}

// Leave is a jump: its target gets a label, emitted code and assembler text agree.
TEST(Disassembler, LeavePrintsItsTargetAsALabel) {
  ContainerWriter w;
  w.AddType(ContainerType::Simple(tcS32));
  CodeEmitter e;
  const auto out = e.NewLabel();
  e.EmitPushTry(CodeEmitter::Target::To(out), CodeEmitter::Target::Absent(),
                CodeEmitter::Target::Absent(), CodeEmitter::Target::To(out));
  e.EmitJump(opLeave, CodeEmitter::Target::To(out));
  e.Bind(out);
  e.Emit(opReturn);
  w.SetMainProc(w.AddInternalProc(e.Finish()));
  const std::string bytes = w.Finish();
  const std::string text = disassembled(bytes);
  EXPECT_NE(text.find("    17  Leave @22\n  @22:\n    22  Return"), std::string::npos) << text;
  EXPECT_EQ(assembled(text), bytes);
}

TEST(Disassembler, UndecodableCodeIsPrintedAsRawBytes) {
  const char* const cases[][2] = {
      {"Nop\nbytes 0a 09", "     0  Nop\n     1  bytes 0a 09\n"},                // opcode 10
      {"bytes 00 04 00 00 00 00", "     0  bytes 00 04 00 00 00 00\n"},          // operand kind 4
      {"bytes 00 00 01 00", "     0  bytes 00 00 01 00\n"},                      // truncated
      {"bytes 02 01 00 00 00 00 00 00 00 00 00 00 00 00",                        // Currency const
       "     0  bytes 02 01 00 00 00 00 00 00 00 00 00 00 00 00\n"},
      {"bytes 02 01 09 00 00 00", "     0  bytes 02 01 09 00 00 00\n"},          // no such type
      {"Goto +100\nReturn", "     0  Goto +100\n     5  Return\n"},             // outside the code
      {"Goto -3\nReturn", "     0  Goto -3\n     5  Return\n"},                 // inside an instruction
      {"@x:\nGoto @x", "  @0:\n     0  Goto @0\n"},
      {"Goto @end\n@end:", "     0  Goto @5\n  @5:\n"},                        // the end of the code
      {"PushTry -, +7, -, +4294967295", "     0  PushTry -, +7, -, -\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    const std::string text = std::string("type Currency\nproc internal\n") + c[0] + "\n";
    const std::string bytes = assembled(text);
    const std::string listing = disassembled(bytes);
    const std::string header = "proc 0 internal\n";
    ASSERT_NE(listing.find(header), std::string::npos) << listing;
    EXPECT_EQ(listing.substr(listing.find(header) + header.size()), c[1]);
    EXPECT_EQ(assembled(listing), bytes);
  }
}

TEST(Disassembler, StopsAtTheFirstFormatErrorWithItsText) {
  std::string bytes = assembled("type S32\ntype AnsiString\nvar 0\nvar 1\n");
  bytes.resize(bytes.size() - 3);  // cut into the last variable entry
  const Disassembly d = disassemble(bytesOf(bytes));
  EXPECT_EQ(d.Error.Code, erUnexpectedEof);
  EXPECT_EQ(d.Text,
            "; Ostrel bytecode container\nversion 23\nmain none\ntype 0 S32\ntype 1 AnsiString\n"
            "var 0 0\n; error: Unexpected End Of File\n");
}

TEST(Disassembler, ReportsTheLoaderHeaderErrors) {
  const Disassembly d = disassemble(bytesOf(std::string("IFPS")));
  EXPECT_EQ(d.Error.Code, erInvalidHeader);
  EXPECT_EQ(d.Text, "; Ostrel bytecode container\n; error: Invalid Header\n");
}

}  // namespace
}  // namespace ostrel::vm
