/*
 * Implements lists of strings with an object pointer beside each one, as a general layer and a
 * vector-backed one. TStrings builds text, delimited and name/value conversion, searching, moving
 * and file or stream transfer on primitives such as Get, Count, Insert, Delete and Clear.
 * TStringList keeps text and object together in items_ and adds a sorted mode, where Find's binary
 * search chooses the place of an added string. Its edits run between Changing and Changed, and
 * nested BeginUpdate and EndUpdate calls fold a batch into one pair of notifications.
 */
#include "ostrel/ui/Strings.h"

#include <algorithm>
#include <climits>

#include "ostrel/platform/Files.h"
#include "ostrel/ui/Streams.h"

namespace ostrel::ui {
namespace {

// Folds only A to Z. Bytes from 0x80 up pass unchanged, so UTF-8 sequences are never altered, and
// accented letters stay case-sensitive.
unsigned char lowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

int compareFolded(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Compared as unsigned, so bytes from 0x80 up sort after ASCII whether or not plain char is
    // signed.
    const unsigned char x = lowerAscii(static_cast<unsigned char>(a[i]));
    const unsigned char y = lowerAscii(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix the shorter string comes first: "ab" sorts before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareExact(std::string_view a, std::string_view b) {
  const int r = a.compare(b);
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// Control characters count as blank along with the space. The cast keeps bytes from 0x80 up from
// turning negative and passing as blank.
bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Holds change notifications back for the life of a batch of primitive operations.
class UpdateScope {
public:
  explicit UpdateScope(TStrings& list) : list_(list) { list_.BeginUpdate(); }
  // Runs on exceptions too, so a batch that fails midway still brings the update count back down.
  ~UpdateScope() { list_.EndUpdate(); }
  UpdateScope(const UpdateScope&) = delete;
  UpdateScope& operator=(const UpdateScope&) = delete;

private:
  TStrings& list_;
};

}  // namespace

// ----- TStrings -------------------------------------------------------------------------------------

void TStrings::IndexError(int index) {
  throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) IndexError(index);
}

// Default for lists that store no objects: a valid index yields null, a bad one throws.
void* TStrings::GetObject(int index) const {
  CheckIndex(index);
  return nullptr;
}

void TStrings::Put(int index, std::string s) {
  // Read before Delete, which takes the object away with the line. It also rejects a bad index
  // before the batch announces a change.
  void* object = GetObject(index);
  UpdateScope batch(*this);
  Delete(index);
  InsertObject(index, std::move(s), object);
}

void TStrings::PutObject(int index, void* /*object*/) { CheckIndex(index); }

void TStrings::InsertObject(int index, std::string s, void* object) {
  UpdateScope batch(*this);
  Insert(index, std::move(s));
  PutObject(index, object);
}

int TStrings::Add(std::string s) {
  const int index = Count();
  Insert(index, std::move(s));
  return index;
}

int TStrings::AddObject(std::string s, void* object) {
  const int index = Add(std::move(s));
  PutObject(index, object);
  return index;
}

void TStrings::AddStrings(const TStrings& strings) {
  // Copied first: `strings` may be this list, which grows while we add.
  const int n = strings.Count();
  std::vector<std::pair<std::string, void*>> copy;
  copy.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) copy.emplace_back(strings.Get(i), strings.GetObject(i));
  UpdateScope batch(*this);
  for (auto& [text, object] : copy) AddObject(std::move(text), object);
}

void TStrings::Assign(const TStrings& source) {
  // Without this, Clear would empty the source before it is read.
  if (&source == this) return;
  UpdateScope batch(*this);
  Clear();
  delimiter_ = source.delimiter_;
  quoteChar_ = source.quoteChar_;
  nameValueSeparator_ = source.nameValueSeparator_;
  AddStrings(source);
}

// Linear search for the first match. Equality is whatever CompareStrings says, so it can ignore
// case.
int TStrings::IndexOf(std::string_view s) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfName(std::string_view name) const {
  for (int i = 0, n = Count(); i < n; ++i) {
    const std::string line = Get(i);
    // Only the first separator splits the line: with '=', "a=b=c" has the name "a" and the value
    // "b=c". Lines without a separator are passed over.
    const size_t sep = line.find(nameValueSeparator_);
    if (sep != std::string::npos && CompareStrings(std::string_view(line).substr(0, sep), name) == 0) return i;
  }
  return -1;
}

int TStrings::IndexOfObject(const void* object) const {
  for (int i = 0, n = Count(); i < n; ++i)
    if (GetObject(i) == object) return i;
  return -1;
}

void TStrings::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  if (index1 == index2) return;
  UpdateScope batch(*this);
  // Both lines and both objects are read before the first write, which would otherwise overwrite
  // one of them.
  std::string s1 = Get(index1), s2 = Get(index2);
  void* o1 = GetObject(index1);
  void* o2 = GetObject(index2);
  Put(index1, std::move(s2));
  // Put keeps the object already at the index, so the objects have to be swapped separately.
  PutObject(index1, o2);
  Put(index2, std::move(s1));
  PutObject(index2, o1);
}

void TStrings::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  UpdateScope batch(*this);
  std::string s = Get(curIndex);
  void* object = GetObject(curIndex);
  Delete(curIndex);
  // newIndex is the final position, counted after the removal: in A B C D, Move(0, 2) leaves B C
  // D, then inserts A at 2 for B C A D.
  InsertObject(newIndex, std::move(s), object);
}

