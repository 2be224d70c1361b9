// Loading containers: every rejection with its exact code and text, the run-time records built
// from a good container, binding, attributes, resources and unloading.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "VmTestUtil.h"
#include "ostrel/vm/ContainerWriter.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Memory.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Values.h"

namespace ostrel::vm {
namespace {

using test::assembled;
using test::Bytes;

// Stands in for a host procedure body. The tests in this suite load containers but never run them,
// so only its address matters: it fills CallHandler and can be compared there.
bool acceptCall(TPSExec&, TPSExternalProcRec&, TPSStack&, TPSStack&) { return true; }

// A container of version 23 whose type table is the given raw entries and nothing else.
std::string rawTypes(uint32_t count, const Bytes& entries) {
  // `count` goes into the header independently of `entries`, so a case can promise more than it
  // supplies: TypeTableTruncated declares 2 types and gives the bytes of one. The two zeros
  // declare no procedures and no variables, so any error must come from the type table.
  return Bytes().header(23, count, 0, 0).text(entries.str()).str();
}

// One bad container and the error it must give. `container` is a function, so the bytes are built
// inside the running test and not during static initialisation.
struct LoadCase {
  const char* name;
  std::function<std::string()> container;
  TIFException code;
  const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in failure messages
// instead of a dump of the struct's bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class LoadErrors : public testing::TestWithParam<LoadCase> {};

TEST_P(LoadErrors, ReportsTheExactErrorAndUnloads) {
  const LoadCase& c = GetParam();
  TPSExec exec;
  // Lets cases that import KNOWN get past binding, so that they fail at the later check they are
  // about, such as the main procedure index or an attribute's type.
  exec.RegisterHostProc("KNOWN", acceptCall);
  ASSERT_TRUE(exec.LoadContainer(assembled("type U8\nvar 0\n")));  // something to discard
  EXPECT_FALSE(exec.LoadContainer(c.container()));
  EXPECT_EQ(exec.ExceptionCode(), c.code);
  EXPECT_EQ(exec.ExceptionText(), c.text);
  EXPECT_EQ(exec.Status(), stNotLoaded);
  // The first load left one type and one variable. Zeros here show that a failed load drops the
  // previous contents as well as whatever it had built before the error.
  EXPECT_EQ(exec.TypeCount(), 0u);
  EXPECT_EQ(exec.ProcCount(), 0u);
  EXPECT_EQ(exec.GlobalCount(), 0u);
}

// One array more than the nesting limit allows.
const uint32_t kNested = kMaxTypeNesting + 1;

std::string deeplyNestedArrays() {
  ContainerWriter w;
  w.AddType(ContainerType::Simple(tcU8));
  // When this runs for `i`, types 0 to `i` exist, so each array has the type added just before it
  // as its element: type 1 is an array of type 0, type 2 an array of type 1, and so on.
  for (uint32_t i = 0; i < kNested; ++i) w.AddType(ContainerType::Array(i));
  return w.Finish();
}

// The sizes are reached with a tiny container: 0x1000000 elements of 4 bytes make 64 MiB, and the
// record merely names that type five times. The loader has to add up field sizes to notice.
std::string oversizedRecord() {
  ContainerWriter w;
  w.AddType(ContainerType::Simple(tcS32));
  w.AddType(ContainerType::StaticArray(0, 0x1000000, 0));  // 64 MiB
  w.AddType(ContainerType::Record({1, 1, 1, 1, 1}));       // 320 MiB
  return w.Finish();
}

std::string globalsOverTheStackLimit() {
  ContainerWriter w;
  w.AddType(ContainerType::Simple(tcU8));
  // 200u << 20 is 209,715,200 one-byte elements, or 200 MiB. The two variables of this type need
  // 400 MiB together, and it is the load that must fail, before any script runs.
  w.AddType(ContainerType::StaticArray(0, 200u << 20, 0));
  w.AddVar(1);
  w.AddVar(1);
  return w.Finish();
}

// Three types; type 1, a record, has an attribute with one value of type `typeIndex`.
std::string attributeOnType1(uint32_t typeIndex, const std::string& encoded) {
  // Type 0 is a plain U8, and type 1 is a record with one field of type 0, followed by its
  // attribute block: count, name, value count, then type index and data per value. The third type
  // makes index 2 valid by the header's count although it has not been read when the attribute is;
  // index 1 is the record itself, which is readable but has no attribute encoding.
  return Bytes()
      .header(23, 3, 0, 0)
      .u8(tcU8).u32(0)
      .u8(tcRecord).u32(1).u32(0)
      .u32(1).counted("DOC").u32(1).u32(typeIndex).text(encoded)
      .u8(tcU8).u32(0)
      .str();
}

// Offsets in these cases are exact. The header takes 28 bytes, so 27 is one short. An internal
// procedure entry adds 1 flag byte and two 4-byte numbers, giving 37 bytes, so code at offset 37
// starts just past the end. 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits and would look valid if the
// sum were not checked for overflow. When adding a case, keep everything before the intended error
// well formed, or an earlier check will answer instead.
const LoadCase kLoadCases[] = {
    // Header.
    {"ShortHeader", [] { return Bytes().header(23, 0, 0, 0).str().substr(0, 27); },
     erInvalidHeader, "Invalid Header"},
    {"BadMagic", [] { return "IFPX" + Bytes().header(23, 0, 0, 0).str().substr(4); },
     erInvalidHeader, "Invalid Header"},
    {"Version11", [] { return Bytes().header(11, 0, 0, 0).str(); }, erInvalidHeader,
     "Invalid Header"},
    {"Version24", [] { return Bytes().header(24, 0, 0, 0).str(); }, erInvalidHeader,
     "Invalid Header"},
    // Type codes and payloads.
    {"TypeCode0", [] { return rawTypes(1, Bytes().u8(0)); }, erInvalidType, "Invalid Type"},
    {"TypeCode15", [] { return rawTypes(1, Bytes().u8(15)); }, erInvalidType, "Invalid Type"},
    {"TypeCode27", [] { return rawTypes(1, Bytes().u8(27)); }, erInvalidType, "Invalid Type"},
    {"TypeCode29", [] { return rawTypes(1, Bytes().u8(29)); }, erInvalidType, "Invalid Type"},
    {"TypeCode0x7F", [] { return rawTypes(1, Bytes().u8(0xFF)); }, erInvalidType, "Invalid Type"},
    {"TypeTableTruncated", [] { return rawTypes(2, Bytes().u8(tcU8).u32(0)); }, erUnexpectedEof,
     "Unexpected End Of File"},
    {"RecordWithoutFields", [] { return rawTypes(1, Bytes().u8(tcRecord).u32(0)); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"RecordFieldCountPastTheEnd",
     [] { return rawTypes(2, Bytes().u8(tcU8).u32(0).u8(tcRecord).u32(0xFFFFFFFF).u32(0)); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"RecordFieldForwardReference",
     [] { return rawTypes(1, Bytes().u8(tcRecord).u32(1).u32(0).u32(0)); }, ErOutOfRange,
     "Out Of Range"},
    {"RecordFieldOfItself",
     [] { return rawTypes(2, Bytes().u8(tcU8).u32(0).u8(tcRecord).u32(2).u32(0).u32(1)); },
     ErOutOfRange, "Out Of Range"},
    {"ArrayElementForwardReference", [] { return rawTypes(1, Bytes().u8(tcArray).u32(0)); },
     ErTypeMismatch, "Type Mismatch"},
    {"StaticArrayElementForwardReference",
     [] { return rawTypes(1, Bytes().u8(tcStaticArray).u32(0).u32(1).u32(0)); }, ErTypeMismatch,
     "Type Mismatch"},
    {"StaticArrayCountOverLimit",
     [] {
       // 0x20000000 is the first element count refused outright, whatever the element size. The
       // next case uses one less, which passes this check and then fails on the memory needed,
       // with a different code.
       return rawTypes(2, Bytes().u8(tcU8).u32(0).u8(tcStaticArray).u32(0).u32(0x20000000).u32(0));
     },
     erUnexpectedEof, "Unexpected End Of File"},
    {"StaticArrayTooLargeForMemory",
     [] {
       // 0x1FFFFFFF one-byte elements come to one byte under 512 MiB. The same count is accepted
       // for elements of size zero, as type 14 in RuntimeSizesAndFieldOffsets shows.
       return rawTypes(2, Bytes().u8(tcU8).u32(0).u8(tcStaticArray).u32(0).u32(0x1FFFFFFF).u32(0));
     },
     erOutOfMemory, "Out Of Memory"},
    {"RecordTooLargeForMemory", oversizedRecord, erOutOfMemory, "Out Of Memory"},
    {"TypesNestedTooDeeply", deeplyNestedArrays, erOutOfMemory, "Out Of Memory"},
    {"SetOf257Bits", [] { return rawTypes(1, Bytes().u8(tcSet).u32(257)); }, ErTypeMismatch,
     "Type Mismatch"},
    {"ClassNameOver255", [] { return rawTypes(1, Bytes().u8(tcClass).counted(std::string(256, 'C'))); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"ParamModesOver255",
     [] { return rawTypes(1, Bytes().u8(tcProcPtr).counted(std::string(256, '\0'))); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"InterfaceGuidTruncated", [] { return rawTypes(1, Bytes().u8(tcInterface).text("short")); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"ExportNameOverLimit", [] { return rawTypes(1, Bytes().u8(0x80 | tcU8).u32(0x40000001)); },
     erInvalidType, "Invalid Type"},
    {"ExportNamePastTheEnd", [] { return rawTypes(1, Bytes().u8(0x80 | tcU8).u32(0x40000000)); },
     erUnexpectedEof, "Unexpected End Of File"},
    // Attribute blocks.
    {"AttributeBlockMissing", [] { return rawTypes(1, Bytes().u8(tcU8)); }, ErOutOfRange,
     "Out Of Range"},
    {"AttributeCountPastTheEnd", [] { return rawTypes(1, Bytes().u8(tcU8).u32(3)); },
     ErOutOfRange, "Out Of Range"},
    {"AttributeValueOfATypeNotReadYet", [] { return attributeOnType1(2, std::string(1, '\0')); },
     ErOutOfRange, "Out Of Range"},
    {"AttributeValueWithoutEncoding", [] { return attributeOnType1(1, std::string(1, '\0')); },
     erInvalidType, "Invalid Type"},
    {"AttributeValueTruncated",
     [] { return Bytes().header(23, 1, 0, 0).u8(tcS32).u32(1).counted("A").u32(1).u32(0).u8(7).str(); },
     ErOutOfRange, "Out Of Range"},
    {"AttributeValueCountPastTheEnd",
     [] { return Bytes().header(23, 1, 0, 0).u8(tcS32).u32(1).counted("A").u32(0x40000000).str(); },
     ErOutOfRange, "Out Of Range"},
    {"ProcAttributeTypeNotBelowTypeCount",
     [] {
       // Flag byte 0x05 combines 1 (external) with 4 (attributes follow). The value names type 1
       // while the table holds only type 0, so the index equals the type count, the smallest one
       // that is out of range.
       return Bytes().header(23, 1, 1, 0).u8(tcU8).u32(0)
           .u8(0x05).u8(5).text("KNOWN").u32(1).counted("A").u32(1).u32(1).u8(0).str();
     },
     ErOutOfRange, "Out Of Range"},
    // Procedures.
    {"ExternalNotRegistered",
     [] { return Bytes().header(23, 0, 1, 0).u8(0x01).u8(7).text("MISSING").str(); },
     erCannotImport, "Cannot Import MISSING"},
    {"ExternalByDeclarationWithoutImporter",
     [] { return Bytes().header(23, 0, 1, 0).u8(0x03).u8(0).counted("dll:lib").str(); },
     erCannotImport, "Cannot Import dll:lib"},
    {"ExternalNameTruncated", [] { return Bytes().header(23, 0, 1, 0).u8(0x01).u8(9).text("KNOWN").str(); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"CodeOutsideTheContainer",
     [] { return Bytes().header(23, 0, 1, 0).u8(0x00).u32(37).u32(1).str(); }, erUnexpectedEof,
     "Unexpected End Of File"},
    {"CodeOffsetPlusLengthWraps",
     [] { return Bytes().header(23, 0, 1, 0).u8(0x00).u32(0xFFFFFFF0).u32(0x20).str(); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"EmptyCode", [] { return Bytes().header(23, 0, 1, 0).u8(0x00).u32(0).u32(0).str(); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"ProcExportNameOverLimit",
     [] { return Bytes().header(23, 0, 1, 0).u8(0x02).u32(0).u32(1).u32(0x40000001).str(); },
     erUnexpectedEof, "Unexpected End Of File"},
    // Variables and the main procedure.
    {"VarTypeNotBelowTypeCount",
     [] { return Bytes().header(23, 1, 0, 1).u8(tcU8).u32(0).u32(1).u8(0).str(); },
     erInvalidType, "Invalid Type"},
    {"VarTruncated", [] { return Bytes().header(23, 1, 0, 1).u8(tcU8).u32(0).u32(0).str(); },
     erUnexpectedEof, "Unexpected End Of File"},
    {"GlobalsOverTheStackLimit", globalsOverTheStackLimit, erOutOfMemory, "Out Of Memory"},
    {"MainProcOutOfRange",
     [] { return Bytes().header(23, 0, 1, 0, 1).u8(0x01).u8(5).text("KNOWN").str(); },
     erNoMainProc, "no Main Proc"},
};

// The case name becomes the last part of the test name, so names must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Loader, LoadErrors, testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Loader, AcceptsVersions12To23) {
  // 12 and 23 are the ends of the accepted range; 11 and 24 are refused in the table above. 20 and
  // 21 lie on either side of the change that added attribute blocks to types.
  for (uint32_t version : {12u, 20u, 21u, 23u}) {
    TPSExec exec;
    EXPECT_TRUE(exec.LoadContainer(Bytes().header(version, 0, 0, 0).str())) << version;
    EXPECT_EQ(exec.ContainerVersion(), version);
    EXPECT_EQ(exec.Status(), stLoaded);
    EXPECT_EQ(exec.ExceptionCode(), ErNoError);
  }
}

TEST(Loader, TypesBeforeVersion21HaveNoAttributeBlock) {
  TPSExec exec;
  // Here each type is a single byte. In version 23 the same U8 without a following attribute count
  // is the AttributeBlockMissing error.
  EXPECT_TRUE(exec.LoadContainer(Bytes().header(20, 2, 0, 0).u8(tcU8).u8(tcS32).str()));
  EXPECT_EQ(exec.TypeCount(), 2u);
}

TEST(Loader, ExportedTypeCodeWithBit7) {
  TPSExec exec;
  // 0x8A is 0x80 | 10: bit 7 says that a counted export name follows, and the remaining bits are
  // the type code. The closing zero is the empty attribute block.
  ASSERT_TRUE(exec.LoadContainer(rawTypes(1, Bytes().u8(0x8A).counted("STR").u32(0))));
  const TPSTypeRec* t = exec.TypeAt(0);
  EXPECT_EQ(t->BaseType, tcAnsiString);
  EXPECT_EQ(t->ExportName, "STR");
  EXPECT_EQ(t->NameHash, nameHash("STR"));
}

TEST(Loader, RuntimeSizesAndFieldOffsets) {
  TPSExec exec;
  ASSERT_TRUE(exec.LoadContainer(assembled(R"(
type 0 U8
type 1 AnsiString
type 2 S32
type 3 Record 0 1
type 4 Record 0 2
type 5 StaticArray 2 3 1
type 6 Set 256
type 7 Set 9
type 8 Record 3 5 0
type 9 Array 8
type 10 ProcPtr "\x00"
type 11 Pointer
type 12 Variant
type 13 StaticArray 1 0 0
type 14 StaticArray 13 536870911 0
)")));
  // The cast is unchecked, so pass only indices of Record types.
  auto record = [&](size_t i) { return static_cast<const TPSTypeRec_Record*>(exec.TypeAt(i)); };
  // Fields are packed without padding: 1 byte for the U8, then 8 for the string pointer at the
  // unaligned offset 1. Code that reads fields must not assume alignment.
  EXPECT_EQ(record(3)->Size, 9u);
  EXPECT_EQ(record(3)->FieldOffsets, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(record(4)->Size, 5u);
  EXPECT_EQ(record(4)->FieldOffsets, (std::vector<uint32_t>{0, 1}));
  const auto* sa = static_cast<const TPSTypeRec_StaticArray*>(exec.TypeAt(5));
  EXPECT_EQ(sa->Size, 12u);
  EXPECT_EQ(sa->LowBound, 1u);
  // Sets take one bit per member, rounded up to whole bytes: 256 bits give 32 bytes, and the 9
  // bits of type 7 give 2.
  EXPECT_EQ(static_cast<const TPSTypeRec_Set*>(exec.TypeAt(6))->ByteCount, 32u);
  EXPECT_EQ(exec.TypeAt(7)->Size, 2u);
  // Nested records and static arrays are stored inline, so their full sizes add up to 22 and the
  // last field starts at 9 + 12 = 21.
  EXPECT_EQ(record(8)->Size, 9u + 12u + 1u);
  EXPECT_EQ(record(8)->FieldOffsets, (std::vector<uint32_t>{0, 9, 21}));
  // The only string is inside the nested record 3, so the flag has to carry over from field types
  // to the types that contain them.
  EXPECT_TRUE(record(8)->Managed);
  // A dynamic array variable is just a pointer to its block; the 22-byte element size does not
  // matter here.
  EXPECT_EQ(exec.TypeAt(9)->Size, 8u);
  EXPECT_EQ(exec.TypeAt(10)->Size, 24u);
  EXPECT_EQ(exec.TypeAt(11)->Size, 24u);
  EXPECT_EQ(exec.TypeAt(12)->Size, 24u);
  // Zero elements of strings hold nothing: a huge array of them is neither big nor managed.
  EXPECT_EQ(exec.TypeAt(14)->Size, 0u);
  EXPECT_FALSE(exec.TypeAt(14)->Managed);
  EXPECT_EQ(exec.FirstTypeOfCode(tcPointer), exec.TypeAt(11));
  EXPECT_EQ(exec.FirstTypeOfCode(tcCurrency), nullptr);
}

TEST(Loader, ProceduresAndExportedVariables) {
  TPSExec exec;
  // Registered in lower case but imported as "WRITELN": host procedure names match regardless of
  // case. The value 1 is an opaque marker that nothing here dereferences.
  exec.RegisterHostProc("writeln", acceptCall, reinterpret_cast<void*>(1));
  ASSERT_TRUE(exec.LoadContainer(assembled(R"(
main 1
type 0 S32
type 1 AnsiString
proc 0 external "WRITELN" "\x00\x00"
proc 1 internal export "!MAIN" "-1"
  Nop
  Return
var 0 0 export "COUNT"
var 1 1
var 2 1 export "COUNT"
)")));
  EXPECT_EQ(exec.MainProc(), 1u);
  const auto* ext = static_cast<TPSExternalProcRec*>(exec.ProcAt(0));
  // An ASSERT, because the fields read below exist only in the external kind of record.
  ASSERT_TRUE(ext->IsExternal());
  EXPECT_EQ(ext->CallHandler, &acceptCall);
  EXPECT_EQ(ext->BinderData1, reinterpret_cast<void*>(1));
  // The explicit length is needed: the declaration starts with a zero byte, and a string built
  // from the bare literal would be empty.
  EXPECT_EQ(ext->Declaration, std::string("\x00\x00", 2));
  const auto* main = static_cast<TPSInternalProcRec*>(exec.ProcAt(1));
  ASSERT_FALSE(main->IsExternal());
  EXPECT_EQ(main->CodeLength, 2u);
  EXPECT_EQ(main->Code[0], opNop);
  EXPECT_EQ(main->ExportName, "!MAIN");
  EXPECT_EQ(main->ExportNameHash, nameHash("!MAIN"));
  EXPECT_EQ(main->ExportDeclaration, "-1");
  EXPECT_EQ(exec.GlobalCount(), 3u);
  EXPECT_EQ(exec.FindExportedVar("COUNT"), 2);  // the last export of a name wins
  // Unlike host procedure names, exported variable names are looked up with case respected.
  EXPECT_EQ(exec.FindExportedVar("count"), -1);
  EXPECT_EQ(exec.FindExportedVarSlot("COUNT"), exec.GlobalVarSlot(2));
  // With three globals, 3 is the first index past the end, and it yields null instead of a slot.
  EXPECT_EQ(exec.GlobalVarSlot(3), nullptr);
  EXPECT_EQ(exec.GlobalVarSlot(1)->Type, exec.TypeAt(1));
}

TEST(Loader, NoMainProcLoads) {
  TPSExec exec;
  // kNoMainProc is the one main index accepted without a matching procedure. Any other must be
  // below the procedure count: MainProcOutOfRange fails with index 1 and one procedure.
  ASSERT_TRUE(exec.LoadContainer(Bytes().header(23, 0, 0, 0, kNoMainProc).str()));
  EXPECT_EQ(exec.MainProc(), kNoMainProc);
}

// Leaves the registration's own pointer in the record, so the test can tell which importer did the
// binding.
bool bindToData(TPSExec&, TPSExternalProcRec& proc, void* user) {
  proc.CallHandler = acceptCall;
  proc.BinderData1 = user;
  return true;
}
// Returning false is no load error in itself; the search goes on to the remaining importers, and
// the load fails only if nobody binds the procedure.
bool refuse(TPSExec&, TPSExternalProcRec&, void*) { return false; }

TEST(Loader, SpecialImportersBindByPrefixLastRegisteredFirst) {
  TPSExec exec;
  int generic = 0, dll1 = 0, dll2 = 0;
  exec.RegisterSpecialImporter("", bindToData, &generic);
  exec.RegisterSpecialImporter("dll", bindToData, &dll1);
  exec.RegisterSpecialImporter("dll", bindToData, &dll2);
  exec.RegisterSpecialImporter("class", refuse);
  ASSERT_TRUE(exec.LoadContainer(assembled(R"(
proc external "" "dll:libc.so.6"
proc external "" "class:TFORM|SHOW"
proc external "" "intf:x"
)")));
  auto data = [&](size_t i) { return static_cast<TPSExternalProcRec*>(exec.ProcAt(i))->BinderData1; };
  // The search starts at the newest registration: "class" does not match the declaration, the
  // second "dll" importer does and binds it, so the first one never gets to leave its pointer.
  EXPECT_EQ(data(0), &dll2);
  EXPECT_EQ(data(1), &generic);  // "class" refused: the catch-all importer takes it
  EXPECT_EQ(data(2), &generic);
}

TEST(Loader, LaterHostRegistrationWins) {
  TPSExec exec;
  int first = 0, second = 0;
  exec.RegisterHostProc("F", acceptCall, &first);
  exec.RegisterHostProc("f", acceptCall, &second);
  ASSERT_TRUE(exec.LoadContainer(assembled("proc external \"F\"\n")));
  // "F" and "f" count as the same name, so the newer entry hides the older one.
  EXPECT_EQ(static_cast<TPSExternalProcRec*>(exec.ProcAt(0))->BinderData1, &second);
  exec.ClearHostProcs();
  // The text that loaded a moment ago now fails, because imports are looked up afresh in each
  // load.
  EXPECT_FALSE(exec.LoadContainer(assembled("proc external \"F\"\n")));
  EXPECT_EQ(exec.ExceptionText(), "Cannot Import F");
}

TEST(Loader, AttributeValuesInRuntimeLayoutAndHandlers) {
  TPSExec exec;
  std::vector<std::string> calls;
  // Each call is logged as name@position:value count, which lets one list check order, position
  // and parsed values together.
  exec.RegisterAttributeType("DOC", [&](TPSExec&, std::string_view name, TPSRuntimeAttribute& a,
                                        size_t position) {
    calls.push_back(std::string(name) + "@" + std::to_string(position) + ":" +
                    std::to_string(a.Values.size()));
    return true;
  });
  // No attribute in the container has this name, so "other" must not appear in the log. It still
  // takes up a position, as the next registration shows.
  exec.RegisterAttributeType("OTHER", [&](TPSExec&, std::string_view, TPSRuntimeAttribute&, size_t) {
    calls.push_back("other");
    return true;
  });
  // A second handler for a name adds to the first instead of replacing it. Positions count all
  // registrations, so this one gets 2 (DOC 0, OTHER 1, DOC 2).
  exec.RegisterAttributeType("DOC", [&](TPSExec&, std::string_view, TPSRuntimeAttribute&, size_t p) {
    calls.push_back("second@" + std::to_string(p));
    return true;
  });
  // The attribute sits on type 6 and its last value is of type 6 too: a type's attributes may use
  // the type itself as well as earlier ones. The procedure's attribute has no values, hence the
  // count 0 in the log.
  ASSERT_TRUE(exec.LoadContainer(assembled(R"(
type 0 S32
type 1 AnsiString
type 2 ProcPtr "\x00"
type 3 PChar
type 4 Set 12
type 5 Currency
type 6 UnicodeString
  attribute "DOC" 0:-3 1:"text" 2:7 3:"zero\x00terminated" 4:[ff 0f] 5:-12345 6:u"\u00e9"
proc internal
  Return
  attribute "DOC"
)")));
  // Handlers of the name run from the last registered to the first.
  EXPECT_EQ(calls, (std::vector<std::string>{"second@2", "DOC@0:7", "second@2", "DOC@0:0"}));
  const TPSRuntimeAttribute* doc = findAttribute(exec.TypeAt(6)->Attributes, "DOC");
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(doc->TypeNameHash, nameHash("DOC"));
  ASSERT_EQ(doc->Values.size(), 7u);
  // Values are kept in the same layout as variables of their type, so they are read with the
  // ordinary value helpers.
  EXPECT_EQ(load<int32_t>(doc->Values[0].data()), -3);
  EXPECT_EQ(ansiView(doc->Values[1].data()), "text");
  const auto pp = load<ProcPtrValue>(doc->Values[2].data());
  // Only the index is stored, and it is not checked against the procedure table: the container has
  // a single procedure, yet 7 loads.
  EXPECT_EQ(pp.ProcIndex, 7u);
  EXPECT_EQ(pp.Object, nullptr);
  EXPECT_EQ(pp.Code, nullptr);
  // A PChar value is a bare pointer to zero-terminated text, so what follows the embedded zero
  // byte is not seen through it.
  EXPECT_STREQ(load<const char*>(doc->Values[3].data()), "zero");
  // Set 12 needs two bytes; ff 0f has exactly its twelve member bits on.
  EXPECT_EQ(doc->Values[4].data()[0], 0xFF);
  EXPECT_EQ(doc->Values[4].data()[1], 0x0F);
  EXPECT_EQ(load<int64_t>(doc->Values[5].data()), -12345);
  EXPECT_EQ(unicodeView(doc->Values[6].data()), u"\u00e9");
  ASSERT_NE(findAttribute(exec.ProcAt(0)->Attributes, "DOC"), nullptr);
  EXPECT_EQ(findAttribute(exec.ProcAt(0)->Attributes, "OTHER"), nullptr);
}

TEST(Loader, RefusingAttributeHandlerFailsTheLoad) {
  TPSExec exec;
  // This handler sets its own error before refusing, and the loader must keep that code and text.
  exec.RegisterAttributeType("CHECKED", [](TPSExec& e, std::string_view, TPSRuntimeAttribute&, size_t) {
    e.SetException(erCustomError, "attribute refused");
    return false;
  });
  // Refuses without setting an error. The load must still fail with some text, and the loader
  // supplies "Internal error".
  exec.RegisterAttributeType("SILENT", [](TPSExec&, std::string_view, TPSRuntimeAttribute&, size_t) {
    return false;
  });
  EXPECT_FALSE(exec.LoadContainer(assembled("type U8\n  attribute \"CHECKED\"\n")));
  EXPECT_EQ(exec.ExceptionCode(), erCustomError);
  EXPECT_EQ(exec.ExceptionText(), "attribute refused");
  EXPECT_FALSE(exec.LoadContainer(assembled("type U8\n  attribute \"SILENT\"\n")));
  EXPECT_EQ(exec.ExceptionText(), "Internal error");
}

TEST(Loader, SecondLoadDiscardsTheFirst) {
  TPSExec exec;
  // Taken before anything is loaded, so the later comparison covers every value block the first
  // container came to own.
  const int64_t before = liveValueBlocks();
  ASSERT_TRUE(exec.LoadContainer(assembled("type AnsiString\nvar 0 export \"A\"\nvar 0\n")));
  // Gives the global a heap block that only the discarding of the first container can free.
  setAnsi(exec.GlobalVarSlot(0)->value(), "first script");
  ASSERT_TRUE(exec.LoadContainer(assembled("type S32\nvar 0 export \"B\"\n")));
  EXPECT_EQ(liveValueBlocks(), before);
  EXPECT_EQ(exec.GlobalCount(), 1u);
  EXPECT_EQ(exec.FindExportedVar("A"), -1);
  EXPECT_EQ(exec.FindExportedVar("B"), 0);
}

TEST(Loader, ResetGlobalsClearsStringsAndNumbers) {
  TPSExec exec;
  ASSERT_TRUE(exec.LoadContainer(assembled("type AnsiString\ntype S32\nvar 0\nvar 1\n")));
  // Taken after the load but before the string is set, so the count must return to it once the
  // reset has freed the text.
  const int64_t before = liveValueBlocks();
  setAnsi(exec.GlobalVarSlot(0)->value(), "text");
  store<int32_t>(exec.GlobalVarSlot(1)->value(), 42);
  // Entries on both stacks, as an interrupted run might leave them: the reset must empty these too
  // while the globals themselves stay declared.
  exec.CallStack().Push(exec.TypeAt(1));
  exec.Temps().Push(exec.TypeAt(0));
  exec.ResetGlobals();
  EXPECT_EQ(ansiView(exec.GlobalVarSlot(0)->value()), "");
  EXPECT_EQ(load<int32_t>(exec.GlobalVarSlot(1)->value()), 0);
  EXPECT_EQ(exec.CallStack().Count(), 0u);
  EXPECT_EQ(exec.Temps().Count(), 0u);
  EXPECT_EQ(liveValueBlocks(), before);
}

// Unloading: values are finalised while the resources they may call into are still there.
bool gLibraryLoaded = false;
// Global because the callbacks below have no other way to reach the test: interfaceReleased takes
// no arguments. Tests that use it clear it first.
std::vector<std::string> gEvents;
// `data` must be zero-terminated text that is still alive when the resource is released, since it
// is logged as the event.
void releaseLibrary(TPSExec&, void* data) {
  gLibraryLoaded = false;
  gEvents.push_back(static_cast<const char*>(data));
}
// The text depends on whether the library flag is still set, which turns a wrong unloading order
// into a visible difference in the log.
void interfaceReleased() { gEvents.push_back(gLibraryLoaded ? "value released" : "released late"); }

TEST(Loader, UnloadFinalisesValuesBeforeReleasingResources) {
  gEvents.clear();
  test::CountedInterface obj;
  obj.onRelease = interfaceReleased;
  {
    TPSExec exec;
    ASSERT_TRUE(exec.LoadContainer(assembled("type Interface 00000000000000000000000000000000\nvar 0\n")));
    gLibraryLoaded = true;
    // Both arrays must stay in scope until Unload has run, because releasing the resources reads
    // them.
    char first[] = "first resource", second[] = "second resource";
    exec.AttachResource(releaseLibrary, first);
    exec.AttachResource(releaseLibrary, second);
    // This is the reference the global will own. Unload gives it back, which is why the count ends
    // at 1, the test's own.
    obj.AddRef();
    store<ScriptInterface*>(exec.GlobalVarSlot(0)->value(), &obj);
    // Both resources share one release function; the lookup returns the one attached first.
    EXPECT_EQ(exec.FindResourceByRelease(releaseLibrary), first);
    // Finalises the interface global first, then releases the resources in reverse order of
    // attachment, so a later resource may depend on an earlier one.
    exec.Unload();
    EXPECT_EQ(exec.Status(), stNotLoaded);
  }
  EXPECT_EQ(obj.refs, 1);
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"value released", "second resource", "first resource"}));
}

TEST(Loader, DetachedResourcesAreNotReleased) {
  gEvents.clear();
  TPSExec exec;
  char data[] = "detached";
  exec.AttachResource(releaseLibrary, data);
  EXPECT_TRUE(exec.DetachResource(data));
  // The first call already removed the entry, so a repeated detach reports false.
  EXPECT_FALSE(exec.DetachResource(data));
  exec.Unload();
  EXPECT_TRUE(gEvents.empty());
}

// Counts calls through the pointer the importer left in BinderData2, so a missed or doubled
// release shows in the number.
void releaseBinderData(TPSExternalProcRec& proc) { ++*static_cast<int*>(proc.BinderData2); }
bool bindWithRelease(TPSExec&, TPSExternalProcRec& proc, void* user) {
  proc.CallHandler = acceptCall;
  proc.BinderData2 = user;
  proc.ReleaseBinderData = releaseBinderData;
  return true;
}

TEST(Loader, ImporterDataIsReleasedWithItsRecordEvenWhenTheLoadFails) {
  TPSExec exec;
  int released = 0;
  exec.RegisterSpecialImporter("dll", bindWithRelease, &released);
  // The first procedure binds, then the second cannot be imported. Discarding the half-built
  // container must release the first record's data exactly once, and before LoadContainer returns:
  // the count is read while the executor still exists.
  EXPECT_FALSE(exec.LoadContainer(assembled(R"(
proc external "" "dll:a"
proc external "MISSING"
)")));
  EXPECT_EQ(exec.ExceptionText(), "Cannot Import MISSING");
  EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace ostrel::vm
