// TBigIniFile: the one reader and writer of INI files.
//
// Use: construct on a path (the whole file is read into memory), read and write any number of
// times (answered from and applied to memory), call UpdateFile() to write the file back and learn
// whether that worked, destroy. The file is written only when the content really changed, so an
// untouched file keeps its modification time.
//
// File layout, as read:
//   - a line ends at LF, CR LF or a lone CR; the byte 0x1A ends the readable text;
//   - a leading UTF-8 byte-order mark is recognised and kept;
//   - a line that starts with "[" and ends with "]" is a section header; the name is everything
//     between them, untrimmed ("[ A ]" is the section " A ");
//   - every other non-empty line belongs, verbatim, to the body of the section above it. Its name
//     is the text before its first "=", its value the text after it; a line without "=" (a
//     comment, stray text) has no name and keeps its place;
//   - lines before the first header (the preamble) are kept as they are, blank ones included;
//   - a section name that occurs again (ignoring case) is dropped with its lines: the first
//     occurrence wins. This is not a change: the file is not rewritten for it.
// File layout, as written: the byte-order mark if the file had one, the preamble lines, then for
// each section that has lines "[name]", its lines and one empty line. Every line ends with CR LF;
// blank lines inside sections and sections without lines are not written. New sections go to the
// end of the file, new entries to the end of their section, a replaced entry keeps its place.
//
// Names of sections and keys compare without regard to ASCII letter case; whole lines compare
// exactly when deciding whether a write changed anything.
//
// Errors (all of type IniError unless said otherwise):
//   - Construction, SetFileName and LoadFile raise when an existing file cannot be read. A missing
//     file (or a folder of that name) is not an error: the INI is empty.
//   - A write raises, and changes nothing, when the line it would store reads back differently:
//     a key containing "=", a line break (CR or LF) or the byte 0x1A, or a key starting with "["
//     whose line would end with "]" (that line reads as a header); a value or a section name
//     containing a line break or 0x1A.
//   - UpdateFile() raises when the file cannot be written; UpdateFile(error) reports the same by
//     its result. The file is replaced through a temporary sibling, so a failed write leaves the
//     old file intact; the changes stay pending and a later flush tries again.
//   - ReadColor raises ConvertError for text that is neither a colour name nor an integer.
//   - The destructor flushes pending changes but never raises: a failure there is lost. Callers
//     that must know whether their changes reached the disk call UpdateFile before destruction.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ostrel/storage/ColorText.h"
#include "ostrel/storage/SectionList.h"
#include "ostrel/storage/StringList.h"

namespace ostrel::storage {

class TBigIniFile final {
public:
  // Numbered lists hold at most this many items: a "Count" or a numbered key of a damaged or
  // hostile file must not make ReadList allocate without bound. Far above any list the system
  // stores (a script's lines, an attached file's text lines).
  static constexpr int kMaxListItems = 1 << 24;

  // Loads `fileName` (see SetFileName).
  explicit TBigIniFile(std::string fileName);
  ~TBigIniFile();
  TBigIniFile(const TBigIniFile&) = delete;
  TBigIniFile& operator=(const TBigIniFile&) = delete;

