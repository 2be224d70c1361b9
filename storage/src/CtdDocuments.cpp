/*
 * Reads and edits INI-style documents with the extension .ctd or .stxt, always by way of a private
 * working copy. Reading loads the copy into a CtdReader, which answers from memory; editing opens
 * the copy as an INI file, changes it, flushes it and then saves it back over the document. One
 * list holds the section names, while each section's lines are kept under a prefixed name of their
 * own, so adding and deleting must keep the two in step. When the document is missing or of
 * another kind, reads find nothing and edits do nothing.
 */
#include "ostrel/storage/CtdDocuments.h"

#include <array>
#include <optional>

#include "AsciiText.h"
#include "IniWorkingCopy.h"
#include "ScriptLists.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/BigIniFile.h"

namespace ostrel::storage {
namespace {

constexpr std::string_view kSections = "Sections";
constexpr std::string_view kSectionPrefix = "Section_";
constexpr std::string_view kProperties = "Properties";
// Serves both as the INI section that holds the notes and as the property name under which scripts
// reach them.
constexpr std::string_view kNotes = "Properties_Notes";
constexpr std::string_view kBookmarks = "Favorites";
constexpr std::string_view kWorkingCopySuffix = ".~ctd";

// Removed in this order, each wherever it stands: a tag inside another ("[[B]B]") is not
// looked for again once the outer one has been taken out.
constexpr std::array<std::string_view, 34> kFormattingTags = {
    "[title]", "[/title]", "[H1]",      "[/H1]",      "[H2]",     "[/H2]",      "[H3]",    "[/H3]",  "[BR]",
    "[H4]",    "[/H4]",    "[QUOTE]",   "[/QUOTE]",   "[MONO]",   "[/MONO]",    "[THOUGHT]", "[/THOUGHT]",
    "[SPEECH]", "[/SPEECH]", "[B]",     "[/B]",       "[I]",      "[/I]",       "[U]",     "[/U]",   "[LEFT]",
    "[/LEFT]", "[RIGHT]",  "[/RIGHT]",  "[CENTER]",   "[/CENTER]", "[SCENE]",   "[/SCENE]", "[BREAK]",
};
// Guards the array size: with too few tags the last entries would be empty, and removeAll would
// never get past an empty tag.
static_assert(kFormattingTags.back() == "[BREAK]");

// For example, "Intro" is stored under "Section_Intro", which keeps a section called "Favorites"
// apart from the bookmarks.
std::string sectionOf(std::string_view name) { return std::string(kSectionPrefix) + std::string(name); }

// The form follows from the extension alone, whatever its case: "Book.CTD" is Compressed. A slash
// after the last dot means the dot belongs to a folder, so "/my.ctd/book" has no extension.
std::optional<DocumentForm> formOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || path.find('/', dot) != std::string::npos) return std::nullopt;
  const std::string extension = lowerAscii(std::string_view(path).substr(dot));
  if (extension == ".ctd") return DocumentForm::Compressed;
  if (extension == ".stxt") return DocumentForm::Plain;
  return std::nullopt;
}

// The private copy of the document, or nothing when there is no document of a known kind.
std::optional<IniWorkingCopy> openDocument(const std::string& fname, const char* function) {
  const std::string path = platform::toNativePath(fname);
  const std::optional<DocumentForm> form = formOf(path);
  if (!form || !platform::isRegularFile(path)) return std::nullopt;
  // Built in place inside the optional, so the working copy need not be movable for this.
  return std::optional<IniWorkingCopy>(std::in_place, path, *form, kWorkingCopySuffix, function);
}

// Opens the document, applies `change` to its copy and writes it back.
template <class Change>
void changeDocument(const std::string& fname, const char* function, Change change) {
  // Has to outlive the INI object below, which works on the copy's path, and is needed again for
  // saving back.
  const std::optional<IniWorkingCopy> copy = openDocument(fname, function);
  if (!copy) return;
  TBigIniFile ini(copy->path());
  change(ini);
  // The edits must reach the copy before SaveBack takes it. If the change throws, neither call is
  // made and the document is not saved back.
  ini.UpdateFile();
  copy->SaveBack();
}

// Appends to the script's list, making one for a nil variable first.
template <class Read>
void appendItems(const std::string& fname, ui::TStringList*& lst, const char* function, Read read) {
  // Done before the document is opened, so a nil variable ends up with a list even if there is
  // nothing to read. The new list is left to the script; nothing here deletes it.
  if (lst == nullptr) lst = new ui::TStringList;
  CtdReader document(fname, function);
  putItems(*lst, read(document), Fill::Append);
}

// Callers use this to send the one special property name to the notes list instead of the
// properties section.
bool isNotesName(std::string_view name) { return sameTextAscii(name, kNotes); }

// Removes every occurrence of `tag` (ASCII case ignored), scanning once from left to right.
void removeAll(std::string& text, std::string_view tag) {
  // The search runs on lowered copies while the kept pieces are cut from the original, so the
  // remaining text keeps its case. This relies on lowering not changing the length, as positions
  // are shared.
  const std::string lowerTag = lowerAscii(tag);
  const std::string lowerText = lowerAscii(text);
  std::string out;
  size_t from = 0;
  for (size_t at = lowerText.find(lowerTag); at != std::string::npos; at = lowerText.find(lowerTag, from)) {
    out.append(text, from, at - from);
    // Continues behind the match, so text that only becomes a tag through this removal is not
    // matched in the same pass.
    from = at + tag.size();
  }
  // Still zero only if nothing matched, since a match moves it on by at least the tag's length;
  // the text is then left alone.
  if (from == 0) return;
  out.append(text, from);
  text = std::move(out);
}

}  // namespace

