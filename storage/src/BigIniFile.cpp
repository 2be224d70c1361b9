// The rules that keep this file correct:
//  1. Every operation that changes a line, adds or removes one, or erases a section sets
//     modified_; nothing else does. Loading (duplicate sections dropped included) does not.
//  2. A write validates everything it will store before it touches the content, so a refused
//     write leaves no trace.
//  3. A line is stored only if reading the written file gives that same line back in the same
//     section (see storableProblem); the layout written is the layout read.
#include "ostrel/storage/BigIniFile.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "AsciiText.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/CommaText.h"
#include "ostrel/storage/IniError.h"
#include "ostrel/storage/IntegerText.h"

namespace ostrel::storage {
namespace {

// Stripped before parsing, so that a first line "[a]" behind it still reads as a header, and
// remembered in hasByteOrderMark_ for FileText to put back.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// LoadFile ignores everything from the first such byte on, so a stored line must not hold one.
constexpr char kEndOfText = '\x1A';
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kCountKey = "Count";

// The length test keeps front() and back() off an empty line. "[]" is a header with an empty name;
// nothing is trimmed, so "[a] " is not a header.
bool isHeader(std::string_view line) { return line.size() >= 2 && line.front() == '[' && line.back() == ']'; }

// The name of an entry line: the text before its first "=". A line without "=" has none.
std::optional<std::string_view> entryName(std::string_view line) {
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return line.substr(0, eq);
}

// Meant for lines that have an "=": "a=b=c" gives "b=c". Without one, npos + 1 wraps to 0 and the
// whole line comes back.
std::string_view entryValue(std::string_view line) { return line.substr(line.find('=') + 1); }

// The first line of a duplicated key wins. Lines without "=" are passed over, even when their
// whole text equals ident.
int indexOfKey(const StringList& body, std::string_view ident) {
  for (size_t i = 0; i < body.size(); ++i) {
    const auto name = entryName(body[i]);
    if (name && sameTextAscii(*name, ident)) return static_cast<int>(i);
  }
  return -1;
}

// The number a key of a numbered list stands for: the plain decimal text of 1 ... 2^31-1, as
// WriteList writes it. "01" or " 1" name no list item (they never match the key "1").
std::optional<int> listKeyNumber(std::string_view line) {
  const auto name = entryName(line);
  if (!name || name->empty() || name->front() < '1' || name->front() > '9') return std::nullopt;
  int number = 0;
  const auto [end, ec] = std::from_chars(name->data(), name->data() + name->size(), number);
  // Both tests are needed: a number too large for int sets ec, while "12a" converts to 12 and
  // stops short of the end.
  if (ec != std::errc() || end != name->data() + name->size()) return std::nullopt;
  return number;
}

// The wording for the error message, empty when the text holds neither. A lone CR or LF counts
// too, because LoadFile ends a line at either.
std::string_view lineBreakOrEndOfText(std::string_view text) {
  if (text.find_first_of("\r\n") != std::string_view::npos) return "a line break";
  if (text.find(kEndOfText) != std::string_view::npos) return "the end-of-text byte 0x1A";
  return {};
}

// Why the line `ident` = `value` in `section` would read back differently, or "" when it would not.
std::string storableProblem(std::string_view section, std::string_view ident, std::string_view value) {
  if (auto what = lineBreakOrEndOfText(section); !what.empty())
    return "INI section name \"" + std::string(section) + "\" cannot be stored: it contains " + std::string(what);
  auto key = [&] { return "INI key \"" + std::string(ident) + "\" in section \"" + std::string(section) + "\""; };
  if (ident.find('=') != std::string_view::npos) return key() + " cannot be stored: it contains \"=\"";
  if (auto what = lineBreakOrEndOfText(ident); !what.empty())
    return key() + " cannot be stored: it contains " + std::string(what);
  if (auto what = lineBreakOrEndOfText(value); !what.empty())
    return "the value of " + key() + " cannot be stored: it contains " + std::string(what);
  // Key "[a" with value "b]" would make the line "[a=b]", which isHeader accepts; an empty value
  // leaves "[a=", which it does not. front() needs a non-empty ident: WriteString handles an empty
  // one earlier, and WriteList passes numbers and "Count".
  if (ident.front() == '[' && !value.empty() && value.back() == ']')
    return key() + " cannot be stored with a value ending in \"]\": the line would read as a section header";
  return {};
}

void checkStorable(std::string_view section, std::string_view ident, std::string_view value) {
  if (std::string problem = storableProblem(section, ident, value); !problem.empty()) throw IniError(problem);
}

}  // namespace

TBigIniFile::TBigIniFile(std::string fileName) { SetFileName(std::move(fileName)); }

// Saves pending changes through the overload that cannot throw, so a failure here goes unreported.
// A caller that must know calls UpdateFile() before the object goes away.
TBigIniFile::~TBigIniFile() {
  std::string ignored;
  UpdateFile(ignored);
}

void TBigIniFile::SetFileName(std::string fileName) {
  // Pending changes belong to the old file and are saved first. If that raises, the old name and
  // content are still in place.
  UpdateFile();
  ClearSections();
  fileName_ = std::move(fileName);
  modified_ = false;
  if (fileName_.empty()) return;
  try {
    LoadFile(fileName_);
  } catch (...) {
    // Without a name UpdateFile writes nothing, so a file that could not be read is not
    // overwritten later by the empty content held here.
    fileName_.clear();
    throw;
  }
  modified_ = false;
}

void TBigIniFile::ClearSections() {
  sectionList_.Clear();
  preamble_.clear();
  hasByteOrderMark_ = false;
  prevSectionIndex_ = 0;
}

void TBigIniFile::LoadFile(const std::string& fileName) {
  prevSectionIndex_ = 0;
  // A missing file leaves the content empty but keeps the name, so the first change saved creates
  // it.
  if (!platform::isRegularFile(fileName)) return;
  std::string bytes, error;
  bool read = false;
  try {
    read = platform::readWholeFile(fileName, bytes, error);
  } catch (const std::exception& e) {
    error = fileName + ": " + e.what();
  }
  if (!read) throw IniError("cannot read " + error);

  std::string_view text = bytes;
  const bool byteOrderMark = text.starts_with(kByteOrderMark);
  if (byteOrderMark) text.remove_prefix(kByteOrderMark.size());
  if (const size_t stop = text.find(kEndOfText); stop != std::string_view::npos) text = text.substr(0, stop);

  // Text before the first header is taken only when nothing is held yet. Otherwise it would be
  // mixed into the opening lines of the content already loaded.
  const bool takePreamble = sectionList_.Count() == 0 && preamble_.empty() && !hasByteOrderMark_;
  if (takePreamble) hasByteOrderMark_ = byteOrderMark;
  StringList* body = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = std::min(text.find_first_of("\r\n", pos), text.size());
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    // CR LF is one line end, not two; a second LF after it would start an empty line. On a last
    // line without a line end, pos passes text.size() and the loop stops.
    if (end < text.size() && text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;

    if (isHeader(line)) {
      body = &sectionList_.Body(sectionList_.Add(std::string(line.substr(1, line.size() - 2))));
    } else if (body) {
      // Blank lines inside sections are not kept, since FileText writes one after each section
      // itself. Blank lines in the preamble are kept.
      if (!line.empty()) body->emplace_back(line);
    } else if (takePreamble) {
      preamble_.emplace_back(line);
    }
  }
  MergeDuplicateSections();
}

// The first section of a name stays and later ones are dropped with their lines; nothing is
// joined. Names are lowered so that "A" and "a" count as one, as FindItem compares them.
void TBigIniFile::MergeDuplicateSections() {
  const int count = sectionList_.Count();
  if (count < 2) return;
  std::unordered_set<std::string> seen;
  std::vector<bool> drop(static_cast<size_t>(count), false);
  bool any = false;
  for (int i = 0; i < count; ++i) {
    if (!seen.insert(lowerAscii(sectionList_.Name(i))).second) drop[static_cast<size_t>(i)] = any = true;
  }
  if (any) sectionList_.DeleteMarked(drop);
}

// Returns the line index of ident, or -1. body tells the two kinds of miss apart: it is null when
// the section is absent, and set when only the key is. With createSection a missing section is
// added and body is never null; modified_ stays as it was, because FileText leaves empty sections
// out.
int TBigIniFile::FindItem(std::string_view section, std::string_view ident, bool createSection, StringList*& body) {
  body = nullptr;
  const int count = sectionList_.Count();
  bool found = false;
  if (count > 0) {
    if (prevSectionIndex_ < 0 || prevSectionIndex_ >= count) prevSectionIndex_ = 0;
    // The search begins at the section used last and ends at the one before it, so each is
    // compared once. With 4 sections and a start at 2 the order is 2, 3, 0, 1, and stop is 1.
    const int stop = prevSectionIndex_ > 0 ? prevSectionIndex_ - 1 : count - 1;
    for (;;) {
      if (sameTextAscii(sectionList_.Name(prevSectionIndex_), section)) {
        found = true;
        break;
      }
      if (prevSectionIndex_ == stop) break;
      prevSectionIndex_ = (prevSectionIndex_ + 1) % count;
    }
  }
  if (!found) {
    if (createSection) {
      prevSectionIndex_ = sectionList_.Add(std::string(section));
      body = &sectionList_.Body(prevSectionIndex_);
    }
    return -1;
  }
  body = &sectionList_.Body(prevSectionIndex_);
  return indexOfKey(*body, ident);
}

std::string TBigIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view defaultValue) {
  StringList* body = nullptr;
  const int index = FindItem(section, ident, false, body);
  if (index < 0) return std::string(defaultValue);
  return std::string(entryValue((*body)[static_cast<size_t>(index)]));
}

void TBigIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
  if (ident.empty()) {
    // An empty key is a command: with section and value empty too it saves the file, otherwise it
    // erases the section, whatever the value.
    if (section.empty() && value.empty())
      UpdateFile();
    else
      EraseSection(section);
    return;
  }
  // Has to come before FindItem, which adds a missing section and would leave it behind after a
  // refusal.
  checkStorable(section, ident, value);
  std::string line;
  line.reserve(ident.size() + 1 + value.size());
  line.append(ident).append("=").append(value);
  StringList* body = nullptr;
  const int index = FindItem(section, ident, true, body);
  if (index < 0) {
    body->push_back(std::move(line));
    modified_ = true;
  } else if (std::string& old = (*body)[static_cast<size_t>(index)]; old != line) {
    // The whole line is compared and replaced, key included, so writing "key" over "Key" with the
    // same value is a change and takes the new spelling.
    old = std::move(line);
    modified_ = true;
  }
}

// An absent key, an empty value and text that is no integer, such as "12 ", all give the default.
// "$10" reads as 16.
std::int32_t TBigIniFile::ReadInteger(std::string_view section, std::string_view ident, std::int32_t defaultValue) {
  return parseIntegerText(ReadString(section, ident, "")).value_or(defaultValue);
}

void TBigIniFile::WriteInteger(std::string_view section, std::string_view ident, std::int32_t value) {
  WriteString(section, ident, std::to_string(value));
}

