#include "ostrel/storage/CommaText.h"

#include "ostrel/ui/Strings.h"

namespace ostrel::storage {

// The rules are the string list's own comma text; INI values use the very same form.

std::string joinCommaText(const StringList& items) {
  ui::TStringList list;
  for (const std::string& item : items) list.Add(item);
  return list.CommaText();
}

StringList splitCommaText(std::string_view text) {
  ui::TStringList list;
  list.SetCommaText(text);
  StringList items;
  items.reserve(static_cast<size_t>(list.Count()));
  for (int i = 0; i < list.Count(); ++i) items.push_back(list.Get(i));
  return items;
}

}  // namespace ostrel::storage
