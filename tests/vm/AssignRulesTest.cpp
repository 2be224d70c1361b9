// The assignment rules (opAssign G0, G1) over the pairs of type codes, as a table of cases.
#include <gtest/gtest.h>

#include "RulesTestSupport.h"
#include "ostrel/vm/ClassHandles.h"

namespace ostrel::vm {
namespace {

using namespace test;

// Record {S32, AnsiString} values.
Access SetRecord(int32_t n, std::string s) {
  // The string pointer sits at offset 4, right behind the 4-byte integer with no padding. Both
  // values are captured by copy, since the returned Access runs long after the parameters of this
  // function are gone.
  return [n, s](TPSExec&, Slot* slot) {
    store(slot->value(), n);
    setAnsi(slot->value() + 4, s);
  };
}
Access IsRecord(int32_t n, std::string s) {
  // Reads the same two offsets that SetRecord writes; a change to the record layout has to be made
  // in both.
  return [n, s](TPSExec&, Slot* slot) {
    EXPECT_EQ(load<int32_t>(slot->value()), n);
    EXPECT_EQ(ansiView(slot->value() + 4), s);
  };
}
Access IsArray(std::vector<int64_t> elements) {
  return [elements](TPSExec&, Slot* slot) {
    // The length is asserted, not just expected, so a mismatch leaves the lambda before the loop
    // can read past the block. With no expected elements the loop does not run and the block
    // pointer is not followed.
    ASSERT_EQ(arrayLength(slot->value(), slot->Type), int64_t(elements.size()));
    // The cast holds only for a slot of an array type; the element type it yields gives both the
    // stride and the way to read each integer. For S32 elements {4, 5} the reads are at bytes 0
    // and 4.
    const TPSTypeRec* elem = static_cast<const TPSTypeRec_Array*>(slot->Type)->ElementType;
    const ArrayBlock* b = load<ArrayBlock*>(slot->value());
    for (size_t i = 0; i < elements.size(); ++i)
      EXPECT_EQ(readInteger(b->data() + i * elem->Size, elem), elements[i]) << "element " << i;
  };
}
Access SetVariantArray(std::vector<int64_t> elements) {
  return [elements](TPSExec&, Slot* slot) {
    // The array gets its length first, so that each element has a place when the loop asks for its
    // address. Each element is then stored as a varInteger, whatever the size of the number.
    variantSetArray(slot->value(), int64_t(elements.size()));
    for (size_t i = 0; i < elements.size(); ++i)
      variantSetOrdinal(variantArrayElementForWrite(slot->value(), int64_t(i)), varInteger, elements[i]);
  };
}
Access SetProc(uint64_t index, void* object, void* code) {
  // Writes the index, the object and the code address as one value. The pointers in the cases,
  // such as 8 and 16, are only markers to compare afterwards and are not followed here.
  return [=](TPSExec&, Slot* slot) { store(slot->value(), ProcPtrValue{index, object, code}); };
}
Access IsProc(uint64_t index, void* object, void* code) {
  return [=](TPSExec&, Slot* slot) {
    // The three words are compared one by one, so a failure shows which of them was not carried
    // over. A case with a plain procedure index expects the other two to be null.
    const auto v = load<ProcPtrValue>(slot->value());
    EXPECT_EQ(v.ProcIndex, index);
    EXPECT_EQ(v.Object, object);
    EXPECT_EQ(v.Code, code);
  };
}
Access IsObject(bool nil) {
  // Compares two truth values: IsObject(true) wants a null pointer in the slot and IsObject(false)
  // wants some object, without saying which.
  return [nil](TPSExec&, Slot* slot) { EXPECT_EQ(load<void*>(slot->value()) == nullptr, nil); };
}
// An integer kept where an object goes: it gives the same number back and is no registered handle.
Access IsIntegerHandle(uint32_t n) {
  return [n](TPSExec&, Slot* slot) {
    uint32_t back = 0;
    // The call must both recognise the stored pointer as an integer and return it. The number
    // comes back as 32 unsigned bits, which is why the case that assigns -1 expects 0xFFFFFFFF.
    EXPECT_TRUE(integerOfHandle(load<void*>(slot->value()), back));
    EXPECT_EQ(back, n);
  };
}
Access IsInterfaceSet() {
  // Only a non-null pointer is required, so one check serves an interface copied from another
  // slot, obtained from an object, or taken out of a variant.
  return [](TPSExec&, Slot* slot) { EXPECT_NE(load<ScriptInterface*>(slot->value()), nullptr); };
}
// An interface value from the object model, as the host would store it.
Access SetInterfaceFromModel() {
  return [](TPSExec& e, Slot* slot) {
    auto* model = static_cast<ThingModel*>(e.GetObjectModel());
    // The slot will hold a reference of its own, so it is counted before the pointer is stored.
    // Without this the release of the slot would take away a reference that belongs to the model.
    model->intf.AddRef();
    store<ScriptInterface*>(slot->value(), &model->intf);
  };
}
Access SetDispatchVariant() {
  return [](TPSExec& e, Slot* slot) {
    // The same variant is the source of two cases with opposite results: a dispatch destination
    // accepts it, while a plain interface destination reports a type mismatch.
    variantSetInterface(slot->value(), &static_cast<ThingModel*>(e.GetObjectModel())->intf, true);
  };
}
// Eight zero bytes make a nil pointer of 64 bits. An object source has to be cleared this way
// because Nothing() leaves an object in it, as ClassFromClass shows. It is defined ahead of the
// table since objects in one source file are initialized in order of definition.
const Access kNil = Raw(std::string(8, '\0'));

RuleCase C(const char* name, uint32_t dst, uint32_t src, Access set, Access check) {
  // The types are those of G0, G1 and a third variable that the instruction does not touch. The
  // set function fills the source G1 and the check looks at the destination G0, which is why the
  // sharing case below fetches G1 by itself.
  return {name, {dst, src, kU8}, std::move(set), Nothing(), ErNoError, std::move(check)};
}
RuleCase E(const char* name, uint32_t dst, uint32_t src, Access set, TIFException error,
           const char* text = nullptr) {
  // A failing case has nothing to check in the destination, so only the error and, where given,
  // its text are stated. A null text means that the case names the error code alone.
  return {name, {dst, src, kU8}, std::move(set), Nothing(), error, Nothing(), text};
}

// Has no state of its own; it gives the parameterized suite its name and its parameter type.
class AssignRules : public testing::TestWithParam<RuleCase> {};

// The instruction is the same for the whole table. What differs between cases is the types of the
// variables, the source value and the expected outcome.
TEST_P(AssignRules, Case) { runRuleCase(GetParam(), "Assign G0, G1"); }

const RuleCase kAssignCases[] = {
    // Ordinal destinations keep their width.
    C("U8FromS32Truncates", kU8, kS32, I(300), IsI(44)),
    C("S8FromS32Truncates", kS8, kS32, I(200), IsI(-56)),
    C("U16FromMinusOne", kU16, kS32, I(-1), IsI(65535)),
    C("S16FromS32", kS16, kS32, I(40000), IsI(-25536)),
    C("U32FromMinusOne", kU32, kS32, I(-1), IsI(4294967295)),
    C("S32FromU32", kS32, kU32, I(4294967295), IsI(-1)),
    C("S32FromS64Truncates", kS32, kS64, I(0x100000005), IsI(5)),
    C("S64FromS32", kS64, kS32, I(-5), IsI(-5)),
    C("S64FromU32", kS64, kU32, I(4000000000), IsI(4000000000)),
    C("CharFromS32", kChar, kS32, I(65), IsI(65)),
    C("WideCharFromS32", kWideChar, kS32, I(0x263A), IsI(0x263A)),
    C("U8FromChar", kU8, kChar, I(66), IsI(66)),
    C("S32FromWideChar", kS32, kWideChar, I(0x263A), IsI(0x263A)),
    C("S32FromVariantText", kS32, kVariant, A("42"), IsI(42)),
    C("S32FromBoolean", kS32, kBoolean, I(1), IsI(1)),
    E("S32FromVariantNonNumber", kS32, kVariant, A("abc"), erException, "Exception: Type Mismatch"),
    E("S32FromDouble", kS32, kDouble, R(1.5), ErTypeMismatch),
    E("S32FromAnsiString", kS32, kAnsi, A("1"), ErTypeMismatch),
    E("S32FromCurrency", kS32, kCurrency, Raw(le64(10000)), ErTypeMismatch),
    E("S64FromDouble", kS64, kDouble, R(2), ErTypeMismatch),
    E("CharFromAnsiString", kChar, kAnsi, A("x"), ErTypeMismatch),
    E("S32FromRecord", kS32, kRecord, Nothing(), ErTypeMismatch),
    // Reals.
    C("DoubleFromS32", kDouble, kS32, I(7), IsR(7)),
    C("SingleFromDouble", kSingle, kDouble, R(1.5), IsR(1.5)),
    C("ExtendedFromS64", kExtended, kS64, I(1LL << 40), IsR(double(1LL << 40))),
    C("DoubleFromCurrency", kDouble, kCurrency, Raw(le64(12345)), IsR(1.2345)),
    C("DoubleFromU8", kDouble, kU8, I(255), IsR(255)),
    C("DoubleFromVariant", kDouble, kVariant, A("2.5"), IsR(2.5)),
    E("DoubleFromChar", kDouble, kChar, I(65), ErTypeMismatch),
    E("DoubleFromAnsiString", kDouble, kAnsi, A("2"), ErTypeMismatch),
    // Currency holds the value times 10000.
    C("CurrencyFromS32", kCurrency, kS32, I(3), IsRaw(le64(30000))),
    C("CurrencyFromDoubleRounds", kCurrency, kDouble, R(1.23456), IsRaw(le64(12346))),
    C("CurrencyFromVariant", kCurrency, kVariant, I(2), IsRaw(le64(20000))),
    E("CurrencyFromHugeDouble", kCurrency, kDouble, R(1e300), erException, "Exception: Type Mismatch"),
    E("CurrencyFromAnsiString", kCurrency, kAnsi, A("1"), ErTypeMismatch),
    // 8-bit strings.
    C("AnsiFromAnsi", kAnsi, kAnsi, A("text"), IsA("text")),
    C("AnsiFromPChar", kAnsi, kPChar, A("pchar"), IsA("pchar")),
    C("AnsiFromChar", kAnsi, kChar, I('x'), IsA("x")),
    C("AnsiFromU8IsOneCharacter", kAnsi, kU8, I(65), IsA("A")),
    C("AnsiFromWideCharIsUtf8", kAnsi, kWideChar, I(0xE9), IsA("\xC3\xA9")),
    C("AnsiFromWide", kAnsi, kWide, W(u"w\u00e9"), IsA("w\xC3\xA9")),
    C("AnsiFromUnicode", kAnsi, kUnicode, W(u"u"), IsA("u")),
    C("AnsiFromVariantNumber", kAnsi, kVariant, I(42), IsA("42")),
    E("AnsiFromS32", kAnsi, kS32, I(1), ErTypeMismatch),
    E("AnsiFromDouble", kAnsi, kDouble, R(1), ErTypeMismatch),
    E("AnsiFromU16", kAnsi, kU16, I(1), ErTypeMismatch),
    // UTF-16 strings.
    C("UnicodeFromAnsi", kUnicode, kAnsi, A("\xC3\xA9t\xC3\xA9"), IsW(u"\u00e9t\u00e9")),
    C("WideFromChar", kWide, kChar, I('c'), IsW(u"c")),
    C("WideFromVariant", kWide, kVariant, A("v"), IsW(u"v")),
    C("UnicodeFromWideChar", kUnicode, kWideChar, I(0x263A), IsW(u"\u263a")),
    E("UnicodeFromS32", kUnicode, kS32, I(1), ErTypeMismatch),
    // PChar points at the characters of the text, never nil.
    C("PCharFromAnsi", kPChar, kAnsi, A("abc"), IsA("abc")),
    C("PCharFromEmpty", kPChar, kAnsi, Nothing(),
      [](TPSExec&, Slot* s) {
        // The source string was left empty. The assertion ends the check on a null pointer, before
        // the next line would read through it.
        ASSERT_NE(load<const char*>(s->value()), nullptr);
        // Empty text still has to give a readable address, and what is found there is the
        // terminator.
        EXPECT_EQ(*load<const char*>(s->value()), '\0');
      }),
    E("PCharFromS32", kPChar, kS32, I(1), ErTypeMismatch),
    // Structured values: the same type record only.
    C("RecordFromSameRecord", kRecord, kRecord, SetRecord(7, "seven"), IsRecord(7, "seven")),
    E("RecordFromOtherRecord", kRecord, kRecordB, SetRecord(7, "seven"), ErTypeMismatch),
    C("StaticArrayFromSame", kStatic3, kStatic3, SetArray({1, 2, 3}), IsRaw(le32(1) + le32(2) + le32(3))),
    C("SetFromSameSet", kSet16, kSet16, Raw("\x05\x80"), IsRaw("\x05\x80")),
    E("SetFromOtherSet", kSet16, kSet16b, Raw("\x05\x80"), ErTypeMismatch),
    // Procedure pointers: the three words, or a procedure index that clears the others.
    C("ProcPtrFromProcPtr", kProcPtr, kProcPtr, SetProc(3, (void*)8, (void*)16), IsProc(3, (void*)8, (void*)16)),
    C("ProcPtrFromU32", kProcPtr, kU32, I(5), IsProc(5, nullptr, nullptr)),
    E("ProcPtrFromS32", kProcPtr, kS32, I(5), ErTypeMismatch),
    // Dynamic arrays.
    C("ArrayFromSameTypeShares", kArrayS32, kArrayS32, SetArray({4, 5}), [](TPSExec& e, Slot* s) {
      // Sharing means that both variables point to the very same block. Equal contents would not
      // prove it, because a copy would pass that test too.
      EXPECT_EQ(load<ArrayBlock*>(s->value()), load<ArrayBlock*>(e.GlobalVarSlot(1)->value()));
      // One reference for G0 and one for G1. A count of 1 would let the first variable to be
      // released free the block under the other.
      EXPECT_EQ(load<ArrayBlock*>(s->value())->RefCount, 2);
    }),
    C("ArrayFromOtherTypeSameElements", kArrayS32, kArrayS32b, SetArray({4, 5}), IsArray({4, 5})),
    C("ArrayFromStaticArrayCopies", kArrayS32, kStatic3, SetArray({7, 8, 9}), IsArray({7, 8, 9})),
    C("ArrayFromVariantArrayConverts", kArrayS32, kVariant, SetVariantArray({1, -2}), IsArray({1, -2})),
    E("ArrayFromArrayOfOtherElements", kArrayS32, kArrayS64, SetArray({1}), ErTypeMismatch),
    E("ArrayFromS32", kArrayS32, kS32, I(1), ErTypeMismatch),
    // Variants: every simple value converts, with its variant type.
    C("VariantFromU8", kVariant, kU8, I(200), IsVar(varByte, "200")),
    C("VariantFromBoolean", kVariant, kBoolean, I(1), IsVar(varBoolean, "True")),
    C("VariantFromS8", kVariant, kS8, I(-3), IsVar(varShortInt, "-3")),
    C("VariantFromU32", kVariant, kU32, I(4000000000), IsVar(varLongWord, "4000000000")),
    C("VariantFromS32", kVariant, kS32, I(-7), IsVar(varInteger, "-7")),
    C("VariantFromS64", kVariant, kS64, I(1LL << 40), IsVar(varInt64, "1099511627776")),
    C("VariantFromDouble", kVariant, kDouble, R(0.5), IsVar(varDouble, "0.5")),
    C("VariantFromSingle", kVariant, kSingle, R(0.25), IsVar(varSingle, "0.25")),
    C("VariantFromCurrency", kVariant, kCurrency, Raw(le64(15000)), IsVar(varCurrency, "1.5")),
    C("VariantFromAnsi", kVariant, kAnsi, A("s"), IsVar(varString, "s")),
    C("VariantFromChar", kVariant, kChar, I('c'), IsVar(varString, "c")),
    C("VariantFromWideChar", kVariant, kWideChar, I('w'), IsVar(varOleStr, "w")),
    C("VariantFromUnicode", kVariant, kUnicode, W(u"u"), IsVar(varOleStr, "u")),
    C("VariantFromVariant", kVariant, kVariant, A("copy"), IsVar(varString, "copy")),
    C("VariantFromArray", kVariant, kArrayS32, SetArray({1, 2}), IsVar(varArray | varVariant, "")),
    C("VariantFromInterface", kVariant, kIntf, SetInterfaceFromModel(), IsVar(varUnknown, "")),
    C("VariantFromDispatchInterface", kVariant, kDispatch, SetInterfaceFromModel(), IsVar(varDispatch, "")),
    E("VariantFromRecord", kVariant, kRecord, Nothing(), ErTypeMismatch),
    E("VariantFromClass", kVariant, kClass, Nothing(), ErTypeMismatch),
    E("VariantFromSet", kVariant, kSet16, Nothing(), ErTypeMismatch),
    // Objects: an integer is no object; only 0 converts, as nil.
    C("ClassFromClass", kClass, kClass, Nothing(), IsObject(false)),
    C("ClassFromZeroS32", kClass, kS32, I(0), IsObject(true)),
    C("ClassFromZeroU32", kClass, kU32, I(0), IsObject(true)),
    C("ClassFromNonZeroS32", kClass, kS32, I(0x1000), IsIntegerHandle(0x1000)),
    C("ClassFromMinusOne", kClass, kS32, I(-1), IsIntegerHandle(0xFFFFFFFF)),
    E("ClassFromS64", kClass, kS64, I(0), ErTypeMismatch),
    // Interfaces.
    C("InterfaceFromInterface", kIntf, kIntf, SetInterfaceFromModel(), IsInterfaceSet()),
    C("InterfaceFromObject", kIntf, kClass, Nothing(), IsInterfaceSet()),
    E("InterfaceFromNilObject", kIntf, kClass, kNil, erInterfaceNotSupported, "Interface not supported"),
    C("DispatchFromDispatchVariant", kDispatch, kVariant, SetDispatchVariant(), IsInterfaceSet()),
    E("InterfaceFromVariant", kIntf, kVariant, SetDispatchVariant(), ErTypeMismatch),
    E("InterfaceFromS32", kIntf, kS32, I(0), ErTypeMismatch),
    // A by-reference destination is followed; a nil one is no variable.
    E("NilPointerDestination", kPointer, kS32, I(1), erNullPointerException),
    E("NilPointerSource", kS32, kPointer, Nothing(), erNullPointerException),
};

// The generator turns each case name into the test name. GoogleTest requires these names to be
// unique and made of letters, digits and underscores, so a new row needs a name that no other row
// has.
INSTANTIATE_TEST_SUITE_P(Exec, AssignRules, testing::ValuesIn(kAssignCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::vm
