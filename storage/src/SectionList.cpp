/*
 * Finds, adds and removes the named sections of an INI document, remembering the last section
 * found so that repeated lookups of one name end at once.
 */
#include "ostrel/storage/SectionList.h"

#include "AsciiText.h"

namespace ostrel::storage {

int TSectionList::IndexOf(std::string_view name) {
  const int count = Count();
  if (count == 0) return -1;
  // LastIndex can point past the end after deletions; the search then starts at the top.
  const int start = (LastIndex >= 0 && LastIndex < count) ? LastIndex : 0;
  for (int step = 0; step < count; ++step) {
    // The search wraps round: with 5 sections and LastIndex 3 it visits 3, 4, 0, 1, 2.
    const int index = (start + step) % count;
    if (sameTextAscii(Name(index), name)) {
      LastIndex = index;
      return index;
    }
  }
  return -1;
}

int TSectionList::Add(std::string name) {
  items_.push_back(Section{std::move(name), std::make_unique<StringList>()});
  return Count() - 1;
}

void TSectionList::Delete(int index) { items_.erase(items_.begin() + index); }

// Keeps the order of the survivors; `drop` needs one flag per section. With only the middle of
// three dropped, section 2 moves to slot 1 and the list shrinks to 2.
void TSectionList::DeleteMarked(const std::vector<bool>& drop) {
  size_t kept = 0;
  for (size_t i = 0; i < items_.size(); ++i)
    if (!drop[i]) {
      if (kept != i) items_[kept] = std::move(items_[i]);
      ++kept;
    }
  items_.resize(kept);
}

void TSectionList::Clear() {
  items_.clear();
  LastIndex = 0;
}

}  // namespace ostrel::storage
