// Host functions as plain C++ functions: generated call handlers and the signature check.
#include <gtest/gtest.h>

#include "ExecTestSupport.h"
#include "ostrel/vm/HostFunction.h"

namespace ostrel::vm {
namespace {

using test::ExecFixture;
using test::Outcome;

int32_t add(int32_t a, int32_t b) { return a + b; }
void swapTexts(std::string& a, std::string& b) { a.swap(b); }
std::u16string wide(const std::string& s, bool twice) {
  std::u16string w(s.begin(), s.end());
  return twice ? w + w : w;
}
double half(int64_t n) { return double(n) / 2; }
uint32_t fails(uint32_t) { throw std::runtime_error("no such thing"); }

class HostFunctions : public ExecFixture {};

TEST_F(HostFunctions, ArgumentsResultsAndVarParameters) {
  RegisterHostFunction<&add>(exec, "add");
  RegisterHostFunction<&swapTexts>(exec, "SwapTexts");
  RegisterHostFunction<&wide>(exec, "Wide");
  RegisterHostFunction<&half>(exec, "Half");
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

}  // namespace
}  // namespace ostrel::vm
