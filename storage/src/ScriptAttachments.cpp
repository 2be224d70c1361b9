/*
 * Attaches files to a script file and writes attached files back out, treating the script as an
 * INI document with attachment sections. Either operation makes sure the script is a regular file,
 * then works through a working copy and leaves the section layout to storeFile and
 * extractStoredFile. Attaching ends by saving the copy back over the script; extraction never
 * does. A bound script is refused for attaching, and for extraction it is loaded directly without
 * a copy.
 */
#include "ostrel/storage/ScriptAttachments.h"

#include <optional>

#include "AsciiText.h"
#include "IniWorkingCopy.h"
#include "StoredFiles.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/BigIniFile.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

constexpr std::string_view kWorkingCopySuffix = ".~ini";

// The script file as the system names it; raises when it is not there to be read.
std::string existingScript(const std::string& script, const std::string& function) {
  const std::string path = platform::toNativePath(script);
  if (const std::string why = platform::whyNotARegularFile(path); !why.empty())
    throw FileError(function + ": " + why);
  if (!platform::isRegularFile(path)) throw FileError(function + ": " + path + ": no such script file");
  return path;
}

}  // namespace

// The last dot counts only when it follows the last separator: in "dir.~scr/run" the dot at 3 lies
// before the slash at 8, so the file has no extension.
bool isBoundScriptFile(const std::string& script) {
  static constexpr std::string_view kBoundExtension = ".~scr";
  const size_t separator = script.find_last_of("/\\");
  const size_t dot = script.rfind('.');
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return false;
  return sameTextAscii(std::string_view(script).substr(dot), kBoundExtension);
}

void sysAttachToScript(const std::string& script, const std::string& fname) {
  static constexpr const char* kFunction = "sysAttachToScript";
  if (isBoundScriptFile(script)) throw FileError(std::string(kFunction) + ": cannot attach files to a bound runtime");
  const IniWorkingCopy copy(existingScript(script, kFunction), DocumentForm::Compressed, kWorkingCopySuffix, kFunction);
  std::string bytes, error;
  // A failed read throws here, before anything is stored and before SaveBack is reached.
  if (!platform::readWholeFile(platform::toNativePath(fname), bytes, error))
    throw FileError(std::string(kFunction) + ": cannot read " + error);
  TBigIniFile ini(copy.path());
  storeFile(ini, fname, bytes, kFunction);
  // The changes must be written to the copy before SaveBack takes that copy to the script.
  ini.UpdateFile();
  copy.SaveBack();
}

void sysExtractFileFromScript(const std::string& script, const std::string& fname, const std::string& output) {
  static constexpr const char* kFunction = "sysExtractFileFromScript";
  const std::string path = existingScript(script, kFunction);
  // Without a file name of its own the INI never writes: the script file is only read.
  TBigIniFile ini("");
  if (isBoundScriptFile(path)) {
    ini.LoadFile(path);
  } else {
    // The copy lasts only for this block, so it has to be loaded before the block ends.
    const IniWorkingCopy copy(path, DocumentForm::Compressed, kWorkingCopySuffix, kFunction);
    ini.LoadFile(copy.path());
  }
  if (!extractStoredFile(ini, fname, platform::toNativePath(output), kFunction))
    throw FileError(std::string(kFunction) + ": no file named \"" + fname + "\" is attached to " + script);
}

}  // namespace ostrel::storage