  // The value of the first entry `ident` of `section`, else `defaultValue`.
  std::string ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue);
  // Replaces the first entry `ident` in place or appends it (creating the section at the end).
  // An empty `ident` erases the whole section instead, or, when section and value are empty too,
  // flushes like UpdateFile().
  void WriteString(std::string_view section, std::string_view ident, std::string_view value);
  // The value in integer syntax (IntegerText.h); `defaultValue` when absent, empty or not a
  // number.
  std::int32_t ReadInteger(std::string_view section, std::string_view ident, std::int32_t defaultValue);
  void WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);
  // ReadInteger(..., defaultValue ? 1 : 0) != 0: "1", "-1", "$FF" are true; "true" gives the default.
  bool ReadBool(std::string_view section, std::string_view ident, bool defaultValue);
  // Writes "1" or "0".
  void WriteBool(std::string_view section, std::string_view ident, bool value);
  // Appends the name of each line of the section ("" for a line without "=").
  void ReadSection(std::string_view section, StringList& strings);
  // Replaces `strings` by all section names, sections without lines included.
  void ReadSections(StringList& strings);
  // Appends the section's lines verbatim.
  void ReadSectionValues(std::string_view section, StringList& strings);
  void EraseSection(std::string_view section);
  // Deletes the first entry `ident`. A missing section is created empty in memory, which the
  // file never shows (sections without lines are not written).
  void DeleteKey(std::string_view section, std::string_view ident);
  // Appends the content as the file would hold it (without the byte-order mark): the preamble,
  // then each section with lines as its header, its lines and an empty string.
  void ReadAll(StringList& strings);
  // Writes the file back if something changed; raises IniError when that fails.
  void UpdateFile();
  // The same, reporting a failure through the result and `error` instead.
  bool UpdateFile(std::string& error) noexcept;
  // Reads `fileName` and appends its sections to the content, then drops repeated section names
  // (first wins). The byte-order mark and preamble are taken only into an empty content.
  // Does not change FileName or Modified.
  void LoadFile(const std::string& fileName);
  // A colour name or integer text; the text of `defaultValue` when absent. Raises ConvertError
  // ("\"<text>\" is an invalid integer") for anything else.
  TColor ReadColor(std::string_view section, std::string_view ident, TColor defaultValue);
  // Writes the colour's name, or "$" and 8 upper-case hex digits.
  void WriteColor(std::string_view section, std::string_view ident, TColor value);

  // Flushes the current file, then empties the content and loads `fileName` (if not empty).
  // When the flush raises, nothing is switched. When the load raises, the instance is left
  // empty with no file name, so nothing can overwrite the file it failed to read.
  void SetFileName(std::string fileName);
  // Empties the content (sections, preamble, byte-order mark). Not a change by itself.
  void ClearSections();
  // Looks the section up starting at the section found last, wrapping around. When it is absent
  // and `createSection` is set, appends it empty. `body` receives the section's lines (nullptr
  // when absent and not created); the result is the index of the first line named `ident` in it,
  // or -1. `body` stays valid until the section is erased or the content cleared.
  int FindItem(std::string_view section, std::string_view ident, bool createSection, StringList*& body);
  // Replaces `list` by the value read as comma text (CommaText.h).
  void ReadCSV(std::string_view section, std::string_view ident, StringList& list);
  void WriteCSV(std::string_view section, std::string_view ident, const StringList& list);
  // Numbered-key list: appends the values of the keys "1" ... "N", N being "Count" (0 when
  // absent) but no higher than the highest numbered key present; a missing key below that gives
  // `defaultValue`. Raises IniError when that would be more than kMaxListItems items.
  void ReadList(std::string_view section, StringList& list, std::string_view defaultValue);
  // The same list as lines of one text (a script's source), at a cost in proportion to the keys
  // present rather than to the highest number: a run of k missing keys is one entry of k - 1 LF
  // characters. With an LF after every entry, the entries make the text that the lines of
  // ReadList(section, list, "") make.
  void ReadListLines(std::string_view section, StringList& lines);
  // Writes "Count" (in place, or appended) and the keys "1" ... "N" at the end of the section,
  // after deleting the numbered keys of the previous list; other lines stay. Writing back the
  // list the section already holds is not a change. Raises IniError, changing nothing, when an
  // item cannot be stored or the list has more than kMaxListItems items.
  void WriteList(std::string_view section, const StringList& list);

  const std::string& FileName() const { return fileName_; }
  bool Modified() const { return modified_; }
  // Index of the section FindItem found last (where its next search starts).
  int PrevSectionIndex() const { return prevSectionIndex_; }

private:
  // The numbered keys 1 ... min(Count, kMaxListItems) of the section present: number and the
  // index of its first line in `body`, in ascending number. Raises IniError past kMaxListItems.
  std::vector<std::pair<int, size_t>> ListKeys(std::string_view section, const StringList*& body);
  void MergeDuplicateSections();
  std::string FileText() const;

  std::string fileName_;
  bool modified_ = false;
  TSectionList sectionList_;
  int prevSectionIndex_ = 0;
  bool hasByteOrderMark_ = false;
  StringList preamble_;
};

}  // namespace ostrel::storage
