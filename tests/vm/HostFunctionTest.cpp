// Host functions as plain C++ functions: generated call handlers and the signature check.
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>

#include "ExecTestSupport.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

int32_t add(int32_t a, int32_t b) { return a + b; }
// Non-const references bind as var parameters, so the matching declaration is "\x00\x01\x01": no
// result, then two by-reference parameters.
void swapTexts(std::string& a, std::string& b) { a.swap(b); }
// A const reference counts as a value parameter, like the bool: the script declares both with \x00
// after the \x01 for the result.
std::u16string wide(const std::string& s, bool twice) {
  std::u16string w(s.begin(), s.end());
  return twice ? w + w : w;
}
double half(int64_t n) { return double(n) / 2; }
uint32_t fails(uint32_t) { throw std::runtime_error("no such thing"); }

class HostFunctions : public ExecFixture {};

TEST_F(HostFunctions, ArgumentsResultsAndVarParameters) {
  // Registered in another case than the script's "ADD": names are matched without regard to case.
  RegisterHostFunction<&add>(exec, "add");
  RegisterHostFunction<&swapTexts>(exec, "SwapTexts");
  RegisterHostFunction<&wide>(exec, "Wide");
  RegisterHostFunction<&half>(exec, "Half");
  // Arguments are pushed last first and the result reference on top, so Push 0:2 then Push 0:40
  // calls add(40, 2). The caller pops every slot it pushed. SwapTexts has no result, so its two
  // references are all that is pushed.
  const Outcome o = LoadAndRun(R"(
main 4
type 0 S32
type 1 AnsiString
type 2 UnicodeString
type 3 Double
type 4 U8 export "BOOLEAN"
proc 0 external "ADD" "\x01\x00\x00"
proc 1 external "SWAPTEXTS" "\x00\x01\x01"
proc 2 external "WIDE" "\x01\x00\x00"
proc 3 external "HALF" "\x01\x00"
proc 4 internal
  Push 0:2
  Push 0:40
  PushVar G0
  Call 0
  Pop
  Pop
  Pop
  Assign G1, 1:"left"
  Assign G2, 1:"right"
  PushVar G2
  PushVar G1
  Call 1
  Pop
  Pop
  Push 4:1
  Push 1:"ab"
  PushVar G3
  Call 2
  Pop
  Pop
  Pop
  Push 0:7
  PushVar G4
  Call 3
  Pop
  Pop
  Return
var 0
var 1
var 1
var 2
var 3
)");
  EXPECT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(0), 42);
  EXPECT_EQ(Text(1), "right");
  EXPECT_EQ(Text(2), "left");
  EXPECT_EQ(Text(3), "abab");
  EXPECT_DOUBLE_EQ(Real(4), 3.5);
}

TEST_F(HostFunctions, ADeclarationOfAnotherShapeDoesNotBind) {
  RegisterHostFunction<&add>(exec, "ADD");
  // Declared as a procedure with one var parameter: not the function of two values.
  const std::string bytes = test::assembled("proc external \"ADD\" \"\\x00\\x01\"\n");
  // The function needs "\x01\x00\x00", a result and two value parameters. The mismatch is found
  // while loading, so the whole container is refused before any code could run.
  EXPECT_FALSE(exec.LoadContainer(bytes));
  EXPECT_EQ(exec.ExceptionText(), "Cannot Import ADD");
}

TEST_F(HostFunctions, ExceptionsBecomeScriptErrors) {
  RegisterHostFunction<&fails>(exec, "FAILS");
  const Outcome o = LoadAndRun(R"(
main 1
type 0 U32
proc 0 external "FAILS" "\x01\x00"
proc 1 internal
  Push 0:1
  PushVar G0
  Call 0
  Pop
  Pop
  Return
var 0
)");
  EXPECT_RUN_ERROR(o, erException, "Exception: no such thing", 21);
}

