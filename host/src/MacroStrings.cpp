/*
 * Expands brace tokens by running a fixed chain of replacements over one working text.
 * strMacroString builds the context of the run and hands it to expandMacros, which takes one
 * reading of the clock, then replaces script names, properties, folders, system names, date parts
 * and literal characters in that order. Because every step rewrites the same text, moving a step
 * changes which tokens inside inserted values are still expanded.
 */
#include "ostrel/host/MacroStrings.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "ostrel/host/ScriptFileName.h"
#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/hostlib/RegistryFunctions.h"
#include "ostrel/hostlib/SystemFunctions.h"
#include "ostrel/platform/FormatSettings.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/System.h"
#include "ostrel/platform/TempFiles.h"
#include "ostrel/storage/BigIniFile.h"

namespace ostrel::host {
namespace {

char foldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

bool containsFolded(std::string_view text, std::string_view token) {
  return std::search(text.begin(), text.end(), token.begin(), token.end(),
                     [](char a, char b) { return foldAscii(a) == foldAscii(b); }) != text.end();
}

// Every occurrence of `token`, in any ASCII case, replaced by `value`; the value is not searched.
std::string replaceFolded(const std::string& text, std::string_view token, const std::string& value) {
  std::string out;
  auto from = text.begin();
  for (;;) {
    auto found = std::search(from, text.end(), token.begin(), token.end(),
                             [](char a, char b) { return foldAscii(a) == foldAscii(b); });
    out.append(from, found);
    if (found == text.end()) return out;
    out += value;
    // Searching goes on behind the match in the original text, so a value that contains its own
    // token cannot cause an endless loop.
    from = found + static_cast<std::ptrdiff_t>(token.size());
  }
}

std::string asFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

std::string twoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// A format that yields no text becomes an empty string, which removes the token from the result.
std::string dateTimeText(std::string_view format, double value) {
  return platform::formatDateTime(format, value).value_or(std::string());
}

// The property keys of section "Properties", in the order of their steps.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> kProperties = {{
    {"{script_title}", "Title"},
    {"{script_author}", "Author"},
    {"{script_subject}", "Subject"},
    {"{script_summary}", "Summary"},
    {"{script_email}", "EMail"},
    {"{script_website}", "Website"},
    {"{script_category}", "Category"},
    {"{script_subcategory}", "SubCategory"},
    {"{script_tags}", "Tags"},
}};

// Shell-folder tokens and the folder names they stand for, in the order of their steps.
constexpr std::array<std::pair<std::string_view, std::string_view>, 17> kShellFolders = {{
    {"{appdata}", "AppData"},     {"{desktop}", "Desktop"},         {"{personal}", "Personal"},
    {"{startup}", "Startup"},     {"{fonts}", "Fonts"},             {"{history}", "History"},
    {"{recent}", "Recent"},       {"{startmenu}", "Start Menu"},    {"{favorites}", "Favorites"},
    {"{cache}", "Cache"},         {"{cookies}", "Cookies"},         {"{mymusic}", "My Music"},
    {"{mypictures}", "My Pictures"}, {"{myvideo}", "My Video"},     {"{programs}", "Programs"},
    {"{sendto}", "SendTo"},       {"{templates}", "Templates"},
}};

}  // namespace

MacroContext currentMacroContext() {
  // Until the launcher has set the text file name, the script file name stands in for it.
  const std::string& text = scriptTextFileName();
  return MacroContext{scriptFileName(), text.empty() ? scriptFileName() : text, [] { return platform::currentDateTime(); }};
}

