// Variable stacks: stable slot addresses, by-reference slots, own blocks for large slots, limits
// and the typed accessors host code uses.
#include <gtest/gtest.h>

#include "VmTestUtil.h"
#include "ostrel/vm/Exec.h"
#include "ostrel/vm/Strings.h"
#include "ostrel/vm/Values.h"
#include "ostrel/vm/Variant.h"

namespace ostrel::vm {
namespace {

// Each test pushes slots of the types loaded in SetUp. TearDown clears the stack and compares the
// number of live value blocks with the count before the test, so every test also checks for leaks.
class Stacks : public testing::Test {
protected:
  void SetUp() override {
    // The tests name types by their number here, so new types belong at the end. Type 3 holds 2000
    // S32 elements, 8000 bytes, and serves as the large slot.
    ASSERT_TRUE(exec_.LoadContainer(test::assembled(R"(
type 0 S32
type 1 AnsiString
type 2 Pointer
type 3 StaticArray 0 2000 0
type 4 Double
type 5 Variant
type 6 U8
type 7 UnicodeString
type 8 Record 0 1
type 9 Currency
type 10 Char
)")));
    // Taken after loading, so that blocks the loaded container may hold are not counted against
    // the test.
    baseline_ = liveValueBlocks();
  }
  void TearDown() override {
    // The slots have to be finalised before the count is compared; strings still on the stack
    // would otherwise look like leaks.
    stack_.Clear();
    EXPECT_EQ(liveValueBlocks(), baseline_);
  }
  const TPSTypeRec* t(size_t i) { return exec_.TypeAt(i); }

  TPSExec exec_;
  // Declared after exec_ and so destroyed before it, because the slots are typed by records that
  // exec_ hands out.
  TPSStack stack_;
  int64_t baseline_ = 0;
};

TEST_F(Stacks, SlotAddressesNeverMoveAsTheStackGrows) {
  std::vector<Slot*> slots;
  for (int i = 0; i < 20000; ++i) {
    // Every 997th push, beginning with the first, is the large array: 21 of the 20000 slots.
    Slot* s = stack_.Push(t(i % 997 == 0 ? 3 : 0));  // now and then a slot with its own block
    ASSERT_NE(s, nullptr);
    // Each slot is marked with its own index. In an array slot the number lands in element 0.
    store<int32_t>(s->value(), i);
    slots.push_back(s);
  }
  ASSERT_EQ(stack_.Count(), slots.size());
  for (size_t i = 0; i < slots.size(); ++i) {
    // Checked after all pushes are done: the address handed out then must still be the slot's
    // address, with its number intact.
    ASSERT_EQ(stack_[i], slots[i]);
    ASSERT_EQ(load<int32_t>(slots[i]->value()), int32_t(i));
    // Every value must start on an 8-byte boundary, in ordinary slots and in those with their own
    // block.
    ASSERT_EQ(reinterpret_cast<uintptr_t>(slots[i]->value()) % 8, 0u);
  }
  EXPECT_EQ(stack_.Top(), slots.back());
  EXPECT_EQ(stack_.At(-1), slots.back());
  EXPECT_EQ(stack_.At(0), slots.front());
  // With 20000 slots, -20000 is the bottom slot, so -20001 is one too far down and 20000 one too
  // far up. Both give null.
  EXPECT_EQ(stack_.At(-int64_t(slots.size()) - 1), nullptr);
  EXPECT_EQ(stack_.At(int64_t(slots.size())), nullptr);
}

TEST_F(Stacks, ByReferenceSlotReadsCorrectlyAfterFarGrowth) {
  Slot* target = stack_.Push(t(0));
  store<int32_t>(target->value(), 42);
  Slot* ref = stack_.Push(t(2));
  // The second slot now refers to the bytes of the first one. Were those to move as the stack
  // grows, this reference would dangle.
  pointerSetView(ref->value(), target->value(), t(0));
  const size_t refIndex = stack_.Count() - 1;
  for (int i = 0; i < 10000; ++i) ASSERT_NE(stack_.Push(t(1)), nullptr);  // ~160 KB of slots
  EXPECT_GT(stack_.BytesInUse(), 100000u);
  // Reading an index whose slot is a pointer follows it, so this returns the target's 42 and the
  // SetInt below writes into the target.
  EXPECT_EQ(stack_.GetInt(int64_t(refIndex)), 42);
  stack_.SetInt(int64_t(refIndex), -7);
  EXPECT_EQ(load<int32_t>(target->value()), -7);
}

TEST_F(Stacks, PoppingFinalisesAndReusesTheSpace) {
  Slot* a = stack_.Push(t(1));
  setAnsi(a->value(), "last reference");
  const int64_t withString = liveValueBlocks();
  stack_.Pop();
  // One block fewer: the popped slot held the last reference to the string, so popping must free
  // it.
  EXPECT_EQ(liveValueBlocks(), withString - 1);
  // The new slot takes the same address as the popped one.
  EXPECT_EQ(stack_.Push(t(1)), a);
  EXPECT_EQ(ansiView(a->value()), "");  // initialised again
  stack_.PopTo(0);
  EXPECT_TRUE(stack_.Empty());
  EXPECT_EQ(stack_.BytesInUse(), 0u);
}

TEST_F(Stacks, SegmentBoundaryCanBeCrossedBackAndForth) {
  // Fill to just below a segment end, then push and pop across it repeatedly.
  const uint32_t perSlot = TPSStack::slotBytes(t(0));
  // Rounded down to whole slots, so that after this many pushes no further slot of this size fits
  // the segment.
  const size_t fill = TPSStack::kSegmentBytes / perSlot;
  for (size_t i = 0; i < fill; ++i) stack_.Push(t(0));
  Slot* last = stack_.Top();
  Slot* first = stack_.Push(t(0));  // the first slot of the next segment
  // Each round removes the only slot of the second segment and the last of the first, then pushes
  // both again. They must come back at the same addresses.
  for (int i = 0; i < 100; ++i) {
    stack_.Pop();
    stack_.Pop();
    ASSERT_EQ(stack_.Push(t(0)), last);
    ASSERT_EQ(stack_.Push(t(0)), first);
  }
  EXPECT_EQ(stack_.Count(), fill + 1);
}

TEST_F(Stacks, LimitRefusesPushesWithoutChangingTheStack) {
  stack_.SetLimit(64);
  ASSERT_NE(stack_.Push(t(0)), nullptr);      // 16 bytes
  ASSERT_NE(stack_.Push(t(5)), nullptr);      // 32 bytes
  EXPECT_EQ(stack_.Push(t(5)), nullptr);      // would need 32 more
  EXPECT_EQ(stack_.Push(t(3)), nullptr);      // a large slot as well
  EXPECT_EQ(stack_.Count(), 2u);
  EXPECT_EQ(stack_.BytesInUse(), 48u);
  // 48 + 16 is exactly 64: a push that just reaches the limit is allowed, and the refused pushes
  // above used up nothing.
  EXPECT_NE(stack_.Push(t(0)), nullptr);
}

TEST_F(Stacks, ALimitBelowWhatIsInUseHoldsUntilEnoughIsPopped) {
  for (int i = 0; i < 4; ++i) ASSERT_NE(stack_.Push(t(0)), nullptr);  // 64 bytes
  stack_.SetLimit(40);
  EXPECT_EQ(stack_.Push(t(0)), nullptr);
  stack_.Pop();
  stack_.Pop();  // 32 in use
  EXPECT_EQ(stack_.Push(t(6)), nullptr);  // 48 > 40
  stack_.Pop();  // 16
  EXPECT_NE(stack_.Push(t(6)), nullptr);  // 32
  EXPECT_EQ(stack_.Push(t(0)), nullptr);  // 48 > 40
  stack_.SetLimit(48);
  EXPECT_NE(stack_.Push(t(0)), nullptr);
  EXPECT_EQ(stack_.BytesInUse(), 48u);
  // Across segments and own blocks the count stays exact.
  stack_.SetLimit(kDefaultStackLimit);
  for (int i = 0; i < 3000; ++i) ASSERT_NE(stack_.Push(t(i % 1000 == 0 ? 3 : 4)), nullptr);
  const uint64_t grown = stack_.BytesInUse();
  // 48 bytes were in use before. The loop's i of 0, 1000 and 2000 add three large slots, the other
  // 2997 are Doubles.
  EXPECT_EQ(grown, 48u + 2997 * TPSStack::slotBytes(t(4)) + 3 * TPSStack::slotBytes(t(3)));
  stack_.SetLimit(grown);
  // The limit now equals what is in use, so even the smallest slot is refused until one is popped.
  EXPECT_EQ(stack_.Push(t(0)), nullptr);
  stack_.Pop();
  EXPECT_NE(stack_.Push(t(0)), nullptr);
  // The argument is the number of slots to keep: the three that made up the 48 bytes.
  stack_.PopTo(3);
  EXPECT_EQ(stack_.BytesInUse(), 48u);
}

TEST_F(Stacks, TypedAccessorsConvertByTheSlotType) {
  stack_.Push(t(0));  // 0 S32
  stack_.Push(t(1));  // 1 AnsiString
  stack_.Push(t(4));  // 2 Double
  stack_.Push(t(5));  // 3 Variant
  stack_.Push(t(6));  // 4 U8
  stack_.Push(t(7));  // 5 UnicodeString
  stack_.Push(t(9));  // 6 Currency
  stack_.Push(t(10)); // 7 Char
  stack_.SetInt(0, -5);
  EXPECT_EQ(stack_.GetInt(0), -5);
  // The same 32 bits read without a sign: 4294967296 - 5 = 4294967291.
  EXPECT_EQ(stack_.GetUInt(0), 0xFFFFFFFBu);
  EXPECT_EQ(stack_.GetReal(0), -5.0);
  stack_.SetAnsiString(1, "h\xc3\xa9");
  // The bytes c3 a9 are read as UTF-8 and become the single character U+00E9.
  EXPECT_EQ(stack_.GetUnicodeString(1), u"h\u00e9");
  stack_.SetReal(2, 2.5);
  EXPECT_EQ(stack_.GetReal(2), 2.5);
  // A value beyond 32 bits, so a Variant that kept just the low half would read back as 0.
  stack_.SetInt64(3, int64_t(1) << 40);
  EXPECT_EQ(stack_.GetInt64(3), int64_t(1) << 40);
  EXPECT_EQ(stack_.GetAnsiString(3), "1099511627776");
  stack_.SetInt(4, 300);  // stored in the slot's width
  // A U8 keeps the low eight bits: 300 - 256 = 44.
  EXPECT_EQ(stack_.GetInt(4), 44);
  stack_.SetUnicodeString(5, u"wide");
  EXPECT_EQ(stack_.GetWideString(-3), u"wide");  // negative indexes count from the top
  stack_.SetReal(6, 1.25);
  // Currency is stored as an integer count of ten-thousandths: 1.25 * 10000 = 12500.
  EXPECT_EQ(load<int64_t>(stack_[6]->value()), 12500);
  stack_.SetInt(7, 'A');
  EXPECT_EQ(stack_.GetAnsiString(-1), "A");
}

TEST_F(Stacks, TypedAccessorErrors) {
  stack_.Push(t(8));  // a record
  stack_.Push(t(2));  // a nil by-reference slot
  // Runs one accessor and returns the text of the ValueError it throws, or "no error" when it
  // returns normally. Any other exception escapes and fails the test.
  auto message = [](auto fn) {
    try {
      fn();
    } catch (const ValueError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([&] { stack_.GetInt(0); }), "Type Mismatch");
  EXPECT_EQ(message([&] { stack_.SetAnsiString(0, "x"); }), "Type Mismatch");
  // The slot exists but points nowhere, which is a different error from an index outside the
  // stack. With two slots, 2 and -3 below are the nearest such indexes.
  EXPECT_EQ(message([&] { stack_.GetInt(1); }), "Null Pointer Exception");
  EXPECT_EQ(message([&] { stack_.GetInt(2); }), "Out Of Stack Range");
  EXPECT_EQ(message([&] { stack_.GetInt(-3); }), "Out Of Stack Range");
  EXPECT_EQ(message([&] { stack_.SetReal(-1, 1.0); }), "Null Pointer Exception");
}

}  // namespace
}  // namespace ostrel::vm
