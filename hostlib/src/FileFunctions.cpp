/*
 * Carries out file operations for callers that pass portable names: testing, copying, deleting,
 * renaming, dating, listing and loading text. Names go through native() before each direct system
 * call, while text files are read and written through a TStringList, which gets the name as it is.
 * The functions share no state. Some answer a failure with false or -1, others raise ScriptError,
 * so the way a failure is reported is part of each function's contract.
 */
#include "ostrel/hostlib/FileFunctions.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "FileCopy.h"
#include "FileTree.h"
#include "PathText.h"
#include "ostrel/hostlib/PathFunctions.h"
#include "ostrel/hostlib/ScriptError.h"
#include "ostrel/hostlib/StringFunctions.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/FormatSettings.h"
#include "ostrel/platform/System.h"
#include "ostrel/platform/TempFiles.h"
#include "ostrel/ui/Streams.h"

namespace ostrel::hostlib {
namespace {

std::string native(const std::string& path) { return platform::toNativePath(path); }

// The packed file date of a local calendar time.
std::uint32_t packFileDate(int year, int month, int day, int hour, int minute, int second) {
  // Example: 2024-03-15 10:30:45 packs 44, 3, 15, 10, 30 and 22 into 1483690966; the odd second is
  // lost and reads back as 44. From 2044 on the year fills the top bit, so the value turns
  // negative once it is cast to int32.
  return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(month) << 21 |
         static_cast<std::uint32_t>(day) << 16 | static_cast<std::uint32_t>(hour) << 11 |
         static_cast<std::uint32_t>(minute) << 5 | static_cast<std::uint32_t>(second / 2);
}

// Reads a whole text file into a list, raising ScriptError when it cannot be read.
void loadLines(ui::TStringList& lines, const std::string& fileName) {
  try {
    lines.LoadFromFile(fileName);
  } catch (const ui::EStreamError& e) {
    // Callers then have a single exception type to expect, whichever way the list failed to read
    // its stream.
    throw ScriptError(e.what());
  }
}

}  // namespace

bool FileExistsUTF8(const std::string& Filename) {
  // stat follows links, so a dangling link counts as missing. Pipes and devices do pass, as only
  // folders are excluded.
  struct stat st {};
  return !Filename.empty() && ::stat(native(Filename).c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool fileCopy(const std::string& SrcFilename, const std::string& DestFilename, bool PreserveTime) {
  try {
    return copyIntoFile(native(SrcFilename), native(DestFilename), PreserveTime);
  } catch (...) {  // never raises, whatever happens underneath
    return false;
  }
}

bool fileDelete(const std::string& Filename) {
  const std::string path = native(Filename);
  struct stat st {};
  // lstat looks at the name itself: a link is deleted even when it dangles or leads to a folder,
  // while a real folder is refused.
  if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  return ::unlink(path.c_str()) == 0;
}

bool fileRename(const std::string& OldName, const std::string& NewName) {
  const std::string from = native(OldName), to = native(NewName);
  if (from.empty() || to.empty()) return false;
  // The kernel checks and renames in one step, so a file that appears at the new name in the
  // meantime is not overwritten.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
  // A file system without the no-replace form: check first (the desktop refuses to replace too).
  struct stat st {};
  // lstat rather than stat, so that a dangling link at the new name also counts as taken.
  if (::lstat(to.c_str(), &st) == 0) return false;
  return ::rename(from.c_str(), to.c_str()) == 0;
}

std::int32_t fileSize(const std::string& fname) {
  // A missing file or a folder gives -1, but a file that exists and cannot be opened raises
  // ScriptError below.
  if (!FileExistsUTF8(fname)) return -1;
  // O_NONBLOCK: a pipe under the name must not stall the call.
  const int fd = ::open(native(fname).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ScriptError("Cannot open file \"" + fname + "\": " + std::strerror(errno));
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0;
  ::close(fd);
  if (!ok) return -1;
  // The result is 32 bits wide: a file of 3 GB is reported as 2147483647 instead of wrapping to a
  // negative number.
  return st.st_size > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(st.st_size);
}

std::int32_t fileAge(const std::string& fname) {
  struct stat st {};
  // -1 cannot be mistaken for a packed date: its month bits would read 15.
  if (fname.empty() || ::stat(native(fname).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return -1;
  tm local {};
  if (!::localtime_r(&st.st_mtim.tv_sec, &local)) return -1;
  const int year = local.tm_year + 1900;
  // The year has seven bits counted from 1980, so years outside 1980 to 2107 are pinned to the
  // nearest end of that range.
  if (year < 1980) return static_cast<std::int32_t>(packFileDate(1980, 1, 1, 0, 0, 0));
  if (year > 2107) return static_cast<std::int32_t>(packFileDate(2107, 12, 31, 23, 59, 58));
  // A leap second (60) would pack as 30 and unpack as an invalid second 60, hence the cap at 59.
  return static_cast<std::int32_t>(packFileDate(year, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                                                local.tm_sec > 59 ? 59 : local.tm_sec));
}

double FileDateTodateTime(std::int32_t FileDate) {
  // Unsigned, so that shifting a date from 2044 or later does not drag its sign bit into the year.
  const auto v = static_cast<std::uint32_t>(FileDate);
  const auto date = platform::encodeDate(static_cast<int>((v >> 25) + 1980), static_cast<int>((v >> 21) & 15),
                                         static_cast<int>((v >> 16) & 31));
  const auto time = platform::encodeTime(static_cast<int>((v >> 11) & 31), static_cast<int>((v >> 5) & 63),
                                         static_cast<int>((v & 31) * 2), 0);
  if (!date || !time) throw ScriptError(std::to_string(FileDate) + " is not a valid file date");
  return platform::combineDateTime(*date, *time);
}

void fileLog(const std::string& Filename, const std::string& Entry) {
  ui::TStringList lines;
  // If an existing log cannot be read, this raises before the save, so the old entries are not
  // overwritten by the new one alone.
  if (FileExistsUTF8(Filename)) loadLines(lines, Filename);
  // The newest entry comes first, which is why the whole file is loaded and rewritten for each
  // call.
  lines.Insert(0, DateTimeToStr(platform::currentDateTime()) + " - " + Entry);
  try {
    lines.SaveToFile(Filename);
  } catch (const ui::EStreamError& e) {
    throw ScriptError(e.what());
  }
}

bool fileList(const std::string& FDirectory, const std::string& Filter, ui::TStringList*& lst, bool Recurse) {
  // A list made here belongs to the caller, and it stays in `lst` even when the listing fails.
  if (!lst) lst = new ui::TStringList;
  std::vector<std::string> found;
  try {
    tree::list(withFinalSeparator(native(FDirectory)), tree::FileMask(Filter), false, Recurse,
               tree::SubFolders::SkipUnreadable, found);
  } catch (const tree::ListError&) {
    return false;  // nothing was added yet: the list is as it was
  }
  // A sorted list with dupError may refuse an entry part way: then the list gets back its content.
  ui::TStringList before;
  before.Assign(*lst);
  try {
    lst->BeginUpdate();
    for (std::string& path : found) lst->Add(std::move(path));
    lst->EndUpdate();
  } catch (const ui::EStringListError&) {
    // The exception skipped the EndUpdate above, so the content is restored and the update is then
    // closed here.
    lst->Assign(before);
    lst->EndUpdate();
    return false;
  }
  return true;
}

std::string strFileToString(const std::string& Filename) {
  if (!FileExistsUTF8(Filename)) return "";
  ui::TStringList lines;
  loadLines(lines, Filename);
  // The text is put together from the loaded lines, not taken from the file's raw bytes.
  return lines.Text();
}

std::string strGetTempPath() { return platform::tempFolder(); }

std::string strMakeTempFile(const std::string& Extension) {
  // 32 hex digits of a random GUID: a name nobody can guess in advance.
  constexpr int kAttempts = 8;
  std::string error;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string hex;
    for (char c : platform::newGuidText())
      if (c != '{' && c != '}' && c != '-') hex += c;
    const std::string path = platform::tempFolder() + "~" + hex + ".tmp";
    if (platform::createExclusiveFile(path, error)) return strChangeFileExt(path, Extension);
    // Only a name that is already taken is worth another GUID; after a different error the loop
    // stops and reports it.
    if (errno != EEXIST) break;
  }
  throw ScriptError("Cannot create a temporary file: " + error);
}

}  // namespace ostrel::hostlib
