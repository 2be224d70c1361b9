// The type-pair tables of the assignment, calculation and comparison rules: each case is one
// instruction over two (or three) globals of given types, with setters for the sources and a
// check of the destination or of the error.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ExecTestSupport.h"
#include "ostrel/vm/Interface.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm::test {

// The type table every case uses, by index.
enum RuleType : uint32_t {
  kU8, kS8, kU16, kS16, kU32, kS32, kSingle, kDouble, kExtended, kAnsi, kPChar, kS64, kChar,
  kWide, kWideChar, kUnicode, kCurrency, kVariant, kSet16, kRecord, kArrayS32, kStatic3,
  kProcPtr, kClass, kIntf, kPointer, kBoolean, kArrayVariant, kSet16b, kArrayS64, kDispatch,
  kRecordB, kArrayS32b, kSet9, kSet8,
};

inline const char* kRuleTypes = R"(
type 0 U8
type 1 S8
type 2 U16
type 3 S16
type 4 U32
type 5 S32
type 6 Single
type 7 Double
type 8 Extended
type 9 AnsiString
type 10 PChar
type 11 S64
type 12 Char
type 13 WideString
type 14 WideChar
type 15 UnicodeString
type 16 Currency
type 17 Variant
type 18 Set 16
type 19 Record 5 9
type 20 Array 5
type 21 StaticArray 5 3 0
type 22 ProcPtr "\x00"
type 23 Class "TTHING"
type 24 Interface 00112233445566778899aabbccddeeff
type 25 Pointer
type 26 U8 export "BOOLEAN"
type 27 Array 17
type 28 Set 16
type 29 Array 11
type 30 Interface 00020400000000000000000000000046 export "IDISPATCH"
type 31 Record 5 9
type 32 Array 5
type 33 Set 9
type 34 Set 8
)";

// Sets or checks a value in a slot.
using Access = std::function<void(TPSExec&, Slot*)>;

inline uint8_t* valueOf(Slot* s) { return s->value(); }

inline Access I(int64_t v) {
  return [v](TPSExec&, Slot* s) { writeInteger(s->value(), s->Type, v); };
}
inline Access R(double v) {
  return [v](TPSExec&, Slot* s) { writeReal(s->value(), s->Type, v); };
}
inline Access A(std::string v) {
  return [v](TPSExec& e, Slot* s) {
    if (s->Type->BaseType == tcPChar) store<const char*>(s->value(), e.InternPChar(v));
    else writeAnsi(s->value(), s->Type, v);
  };
}
inline Access W(std::u16string v) {
  return [v](TPSExec&, Slot* s) { writeUnicode(s->value(), s->Type, v); };
}
// Raw bytes of the value (sets, currency, records of plain fields).
inline Access Raw(std::string bytes) {
  return [bytes](TPSExec&, Slot* s) { std::memcpy(s->value(), bytes.data(), bytes.size()); };
}
// From a literal, zero bytes included.
template <size_t N>
Access Raw(const char (&bytes)[N]) {
  return Raw(std::string(bytes, N - 1));
}
inline Access Nothing() {
  return [](TPSExec&, Slot*) {};
}

