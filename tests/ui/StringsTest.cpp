/*
 * Checks the string list: splitting and joining text, delimited text, name=value lines, searching,
 * sorting, attached objects, change events, and files and streams. Most tests fill a TStringList,
 * change it and compare the whole content through itemsOf, so a misplaced item shows as well as a
 * missing one. Settings such as sorted order, duplicates and case sensitivity change what later
 * calls do, so the order of the setters matters. Calls that are refused throw EStringListError and
 * must leave the list as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "ostrel/ui/Streams.h"
#include "ostrel/ui/Strings.h"

using namespace ostrel::ui;
using ostrel::test::readFile;
using ostrel::test::ScratchFolder;
using ostrel::test::writeFile;

namespace {

// Reads through Count and Get alone, so it shows the list's own order and does not depend on the
// text or delimiter code under test.
std::vector<std::string> itemsOf(const TStrings& list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(list.Get(i));
  return out;
}

using Items = std::vector<std::string>;

TEST(StringListText, ReadingSplitsAtEveryLineBreakForm) {
  const struct {
    std::string text;
    Items items;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"\n", {""}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\nb", {"a", "", "b"}},  // a lone CR, then CR LF
      {"a\n\r", {"a", ""}},          // LF then a lone CR: two breaks
      {std::string("x\0y", 3), {std::string("x\0y", 3)}},
  };
  for (const auto& c : cases) {
    // A fresh list for each case. A final line break ends the last line and does not start
    // another, so "a\r\n" is one item while "\n" is one empty item.
    TStringList list;
    list.SetTextStr(c.text);
    EXPECT_EQ(itemsOf(list), c.items) << testing::PrintToString(c.text);
  }
}

TEST(StringListText, JoinsWithCrLfAfterEveryLineOrTheChosenBreak) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Add("b");
  // The break follows the last line too, so three items give three breaks.
  EXPECT_EQ(list.Text(), "a\r\n\r\nb\r\n");
  list.SetLineBreak("\n");
  EXPECT_EQ(list.Text(), "a\n\nb\n");
  // The C-string form stops at the first NUL.
  list.SetText("x\ny\0z");
  EXPECT_EQ(itemsOf(list), (Items{"x", "y"}));
  // A null pointer counts as empty text and clears the list.
  list.SetText(nullptr);
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringListDelimited, CommaTextWritesAndReads) {
  const struct {
    Items items;
    std::string text;
  } cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"a", "b"}, "a,b"},
      {{"a", "", "b"}, "a,,b"},
      {{"a b", "c,d", "say \"hi\""}, "\"a b\",\"c,d\",\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{"\xC3\xA9t\xC3\xA9"}, "\xC3\xA9t\xC3\xA9"},  // UTF-8 bytes are not blanks
  };
  for (const auto& c : cases) {
    TStringList list;
    for (const auto& s : c.items) list.Add(s);
    // An item is quoted when it holds a blank, a comma or a quote, and inner quotes are doubled. A
    // single empty item is written as a pair of quotes, since an empty text already stands for an
    // empty list.
    EXPECT_EQ(list.CommaText(), c.text);
    TStringList back;
    back.SetCommaText(c.text);
    EXPECT_EQ(itemsOf(back), c.items) << c.text;
  }
}

TEST(StringListDelimited, ReadingFollowsTheDesktopRules) {
  const struct {
    std::string text;
    Items items;
  } cases[] = {
      {"a b,c", {"a", "b", "c"}},  // blanks separate items outside quotes
      {"  a ,  b  ", {"a", "b"}},
      {"a,", {"a", ""}},  // a final delimiter gives a final empty item
      {",a", {"", "a"}},
      {"a,,", {"a", "", ""}},
      {"\"unterminated, quote", {"unterminated, quote"}},
      {"\"a\"b", {"a", "b"}},
      {std::string("a\0b", 3), {"a", "b"}},  // NUL counts as a blank: no endless loop
  };
  for (const auto& c : cases) {
    TStringList list;
    // These texts are only read, not compared with what CommaText would write, because several
    // spellings give the same items: "a b,c" and "a,b,c" both yield three.
    list.SetCommaText(c.text);
    EXPECT_EQ(itemsOf(list), c.items) << testing::PrintToString(c.text);
  }
}

TEST(StringListDelimited, OwnDelimiterAndQuoteCharLeaveCommaTextAlone) {
  TStringList list;
  list.SetDelimiter(';');
  list.SetQuoteChar('\'');
  // Inside quotes the delimiter is ordinary text, and a doubled quote character stands for one, so
  // 'it''s' reads as it's.
  list.SetDelimitedText("a;'b;c';'it''s'");
  EXPECT_EQ(itemsOf(list), (Items{"a", "b;c", "it's"}));
  EXPECT_EQ(list.DelimitedText(), "a;'b;c';'it''s'");
  // CommaText works with a comma and double quotes whatever the list's own settings are, so
  // neither the semicolon nor the apostrophe needs quoting here.
  EXPECT_EQ(list.CommaText(), "a,b;c,it's");
  EXPECT_EQ(list.Delimiter(), ';');
  EXPECT_EQ(list.QuoteChar(), '\'');
}

TEST(StringListNamesValues, NamesValuesAndValueFromIndex) {
  TStringList list;
  list.SetTextStr("Key=1\nplain\nother=a=b\nEMPTY=\n");
  EXPECT_EQ(list.Names(0), "Key");
  EXPECT_EQ(list.Names(1), "");
  EXPECT_EQ(list.ValueFromIndex(1), "");  // no separator: no value, nothing of the name lost
  EXPECT_EQ(list.ValueFromIndex(2), "a=b");
  EXPECT_EQ(list.Values("KEY"), "1");  // names compare without regard to case
  EXPECT_EQ(list.Values("plain"), "");
  // A line without a separator has no name, so it cannot be found by one.
  EXPECT_EQ(list.IndexOfName("plain"), -1);
  EXPECT_EQ(list.IndexOfName("empty"), 3);

  // The line is rebuilt from the name as passed in, so "Key=1" becomes "key=2".
  list.SetValues("key", "2");
  EXPECT_EQ(list.Get(0), "key=2");
  // An unknown name is appended; four lines were there, so it lands at index 4.
  list.SetValues("new", "x");
  EXPECT_EQ(list.Get(4), "new=x");
  // Setting an empty value removes the line. A line such as "EMPTY=" can still come from the text
  // itself.
  list.SetValues("other", "");
  EXPECT_EQ(list.IndexOfName("other"), -1);
  list.SetValueFromIndex(0, "3");
  EXPECT_EQ(list.Get(0), "key=3");
  list.SetValueFromIndex(0, "");
  EXPECT_EQ(itemsOf(list), (Items{"plain", "EMPTY=", "new=x"}));

  // Names and values are worked out from the line at each call, so a new separator applies from
  // here on, and the "=" lines no longer yield a name.
  list.SetNameValueSeparator(':');
  list.Add("host:example");
  EXPECT_EQ(list.Values("HOST"), "example");
}

TEST(StringListNamesValues, SortedListKeepsItsOrderWhenAValueChanges) {
  TStringList list;
  list.SetSorted(true);
  list.Add("b=1");
  list.Add("c=1");
  // Put is refused on a sorted list, so a changed value has to go through a path that keeps the
  // order.
  list.SetValues("b", "9");
  EXPECT_EQ(itemsOf(list), (Items{"b=9", "c=1"}));
  list.SetValues("a", "0");
  EXPECT_EQ(itemsOf(list), (Items{"a=0", "b=9", "c=1"}));
  // A duplicate refused by dupError leaves the old line where it was.
  list.SetDuplicates(dupAccept);
  list.Add("c=2");
  list.SetDuplicates(dupError);
  // Turning "c=1" into "c=2" would collide with the line already there, and the exception must not
  // cost the old "c=1".
  EXPECT_THROW(list.SetValues("c", "2"), EStringListError);
  EXPECT_EQ(itemsOf(list), (Items{"a=0", "b=9", "c=1", "c=2"}));
}

TEST(StringListSearch, CaseInsensitiveUnlessCaseSensitive) {
  TStringList list;
  list.SetTextStr("Alpha\nbeta\nALPHA");
  EXPECT_EQ(list.IndexOf("alpha"), 0);
  EXPECT_EQ(list.IndexOf("BETA"), 1);
  EXPECT_EQ(list.IndexOf("gamma"), -1);
  list.SetCaseSensitive(true);
  // Index 2, not 0: "Alpha" at the front no longer matches.
  EXPECT_EQ(list.IndexOf("ALPHA"), 2);
  EXPECT_EQ(list.IndexOf("alpha"), -1);
  // Only ASCII letters fold: other bytes compare as they are.
  TStringList utf8;
  utf8.Add("\xC3\xA9");  // é
  // The two letters differ only in their second byte, A9 against 89, and neither byte is an ASCII
  // letter.
  EXPECT_EQ(utf8.IndexOf("\xC3\x89"), -1);  // É
}

TEST(StringListSorted, AddPlacesStringsAndHandlesDuplicates) {
  TStringList list;
  list.Add("pear");
  list.Add("Apple");
  list.Add("fig");
  list.SetSorted(true);
  EXPECT_EQ(itemsOf(list), (Items{"Apple", "fig", "pear"}));
  // Add returns the place the string was sorted into: "banana" goes between "Apple" and "fig", at
  // index 1.
  EXPECT_EQ(list.Add("banana"), 1);
  EXPECT_EQ(list.Add("APPLE"), 0);  // dupIgnore: the existing index, nothing added
  EXPECT_EQ(list.Count(), 4);
  list.SetDuplicates(dupAccept);
  list.Add("APPLE");
  EXPECT_EQ(list.Count(), 5);
  list.SetDuplicates(dupError);
  // Duplicates are judged by the list's own comparison, so "Fig" counts as the "fig" already
  // present.
  EXPECT_THROW(list.Add("Fig"), EStringListError);
  EXPECT_EQ(list.Count(), 5);

  int index = -1;
  EXPECT_TRUE(list.Find("BANANA", index));
  EXPECT_EQ(list.Get(index), "banana");
  // The list now holds two apples, banana, fig and pear, so "grape" would go in at 4, where "pear"
  // stands. Even when Find returns false, index is usable as an insertion point.
  EXPECT_FALSE(list.Find("grape", index));
  EXPECT_EQ(list.Get(index), "pear");  // where it would go
  EXPECT_EQ(list.IndexOf("PEAR"), 4);
}

TEST(StringListSorted, OrderFoldsToLowerCaseAndCaseSensitiveResorts) {
  TStringList list;
  list.SetTextStr("b\n_x\nA\na");
  list.SetDuplicates(dupAccept);
  list.SetSorted(true);
  // The underscore is 0x5F, below "a" at 0x61 but above "A" at 0x41. Folding to lower case
  // therefore puts it first; folding to upper case would put it last.
  EXPECT_EQ(itemsOf(list), (Items{"_x", "A", "a", "b"}));  // stable: A before a as added
  list.SetCaseSensitive(true);
  // Compared byte by byte the order is 0x41, 0x5F, 0x61, 0x62. Changing the setting on a sorted
  // list sorts it again at once.
  EXPECT_EQ(itemsOf(list), (Items{"A", "_x", "a", "b"}));
}

TEST(StringListSorted, OperationsThatWouldBreakTheOrderAreRefusedWithoutLoss) {
  TStringList list;
  list.SetTextStr("a\nb\nc");
  list.SetSorted(true);
  EXPECT_THROW(list.Insert(0, "z"), EStringListError);
  EXPECT_THROW(list.Put(0, "z"), EStringListError);
  EXPECT_THROW(list.Move(0, 2), EStringListError);
  EXPECT_EQ(itemsOf(list), (Items{"a", "b", "c"}));
}

TEST(StringListEditing, InsertDeleteExchangeMoveAndIndexErrors) {
  TStringList list;
  list.SetTextStr("a\nb\nc\nd");
  list.Insert(1, "x");
  // The list has five items at this point, and an index equal to the count is allowed and appends.
  list.Insert(5, "end");
  EXPECT_EQ(itemsOf(list), (Items{"a", "x", "b", "c", "d", "end"}));
  list.Delete(5);
  list.Exchange(0, 4);
  EXPECT_EQ(itemsOf(list), (Items{"d", "x", "b", "c", "a"}));
  // The item is taken out first and the target index applies to the shortened list: "d" leaves the
  // front and ends up at index 3.
  list.Move(0, 3);
  EXPECT_EQ(itemsOf(list), (Items{"x", "b", "c", "d", "a"}));
  list.Move(4, 1);
  EXPECT_EQ(itemsOf(list), (Items{"x", "a", "b", "c", "d"}));

  // Five items are left, so -1 and 5 are the nearest indexes outside the valid range 0 to 4.
  for (int bad : {-1, 5}) {
    EXPECT_THROW(list.Get(bad), EStringListError);
    EXPECT_THROW(list.Delete(bad), EStringListError);
    EXPECT_THROW(list.Exchange(0, bad), EStringListError);
    EXPECT_THROW(list.Move(bad, 0), EStringListError);
    EXPECT_THROW(list.Move(0, bad), EStringListError);
  }
  // Insert accepts one index more than the other calls, so 6 is the first it refuses.
  EXPECT_THROW(list.Insert(6, "x"), EStringListError);
  try {
    list.Get(7);
  } catch (const EStringListError& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (7)");
  }
  EXPECT_EQ(list.Count(), 5);
}

TEST(StringListObjects, TravelWithTheirStrings) {
  int one = 1, two = 2;
  TStringList list;
  list.AddObject("one", &one);
  list.AddObject("two", &two);
  list.Add("none");
  EXPECT_EQ(list.IndexOfObject(&two), 1);
  // Searching for a null object finds the first string that has none.
  EXPECT_EQ(list.IndexOfObject(nullptr), 2);
  list.Exchange(0, 1);
  EXPECT_EQ(list.Objects(0), &two);
  // After the exchange the order is two, one, none; this move makes it one, none, two, and the
  // object has to follow to index 2.
  list.Move(0, 2);
  EXPECT_EQ(list.Objects(2), &two);
  list.SetObjects(2, &one);
  EXPECT_EQ(list.Objects(2), &one);
  list.SetSorted(true);  // sorting keeps each object with its string
  EXPECT_EQ(list.Objects(list.IndexOf("one")), &one);
  EXPECT_EQ(list.Objects(list.IndexOf("none")), nullptr);
}

TEST(StringListCopies, AddStringsAssignAndEquals) {
  int tag = 0;
  TStringList a, b;
  a.AddObject("x", &tag);
  a.Add("y");
  // The loop must stop at the count from before the call; one that followed the growing count
  // would not end.
  a.AddStrings(a);  // adding a list to itself doubles it
  EXPECT_EQ(itemsOf(a), (Items{"x", "y", "x", "y"}));
  EXPECT_EQ(a.Objects(2), &tag);

  b.Add("old");
  a.SetDelimiter(';');
  // Assign replaces the old content and takes over settings such as the delimiter along with the
  // strings.
  b.Assign(a);
  EXPECT_EQ(itemsOf(b), itemsOf(a));
  EXPECT_EQ(b.Delimiter(), ';');
  EXPECT_TRUE(a.Equals(b));
  b.Put(0, "X");
  EXPECT_FALSE(a.Equals(b));  // Equals is exact
  b.Delete(3);
  EXPECT_FALSE(a.Equals(b));
}

TEST(StringListCapacity, ReservesButNeverDropsItems) {
  TStringList list;
  list.SetCapacity(100);
  EXPECT_GE(list.Capacity(), 100);
  list.SetTextStr("a\nb");
  // A capacity below the count would cut off items, so it is refused.
  EXPECT_THROW(list.SetCapacity(1), EStringListError);
  EXPECT_EQ(list.Count(), 2);
}

TEST(StringListEvents, OneChangingAndOneChangePerChangeOrBatch) {
  TStringList list;
  std::vector<std::string> log;
  // The logged counts show when each event fires: OnChanging still sees the old count, OnChange
  // the new one.
  list.OnChanging = [&](TStringList& l) { log.push_back("changing " + std::to_string(l.Count())); };
  list.OnChange = [&](TStringList& l) { log.push_back("change " + std::to_string(l.Count())); };
  list.Add("a");
  EXPECT_EQ(log, (Items{"changing 0", "change 1"}));
  log.clear();
  list.BeginUpdate();
  list.Add("b");
  list.BeginUpdate();
  list.Add("c");
  // This closes only the inner batch, so no change event is due until the outer EndUpdate. Two
  // adds and a delete take the count from 1 to 2.
  list.EndUpdate();
  list.Delete(0);
  EXPECT_EQ(log, (Items{"changing 1"}));
  list.EndUpdate();
  EXPECT_EQ(log, (Items{"changing 1", "change 2"}));
  log.clear();
  list.SetTextStr("x\ny\nz");  // one batch, however many lines
  EXPECT_EQ(log, (Items{"changing 2", "change 3"}));
  log.clear();
  list.Clear();
  list.Clear();  // clearing an empty list is no change
  EXPECT_EQ(log, (Items{"changing 3", "change 0"}));
  list.EndUpdate();  // an unmatched EndUpdate is ignored
  EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(StringListEvents, HandlerMayChangeTheListAgain) {
  TStringList list;
  list.OnChange = [](TStringList& l) {
    // The delete fires OnChange again from within the handler, and the count test ends that
    // recursion. Adding "c" removes "a", and adding "d" removes "b".
    if (l.Count() > 2) l.Delete(0);
  };
  for (const char* s : {"a", "b", "c", "d"}) list.Add(s);
  EXPECT_EQ(itemsOf(list), (Items{"c", "d"}));
}

TEST(StringListFiles, SaveAndLoadWithCrLfAndBackslashes) {
  ScratchFolder dir;
  TStringList list;
  list.SetTextStr("one\ntwo");
  list.SaveToFile(dir.file("out.txt"));
  // Saving uses the list's line break after each line, so a text read with bare LF is written with
  // CR LF.
  EXPECT_EQ(readFile(dir.file("out.txt")), "one\r\ntwo\r\n");

  writeFile(dir.file("in.txt"), "a\nb\r\nc");
  TStringList back;
  back.LoadFromFile(dir.path() + "\\in.txt");
  EXPECT_EQ(itemsOf(back), (Items{"a", "b", "c"}));
  EXPECT_THROW(back.LoadFromFile(dir.file("missing.txt")), EFOpenError);
  EXPECT_EQ(back.Count(), 3);  // a failed load changes nothing
  EXPECT_THROW(list.SaveToFile(dir.file("no/such/folder.txt")), EFCreateError);
}

TEST(StringListStreams, LoadReadsFromThePositionAndSaveAppends) {
  TStringStream stream("skip|a\r\nb");
  // Skips the five characters of "skip|".
  stream.SetPosition(5);
  TStringList list;
  list.LoadFromStream(stream);
  EXPECT_EQ(itemsOf(list), (Items{"a", "b"}));
  // Loading has read to the end and left the position there, so the saved lines follow the
  // original text, whose last "b" had no line break.
  list.SaveToStream(stream);
  EXPECT_EQ(stream.DataString(), "skip|a\r\nba\r\nb\r\n");
}

}  // namespace