// Any integer but 0 is true, so "2" is true, while the word "true" is no integer and gives the
// default.
bool TBigIniFile::ReadBool(std::string_view section, std::string_view ident, bool defaultValue) {
  return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TBigIniFile::WriteBool(std::string_view section, std::string_view ident, bool value) {
  WriteString(section, ident, value ? "1" : "0");
}

TColor TBigIniFile::ReadColor(std::string_view section, std::string_view ident, TColor defaultValue) {
  // The default stands in only for an absent key. Text that is present but does not convert
  // raises, unlike in ReadInteger.
  const std::string text = ReadString(section, ident, colorToText(defaultValue));
  if (auto value = colorFromText(text)) return *value;
  throw ConvertError(invalidIntegerMessage(text));
}

void TBigIniFile::WriteColor(std::string_view section, std::string_view ident, TColor value) {
  WriteString(section, ident, colorToText(value));
}

// Appends one name per line, "" for a line without "=", so the names match the lines of
// ReadSectionValues one for one.
void TBigIniFile::ReadSection(std::string_view section, StringList& strings) {
  const int index = sectionList_.IndexOf(section);
  if (index < 0) return;
  for (const std::string& line : sectionList_.Body(index)) strings.emplace_back(entryName(line).value_or(""));
}

void TBigIniFile::ReadSections(StringList& strings) {
  strings.clear();
  for (int i = 0; i < sectionList_.Count(); ++i) strings.push_back(sectionList_.Name(i));
}

void TBigIniFile::ReadSectionValues(std::string_view section, StringList& strings) {
  const int index = sectionList_.IndexOf(section);
  if (index < 0) return;
  const StringList& body = sectionList_.Body(index);
  strings.insert(strings.end(), body.begin(), body.end());
}

void TBigIniFile::EraseSection(std::string_view section) {
  const int index = sectionList_.IndexOf(section);
  if (index < 0) return;
  sectionList_.Delete(index);
  // IndexOf left LastIndex at the deleted position, which is past the end if that was the last
  // section. prevSectionIndex_ is a separate cursor, used by FindItem, and is brought back into
  // range below.
  sectionList_.LastIndex = 0;
  modified_ = true;
  if (prevSectionIndex_ >= sectionList_.Count()) prevSectionIndex_ = 0;
}

// Removes only the first line of that key. A duplicate further down then becomes the one
// ReadString finds.
void TBigIniFile::DeleteKey(std::string_view section, std::string_view ident) {
  StringList* body = nullptr;
  const int index = FindItem(section, ident, true, body);
  if (index < 0) return;
  body->erase(body->begin() + index);
  modified_ = true;
}

// Appends the lines in the layout FileText writes, without the byte order mark, each section
// followed by an empty string.
void TBigIniFile::ReadAll(StringList& strings) {
  strings.insert(strings.end(), preamble_.begin(), preamble_.end());
  for (int i = 0; i < sectionList_.Count(); ++i) {
    const StringList& body = sectionList_.Body(i);
    if (body.empty()) continue;
    strings.push_back("[" + sectionList_.Name(i) + "]");
    strings.insert(strings.end(), body.begin(), body.end());
    strings.emplace_back();
  }
}

std::string TBigIniFile::FileText() const {
  std::string text;
  if (hasByteOrderMark_) text += kByteOrderMark;
  auto addLine = [&text](std::string_view line) { text.append(line).append(kLineEnd); };
  for (const std::string& line : preamble_) addLine(line);
  for (int i = 0; i < sectionList_.Count(); ++i) {
    const StringList& body = sectionList_.Body(i);
    // A section without entries is not written, so its header disappears from the file at the next
    // save.
    if (body.empty()) continue;
    text.append("[").append(sectionList_.Name(i)).append("]").append(kLineEnd);
    for (const std::string& line : body) addLine(line);
    text.append(kLineEnd);
  }
  return text;
}

// On failure modified_ stays set, so a later call tries again.
bool TBigIniFile::UpdateFile(std::string& error) noexcept {
  if (modified_ && !fileName_.empty()) {
    try {
      std::string reason;
      if (!platform::replaceFileContents(fileName_, FileText(), reason)) {
        error = "cannot write " + reason;
        return false;
      }
    } catch (const std::exception& e) {
      // Out of memory while building the text: the old file is untouched, the changes pending.
      try {
        error = std::string("cannot write ") + fileName_ + ": " + e.what();
      } catch (...) {
        error.clear();
      }
      return false;
    }
  }
  // Also reached with an empty file name, where the changes stay in memory but no longer count as
  // pending.
  modified_ = false;
  return true;
}

void TBigIniFile::UpdateFile() {
  std::string error;
  if (!UpdateFile(error)) throw IniError(error);
}

void TBigIniFile::ReadCSV(std::string_view section, std::string_view ident, StringList& list) {
  list = splitCommaText(ReadString(section, ident, ""));
}

void TBigIniFile::WriteCSV(std::string_view section, std::string_view ident, const StringList& list) {
  WriteString(section, ident, joinCommaText(list));
}

// Gives pairs of item number and line index in body, sorted by number, for the numbers 1 to
// "Count" that are present. With the lines "Count=3", "3=c", "1=a", "1=x" the result is (1, 2),
// (3, 1). body is null when there is no list, and the indexes hold only until the section changes.
std::vector<std::pair<int, size_t>> TBigIniFile::ListKeys(std::string_view section, const StringList*& body) {
  std::vector<std::pair<int, size_t>> keys;
  const int count = ReadInteger(section, kCountKey, 0);
  body = nullptr;
  if (count <= 0) return keys;
  StringList* found = nullptr;
  FindItem(section, kCountKey, false, found);
  if (!found) return keys;
  body = found;

  // One pass instead of a key lookup per item: the first line of each number, as ReadString
  // would find it.
  std::unordered_set<int> seen;
  for (size_t i = 0; i < body->size(); ++i) {
    const auto number = listKeyNumber((*body)[i]);
    if (number && *number <= count && seen.insert(*number).second) keys.emplace_back(*number, i);
  }
  std::sort(keys.begin(), keys.end());
  // The limit applies to the highest number present, not to "Count", because ReadList fills every
  // gap below that number with an item.
  if (!keys.empty() && keys.back().first > kMaxListItems)
    throw IniError("INI list in section \"" + std::string(section) + "\" has too many items (" +
                   std::to_string(keys.back().first) + ", at most " + std::to_string(kMaxListItems) + ")");
  return keys;
}

void TBigIniFile::ReadList(std::string_view section, StringList& list, std::string_view defaultValue) {
  const StringList* body = nullptr;
  const auto keys = ListKeys(section, body);
  // Up to the highest number present, beyond which every item would be a default.
  if (keys.empty()) return;
  list.reserve(list.size() + static_cast<size_t>(keys.back().first));
  int next = 1;
  for (const auto& [number, line] : keys) {
    // Fills the gap before this number: keys 1 and 3 with the values "a" and "c" and the default
    // "-" give "a", "-", "c".
    for (; next < number; ++next) list.emplace_back(defaultValue);
    list.emplace_back(entryValue((*body)[line]));
    ++next;
  }
}

void TBigIniFile::ReadListLines(std::string_view section, StringList& lines) {
  const StringList* body = nullptr;
  const auto keys = ListKeys(section, body);
  int next = 1;
  for (const auto& [number, line] : keys) {
    // A gap becomes one entry, not one per missing number. For keys 1 and 5, next is 2 and the
    // entry is two line feeds, which make three blank lines once the entries are joined by line
    // feeds.
    if (number > next) lines.emplace_back(static_cast<size_t>(number - next - 1), '\n');
    lines.emplace_back(entryValue((*body)[line]));
    next = number + 1;
  }
}

void TBigIniFile::WriteList(std::string_view section, const StringList& list) {
  // The same limit as in ListKeys, so a list stored here is not refused when read.
  if (list.size() > static_cast<size_t>(kMaxListItems))
    throw IniError("INI list in section \"" + std::string(section) + "\" has too many items (" +
                   std::to_string(list.size()) + ", at most " + std::to_string(kMaxListItems) + ")");
  for (size_t i = 0; i < list.size(); ++i) checkStorable(section, std::to_string(i + 1), list[i]);
  // The loop above does not run for an empty list; this still checks the section name before
  // anything is changed.
  checkStorable(section, kCountKey, "");

  StringList before;
  ReadSectionValues(section, before);
  // Both the old lines and the old count must be read before WriteInteger replaces "Count".
  const int oldCount = ReadInteger(section, kCountKey, 0);
  const int newCount = static_cast<int>(list.size());
  WriteInteger(section, kCountKey, newCount);
  // Taken after "Count" is written: when the count changed, or earlier changes are pending, the
  // flag is already set and the comparison at the end must not clear it.
  const bool wasModified = modified_;
  StringList* body = nullptr;
  FindItem(section, kCountKey, true, body);

  // Delete the keys 1 ... oldCount of the previous list: the first line of each, as DeleteKey
  // would. Only keys that are present can be deleted, so a huge old "Count" costs nothing extra.
  if (oldCount > 0) {
    std::unordered_set<int> deleted;
    size_t kept = 0;
    for (size_t i = 0; i < body->size(); ++i) {
      const auto number = listKeyNumber((*body)[i]);
      if (number && *number <= oldCount && deleted.insert(*number).second) continue;
      // Moves the lines that stay down over the deleted ones, keeping their order. The test avoids
      // moving a string onto itself.
      if (kept != i) (*body)[kept] = std::move((*body)[i]);
      ++kept;
    }
    if (kept != body->size()) {
      body->resize(kept);
      modified_ = true;
    }
  }

  // Write the keys 1 ... newCount as WriteString would: replace the first line of that key (a
  // duplicate left behind above) in place, else append.
  std::unordered_map<int, size_t> firstLine;
  // Also finds numbered lines beyond the old count: with "Count=1" and a stray "2=x", storing two
  // items replaces "2=x" where it stands. The indexes stay valid below, since lines are only
  // appended.
  for (size_t i = 0; i < body->size(); ++i) {
    const auto number = listKeyNumber((*body)[i]);
    if (number && *number <= newCount) firstLine.try_emplace(*number, i);
  }
  for (int n = 1; n <= newCount; ++n) {
    std::string line = std::to_string(n) + "=" + list[static_cast<size_t>(n - 1)];
    if (const auto it = firstLine.find(n); it != firstLine.end()) {
      if (std::string& old = (*body)[it->second]; old != line) {
        old = std::move(line);
        modified_ = true;
      }
    } else {
      body->push_back(std::move(line));
      modified_ = true;
    }
  }

  // The numbered lines were removed and appended again; only a different result is a change.
  if (!wasModified) modified_ = before != *body;
}

}  // namespace ostrel::storage
