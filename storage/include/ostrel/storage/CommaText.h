// Comma text: a list of strings stored in one line.
//
// Written: the items joined by ",". An item holding a character with a code of 32 or less, a
// double quote or a comma is enclosed in double quotes, with each double quote inside doubled;
// other items, empty ones included, are written bare. A list of exactly one empty item is
// written as two double quotes, an empty list as empty text.
//
// Read: outside double quotes, items are separated by a comma or by characters with codes of
// 32 or less, and such whitespace around items is skipped. Two commas in a row give an empty
// item, and a comma that is the very last character gives a final empty item. An item that
// starts with a double quote runs to the matching closing quote (or to the end of the text) and
// may contain commas and whitespace; a doubled double quote inside it stands for one.
// Every list written this way reads back as the same list.
#pragma once

#include <string>
#include <string_view>

#include "ostrel/storage/StringList.h"

namespace ostrel::storage {

std::string joinCommaText(const StringList& items);

StringList splitCommaText(std::string_view text);

}  // namespace ostrel::storage
