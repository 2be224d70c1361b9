/*
 * Edits string lists that reach it as pointers which may be null. Some functions pass the pointer
 * through required(), which turns null into a ScriptError naming function and parameter; others
 * ignore a null list.
 */
#include "ostrel/hostlib/ListFunctions.h"

#include <unordered_set>

#include "AsciiText.h"
#include "ostrel/hostlib/ScriptError.h"

namespace ostrel::hostlib {
namespace {

ui::TStringList& required(ui::TStringList* list, const char* function, const char* parameter) {
  if (!list) throw ScriptError(std::string(function) + ": the list " + parameter + " does not exist (nil)");
  return *list;
}

}  // namespace

void listCreate(ui::TStringList*& Lst) { Lst = new ui::TStringList; }

void listAppend(ui::TStringList*& FromList, ui::TStringList*& ToList) {
  if (FromList && ToList) FromList->AddStrings(*ToList);
}

void listCopy(ui::TStringList*& From, ui::TStringList*& ToLst) {
  ui::TStringList& source = required(From, "listCopy", "From");
  required(ToLst, "listCopy", "ToLst").AddStrings(source);
}

void listDelDuplicates(ui::TStringList*& TheList) {
  ui::TStringList& list = required(TheList, "listDelDuplicates", "TheList");
  // Of equal items the first stays, with its spelling: "a", "B", "A", "b" becomes "a", "B".
  std::unordered_set<std::string> seen;  // folded forms of the items kept so far
  list.BeginUpdate();
  try {
    for (int i = 0; i < list.Count();) {
      if (seen.insert(asciiLower(list.At(i))).second)
        ++i;
      else
        list.Delete(i);
    }
  } catch (...) {
    // Closes the update on the error path too, or the list would remain in its updating state.
    list.EndUpdate();
    throw;
  }
  list.EndUpdate();
}

void listReverse(ui::TStringList*& Lst) {
  if (!Lst) return;
  ui::TStringList& list = *Lst;
  list.BeginUpdate();
  for (int i = 0, j = list.Count() - 1; i < j; ++i, --j) list.Exchange(i, j);
  list.EndUpdate();
}

}  // namespace ostrel::hostlib
