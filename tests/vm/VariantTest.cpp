// Variants: counted payloads, variant arrays with value semantics, conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "VmTestUtil.h"
#include "ostrel/vm/Errors.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

// A variant value that is cleared at the end of its scope.
struct Var {
  Variant raw;
  Var() = default;
  // Sharing a payload goes through variantCopy, which counts it.
  Var(const Var&) = delete;
  ~Var() { variantClear(&raw); }
  void* p() { return &raw; }
};

class Variants : public testing::Test {
protected:
  void SetUp() override { baseline_ = liveValueBlocks(); }
  // The test body's Var locals are destroyed before TearDown runs, so a count off the baseline
  // means a block was leaked or released too often.
  void TearDown() override { EXPECT_EQ(liveValueBlocks(), baseline_); }
  int64_t baseline_ = 0;
};

TEST_F(Variants, CopiesShareStringsAndCountInterfaces) {
  // Declared before the Vars so that it outlives their destructors, which may still release it.
  test::CountedInterface obj;
  Var a, b, c;
  variantSetAnsi(a.p(), "text");
  variantCopy(b.p(), a.p());
  EXPECT_EQ(loadVariant(a.p()).Bits, loadVariant(b.p()).Bits);
  EXPECT_EQ(reinterpret_cast<AnsiBlock*>(loadVariant(a.p()).Bits)->RefCount, 2);
  variantSetInterface(c.p(), &obj, false);
  EXPECT_EQ(variantType(c.p()), varUnknown);
  variantCopy(a.p(), c.p());  // replaces the string, takes a reference
  // One reference from construction, one held by `c`, one by `a`.
  EXPECT_EQ(obj.refs, 3);
  variantCopy(a.p(), a.p());
  EXPECT_EQ(obj.refs, 3);
  variantClear(c.p());
  variantClear(a.p());
  EXPECT_EQ(obj.refs, 1);
  // `b` alone has kept the string alive since `a` was overwritten.
  EXPECT_EQ(variantToAnsi(b.p()), "text");
}

TEST_F(Variants, ArraysBehaveAsValues) {
  Var a, b;
  variantSetArray(a.p(), 3);
  variantSetOrdinal(variantArrayElementForWrite(a.p(), 1), varInteger, 5);
  variantCopy(b.p(), a.p());
  EXPECT_EQ(variantArrayBlock(a.p()), variantArrayBlock(b.p()));  // shared until written
  // The block is shared here, so asking for a writable element first gives `b` a block of its own;
  // `a` keeps its 5.
  variantSetAnsi(variantArrayElementForWrite(b.p(), 1), "changed");
  EXPECT_NE(variantArrayBlock(a.p()), variantArrayBlock(b.p()));
  EXPECT_EQ(variantToInt64(variantArrayBlock(a.p())->data() + sizeof(Variant)), 5);
  EXPECT_EQ(variantToAnsi(variantArrayBlock(b.p())->data() + sizeof(Variant)), "changed");
  EXPECT_THROW(variantArrayElementForWrite(a.p(), 3), ValueError);
  EXPECT_THROW(variantArrayElementForWrite(a.p(), -1), ValueError);
  Var notArray;
  EXPECT_THROW(variantArrayElementForWrite(notArray.p(), 0), ValueError);
}

TEST_F(Variants, DeeplyNestedArraysReleaseWithoutDeepRecursion) {
  Var outer;
  variantSetArray(outer.p(), 1);
  Var inner;
  // Each pass puts the chain built so far into a fresh one-element array. After the second copy
  // both variants share that array; the next variantSetArray on `inner` drops its share, so the
  // chain hangs from `outer` alone.
  for (int i = 0; i < 100000; ++i) {
    // outer := [outer]
    variantSetArray(inner.p(), 1);
    variantCopy(variantArrayElementForWrite(inner.p(), 0), outer.p());
    variantCopy(outer.p(), inner.p());
  }
  variantClear(inner.p());
  // `inner` gave up only a share; this drops the last reference to 100001 nested arrays. A release
  // that called itself once per level could exhaust the stack.
  variantClear(outer.p());
}