// Compares bytes exactly, whatever CompareStrings would accept, and ignores the objects.
bool TStrings::Equals(const TStrings& strings) const {
  const int n = Count();
  if (n != strings.Count()) return false;
  for (int i = 0; i < n; ++i)
    if (Get(i) != strings.Get(i)) return false;
  return true;
}

void TStrings::BeginUpdate() {
  // Called before the count rises, because TStringList::Changing stays silent once it is nonzero.
  // Only the outermost call gets here.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // An unmatched call does nothing, so the count cannot go negative.
  if (updateCount_ == 0) return;
  if (--updateCount_ == 0) SetUpdateState(false);
}

// The last line gets a break too. SetTextStr adds no empty line for a final break, so a list
// ending in an empty string keeps it on the way back.
std::string TStrings::Text() const {
  std::string text;
  for (int i = 0, n = Count(); i < n; ++i) {
    text += Get(i);
    text += lineBreak_;
  }
  return text;
}

// Accepts CR, LF and CRLF, even mixed: "a\r\n\nb" gives "a", "" and "b". The text must not be a
// view into this list's own strings, since Clear runs before it is read.
void TStrings::SetTextStr(std::string_view text) {
  UpdateScope batch(*this);
  Clear();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      Add(std::string(text.substr(pos)));
      break;
    }
    Add(std::string(text.substr(pos, end - pos)));
    pos = end + 1;
    // Steps over the LF of a CRLF pair, which would otherwise count as a second, empty line.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
}

// A null pointer is treated as empty text and clears the list.
void TStrings::SetText(const char* text) { SetTextStr(text ? std::string_view(text) : std::string_view()); }

std::string TStrings::DelimitedText() const { return JoinDelimited(delimiter_, quoteChar_); }

void TStrings::SetDelimitedText(std::string_view text) { SplitDelimited(text, delimiter_, quoteChar_); }

std::string TStrings::CommaText() const { return JoinDelimited(',', '"'); }

void TStrings::SetCommaText(std::string_view text) { SplitDelimited(text, ',', '"'); }

std::string TStrings::JoinDelimited(char delimiter, char quoteChar) const {
  const int n = Count();
  // A lone empty string would join to nothing, which reads back as an empty list. A pair of quotes
  // keeps the two apart.
  if (n == 1 && Get(0).empty()) return std::string(2, quoteChar);
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += delimiter;
    const std::string item = Get(i);
    const bool quote = std::any_of(item.begin(), item.end(),
                                   [&](char c) { return isBlank(c) || c == quoteChar || c == delimiter; });
    if (!quote) {
      out += item;
      continue;
    }
    out += quoteChar;
    for (char c : item) {
      // Quotes inside a quoted item are doubled: with '"', the item a"b is written "a""b", and
      // SplitDelimited undoes it.
      if (c == quoteChar) out += quoteChar;
      out += c;
    }
    out += quoteChar;
  }
  return out;
}

