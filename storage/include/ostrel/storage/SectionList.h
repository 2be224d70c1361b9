// The sections of an INI file in file order, with a lookup that resumes where the last one hit.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ostrel/storage/StringList.h"

namespace ostrel::storage {

// Section names as they stood between the brackets (never trimmed), each with its body: the
// entry lines in file order. Names compare without regard to ASCII letter case; duplicates are
// allowed here (the INI engine removes them at load). A body's address stays the same until its
// section is deleted or the list cleared, however many sections are added meanwhile.
class TSectionList {
public:
  TSectionList() = default;
  TSectionList(const TSectionList&) = delete;
  TSectionList& operator=(const TSectionList&) = delete;

  int Count() const { return static_cast<int>(items_.size()); }
  const std::string& Name(int index) const { return items_[static_cast<size_t>(index)].Name; }
  StringList& Body(int index) const { return *items_[static_cast<size_t>(index)].Body; }

  // The index of a section called `name`, or -1. The search starts at LastIndex, runs to the end
  // and wraps around to LastIndex - 1, so a run of lookups of one section, or of sections in file
  // order, costs one or a few comparisons each. A hit becomes the new LastIndex.
  int IndexOf(std::string_view name);

  // Appends a section with an empty body; returns its index.
  int Add(std::string name);
  void Delete(int index);
  // Deletes every section whose flag in `drop` (one per section) is set, keeping the order.
  void DeleteMarked(const std::vector<bool>& drop);
  void Clear();

  // Index of the last name IndexOf found; 0 at construction and after Clear.
  int LastIndex = 0;

private:
  struct Section {
    std::string Name;
    std::unique_ptr<StringList> Body;
  };
  std::vector<Section> items_;
};

}  // namespace ostrel::storage
