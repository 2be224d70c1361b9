// Host functions on string lists.
//
// A list parameter is the script's `var lst : TStringList`: a reference the function may read,
// change and (listCreate) replace. Lists created here belong to the caller (the script), which
// frees them; a list the reference held before is never freed here.
#pragma once

#include "ostrel/ui/Strings.h"

namespace ostrel::hostlib {

// Lst := a new empty list (what Lst referred to before is left alone).
void listCreate(ui::TStringList*& Lst);
// Adds every item of ToList, in order, at the end of FromList (the second list's items go into
// the first). Does nothing when either list is nil.
void listAppend(ui::TStringList*& FromList, ui::TStringList*& ToList);
// Adds every item of From, in order, at the end of ToLst (not cleared first). Raises ScriptError
// when either list is nil.
void listCopy(ui::TStringList*& From, ui::TStringList*& ToLst);
// Keeps the first occurrence of each item (compared without regard to ASCII case), in their
// first order. Raises ScriptError when the list is nil.
void listDelDuplicates(ui::TStringList*& TheList);
// The items in reverse order (objects travel with their strings); nothing for nil.
void listReverse(ui::TStringList*& Lst);

}  // namespace ostrel::hostlib
