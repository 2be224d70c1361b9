// TStrings and TStringList: the desktop class library's ordered lists of strings, each string with
// an optional object reference.
//
// Rules that keep these lists predictable:
//  - Searches (IndexOf, IndexOfName, Find, Values) compare without regard to ASCII letter case
//    unless a TStringList has CaseSensitive set; other bytes compare as they are. A case-insensitive
//    order folds ASCII letters to lower case, so "_" sorts before letters.
//  - Text joins the lines with LineBreak after every line, CR LF unless changed: script texts and
//    every text file the runtime writes use CR LF. Reading text splits at CR LF, LF or a lone CR; a
//    final line break does not add an empty line.
//  - Objects are opaque references: the list never owns, frees or looks at them.
//  - A bad index raises EStringListError "List index out of bounds (<index>)"; Insert, Put and
//    Move on a sorted TStringList raise "Operation not allowed on sorted string list"; adding a
//    duplicate to a sorted list with dupError raises "String list does not allow duplicates".
//    A refused operation changes nothing.
//  - File and stream errors are those of Streams.h (EFOpenError, EFCreateError, EReadError, ...).
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::ui {

class TStream;

class EStringListError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// What a sorted TStringList does with a string it already holds. The order is the script's.
enum TDuplicates : int { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStrings {
public:
  TStrings() = default;
  virtual ~TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  // --- primitives a concrete list provides -----------------------------------------------------
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void* GetObject(int index) const;
  virtual void Put(int index, std::string s);
  virtual void PutObject(int index, void* object);
  virtual void Insert(int index, std::string s) = 0;
  virtual void InsertObject(int index, std::string s, void* object);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;

  // --- operations built on the primitives ------------------------------------------------------
  // Adds at the end (a sorted list: at the string's place); returns the index it went to.
  virtual int Add(std::string s);
  virtual int AddObject(std::string s, void* object);
  void Append(std::string s) { Add(std::move(s)); }
  // Adds every string of `strings` with its object; adding a list to itself doubles it.
  void AddStrings(const TStrings& strings);
  // Replaces the content by that of `source`, with its Delimiter, QuoteChar and NameValueSeparator.
  void Assign(const TStrings& source);
  virtual int IndexOf(std::string_view s) const;
  // The first line "name<separator>..." whose name matches; lines without the separator never do.
  int IndexOfName(std::string_view name) const;
  int IndexOfObject(const void* object) const;
  virtual void Exchange(int index1, int index2);
  // Takes the string (and object) at `curIndex` out and puts it back at `newIndex`.
  virtual void Move(int curIndex, int newIndex);
  // The same strings in the same order, compared exactly (objects are not compared).
  bool Equals(const TStrings& strings) const;

  // Calls nest; change notifications are held back until the outermost EndUpdate.
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // --- properties --------------------------------------------------------------------------------
  std::string Strings(int index) const { return Get(index); }
  void SetStrings(int index, std::string s) { Put(index, std::move(s)); }
  void* Objects(int index) const { return GetObject(index); }
  void SetObjects(int index, void* object) { PutObject(index, object); }

  // Every line followed by LineBreak.
  std::string Text() const;
  // Replaces the content by the lines of `text` (see the rules at the top).
  void SetTextStr(std::string_view text);
  // The same two through C strings: SetText reads up to the first NUL byte.
  std::string GetText() const { return Text(); }
  void SetText(const char* text);
  const std::string& LineBreak() const { return lineBreak_; }
  void SetLineBreak(std::string lineBreak) { lineBreak_ = std::move(lineBreak); }

  // Delimited text. Written: items joined by Delimiter; an item holding a character of code 32 or
  // less, QuoteChar or Delimiter is enclosed in QuoteChar with each QuoteChar inside doubled; a list
  // of exactly one empty string is written as two QuoteChars. Read (the content is replaced):
  // outside quotes, items end at Delimiter or at a character of code 32 or less, and such
  // characters around items are skipped; two Delimiters in a row give an empty item, and so does a
  // Delimiter that ends the text; an item starting with QuoteChar runs to the matching closing
  // QuoteChar (or to the end), a doubled QuoteChar inside standing for one.
  std::string DelimitedText() const;
  void SetDelimitedText(std::string_view text);
  // DelimitedText with "," and '"', whatever Delimiter and QuoteChar are.
  std::string CommaText() const;
  void SetCommaText(std::string_view text);
  char Delimiter() const { return delimiter_; }
  void SetDelimiter(char c) { delimiter_ = c; }
  char QuoteChar() const { return quoteChar_; }
  void SetQuoteChar(char c) { quoteChar_ = c; }
  char NameValueSeparator() const { return nameValueSeparator_; }
  void SetNameValueSeparator(char c) { nameValueSeparator_ = c; }

  // The text before the first NameValueSeparator of line `index` ("" when it has none).
  std::string Names(int index) const;
  // The text after the separator of the line IndexOfName(name) finds; "" when there is none.
  std::string Values(std::string_view name) const;
  // A non-empty value replaces that line's value (or adds "name=value"); an empty one deletes it.
  void SetValues(std::string_view name, std::string_view value);
  // The text after the first separator of line `index` ("" when it has none).
  std::string ValueFromIndex(int index) const;
  // A non-empty value gives the line Names(index) + separator + value; an empty one deletes it.
  void SetValueFromIndex(int index, std::string_view value);

  virtual int Capacity() const { return Count(); }
  virtual void SetCapacity(int /*capacity*/) {}

  // --- files and streams -------------------------------------------------------------------------
  // Reads the whole file as Text (backslashes in the name are folder separators).
  void LoadFromFile(const std::string& fileName);
  // Writes Text; the old file is replaced only once the new content is completely written.
  void SaveToFile(const std::string& fileName) const;
  // Reads from the stream's position to its end as Text.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

protected:
  // 0 when equal, negative when `a` sorts first. The base compares without regard to ASCII case.
  virtual int CompareStrings(std::string_view a, std::string_view b) const;
  // Told when the outermost BeginUpdate starts (true) and when the matching EndUpdate ends (false).
  virtual void SetUpdateState(bool /*updating*/) {}
  // Gives line `index` the text `s` for SetValues and SetValueFromIndex (Put, unless the list
  // keeps an order of its own).
  virtual void ReplaceLine(int index, std::string s);
  [[noreturn]] static void IndexError(int index);
  void CheckIndex(int index) const;

private:
  std::string JoinDelimited(char delimiter, char quoteChar) const;
  void SplitDelimited(std::string_view text, char delimiter, char quoteChar);

  int updateCount_ = 0;
  char delimiter_ = ',';
  char quoteChar_ = '"';
  char nameValueSeparator_ = '=';
  std::string lineBreak_ = "\r\n";
};

class TStringList : public TStrings {
public:
  TStringList() = default;
  ~TStringList() override = default;

  int Count() const override { return static_cast<int>(items_.size()); }
  std::string Get(int index) const override;
  // The string at `index` without a copy; valid until the list changes.
  const std::string& At(int index) const;
  void* GetObject(int index) const override;
  void Put(int index, std::string s) override;
  void PutObject(int index, void* object) override;
  void Insert(int index, std::string s) override;
  void InsertObject(int index, std::string s, void* object) override;
  int Add(std::string s) override;
  int AddObject(std::string s, void* object) override;
  void Delete(int index) override;
  void Clear() override;
  // Swaps two entries. Like the desktop library this does not look at Sorted.
  void Exchange(int index1, int index2) override;
  void Move(int curIndex, int newIndex) override;
  // A sorted list is searched with Find.
  int IndexOf(std::string_view s) const override;
  int Capacity() const override { return static_cast<int>(items_.capacity()); }
  // Reserves room; a capacity below Count or above the largest list raises EStringListError.
  void SetCapacity(int capacity) override;

  // Binary search of a sorted list: true when `s` is found, `index` then being its first
  // occurrence; otherwise `index` is where `s` would be inserted.
  bool Find(std::string_view s, int& index) const;
  // Sorts by CompareStrings; equal strings keep their order.
  void Sort();

  bool Sorted() const { return sorted_; }
  // Turning Sorted on sorts the list.
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
  bool CaseSensitive() const { return caseSensitive_; }
  // A sorted list is sorted again by the new comparison.
  void SetCaseSensitive(bool caseSensitive);

  // Called before and after every change, except inside BeginUpdate/EndUpdate, which calls each
  // once for the whole batch. A handler may change the list again.
  std::function<void(TStringList& sender)> OnChanging;
  std::function<void(TStringList& sender)> OnChange;

protected:
  // Told after every change (once per batch), before OnChange: lists that a control shows keep
  // their control up to date through it, whatever a script assigns to OnChange.
  virtual void ListChanged() {}
  int CompareStrings(std::string_view a, std::string_view b) const override;
  void ReplaceLine(int index, std::string s) override;
  void SetUpdateState(bool updating) override;

private:
  struct Item {
    std::string text;
    void* object = nullptr;
  };

  void Changing();
  void Changed();
  void InsertItem(int index, std::string s, void* object);
  // Where a sorted list takes `s`, or -1 when dupIgnore drops it (its index in `existing`).
  int SortedInsertPosition(std::string_view s, int& existing) const;
  void SortItems();

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = dupIgnore;
};

}  // namespace ostrel::ui
