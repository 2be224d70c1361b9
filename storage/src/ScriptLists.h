// Between the script's string lists and the lists the INI engine fills and takes.
#pragma once

#include "ostrel/storage/StringList.h"
#include "ostrel/ui/Strings.h"

namespace ostrel::storage {

inline StringList itemsOf(const ui::TStringList& list) {
  StringList items;
  items.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.At(i));
  return items;
}

enum class Fill { Append, Replace };

// One change notification for the whole batch.
inline void putItems(ui::TStringList& list, const StringList& items, Fill fill) {
  list.BeginUpdate();
  if (fill == Fill::Replace) list.Clear();
  for (const std::string& item : items) list.Add(item);
  list.EndUpdate();
}

}  // namespace ostrel::storage
