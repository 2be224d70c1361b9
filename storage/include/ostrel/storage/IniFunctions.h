// Host functions on INI files: values, colours, comma text, numbered-key lists, inner lists,
// sections, and text files stored inside an INI file.
//
// Each call opens the file with TBigIniFile, does one thing and writes the file back only when
// that changed it. File names are used as given ("\" counts as a folder separator; relative names
// are relative to the current directory). A missing file reads as empty and is created by the
// first write that changes something; with an empty file name reads give their defaults and
// writes are dropped. Failures to read or write the file, and values that cannot be stored (a
// line break inside), raise IniError; the file then stays as it was.
//
// Storage conventions:
//   numbered-key list  "Count" = N, then the keys "1" ... "N" (other keys of the section stay)
//   inner list         V + "Count" = N, then V + "Line0" ... V + "Line<N-1>" (several lists
//                      share a section, each under its own variable name V)
//   stored file        section "Attachments": a numbered-key list of the stored names; section
//                      "Attachment_" + name: "OriginalFilename" (the path as given), "ID" (a new
//                      GUID at every store), "Content" (the file's bytes in Base64 on one line)
//                      and "Size" (their number). Sections stored without "Size" hold text
//                      lines ending in CR LF and come back as text, as they always did.
#pragma once

#include <cstdint>
#include <string>

#include "ostrel/storage/ColorText.h"
#include "ostrel/ui/Strings.h"

namespace ostrel::storage {

std::string iniReadString(const std::string& filename, const std::string& section, const std::string& variable,
                          const std::string& defaultValue);
// An empty variable name erases the whole section.
void iniWriteString(const std::string& filename, const std::string& section, const std::string& variable,
                    const std::string& Value);
std::int32_t iniReadInteger(const std::string& filename, const std::string& section, const std::string& variable,
                            std::int32_t Default);
void iniWriteInteger(const std::string& filename, const std::string& section, const std::string& variable,
                     std::int32_t Value);
bool iniReadBoolean(const std::string& filename, const std::string& section, const std::string& variable,
                    bool defaultValue);
void iniWriteBoolean(const std::string& filename, const std::string& section, const std::string& variable,
                     bool Value);
// Raises ConvertError for a value that is neither a colour name nor an integer.
TColor iniReadColor(const std::string& filename, const std::string& section, const std::string& variable,
                    TColor defaultValue);
void iniWriteColor(const std::string& filename, const std::string& section, const std::string& variable,
                   TColor Value);

// lst := the value read as comma text; a nil lst gets a new list (the script's).
void iniReadCSV(const std::string& filename, const std::string& section, const std::string& variable,
                ui::TStringList*& lst);
// One entry holding lst as comma text; nothing at all for a nil lst.
void iniWriteCSV(const std::string& filename, const std::string& section, const std::string& variable,
                 ui::TStringList*& lst);

// Appends the numbered-key list's items (Default for a missing numbered key). Raises
// std::invalid_argument for a nil lst.
void iniReadList(const std::string& filename, const std::string& section, const std::string& Default,
                 ui::TStringList*& lst);
// Stores Lst as the section's numbered-key list, deleting the previous list's keys; writing the
// list the section holds already leaves the file untouched. Raises std::invalid_argument for a
// nil Lst.
void iniWriteList(const std::string& filename, const std::string& section, ui::TStringList*& Lst);
void iniEraseSection(const std::string& filename, const std::string& section);

// Replaces lst by the inner list VarName of the section. Nothing when the file does not exist,
// lst is nil, or a name is empty; an absent count gives an empty list.
void iniReadInnerList(const std::string& iniFile, const std::string& SectionName, const std::string& VarName,
                      ui::TStringList*& lst);
// Stores lst as the inner list VarName. Nothing when the file does not exist (it is never
// created here), lst is nil, or a name is empty. Keys of a longer earlier list stay (readers stop
// at the count).
void iniWriteInnerList(const std::string& iniFile, const std::string& SectionName, const std::string& VarName,
                       ui::TStringList*& lst);

// Stores the file fname, byte for byte, in the existing INI file iniFile under its name part
// (replacing an earlier file of that name). Nothing when iniFile does not exist or fname does
// not. Raises IniError, changing nothing, for a name part holding "]", "=" or a line break.
void iniWriteTextFile(const std::string& iniFile, const std::string& fname);
// Writes the file stored under the name part fname to the file output: its exact bytes, or for
// a section of the older text form the text trimmed of surrounding blanks and control characters
// and ending in one CR LF. True when output was written; false, with output untouched, when
// iniFile does not exist or holds nothing under that name.
bool iniReadTextFile(const std::string& iniFile, const std::string& fname, const std::string& output);

}  // namespace ostrel::storage