// Blanks end an unquoted item just as the delimiter does, so with ',' the text "a b,c" gives three
// items. Each turn of the loop consumes at least one character: part of an item, a quote or a
// delimiter.
void TStrings::SplitDelimited(std::string_view text, char delimiter, char quoteChar) {
  UpdateScope batch(*this);
  Clear();
  size_t p = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    while (p < n && isBlank(text[p])) ++p;
  };
  skipBlanks();
  while (p < n) {
    std::string item;
    if (text[p] == quoteChar) {
      ++p;
      // An item whose closing quote never comes runs to the end of the text.
      while (p < n) {
        if (text[p] == quoteChar) {
          if (p + 1 < n && text[p + 1] == quoteChar) {
            item += quoteChar;
            p += 2;
            continue;
          }
          ++p;
          break;
        }
        item += text[p++];
      }
    } else {
      // Standing on a delimiter, this takes no characters and yields an empty item, which is how
      // "a,,b" gives "a", "" and "b". A quote past the first character is kept as ordinary text.
      const size_t start = p;
      while (p < n && !isBlank(text[p]) && text[p] != delimiter) ++p;
      item.assign(text.substr(start, p - start));
    }
    Add(std::move(item));
    skipBlanks();
    if (p < n && text[p] == delimiter) {
      // A delimiter in last place is followed by one more empty item, which the loop would not
      // reach: "a," gives "a" and "".
      if (p + 1 == n) Add(std::string());
      ++p;
      skipBlanks();
    }
  }
}

std::string TStrings::Names(int index) const {
  std::string line = Get(index);
  const size_t sep = line.find(nameValueSeparator_);
  return sep == std::string::npos ? std::string() : line.substr(0, sep);
}

std::string TStrings::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

// An empty value removes the line, or does nothing if the name is absent. Otherwise the first line
// with that name is replaced, or a new one added.
void TStrings::SetValues(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string line(name);
  line += nameValueSeparator_;
  line += value;
  if (index < 0)
    Add(std::move(line));
  else
    ReplaceLine(index, std::move(line));
}

std::string TStrings::ValueFromIndex(int index) const {
  std::string line = Get(index);
  const size_t sep = line.find(nameValueSeparator_);
  return sep == std::string::npos ? std::string() : line.substr(sep + 1);
}

void TStrings::SetValueFromIndex(int index, std::string_view value) {
  CheckIndex(index);
  if (value.empty()) {
    Delete(index);
    return;
  }
  std::string line = Names(index);
  line += nameValueSeparator_;
  line += value;
  ReplaceLine(index, std::move(line));
}

// A separate step from Put because TStringList::Put refuses sorted lists; TStringList has its own
// version that can move the line.
void TStrings::ReplaceLine(int index, std::string s) { Put(index, std::move(s)); }

void TStrings::LoadFromFile(const std::string& fileName) {
  std::string bytes, error;
  // The file is read in full before SetTextStr clears the list, so a failed read leaves the old
  // lines in place.
  if (!platform::readWholeFile(fileName, bytes, error)) throw EFOpenError("Cannot open file \"" + fileName + "\": " + error);
  SetTextStr(bytes);
}

void TStrings::SaveToFile(const std::string& fileName) const {
  std::string error;
  if (!platform::replaceFileContents(fileName, Text(), error))
    throw EFCreateError("Cannot create file \"" + fileName + "\": " + error);
}