std::string expandMacros(std::string_view input, const MacroContext& context) {
  std::string text(input);
  if (text.find('{') == std::string::npos) return text;

  const std::string& script = context.script;
  // One reading serves the stamp and the separate date and time parts, so day, hour and minute
  // agree with each other even when midnight passes during the call.
  const double start = context.now();
  std::string stamp = dateTimeText("c", start);
  // Makes the stamp usable inside a file name: "5/3/2024 10:07:09" becomes "5-3-2024 10-07-09".
  std::replace_if(stamp.begin(), stamp.end(), [](char c) { return c == '/' || c == '\\' || c == ':'; }, '-');
  const platform::DateTimeParts parts = platform::decodeDateTime(start).value_or(platform::DateTimeParts{});
  const std::string day = twoDigits(parts.day), month = twoDigits(parts.month), year = std::to_string(parts.year);
  const std::string hour = twoDigits(parts.hour), minute = twoDigits(parts.minute);
  // Turns a day number counted from 1 into an index from 0: 1 gives 0 and 7 gives 6. Adding 6
  // instead of subtracting 1 keeps the index from going negative.
  const std::string weekday = platform::formatSettings().LongDayNames[static_cast<size_t>((parts.dayOfWeek + 6) % 7)];

  auto step = [&](std::string_view token, const std::string& value) { text = replaceFolded(text, token, value); };

  step("{script}", script);
  step("{scriptpath}", asFolder(hostlib::strExtractFilePath(script)));
  step("{scriptext}", hostlib::strExtractFileExt(script));
  step("{scriptname}", hostlib::strExtractFileName(script));
  step("{scriptini}", hostlib::strChangeFileExt(script, ".ini"));
  step("{scriptlog}", hostlib::strChangeFileExt(script, ".log"));

  // The properties are read once, from a file that exists; the file is never written.
  if (!context.propertiesFile.empty() && platform::isRegularFile(context.propertiesFile)) {
    // Without an existing properties file this block is skipped, and the property and notes tokens
    // stay in the text as written.
    storage::TBigIniFile ini(context.propertiesFile);
    for (const auto& [token, key] : kProperties) step(token, ini.ReadString("Properties", key, ""));
    // Tested after the property steps, so a title or summary that brought in the notes token
    // counts too.
    if (containsFolded(text, "{script_notes}")) {
      storage::StringList notes;
      ini.ReadList("Properties_Notes", notes, "");
      std::string joined;
      // The last line gets its CR LF as well: "a" and "b" give "a\r\nb\r\n".
      for (const std::string& line : notes) joined += line + "\r\n";
      step("{script_notes}", joined);
    }
  }

  const std::string windir = hostlib::strGetWindowsDirectory();
  step("{windir}", asFolder(windir));
  step("{tempdir}", asFolder(platform::tempFolder()));
  // The name is built once per call, so all occurrences in one text receive the same name. No file
  // is created by this step.
  step("{tempfile}", asFolder(platform::tempFolder()) + std::to_string(platform::tickCountMs()) + ".tmp");
  for (const auto& [token, name] : kShellFolders) step(token, hostlib::strReturnSystemDir(std::string(name)));
  // Taken from the Windows folder as returned, before a final "/" is added for its own token.
  const std::string systemDrive = asFolder(hostlib::strExtractFileDrive(windir));
  step("{sysdrive}", systemDrive);
  step("{sd}", systemDrive);
  step("{user}", hostlib::strGetUserName());
  step("{computer}", hostlib::strGetComputerName());
  // The test avoids making a GUID nobody asked for. Several tokens in one text share a single
  // GUID.
  if (containsFolded(text, "{GUID}")) step("{GUID}", platform::newGuidText());
  step("{stamp}", stamp);
  // This step and the next two ask the clock again, so they can be later than the stamp and the
  // parts below.
  step("{datetime}", dateTimeText("c", context.now()));
  step("{time}", dateTimeText("tt", context.now()));
  step("{date}", dateTimeText("ddddd", context.now()));
  step("{day}", day);
  step("{month}", month);
  step("{year}", year);
  // For 5 March 2024 this gives "05032024".
  step("{daymonthyear}", day + month + year);
  // Day first, like the step before: scripts written for this token expect that order.
  step("{yearmonthday}", day + month + year);
  step("{hour}", hour);
  step("{hourmin}", hour + minute);
  step("{hourminute}", hour + minute);
  step("{minute}", minute);
  step("{second}", twoDigits(parts.second));
  step("{dayofweek}", weekday);
  step("{comma}", ",");
  step("{semicolon}", ";");
  step("{at}", "@");
  step("{perc}", "%");
  return text;
}

std::string strMacroString(const std::string& s) {
  // Saves building a context for plain text.
  if (s.find('{') == std::string::npos) return s;
  return expandMacros(s, currentMacroContext());
}

}  // namespace ostrel::host