TEST_F(Variants, OrdinalsAreNarrowedToTheirType) {
  Var v;
  // Only the low bits that fit are kept: 300 - 256 = 44 as an unsigned byte, and below, 200 - 256
  // = -56 as a signed one.
  variantSetOrdinal(v.p(), varByte, 300);
  EXPECT_EQ(variantToInt64(v.p()), 44);
  variantSetOrdinal(v.p(), varShortInt, 200);
  EXPECT_EQ(variantToInt64(v.p()), -56);
  variantSetOrdinal(v.p(), varLongWord, -1);
  EXPECT_EQ(variantToInt64(v.p()), 0xFFFFFFFF);
  variantSetOrdinal(v.p(), varBoolean, 7);
  EXPECT_EQ(variantToInt64(v.p()), 1);
  EXPECT_EQ(variantToAnsi(v.p()), "True");
  EXPECT_THROW(variantSetOrdinal(v.p(), varDouble, 1), ValueError);
}

TEST_F(Variants, Conversions) {
  Var v;
  variantSetReal(v.p(), varDouble, 2.5);
  EXPECT_EQ(variantToInt64(v.p()), 2);  // ties go to even
  EXPECT_EQ(variantToAnsi(v.p()), "2.5");
  // A single holds 0.1 as about 0.10000000149, so the text must be rounded to single precision to
  // read "0.1".
  variantSetReal(v.p(), varSingle, 0.1);
  EXPECT_EQ(variantToAnsi(v.p()), "0.1");
  // Currency is an integer count of ten-thousandths: 12345 is 1.2345, and -50000 prints as "-5"
  // without trailing zeros.
  variantSetCurrency(v.p(), 12345);
  EXPECT_EQ(variantToAnsi(v.p()), "1.2345");
  EXPECT_EQ(variantToDouble(v.p()), 1.2345);
  variantSetCurrency(v.p(), -50000);
  EXPECT_EQ(variantToAnsi(v.p()), "-5");
  variantSetAnsi(v.p(), " 42 ");
  EXPECT_EQ(variantToInt64(v.p()), 42);
  variantSetAnsi(v.p(), "3.5");
  EXPECT_EQ(variantToInt64(v.p()), 4);
  EXPECT_EQ(variantToDouble(v.p()), 3.5);
  variantSetAnsi(v.p(), "TRUE");
  EXPECT_TRUE(variantToBool(v.p()));
  variantSetUnicode(v.p(), u"h\u00e9");
  EXPECT_EQ(variantToAnsi(v.p()), "h\xc3\xa9");
  EXPECT_EQ(variantToUnicode(v.p()), u"h\u00e9");
  // A cleared variant converts to zero, empty text and false, unlike a null one, which the next
  // test expects to be refused.
  variantClear(v.p());
  EXPECT_EQ(variantToInt64(v.p()), 0);
  EXPECT_EQ(variantToAnsi(v.p()), "");
  EXPECT_FALSE(variantToBool(v.p()));
}

TEST_F(Variants, ConversionsThatDoNotFitAreTypeMismatches) {
  Var v;
  // True only for a ValueError with exactly this text; no exception gives false, and one of
  // another type escapes and fails the test.
  auto mismatch = [&](auto fn) {
    try {
      fn();
    } catch (const ValueError& e) {
      return std::string(e.what()) == "Type Mismatch";
    }
    return false;
  };
  variantSetNull(v.p());
  EXPECT_TRUE(mismatch([&] { variantToInt64(v.p()); }));
  EXPECT_TRUE(mismatch([&] { variantToAnsi(v.p()); }));
  variantSetAnsi(v.p(), "abc");
  EXPECT_TRUE(mismatch([&] { variantToInt64(v.p()); }));
  EXPECT_TRUE(mismatch([&] { variantToDouble(v.p()); }));
  variantSetReal(v.p(), varDouble, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(mismatch([&] { variantToInt64(v.p()); }));
  variantSetReal(v.p(), varDouble, 1e300);
  EXPECT_TRUE(mismatch([&] { variantToInt64(v.p()); }));
  variantSetArray(v.p(), 1);
  EXPECT_TRUE(mismatch([&] { variantToAnsi(v.p()); }));
}

}  // namespace
}  // namespace ostrel::vm