void TStrings::LoadFromStream(TStream& stream) {
  // Reads from the current position, not from the start. A position past the end counts as nothing
  // left.
  const std::int64_t available = std::max<std::int64_t>(0, stream.Size() - stream.Position());
  // ReadBuffer takes a 32-bit count, so a larger size would not survive the cast below.
  if (available > INT32_MAX) throw EReadError("Stream read error: text larger than 2 GiB");
  std::string bytes(static_cast<size_t>(available), '\0');
  stream.ReadBuffer(bytes, static_cast<std::int32_t>(available));
  SetTextStr(bytes);
}

void TStrings::SaveToStream(TStream& stream) const { stream.WriteBuffer(Text()); }

int TStrings::CompareStrings(std::string_view a, std::string_view b) const { return compareFolded(a, b); }

// ----- TStringList ----------------------------------------------------------------------------------

namespace {
[[noreturn]] void sortedListError() { throw EStringListError("Operation not allowed on sorted string list"); }
}  // namespace

// The handler runs from a copy: it may assign the event again (or clear it) while it runs.
void TStringList::Changing() {
  // Inside a batch nothing is reported here, as SetUpdateState has already announced it.
  if (UpdateCount() != 0 || !OnChanging) return;
  const auto handler = OnChanging;
  handler(*this);
}

void TStringList::Changed() {
  if (UpdateCount() != 0) return;
  // Runs even when no OnChange handler is set, and before it, so the handler sees its effects.
  ListChanged();
  if (!OnChange) return;
  const auto handler = OnChange;
  handler(*this);
}

void TStringList::SetUpdateState(bool updating) {
  // Runs while UpdateCount is still 0 (starting) or already back at 0 (ending), so the batch
  // reports exactly one OnChanging and one OnChange.
  if (updating)
    Changing();
  else
    Changed();
}

std::string TStringList::Get(int index) const { return At(index); }

const std::string& TStringList::At(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].text;
}

void* TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].object;
}

void TStringList::Put(int index, std::string s) {
  // Overwriting in place could break the order that Find relies on. ReplaceLine is the way to
  // change a line of a sorted list.
  if (sorted_) sortedListError();
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].text = std::move(s);
  Changed();
}

void TStringList::PutObject(int index, void* object) {
  CheckIndex(index);
  Changing();
  items_[static_cast<size_t>(index)].object = object;
  Changed();
}

void TStringList::Insert(int index, std::string s) { InsertObject(index, std::move(s), nullptr); }

void TStringList::InsertObject(int index, std::string s, void* object) {
  if (sorted_) sortedListError();
  // An index equal to Count is allowed and appends.
  if (index < 0 || index > Count()) IndexError(index);
  InsertItem(index, std::move(s), object);
}

// Shared by InsertObject and AddObject, and makes no sorted check: on a sorted list the caller
// must pass a position from SortedInsertPosition.
void TStringList::InsertItem(int index, std::string s, void* object) {
  // Indexes and counts are int, so the list may not outgrow INT_MAX.
  if (items_.size() >= static_cast<size_t>(INT_MAX)) throw EStringListError("List capacity out of bounds");
  Changing();
  items_.insert(items_.begin() + index, Item{std::move(s), object});
  Changed();
}

// Returns where s belongs. For an ignored duplicate it returns -1 and puts the index of the string
// already there in existing, which is otherwise left alone.
int TStringList::SortedInsertPosition(std::string_view s, int& existing) const {
  int index = 0;
  if (!Find(s, index)) return index;
  switch (duplicates_) {
    case dupIgnore:
      existing = index;
      return -1;
    case dupError:
      throw EStringListError("String list does not allow duplicates");
    case dupAccept:
      break;
  }
  // Find gives the first of equal strings, so an accepted duplicate goes in front of the older
  // ones.
  return index;
}

int TStringList::Add(std::string s) { return AddObject(std::move(s), nullptr); }

int TStringList::AddObject(std::string s, void* object) {
  int index = Count();
  // Duplicate rules apply only here, on sorted lists; an unsorted list appends whatever it is
  // given.
  if (sorted_) {
    int existing = -1;
    index = SortedInsertPosition(s, existing);
    // The list is unchanged and the new object is dropped; the caller gets the index of the string
    // already present.
    if (index < 0) return existing;
  }
  InsertItem(index, std::move(s), object);
  return index;
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  Changing();
  items_.erase(items_.begin() + index);
  Changed();
}

