/*
 * Reads and writes single values, lists and whole text files inside INI files on behalf of
 * scripts. Calls share no state: each one that touches the file opens its own TBigIniFile. Writers
 * go through changeIni(), which applies one change and flushes it. Lists cross between the
 * script's ui::TStringList and the file as a plain StringList. A nil list is handled per function:
 * some raise, some do nothing, and iniReadCSV() makes a new one.
 */
#include "ostrel/storage/IniFunctions.h"

#include <stdexcept>

#include "ScriptLists.h"
#include "StoredFiles.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/BigIniFile.h"
#include "ostrel/storage/IniError.h"

namespace ostrel::storage {
namespace {

// Opens the file, applies `change` and writes the file back if that changed it. The flush is
// made here, not left to the destructor, so that a failure reaches the script.
template <class Change>
void changeIni(const std::string& filename, Change change) {
  TBigIniFile ini(filename);
  change(ini);
  ini.UpdateFile();
}

// Turns a nil list into an exception that names the script function and its parameter, so the
// caller goes on with a plain reference.
ui::TStringList& required(ui::TStringList* list, const char* function, const char* parameter) {
  if (list == nullptr) throw std::invalid_argument(std::string(function) + ": the list " + parameter + " does not exist (nil)");
  return *list;
}

// The inner list's keys are built from VarName; with an empty one they would shrink to a bare
// "Count" and "Line0" that any list in the section would share.
bool innerListNamed(const std::string& SectionName, const std::string& VarName) {
  return !SectionName.empty() && !VarName.empty();
}

}  // namespace

std::string iniReadString(const std::string& filename, const std::string& section, const std::string& variable,
                          const std::string& defaultValue) {
  return TBigIniFile(filename).ReadString(section, variable, defaultValue);
}

void iniWriteString(const std::string& filename, const std::string& section, const std::string& variable,
                    const std::string& Value) {
  changeIni(filename, [&](TBigIniFile& ini) { ini.WriteString(section, variable, Value); });
}

std::int32_t iniReadInteger(const std::string& filename, const std::string& section, const std::string& variable,
                            std::int32_t Default) {
  return TBigIniFile(filename).ReadInteger(section, variable, Default);
}

void iniWriteInteger(const std::string& filename, const std::string& section, const std::string& variable,
                     std::int32_t Value) {
  changeIni(filename, [&](TBigIniFile& ini) { ini.WriteInteger(section, variable, Value); });
}

bool iniReadBoolean(const std::string& filename, const std::string& section, const std::string& variable,
                    bool defaultValue) {
  return TBigIniFile(filename).ReadBool(section, variable, defaultValue);
}

void iniWriteBoolean(const std::string& filename, const std::string& section, const std::string& variable, bool Value) {
  changeIni(filename, [&](TBigIniFile& ini) { ini.WriteBool(section, variable, Value); });
}

TColor iniReadColor(const std::string& filename, const std::string& section, const std::string& variable,
                    TColor defaultValue) {
  return TBigIniFile(filename).ReadColor(section, variable, defaultValue);
}

void iniWriteColor(const std::string& filename, const std::string& section, const std::string& variable, TColor Value) {
  changeIni(filename, [&](TBigIniFile& ini) { ini.WriteColor(section, variable, Value); });
}

void iniReadCSV(const std::string& filename, const std::string& section, const std::string& variable,
                ui::TStringList*& lst) {
  StringList items;
  TBigIniFile(filename).ReadCSV(section, variable, items);
  // The list is made only after the read has succeeded, so an exception from reading leaves the
  // caller's pointer nil. A new list passes to the caller through the reference, and nothing here
  // deletes it.
  if (lst == nullptr) lst = new ui::TStringList;
  putItems(*lst, items, Fill::Replace);
}

void iniWriteCSV(const std::string& filename, const std::string& section, const std::string& variable,
                 ui::TStringList*& lst) {
  // A nil list ends the call before the file is opened, so the stored value stays; an empty list,
  // by contrast, is written.
  if (lst == nullptr) return;
  const StringList items = itemsOf(*lst);
  changeIni(filename, [&](TBigIniFile& ini) { ini.WriteCSV(section, variable, items); });
}

void iniReadList(const std::string& filename, const std::string& section, const std::string& Default,
                 ui::TStringList*& lst) {
  // Checked before the file is opened, so a nil list is reported whatever state the file is in.
  ui::TStringList& list = required(lst, "iniReadList", "lst");
  StringList items;
  TBigIniFile(filename).ReadList(section, items, Default);
  // Uses Fill::Append, where the CSV and inner list readers use Fill::Replace.
  putItems(list, items, Fill::Append);
}

void iniWriteList(const std::string& filename, const std::string& section, ui::TStringList*& Lst) {
  const StringList items = itemsOf(required(Lst, "iniWriteList", "Lst"));
  changeIni(filename, [&](TBigIniFile& ini) { ini.WriteList(section, items); });
}

void iniEraseSection(const std::string& filename, const std::string& section) {
  changeIni(filename, [&](TBigIniFile& ini) { ini.EraseSection(section); });
}

void iniReadInnerList(const std::string& iniFile, const std::string& SectionName, const std::string& VarName,
                      ui::TStringList*& lst) {
  // Nothing is reported in these cases, and the list keeps the items it had.
  if (!platform::isRegularFile(iniFile) || lst == nullptr || !innerListNamed(SectionName, VarName)) return;
  TBigIniFile ini(iniFile);
  // An inner list is a count and numbered lines: for VarName "Col", ColCount=2 announces ColLine0
  // and ColLine1. A missing count reads as -1, so the loop below does not run and the list is
  // filled from no items.
  const std::int32_t count = ini.ReadInteger(SectionName, VarName + "Count", -1);
  // Tested before the loop, so that a damaged count cannot drive a huge number of lookups and
  // stored strings.
  if (count > TBigIniFile::kMaxListItems)
    throw IniError("inner list \"" + VarName + "\" in section \"" + SectionName + "\" has too many items (" +
                   std::to_string(count) + ")");
  StringList items;
  for (std::int32_t i = 0; i < count; ++i) items.push_back(ini.ReadString(SectionName, VarName + "Line" + std::to_string(i), ""));
  putItems(*lst, items, Fill::Replace);
}

void iniWriteInnerList(const std::string& iniFile, const std::string& SectionName, const std::string& VarName,
                       ui::TStringList*& lst) {
  // Unlike the plain writers, this one needs the INI file to exist already.
  if (!platform::isRegularFile(iniFile) || lst == nullptr || !innerListNamed(SectionName, VarName)) return;
  const StringList items = itemsOf(*lst);
  changeIni(iniFile, [&](TBigIniFile& ini) {
    // The count is what bounds the reader. Lines left from a longer earlier list are not erased
    // here, but their numbers lie beyond the new count, so iniReadInnerList() does not reach them.
    ini.WriteInteger(SectionName, VarName + "Count", static_cast<std::int32_t>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) ini.WriteString(SectionName, VarName + "Line" + std::to_string(i), items[i]);
  });
}

void iniWriteTextFile(const std::string& iniFile, const std::string& fname) {
  if (!platform::isRegularFile(iniFile)) return;
  changeIni(iniFile, [&](TBigIniFile& ini) {
    const std::string source = platform::toNativePath(fname);
    // This leaves only the lambda: changeIni() still calls UpdateFile(), on an object that was not
    // changed.
    if (!platform::isRegularFile(source)) return;
    std::string bytes, error;
    if (!platform::readWholeFile(source, bytes, error)) throw IniError("iniWriteTextFile: cannot read " + error);
    // Stored under the name as the script wrote it, not the native path. iniReadTextFile() also
    // passes its `fname` unconverted, so both sides use the same spelling.
    storeFile(ini, fname, bytes, "iniWriteTextFile");
  });
}

bool iniReadTextFile(const std::string& iniFile, const std::string& fname, const std::string& output) {
  if (!platform::isRegularFile(iniFile)) return false;
  TBigIniFile ini(iniFile);
  return extractStoredFile(ini, fname, platform::toNativePath(output), "iniReadTextFile");
}

}  // namespace ostrel::storage
