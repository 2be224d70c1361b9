// CTD documents: text documents made of named sections, with properties, notes and bookmarks,
// kept as INI text.
//
// The kind of document is told by the extension, in any letter case:
//   ".ctd"   one zlib stream (level 9) of the INI text
//   ".stxt"  the INI text itself; changes are written back as plain text too
//   other    not a document: reads give nothing and nothing is ever written
// A document that does not exist reads as empty and is never created here: a new document is
// made by the script (an empty ".stxt" file, or a compressed INI file named ".ctd").
//
// Content:
//   [Sections]            numbered-key list of the section names, in order
//   [Section_<name>]      numbered-key list of that section's lines
//   [Properties]          any key=value; "Title", "Author", "Subject", ... describe the document
//   [Properties_Notes]    numbered-key list of the notes' lines
//   [Favorites]           numbered-key list of the bookmarks
//
// Every call works on a private copy in the temporary folder (see IniWorkingCopy) that is gone
// when it returns; a change replaces the document through a sibling and a rename, in its form.
// Failures (a document that cannot be read, is not a complete zlib stream or cannot be written, a
// line break inside a name or value) raise FileError or IniError and leave the document as it
// was.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ostrel/storage/StringList.h"
#include "ostrel/ui/Strings.h"

namespace ostrel::storage {

class TBigIniFile;

// A document's content as it was when opened, for reading: what the viewer shows. Nothing of it
// is ever written back.
class CtdReader {
public:
  // Opens `fname` (script path); a missing file or one of another kind is an empty document.
  // `caller` names the function in error messages.
  explicit CtdReader(const std::string& fname, const char* caller = "CtdReader");
  ~CtdReader();
  CtdReader(const CtdReader&) = delete;
  CtdReader& operator=(const CtdReader&) = delete;

  StringList SectionNames();
  // The lines of the section `name` (none when there is no such section).
  StringList Section(std::string_view name);
  // The value of the property `name` in "Properties" ("" when absent).
  std::string Property(std::string_view name);
  StringList Notes();
  StringList Bookmarks();

private:
  std::unique_ptr<TBigIniFile> ini_;
};

// Host functions. Those that fill `lst` append to it, and make a new list (the script's) for a
// nil one.
void CTDGetSectionList(const std::string& fname, ui::TStringList*& lst);
void CTDGetSection(const std::string& fname, const std::string& SectionName, ui::TStringList*& lst);
void CTDGetBookmarks(const std::string& fname, ui::TStringList*& lst);
// Adds the section at the end of "Sections" (a name already listed, in any letter case, keeps
// its place) and replaces its lines. Nothing for a nil SectionContent.
void CTDAddSection(const std::string& fname, const std::string& SectionName, ui::TStringList*& SectionContent);
// Removes the name from "Sections" and erases the section's lines. The document is written back
// even when the name was not there.
void CTDDeleteSection(const std::string& fname, const std::string& SectionName);
// The property's value; for the name "Properties_Notes" (any letter case) the notes, each line
// followed by CR LF.
std::string CTDReadProperty(const std::string& fname, const std::string& propName);
// Writes the property; for "Properties_Notes" the notes, split at CR LF, LF or CR. An empty
// property name erases all properties, as an empty key does in every INI write.
void CTDSetProperty(const std::string& fname, const std::string& PropName, const std::string& PropValue);
// Replaces the bookmarks. Nothing for a nil lst.
void CTDSetBookmarks(const std::string& fname, ui::TStringList*& lst);
// s without the formatting tags ("[B]", "[/H1]", "[BREAK]", ...; any letter case). Nothing else
// is touched.
std::string CTDStripTags(const std::string& s);

}  // namespace ostrel::storage