// The working copy is needed only while loading and is gone when the constructor ends. If no
// document could be opened, the object is still usable and holds no content.
CtdReader::CtdReader(const std::string& fname, const char* caller) : ini_(std::make_unique<TBigIniFile>("")) {
  // No file name: the content is loaded from the copy, and nothing can ever be written anywhere.
  if (const std::optional<IniWorkingCopy> copy = openDocument(fname, caller)) ini_->LoadFile(copy->path());
}

// Defined here because the unique_ptr needs the complete TBigIniFile to delete it.
CtdReader::~CtdReader() = default;

StringList CtdReader::SectionNames() {
  StringList names;
  ini_->ReadList(kSections, names, "");
  return names;
}

StringList CtdReader::Section(std::string_view name) {
  StringList lines;
  ini_->ReadList(sectionOf(name), lines, "");
  return lines;
}

std::string CtdReader::Property(std::string_view name) { return ini_->ReadString(kProperties, name, ""); }

StringList CtdReader::Notes() {
  StringList lines;
  ini_->ReadList(kNotes, lines, "");
  return lines;
}

StringList CtdReader::Bookmarks() {
  StringList bookmarks;
  ini_->ReadList(kBookmarks, bookmarks, "");
  return bookmarks;
}

void CTDGetSectionList(const std::string& fname, ui::TStringList*& lst) {
  appendItems(fname, lst, "CTDGetSectionList", [](CtdReader& document) { return document.SectionNames(); });
}

void CTDGetSection(const std::string& fname, const std::string& SectionName, ui::TStringList*& lst) {
  appendItems(fname, lst, "CTDGetSection", [&](CtdReader& document) { return document.Section(SectionName); });
}

void CTDGetBookmarks(const std::string& fname, ui::TStringList*& lst) {
  appendItems(fname, lst, "CTDGetBookmarks", [](CtdReader& document) { return document.Bookmarks(); });
}

void CTDAddSection(const std::string& fname, const std::string& SectionName, ui::TStringList*& SectionContent) {
  // A nil list leaves the document alone, unlike in the reading functions, which create one.
  if (SectionContent == nullptr) return;
  const StringList lines = itemsOf(*SectionContent);
  changeDocument(fname, "CTDAddSection", [&](TBigIniFile& ini) {
    StringList names;
    ini.ReadList(kSections, names, "");
    bool listed = false;
    // An already listed name keeps its place and spelling in the list; only its lines are written
    // anew.
    for (const std::string& name : names) listed = listed || sameTextAscii(name, SectionName);
    if (!listed) {
      names.push_back(SectionName);
      ini.WriteList(kSections, names);
    }
    ini.WriteList(sectionOf(SectionName), lines);
  });
}

void CTDDeleteSection(const std::string& fname, const std::string& SectionName) {
  changeDocument(fname, "CTDDeleteSection", [&](TBigIniFile& ini) {
    StringList names;
    ini.ReadList(kSections, names, "");
    const size_t before = names.size();
    std::erase_if(names, [&](const std::string& name) { return sameTextAscii(name, SectionName); });
    // An unlisted name leaves the INI data alone, even if lines are stored under its prefixed
    // name.
    if (names.size() == before) return;
    ini.EraseSection(sectionOf(SectionName));
    ini.WriteList(kSections, names);
  });
}

std::string CTDReadProperty(const std::string& fname, const std::string& propName) {
  CtdReader document(fname, "CTDReadProperty");
  if (!isNotesName(propName)) return document.Property(propName);
  std::string notes;
  // Every line gets a line end, the last one too: notes "a" and "b" come back as "a\r\nb\r\n", and
  // no notes as an empty string.
  for (const std::string& line : document.Notes()) notes += line + "\r\n";
  return notes;
}

void CTDSetProperty(const std::string& fname, const std::string& PropName, const std::string& PropValue) {
  changeDocument(fname, "CTDSetProperty", [&](TBigIniFile& ini) {
    if (!isNotesName(PropName)) return ini.WriteString(kProperties, PropName, PropValue);
    // The notes are one text to the script but a list in the document, so a string list splits
    // them into lines here.
    ui::TStringList lines;
    lines.SetTextStr(PropValue);
    ini.WriteList(kNotes, itemsOf(lines));
  });
}

void CTDSetBookmarks(const std::string& fname, ui::TStringList*& lst) {
  if (lst == nullptr) return;
  // Copied out before the document is opened, so the edit works on plain strings and not on the
  // script's list.
  const StringList bookmarks = itemsOf(*lst);
  changeDocument(fname, "CTDSetBookmarks", [&](TBigIniFile& ini) { ini.WriteList(kBookmarks, bookmarks); });
}

std::string CTDStripTags(const std::string& s) {
  std::string text = s;
  // One pass per tag, in table order, so the order shows in nested input: "[I[B]]x" loses [B],
  // then the [I] that forms, and gives "x", while "[B[I]]x" ends as "[B]x" because the pass for
  // [B] is already over.
  for (const std::string_view tag : kFormattingTags) removeAll(text, tag);
  return text;
}

}  // namespace ostrel::storage
