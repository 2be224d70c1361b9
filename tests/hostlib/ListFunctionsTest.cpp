/*
 * Exercises the list functions and the random number functions on small literal inputs. A helper
 * builds an owned list, the test hands a raw pointer variable to the function by name, and the
 * result is read back through the owner. The nil cases matter as much as the results: some
 * functions ignore a nil list and others throw ScriptError.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "HostlibTestSupport.h"
#include "ostrel/hostlib/ListFunctions.h"
#include "ostrel/hostlib/RandomFunctions.h"
#include "ostrel/hostlib/ScriptError.h"

using namespace ostrel::hostlib;
using ostrel::ui::TStringList;
using Items = std::vector<std::string>;

using ostrel::test::itemsOf;

namespace {

// Ownership stays with the returned pointer; the tests pass a separate raw pointer variable,
// because listCreate can make that variable point elsewhere.
std::unique_ptr<TStringList> listOf(const Items& items) {
  auto list = std::make_unique<TStringList>();
  for (const auto& s : items) list->Add(s);
  return list;
}

TEST(ListFunctions, CreateGivesANewListAndLeavesTheOldOne) {
  auto old = listOf({"x"});
  TStringList* ref = old.get();
  listCreate(ref);
  ASSERT_NE(ref, nullptr);
  // Takes ownership at once, so the new list is freed even though `old` still owns the first one.
  std::unique_ptr<TStringList> created(ref);
  EXPECT_NE(ref, old.get());
  EXPECT_EQ(created->Count(), 0);
  EXPECT_EQ(itemsOf(*old), Items{"x"});
}

TEST(ListFunctions, AppendPutsTheSecondListIntoTheFirst) {
  auto first = listOf({"a"}), second = listOf({"b", "c"});
  TStringList *f = first.get(), *s = second.get();
  listAppend(f, s);
  EXPECT_EQ(itemsOf(*first), (Items{"a", "b", "c"}));
  EXPECT_EQ(itemsOf(*second), (Items{"b", "c"}));
  TStringList* none = nullptr;
  listAppend(f, none);  // a nil list: nothing happens
  listAppend(none, s);
  EXPECT_EQ(first->Count(), 3);
  // The source grows while it is being read, so the count must be fixed beforehand: 3 items become
  // 6, not an endless loop.
  listAppend(f, f);  // a list into itself doubles it
  EXPECT_EQ(first->Count(), 6);
}

TEST(ListFunctions, CopyAddsFromTheFirstToTheSecondAndRefusesNil) {
  auto from = listOf({"1", "2"}), to = listOf({"0"});
  TStringList *f = from.get(), *t = to.get();
  listCopy(f, t);
  EXPECT_EQ(itemsOf(*to), (Items{"0", "1", "2"}));
  TStringList* none = nullptr;
  EXPECT_THROW(listCopy(none, t), ScriptError);
  EXPECT_THROW(listCopy(f, none), ScriptError);
  EXPECT_EQ(to->Count(), 3);
}

TEST(ListFunctions, DelDuplicatesKeepsFirstOccurrencesIgnoringAsciiCase) {
  const struct {
    Items in, out;
  } cases[] = {
      {{"a", "A", "b", "a"}, {"a", "b"}},
      {{"B", "b", "A", "a", "B"}, {"B", "A"}},
      {{}, {}},
      {{"\xC3\xA9", "\xC3\x89"}, {"\xC3\xA9", "\xC3\x89"}},  // é and É are different (ASCII folding only)
      {{"", "", "x"}, {"", "x"}},
  };
  for (const auto& c : cases) {
    auto list = listOf(c.in);
    TStringList* ref = list.get();
    listDelDuplicates(ref);
    EXPECT_EQ(itemsOf(*list), c.out);
  }
  TStringList* none = nullptr;
  EXPECT_THROW(listDelDuplicates(none), ScriptError);
}

TEST(ListFunctions, ReverseTurnsTheOrderWithObjects) {
  int tag = 0;
  auto list = listOf({"a", "b", "c", "d"});
  // The object sits at index 0 of four items, so it must arrive at index 3 together with "a".
  list->SetObjects(0, &tag);
  TStringList* ref = list.get();
  listReverse(ref);
  EXPECT_EQ(itemsOf(*list), (Items{"d", "c", "b", "a"}));
  EXPECT_EQ(list->Objects(3), &tag);
  TStringList* none = nullptr;
  listReverse(none);  // nothing happens
  auto one = listOf({"x"});
  ref = one.get();
  listReverse(ref);
  EXPECT_EQ(itemsOf(*one), Items{"x"});
}

TEST(RandomFunctions, StaysInRangeAndGivesZeroForNoRange) {
  for (int range : {0, -1, INT32_MIN}) EXPECT_EQ(Random(range), 0) << range;
  Randomize();
  bool sawHigh = false, sawLow = false;
  // With 1000 draws from 0 to 2, missing either end by chance is practically impossible.
  for (int i = 0; i < 1000; ++i) {
    const int r = Random(3);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 3);
    sawHigh |= r == 2;
    sawLow |= r == 0;
  }
  EXPECT_TRUE(sawHigh && sawLow);
  EXPECT_EQ(Random(1), 0);
}

}  // namespace
