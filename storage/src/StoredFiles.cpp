#include "StoredFiles.h"

#include <charconv>
#include <optional>

#include "AsciiText.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/System.h"
#include "ostrel/storage/Base64.h"
#include "ostrel/storage/IniError.h"

namespace ostrel::storage {
namespace {

constexpr std::string_view kIndexSection = "Attachments";
constexpr std::string_view kSectionPrefix = "Attachment_";
constexpr std::string_view kContentKey = "Content";
constexpr std::string_view kSizeKey = "Size";

std::string sectionOf(const std::string& name) { return std::string(kSectionPrefix) + name; }

// Without surrounding characters of code 32 or less (blanks, line breaks, control characters).
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

// The exact-form size stored with the content, if it is a plain decimal number.
std::optional<size_t> storedSize(std::string_view text) {
  size_t size = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), size);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return size;
}

// The bytes the older form gives back: the stored text trimmed, ending in one CR LF.
std::string olderFormText(std::string_view decoded) {
  const std::string_view text = trimmed(decoded);
  return text.empty() ? std::string() : std::string(text) + "\r\n";
}

}  // namespace

std::string namePart(const std::string& path) { return path.substr(path.find_last_of("/\\:") + 1); }

void storeFile(TBigIniFile& ini, const std::string& fname, const std::string& bytes, const char* function) {
  // Checked before anything changes: an engine that refused a value half-way would leave the
  // index naming a file that is not there.
  const std::string name = namePart(fname);
  const std::string refused = std::string(function) + ": cannot store \"" + fname + "\": ";
  if (name.empty() || name.find_first_of("]=\r\n") != std::string::npos)
    throw IniError(refused + "the name of a stored file must not be empty or hold \"]\", \"=\" or a line break");
  if (fname.find_first_of("\r\n\x1a") != std::string::npos)
    throw IniError(refused + "its path holds a line break or the byte 26");

  StringList names;
  ini.ReadList(kIndexSection, names, "");
  bool known = false;
  for (const std::string& stored : names) known = known || sameTextAscii(stored, name);
  if (!known) {
    names.push_back(name);
    ini.WriteList(kIndexSection, names);
  }
  const std::string section = sectionOf(name);
  ini.WriteString(section, "OriginalFilename", fname);
  ini.WriteString(section, "ID", platform::newGuidText());
  ini.WriteString(section, kContentKey, base64Encode(bytes));
  ini.WriteString(section, kSizeKey, std::to_string(bytes.size()));
}

bool extractStoredFile(TBigIniFile& ini, const std::string& name, const std::string& output, const char* function) {
  const std::string section = sectionOf(name);
  StringList* body = nullptr;
  if (ini.FindItem(section, kContentKey, false, body) < 0) return false;
  const std::string decoded = base64Decode(std::string(trimmed(ini.ReadString(section, kContentKey, ""))));
  const std::optional<size_t> size = storedSize(ini.ReadString(section, kSizeKey, ""));
  const bool exact = size && *size == decoded.size();
  std::string error;
  if (!platform::replaceFileContents(output, exact ? decoded : olderFormText(decoded), error))
    throw IniError(std::string(function) + ": cannot write " + error);
  return true;
}

}  // namespace ostrel::storage