void TStringList::Clear() {
  // Clearing an empty list sends no notifications.
  if (items_.empty()) return;
  Changing();
  items_.clear();
  Changed();
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[static_cast<size_t>(index1)], items_[static_cast<size_t>(index2)]);
  Changed();
}

void TStringList::Move(int curIndex, int newIndex) {
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  if (curIndex == newIndex) return;
  // Checked before anything moves: taking the item out first would lose it on a sorted list.
  if (sorted_) sortedListError();
  Changing();
  auto first = items_.begin();
  // Rotates only the span between the two indexes, carrying text and object together. In A B C D,
  // Move(0, 2) turns A B C into B C A, and Move(3, 1) turns B C D into D B C.
  if (curIndex < newIndex)
    std::rotate(first + curIndex, first + curIndex + 1, first + newIndex + 1);
  else
    std::rotate(first + newIndex, first + curIndex, first + curIndex + 1);
  Changed();
}

void TStringList::ReplaceLine(int index, std::string s) {
  if (!sorted_) {
    Put(index, std::move(s));
    return;
  }
  // A sorted list cannot take a string in place: the new line goes where it sorts. A refused
  // duplicate is refused before the old line goes.
  void* object = GetObject(index);
  int found = 0;
  // A match with the line being replaced is no duplicate, since that line is about to go. When
  // case is ignored, "Key=1" can thus become "key=1".
  if (duplicates_ == dupError && Find(s, found) && CompareStrings(At(index), s) != 0)
    throw EStringListError("String list does not allow duplicates");
  UpdateScope batch(*this);
  Delete(index);
  AddObject(std::move(s), object);
}

int TStringList::IndexOf(std::string_view s) const {
  // Binary search needs sorted items; an unsorted list falls back on the linear scan.
  if (!sorted_) return TStrings::IndexOf(s);
  int index = 0;
  return Find(s, index) ? index : -1;
}

void TStringList::SetCapacity(int capacity) {
  // Also refuses negative values, as Count is at least 0. A capacity below the current one but not
  // below Count changes nothing, because reserve never shrinks.
  if (capacity < Count()) throw EStringListError("List capacity out of bounds (" + std::to_string(capacity) + ")");
  items_.reserve(static_cast<size_t>(capacity));
}

// The items must already be ordered by CompareStrings. On a miss, index still holds the place
// where s would go: looking for "b" in "a", "c" returns false with index 1.
bool TStringList::Find(std::string_view s, int& index) const {
  auto it = std::lower_bound(items_.begin(), items_.end(), s,
                             [this](const Item& item, std::string_view key) { return CompareStrings(item.text, key) < 0; });
  index = static_cast<int>(it - items_.begin());
  return it != items_.end() && CompareStrings(it->text, s) == 0;
}

void TStringList::SortItems() {
  // Stable, so strings that compare equal, such as "A" and "a" when case is ignored, keep their
  // relative order.
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const Item& a, const Item& b) { return CompareStrings(a.text, b.text) < 0; });
}

void TStringList::Sort() {
  if (items_.size() < 2) return;
  Changing();
  SortItems();
  Changed();
}

void TStringList::SetSorted(bool sorted) {
  if (sorted == sorted_) return;
  // The items are put in order before the flag is set, so handlers run by Sort never meet a list
  // marked sorted whose order is not yet there. Turning the flag off leaves the order as it is.
  if (sorted) Sort();
  sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
  if (caseSensitive == caseSensitive_) return;
  // Set before Sort, which compares through it. The order really differs: "B" comes before "a" by
  // exact bytes but after it when case is ignored.
  caseSensitive_ = caseSensitive;
  if (sorted_) Sort();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  return caseSensitive_ ? compareExact(a, b) : compareFolded(a, b);
}

}  // namespace ostrel::ui
