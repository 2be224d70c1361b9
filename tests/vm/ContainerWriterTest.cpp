// The container writer: exact bytes, and every table entry read back as written.
#include <gtest/gtest.h>

#include <stdexcept>

#include "VmTestUtil.h"
#include "ostrel/vm/CodeEmitter.h"
#include "ostrel/vm/ContainerReader.h"
#include "ostrel/vm/ContainerWriter.h"

namespace ostrel::vm {
namespace {

using test::bytesOf;

// The smallest real script: one type and an empty main body. An accidental change of the byte
// format fails here first.
TEST(ContainerWriter, MinimalContainerBytesArePinned) {
  ContainerWriter w;
  w.AddType(ContainerType::Simple(tcU8));
  w.SetMainProc(w.AddInternalProc(std::string(1, char(opReturn)), "!MAIN", "-1"));
  const std::string expected(
      "IFPS"
      "\x17\x00\x00\x00"   // version 23
      "\x01\x00\x00\x00"   // one type
      "\x01\x00\x00\x00"   // one procedure
      "\x00\x00\x00\x00"   // no variables
      "\x00\x00\x00\x00"   // main procedure 0
      "\x00\x00\x00\x00"   // reserved
      "\x01"               // tcU8
      "\x00\x00\x00\x00"   // no attributes
      "\x02"               // internal, with export name and declaration
      "\x39\x00\x00\x00"   // code at 57
      "\x01\x00\x00\x00"   // one byte long
      "\x05\x00\x00\x00!MAIN"
      "\x02\x00\x00\x00-1"
      "\x09",              // opReturn
      58);
  EXPECT_EQ(w.Finish(), expected);
}

TEST(ContainerWriter, TypeAttributesOnlyFromVersion21) {
  ContainerWriter w(20);
  ContainerType t = ContainerType::Simple(tcU8);
  t.Attributes.push_back({"DOC", {}});
  w.AddType(t);
  EXPECT_THROW(w.Finish(), std::invalid_argument);
  w.SetVersion(21);
  EXPECT_NO_THROW(w.Finish());
}

TEST(ContainerWriter, RefusesExternalNamesOverShortStrings) {
  ContainerWriter w;
  w.AddExternalProc(std::string(256, 'X'));
  EXPECT_THROW(w.Finish(), std::invalid_argument);
}

// Collects what the reader reports.
struct Collector : ContainerVisitor {
  std::vector<TypeEntry> types;
  std::vector<ProcEntry> procs;
  std::vector<VarEntry> vars;
  std::vector<std::pair<std::string, size_t>> attributes;  // name, value count
  ContainerHeader header;
  ContainerError OnHeader(const ContainerHeader& h) override {
    header = h;
    return {};
  }
  ContainerError OnType(const TypeEntry& e) override {
    types.push_back(e);
    return {};
  }
  ContainerError OnProc(const ProcEntry& e) override {
    procs.push_back(e);
    return {};
  }
  ContainerError OnAttribute(const AttributeEntry& e) override {
    attributes.emplace_back(std::string(e.TypeName), e.Values.size());
    return {};
  }
  ContainerError OnVar(const VarEntry& e) override {
    vars.push_back(e);
    return {};
  }
};

TEST(ContainerWriter, EveryEntryKindReadsBack) {
  ContainerWriter w;
  Guid g;
  for (int i = 0; i < 16; ++i) g.bytes[i] = uint8_t(i * 17);
  w.AddType(ContainerType::Simple(tcS32));                  // 0
  ContainerType named = ContainerType::Simple(tcAnsiString);  // 1
  named.ExportName = "STRING";
  named.Attributes.push_back({"DOC", {{1, encodeCounted8("text")}, {0, encodeInt(-7, 4)}}});
  w.AddType(named);
  w.AddType(ContainerType::Record({0, 1}));                 // 2
  w.AddType(ContainerType::Array(2));                       // 3
  w.AddType(ContainerType::StaticArray(0, 3, 1));           // 4
  w.AddType(ContainerType::Set(9));                         // 5
  w.AddType(ContainerType::ProcPtr(std::string("\x01\x00\x01", 3)));  // 6
  w.AddType(ContainerType::Class("TOBJECT"));               // 7
  w.AddType(ContainerType::Interface(g));                   // 8
  w.AddExternalProc("WRITELN", std::string("\x00\x00", 2));
  w.AddExternalProc("", "dll:x");
  const uint32_t main = w.AddInternalProc("\x09", "!MAIN", "-1");
  w.Proc(main).Attributes.push_back({"ENTRY", {}});
  w.AddVar(3, "LIST");
  w.AddVar(0);
  w.SetMainProc(main);
  const std::string bytes = w.Finish();

  Collector c;
  ASSERT_FALSE(readContainer(bytesOf(bytes), c));
  EXPECT_EQ(c.header.MainProc, main);
  ASSERT_EQ(c.types.size(), 9u);
  EXPECT_TRUE(c.types[1].Exported);
  EXPECT_EQ(c.types[1].ExportName, "STRING");
  EXPECT_EQ(c.types[2].FieldTypes, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(c.types[3].ElementType, 2u);
  EXPECT_EQ(c.types[4].ElementCount, 3u);
  EXPECT_EQ(c.types[4].LowBound, 1u);
  EXPECT_EQ(c.types[5].BitCount, 9u);
  EXPECT_EQ(c.types[6].Text, std::string_view("\x01\x00\x01", 3));
  EXPECT_EQ(c.types[7].Text, "TOBJECT");
  EXPECT_EQ(c.types[8].InterfaceGuid, g);
  ASSERT_EQ(c.procs.size(), 3u);
  EXPECT_TRUE(c.procs[0].External);
  EXPECT_EQ(c.procs[0].Name, "WRITELN");
  EXPECT_EQ(c.procs[1].Declaration, "dll:x");
  EXPECT_FALSE(c.procs[2].External);
  EXPECT_EQ(c.procs[2].ExportName, "!MAIN");
  ASSERT_EQ(c.procs[2].Code.size(), 1u);
  EXPECT_EQ(c.procs[2].Code[0], opReturn);
  EXPECT_EQ(c.attributes, (std::vector<std::pair<std::string, size_t>>{{"DOC", 2}, {"ENTRY", 0}}));
  ASSERT_EQ(c.vars.size(), 2u);
  EXPECT_EQ(c.vars[0].ExportName, "LIST");
  EXPECT_FALSE(c.vars[1].Exported);
}

TEST(CodeEmitter, JumpOffsetsCountFromTheEndOfTheInstruction) {
  CodeEmitter e;
  const auto top = e.NewLabel();
  const auto out = e.NewLabel();
  e.Bind(top);
  e.EmitJump(opGoto, CodeEmitter::Target::To(top));                   // 0..4: back by 5
  e.EmitCondJump(opCondGoto, CodeEmitter::Target::To(out), Operand::Var(0));  // 5..14
  e.Emit(opNop);                                                       // 15
  e.Bind(out);
  e.EmitPushTry(CodeEmitter::Target::Absent(), CodeEmitter::Target::To(out),
                CodeEmitter::Target::Absent(), CodeEmitter::Target::To(top));  // 16..32
  const std::string code = e.Finish();
  ASSERT_EQ(code.size(), 33u);
  auto s32 = [&](size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(code[at + i])) << (8 * i);
    return int32_t(v);
  };
  EXPECT_EQ(s32(1), -5);      // opGoto to itself
  EXPECT_EQ(s32(6), 1);       // after the 10-byte opCondGoto, skip the opNop
  EXPECT_EQ(s32(17), -1);     // absent
  EXPECT_EQ(s32(21), -17);    // the except part starts at the opPushTry itself
  EXPECT_EQ(s32(29), -33);
}

TEST(CodeEmitter, RefusesWrongShapesAndUnplacedLabels) {
  CodeEmitter e;
  EXPECT_THROW(e.Emit(opAssign), std::invalid_argument);
  EXPECT_THROW(e.EmitJump(opReturn, CodeEmitter::Target::Offset(0)), std::invalid_argument);
  e.EmitJump(opGoto, CodeEmitter::Target::To(e.NewLabel()));
  EXPECT_THROW(e.Finish(), std::invalid_argument);
}

}  // namespace
}  // namespace ostrel::vm