TEST_F(HostFunctions, AnArgumentThatDoesNotConvertIsAnError) {
  RegisterHostFunction<&add>(exec, "ADD");
  // The declaration has the right shape, so it binds. It says nothing about the argument types,
  // which is why the string passed for the first parameter is only noticed during the call.
  const Outcome o = LoadAndRun(R"(
main 1
type 0 S32
type 1 AnsiString
proc 0 external "ADD" "\x01\x00\x00"
proc 1 internal
  Push 0:1
  Push 1:"x"
  PushVar G0
  Call 0
  Return
var 0
)");
  EXPECT_EQ(o.code, erException);
  EXPECT_EQ(o.text, "Exception: Type Mismatch");
}

// Enumerations, variants, sets and records, by value, by reference and as results. The main
// procedure (10) follows the ten host procedures of kShapes.
enum class Colour : uint8_t { Red, Green, Blue };
// Wraps around: Blue is 2, and (2 + 1) % 3 is 0, Red.
Colour nextColour(Colour c) { return Colour((uint8_t(c) + 1) % 3); }
void cycleColour(Colour& c) { c = nextColour(c); }
HostVariant shout(const HostVariant& v) { return HostVariant::Text(v.ToText() + "!"); }
void bumpVariant(HostVariant& v) { v = HostVariant::Int(v.ToInt() + 1); }
// Flips all 16 bits, including the four that a 12-element script set does not have.
std::bitset<16> complement(const std::bitset<16>& s) { return ~s; }
void addThree(std::bitset<16>& s) { s.set(3); }
int64_t ageOf(RecordView r) { return r.Int(0); }
void birthday(RecordView& r) {
  r.SetInt(0, r.Int(0) + 1);
  r.SetText(1, r.Text(1) + "!");
}
#pragma pack(push, 1)
// Packed to 4 + 8 = 12 bytes so that its memory image equals the script's Record 0 6. With usual
// 8-byte alignment of double, padding after x would change both the size and the offset of y.
struct Point {
  int32_t x;
  double y;
};
#pragma pack(pop)
Point mirror(Point p) { return {-p.x, -p.y}; }
void shiftRight(Point& p) { p.x += 10; }

// The order matters: procedures are numbered from 0 as listed, and the tests call them by number.
// The last line opens procedure 10, so the text appended must start with its body and then declare
// the globals.
constexpr const char* kShapes = R"(
type 0 S32
type 1 U8
type 2 Variant
type 3 Set 12
type 4 AnsiString
type 5 Record 0 4
type 6 Double
type 7 Record 0 6
type 8 Record 0 0
proc external "NEXTCOLOUR" "\x01\x00"
proc external "CYCLECOLOUR" "\x00\x01"
proc external "SHOUT" "\x01\x00"
proc external "BUMPVARIANT" "\x00\x01"
proc external "COMPLEMENT" "\x01\x00"
proc external "ADDTHREE" "\x00\x01"
proc external "AGEOF" "\x01\x00"
proc external "BIRTHDAY" "\x00\x01"
proc external "MIRROR" "\x01\x00"
proc external "SHIFTRIGHT" "\x00\x01"
proc internal
)";

// All ten must be registered even for a program that calls just one, since an external procedure
// that does not bind makes the load fail.
void registerShapes(TPSExec& exec) {
  RegisterHostFunction<&nextColour>(exec, "NextColour");
  RegisterHostFunction<&cycleColour>(exec, "CycleColour");
  RegisterHostFunction<&shout>(exec, "Shout");
  RegisterHostFunction<&bumpVariant>(exec, "BumpVariant");
  RegisterHostFunction<&complement>(exec, "Complement");
  RegisterHostFunction<&addThree>(exec, "AddThree");
  RegisterHostFunction<&ageOf>(exec, "AgeOf");
  RegisterHostFunction<&birthday>(exec, "Birthday");
  RegisterHostFunction<&mirror>(exec, "Mirror");
  RegisterHostFunction<&shiftRight>(exec, "ShiftRight");
}

