// The comparison rules (opCompare op G0, G1, G2: G0 := G1 op G2) over the pairs of type codes,
// as a table of cases.
#include <gtest/gtest.h>

#include <cmath>

#include "RulesTestSupport.h"

namespace ostrel::vm {
namespace {

using namespace test;

struct CompareCase {
  RuleCase rule;
  const char* op;
};

void PrintTo(const CompareCase& c, std::ostream* os) { *os << c.rule.name; }

CompareCase C(const char* name, uint32_t l, Access lv, const char* op, uint32_t r, Access rv, bool result) {
  return {{name, {kU8, l, r}, std::move(lv), std::move(rv), ErNoError, IsI(result ? 1 : 0)}, op};
}
CompareCase E(const char* name, uint32_t l, Access lv, const char* op, uint32_t r, Access rv,
              TIFException error) {
  return {{name, {kU8, l, r}, std::move(lv), std::move(rv), error, Nothing()}, op};
}
// The result in a destination of another type.
CompareCase D(const char* name, uint32_t dst, Access check) {
  return {{name, {dst, kS32, kS32}, I(1), I(1), ErNoError, std::move(check)}, "EQ"};
}
CompareCase DE(const char* name, uint32_t dst, TIFException error) {
  return {{name, {dst, kS32, kS32}, I(1), I(1), error, Nothing()}, "EQ"};
}

class CompareRules : public testing::TestWithParam<CompareCase> {};

TEST_P(CompareRules, Case) {
  const CompareCase& c = GetParam();
  runRuleCase(c.rule, std::string("Compare ") + c.op + " G0, G1, G2");
}

Access SetNull() {
  return [](TPSExec&, Slot* s) { variantSetNull(s->value()); };
}
Access SetVariantArray(std::vector<int64_t> elements) {
  return [elements](TPSExec&, Slot* slot) {
    setArrayLength(slot->value(), slot->Type, int64_t(elements.size()));
    auto* b = load<ArrayBlock*>(slot->value());
    for (size_t i = 0; i < elements.size(); ++i)
      variantSetOrdinal(b->data() + i * sizeof(Variant), varInteger, elements[i]);
  };
}
Access SameInterface() {
  return [](TPSExec& e, Slot* s) {
    auto* model = static_cast<ThingModel*>(e.GetObjectModel());
    model->intf.AddRef();
    store<ScriptInterface*>(s->value(), &model->intf);
  };
}
const Access kNil = Raw(std::string(8, '\0'));

const CompareCase kCompareCases[] = {
    // Numbers numerically, mixed kinds converted.
    C("S32GE", kS32, I(3), "GE", kS32, I(3), true),
    C("S32LE", kS32, I(4), "LE", kS32, I(3), false),
    C("S32GT", kS32, I(-1), "GT", kS32, I(-2), true),
    C("S32LT", kS32, I(-1), "LT", kS32, I(-2), false),
    C("S32NE", kS32, I(1), "NE", kS32, I(2), true),
    C("S32EQ", kS32, I(7), "EQ", kS32, I(7), true),
    C("U32AgainstS32", kU32, I(4294967295), "GT", kS32, I(-1), true),
    C("U8AgainstS8", kU8, I(255), "GT", kS8, I(-1), true),
    C("S64AgainstDouble", kS64, I(3), "LT", kDouble, R(3.5), true),
    C("DoubleEQSingle", kDouble, R(0.5), "EQ", kSingle, R(0.5), true),
    C("NaNIsOnlyUnequal", kDouble, R(NAN), "NE", kDouble, R(NAN), true),
    C("NaNIsNotEqual", kDouble, R(NAN), "EQ", kDouble, R(NAN), false),
    C("CurrencyAgainstCurrency", kCurrency, Raw(le64(15001)), "GT", kCurrency, Raw(le64(15000)), true),
    C("CurrencyAgainstS32", kCurrency, Raw(le64(20000)), "EQ", kS32, I(2), true),
    E("S32AgainstAnsi", kS32, I(1), "EQ", kAnsi, A("1"), ErTypeMismatch),
    E("S32AgainstChar", kS32, I(65), "EQ", kChar, I(65), ErTypeMismatch),
    // Text and characters by their code units.
    C("AnsiLT", kAnsi, A("abc"), "LT", kAnsi, A("abd"), true),
    C("AnsiPrefixLT", kAnsi, A("ab"), "LT", kAnsi, A("abc"), true),
    C("AnsiHighBytesAreGreater", kAnsi, A("\xC3\xA9"), "GT", kAnsi, A("z"), true),
    C("AnsiEmptyEQEmpty", kAnsi, Nothing(), "EQ", kAnsi, Nothing(), true),
    C("CharEQAnsi", kChar, I('a'), "EQ", kAnsi, A("a"), true),
    C("CharLTChar", kChar, I('a'), "LT", kChar, I('b'), true),
    C("PCharEQAnsi", kPChar, A("p"), "EQ", kAnsi, A("p"), true),
    C("WideAgainstAnsi", kUnicode, W(u"\u00e9"), "EQ", kAnsi, A("\xC3\xA9"), true),
    C("WideCharGTChar", kWideChar, I(0x263A), "GT", kChar, I('z'), true),
    // Variants with variant comparison; Null only equals Null.
    C("VariantTextEQNumber", kVariant, A("5"), "EQ", kS32, I(5), true),
    C("VariantTexts", kVariant, A("b"), "GT", kVariant, A("a"), true),
    C("NullEQNull", kVariant, SetNull(), "EQ", kVariant, SetNull(), true),
    C("NullEQNumber", kVariant, SetNull(), "EQ", kS32, I(1), false),
    C("NullNENumber", kVariant, SetNull(), "NE", kS32, I(1), true),
    C("NullLTNumber", kVariant, SetNull(), "LT", kS32, I(1), false),
    C("EmptyEQZero", kVariant, Nothing(), "EQ", kS32, I(0), true),
    E("VariantAgainstNonNumberText", kVariant, I(1), "EQ", kAnsi, A("x"), erException),
    E("VariantAgainstRecord", kVariant, I(1), "EQ", kRecord, Nothing(), ErTypeMismatch),
    // Sets: equality and inclusion.
    C("SetEQ", kSet16, Raw("\x03\x80"), "EQ", kSet16, Raw("\x03\x80"), true),
    C("SetNE", kSet16, Raw("\x03\x80"), "NE", kSet16b, Raw("\x03\x00"), true),
    C("SetGEIsSuperset", kSet16, Raw("\x07\x00"), "GE", kSet16, Raw("\x05\x00"), true),
    C("SetGENotSuperset", kSet16, Raw("\x05\x00"), "GE", kSet16, Raw("\x07\x00"), false),
    C("SetLEIsSubset", kSet16, Raw("\x05\x00"), "LE", kSet16, Raw("\x07\x00"), true),
    E("SetGT", kSet16, Raw("\x05\x00"), "GT", kSet16, Raw("\x07\x00"), ErTypeMismatch),
    E("SetOfOtherSize", kSet16, Raw("\x05\x00"), "EQ", kSet8, Raw("\x05"), ErTypeMismatch),
    // Identity.
    C("ObjectsEQ", kClass, Nothing(), "EQ", kClass, Nothing(), true),
    C("ObjectNENil", kClass, Nothing(), "NE", kClass, kNil, true),
    E("ObjectsLT", kClass, Nothing(), "LT", kClass, Nothing(), ErTypeMismatch),
    C("InterfacesEQ", kIntf, SameInterface(), "EQ", kIntf, SameInterface(), true),
    C("InterfaceNENil", kIntf, SameInterface(), "NE", kIntf, Nothing(), true),
    C("ProcPtrsEQ", kProcPtr, Raw(le64(3)), "EQ", kProcPtr, Raw(le64(3)), true),
    C("ProcPtrsNE", kProcPtr, Raw(le64(3)), "EQ", kProcPtr, Raw(le64(4)), false),
    C("ArrayEQNil", kArrayS32, Nothing(), "EQ", kArrayS32, Nothing(), true),
    E("RecordsEQ", kRecord, Nothing(), "EQ", kRecord, Nothing(), ErTypeMismatch),
    // In: a set's bit; an element past the set's bits, or negative, is no member.
    C("InSet", kS32, I(15), "In", kSet16, Raw("\x00\x80"), true),
    C("NotInSet", kS32, I(14), "In", kSet16, Raw("\x00\x80"), false),
    C("InSetPastItsBits", kS32, I(16), "In", kSet16, Raw("\xff\xff"), false),
    C("InSetPastItsBytes", kS32, I(255), "In", kSet9, Raw("\xff\xff"), false),
    C("InSetNegative", kS32, I(-1), "In", kSet16, Raw("\xff\xff"), false),
    C("InSetOf9BitsLast", kU8, I(8), "In", kSet9, Raw("\x00\x01"), true),
    C("InVariantArray", kS32, I(2), "In", kArrayVariant, SetVariantArray({1, 2, 3}), true),
    C("NotInVariantArray", kS32, I(4), "In", kArrayVariant, SetVariantArray({1, 2, 3}), false),
    E("InS32", kS32, I(1), "In", kS32, I(1), ErTypeMismatch),
    E("InArrayOfS32", kS32, I(1), "In", kArrayS32, Nothing(), ErTypeMismatch),
    // Is: the class named by a type index; nil is of no class.
    C("IsOwnClass", kClass, Nothing(), "Is", kU32, I(kClass), true),
    C("NilIsNothing", kClass, kNil, "Is", kU32, I(kClass), false),
    E("IsNotAClassType", kClass, Nothing(), "Is", kU32, I(kS32), ErTypeMismatch),
    E("IsFromS32", kClass, Nothing(), "Is", kS32, I(kClass), ErTypeMismatch),
    // The destination: 1 or 0 in its width, a Boolean variant, nothing else.
    D("IntoS32", kS32, IsI(1)),
    D("IntoU16", kU16, IsI(1)),
    D("IntoBoolean", kBoolean, IsI(1)),
    D("IntoVariant", kVariant, IsVar(varBoolean, "True")),
    DE("IntoS64", kS64, ErTypeMismatch),
    DE("IntoAnsi", kAnsi, ErTypeMismatch),
};

INSTANTIATE_TEST_SUITE_P(Exec, CompareRules, testing::ValuesIn(kCompareCases),
                         [](const auto& info) { return std::string(info.param.rule.name); });

}  // namespace
}  // namespace ostrel::vm
