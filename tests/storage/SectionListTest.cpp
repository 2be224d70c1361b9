/*
 * Checks how TSectionList finds names without regard to case, starting from the position of the
 * previous hit, and that the address of a section's body survives additions and deletions of other
 * sections.
 */
#include <gtest/gtest.h>

#include "ostrel/storage/SectionList.h"

using namespace ostrel::storage;

namespace {

TEST(SectionList, IndexOfResumesAtTheLastHitAndWraps) {
  TSectionList list;
  EXPECT_EQ(list.IndexOf("A"), -1);
  list.Add("A");
  list.Add("B");
  list.Add("a");
  EXPECT_EQ(list.LastIndex, 0);
  EXPECT_EQ(list.IndexOf("b"), 1);
  EXPECT_EQ(list.LastIndex, 1);
  // From index 1 on, the later of the two equal names comes first.
  EXPECT_EQ(list.IndexOf("A"), 2);
  EXPECT_EQ(list.LastIndex, 2);
  EXPECT_EQ(list.IndexOf("B"), 1);  // wrapped around
  EXPECT_EQ(list.IndexOf("missing"), -1);
  // A miss leaves the position of the last hit as it was.
  EXPECT_EQ(list.LastIndex, 1);
  EXPECT_EQ(list.IndexOf(" A"), -1);  // names are not trimmed
}

TEST(SectionList, StaleLastIndexAfterDeletionStillFinds) {
  TSectionList list;
  list.Add("A");
  list.Add("B");
  list.Add("C");
  EXPECT_EQ(list.IndexOf("C"), 2);
  // LastIndex was 2 and only index 0 remains after both deletions, so the next search starts from
  // a position past the end.
  list.Delete(2);
  list.Delete(1);
  EXPECT_EQ(list.IndexOf("a"), 0);
  list.Clear();
  EXPECT_EQ(list.LastIndex, 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(SectionList, BodiesKeepTheirAddressWhileSectionsAreAdded) {
  TSectionList list;
  StringList* first = &list.Body(list.Add("first"));
  first->push_back("k=v");
  for (int i = 0; i < 100; ++i) list.Add("s" + std::to_string(i));
  EXPECT_EQ(&list.Body(0), first);
  EXPECT_EQ(list.Body(0), StringList{"k=v"});
  // The mask has one flag per section, "first" plus the 100 added, and with no flag set it deletes
  // nothing.
  list.DeleteMarked(std::vector<bool>(101, false));
  std::vector<bool> dropAllButFirst(101, true);
  dropAllButFirst[0] = false;
  list.DeleteMarked(dropAllButFirst);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(&list.Body(0), first);
}

}  // namespace