TEST_F(HostFunctions, EnumerationsVariantsSetsAndRecords) {
  registerShapes(exec);
  // Globals: G0 U8 colour, G1 U8 result, G2 S32 (into a variant), G3 Variant result,
  // G4 Variant var, G5 set, G6 set result, G7 record, G8 S32 result, G9 point, G10 point result
  const Outcome o = LoadAndRun(std::string("main 10\n") + kShapes + R"(
  Assign G0, 1:2
  Push G0
  PushVar G1
  Call 0
  Pop
  Pop
  PushVar G0
  Call 1
  Pop
  Assign G2, 0:42
  Push G2
  PushVar G3
  Call 2
  Pop
  Pop
  Assign G4, 0:9
  PushVar G4
  Call 3
  Pop
  Assign G5, 3:[01 08]
  Push G5
  PushVar G6
  Call 4
  Pop
  Pop
  PushVar G5
  Call 5
  Pop
  Assign G7[0], 0:30
  Assign G7[1], 4:"Ann"
  Push G7
  PushVar G8
  Call 6
  Pop
  Pop
  PushVar G7
  Call 7
  Pop
  Assign G9[0], 0:3
  Assign G9[1], 6:1.5
  Push G9
  PushVar G10
  Call 8
  Pop
  Pop
  PushVar G9
  Call 9
  Pop
  Return
var 1
var 1
var 0
var 2
var 2
var 3
var 3
var 5
var 0
var 7
var 7
)");
  // Stops here on failure, as the checks below read globals that the program would not have
  // filled.
  ASSERT_TRUE(o.ok) << o;
  EXPECT_EQ(Int(1), 0);  // Blue's successor wraps to Red
  EXPECT_EQ(Int(0), 0);  // cycled in place
  // The argument was a plain S32 slot holding 42, so an integer also serves where the function
  // takes a variant.
  EXPECT_EQ(variantToAnsi(G(3)->value()), "42!");
  EXPECT_EQ(variantToInt64(G(4)->value()), 10);
  // 12 elements: the complement of {0, 11} within them, nothing past bit 11.
  EXPECT_EQ(load<uint16_t>(G(6)->value()), 0x07FE);
  // The bytes 01 08 are bits 0 and 11, or 0x0801; adding element 3 sets 0x0008.
  EXPECT_EQ(load<uint16_t>(G(5)->value()), 0x0809);
  EXPECT_EQ(Int(8), 30);
  const auto* person = static_cast<const TPSTypeRec_Record*>(G(7)->Type);
  EXPECT_EQ(readInteger(G(7)->value(), person->FieldTypes[0]), 31);
  EXPECT_EQ(readAnsi(G(7)->value() + person->FieldOffsets[1], person->FieldTypes[1]), "Ann!");
  Point mirrored, shifted;
  // A plain byte copy works only because Point and the script record share one layout.
  std::memcpy(&mirrored, G(10)->value(), sizeof(Point));
  std::memcpy(&shifted, G(9)->value(), sizeof(Point));
  EXPECT_EQ(mirrored.x, -3);
  EXPECT_DOUBLE_EQ(mirrored.y, -1.5);
  // 3 + 10, not -3 + 10: mirror worked on a copy and left G9 as it was.
  EXPECT_EQ(shifted.x, 13);
  EXPECT_DOUBLE_EQ(shifted.y, 1.5);
}

TEST_F(HostFunctions, ValuesOfAnotherShapeAreTypeMismatches) {
  struct Case {
    const char* name;
    const char* call;  // pushes and the call, over G0 S32, G1 8-byte record, G2 S32 result
  };
  // Each call fits its declaration, so all of them bind and fail only on the value. Type 8 is two
  // S32 fields, 8 bytes against the 12 of Point.
  const Case cases[] = {
      {"RecordImageOfAnotherSize", "  Push G1\n  PushVar G2\n  Call 8\n"},
      {"RecordImageOfAnInteger", "  Push G0\n  PushVar G2\n  Call 8\n"},
      {"SetFromAnInteger", "  PushVar G0\n  Call 5\n"},
      {"RecordViewOfAnInteger", "  Push G0\n  PushVar G2\n  Call 6\n"},
  };
  registerShapes(exec);
  // The same executor loads a fresh program for each case; the registrations made above carry
  // over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome o = LoadAndRun(std::string("main 10\n") + kShapes + R"(
)" + c.call + "  Return\nvar 0\nvar 8\nvar 0\n");
    EXPECT_EQ(o.code, erException) << o;
    EXPECT_EQ(o.text, "Exception: Type Mismatch");
  }
}

}  // namespace
}  // namespace ostrel::vm