inline Access IsI(int64_t v) {
  return [v](TPSExec&, Slot* s) { EXPECT_EQ(readInteger(s->value(), s->Type), v); };
}
inline Access IsR(double v) {
  return [v](TPSExec&, Slot* s) { EXPECT_DOUBLE_EQ(readReal(s->value(), s->Type), v); };
}
inline Access IsA(std::string v) {
  return [v](TPSExec&, Slot* s) { EXPECT_EQ(readAnsi(s->value(), s->Type), v); };
}
inline Access IsW(std::u16string v) {
  return [v](TPSExec&, Slot* s) { EXPECT_TRUE(readUnicode(s->value(), s->Type) == v); };
}
inline Access IsRaw(std::string bytes) {
  return [bytes](TPSExec&, Slot* s) {
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s->value()), bytes.size()), bytes);
  };
}
template <size_t N>
Access IsRaw(const char (&bytes)[N]) {
  return IsRaw(std::string(bytes, N - 1));
}
// A variant of the given type whose text is `text`.
inline Access IsVar(uint16_t vtype, std::string text) {
  return [vtype, text](TPSExec&, Slot* s) {
    ASSERT_EQ(s->Type->BaseType, tcVariant);
    EXPECT_EQ(variantType(s->value()), vtype);
    if (!text.empty()) {
      EXPECT_EQ(variantToAnsi(s->value()), text);
    }
  };
}
// A dynamic or static array with the given elements (of its element type).
inline Access SetArray(std::vector<int64_t> elements) {
  return [elements](TPSExec&, Slot* slot) {
    const TPSTypeRec* elem = static_cast<const TPSTypeRec_Array*>(slot->Type)->ElementType;
    uint8_t* data = slot->value();
    if (slot->Type->BaseType == tcArray) {
      setArrayLength(slot->value(), slot->Type, int64_t(elements.size()));
      data = load<ArrayBlock*>(slot->value())->data();
    }
    for (size_t i = 0; i < elements.size(); ++i) writeInteger(data + i * elem->Size, elem, elements[i]);
  };
}
inline std::string le32(int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
inline std::string le64(int64_t v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// A host object for the class rules: of class TTHING (and its ancestor TBASE), offering one
// interface.
struct Thing {};
class ThingModel : public ObjectModel {
public:
  bool IsInstanceOf(void* object, std::string_view className) override {
    return object == &thing && (className == "TTHING" || className == "TBASE");
  }
  ScriptInterface* QueryInterface(void* object, const Guid& id) override {
    if (object != &thing || id.bytes[0] != 0x00 || id.bytes[1] != 0x11) return nullptr;
    intf.AddRef();
    return &intf;
  }
  Thing thing;
  CountedInterface intf;
};

// One case: `code` is an instruction over G0 (destination) and G1, G2 (sources).
struct RuleCase {
  const char* name;
  uint32_t types[3];  // of G0, G1, G2 (G2 ignored when the instruction has two operands)
  Access set1;
  Access set2;
  TIFException error;  // ErNoError: check G0 with `check`
  Access check;
  const char* text = nullptr;  // the error's text when it matters (erException)
};

inline void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Runs `instruction` (e.g. "Assign G0, G1") for the case and checks the outcome.
inline void runRuleCase(const RuleCase& c, const std::string& instruction) {
  const int64_t before = liveValueBlocks();
  {
    ThingModel model;  // outlives the executor, whose values may hold its interface
    TPSExec exec;
    exec.SetObjectModel(&model);
    std::string text = std::string("main 0\n") + kRuleTypes + "proc internal\n  " + instruction +
                       "\n  Return\n";
    for (uint32_t t : c.types) text += "var " + std::to_string(t) + "\n";
    ASSERT_TRUE(exec.LoadContainer(assembled(text))) << exec.ExceptionText();
    // Class values are the model's object unless a case sets something else.
    for (int i = 0; i < 3; ++i)
      if (exec.GlobalVarSlot(i)->Type->BaseType == tcClass) store<void*>(exec.GlobalVarSlot(i)->value(), &model.thing);
    c.set1(exec, exec.GlobalVarSlot(1));
    c.set2(exec, exec.GlobalVarSlot(2));
    const bool ok = exec.Run();
    EXPECT_EQ(exec.ExceptionCode(), c.error) << exec.ExceptionText();
    if (c.error == ErNoError) {
      EXPECT_TRUE(ok);
      c.check(exec, exec.GlobalVarSlot(0));
    } else if (c.text != nullptr) {
      EXPECT_EQ(exec.ExceptionText(), c.text);
    }
  }
  EXPECT_EQ(liveValueBlocks(), before) << "value blocks leaked";
}

}  // namespace ostrel::vm::test
