// Host functions on files: existence, size and age, copying, deleting, renaming, listing, reading
// as text, the newest-first log file, and temporary files.
//
// Names may use "\" as folder separator. Text files are written with CR LF after every line and
// replace the old file only once the new content is completely written. Failures are reported by
// the result (false, -1, "") unless a function says it raises ScriptError.
#pragma once

#include <cstdint>
#include <string>

#include "ostrel/ui/Strings.h"

namespace ostrel::hostlib {

// Whether something other than a folder exists under that name (links followed).
bool FileExistsUTF8(const std::string& Filename);
inline bool fileExists(const std::string& filename) { return FileExistsUTF8(filename); }

// Copies a regular file's bytes onto DestFilename (created, or overwritten in place), and with
// PreserveTime gives it the source's modification time. The source is opened up to three times,
// 10 ms apart. False when the source cannot be read, the destination cannot be written (its
// folder must exist), a write falls short, or both names are the same file (same device and
// inode, however reached): a file is never copied onto itself. Never raises.
bool fileCopy(const std::string& SrcFilename, const std::string& DestFilename, bool PreserveTime);
// Deletes a file (not a folder; a link itself, not its target).
bool fileDelete(const std::string& Filename);
// Renames a file or folder; refuses to replace an existing NewName.
bool fileRename(const std::string& OldName, const std::string& NewName);
// -1 when there is no such file; else its size, 2147483647 for anything larger. Raises
// ScriptError when the file exists but cannot be opened for reading.
std::int32_t fileSize(const std::string& fname);
// The local modification time packed as a file date (see FileDateTodateTime); -1 when there is no
// such file. Times before 1980 give 1980-01-01 00:00:00, times after 2107 the last moment of 2107.
std::int32_t fileAge(const std::string& fname);
// The date-time of a packed file date: year - 1980 in bits 25-31, month in 21-24, day in 16-20,
// hour in 11-15, minute in 5-10, seconds / 2 in 0-4. Raises ScriptError for a value that is no
// real date and time (such as -1).
double FileDateTodateTime(std::int32_t FileDate);
// Puts "<DateTimeToStr(now)> - <Entry>" before the first line of the file (creating it), so the
// newest entry is always the first line. Raises ScriptError when the file cannot be read or written.
void fileLog(const std::string& Filename, const std::string& Entry);
// Appends to lst the files in FDirectory (and with Recurse in all its sub-folders, depth first,
// names sorted within each folder) that pass Filter. Folders are never listed, nor hidden entries
// (names starting with "."), nor anything that is not a regular file; linked folders are not
// entered. Entries are FDirectory with "/" (and "\" turned into "/") + the relative name; an
// empty FDirectory lists the current folder by bare names.
// Filter: items separated by ";", "," or blanks, each a wildcard pattern ("*", "?") matched against
// the name without regard to ASCII case; "*.*" and "*" pass every file, and an item starting with
// "." stands for "*" + item (".txt" is "*.txt"). A filter without items passes nothing.
// A missing FDirectory lists nothing (true). When FDirectory cannot be read, or reading fails part
// way, lst gets back exactly what it held before and the result is false; unreadable sub-folders
// are skipped. A nil lst gets a new list, which belongs to the caller.
bool fileList(const std::string& FDirectory, const std::string& Filter, ui::TStringList*& lst, bool Recurse);
// "" when there is no such file; else the file's text lines, each followed by CR LF. Raises
// ScriptError when the file exists but cannot be read.
std::string strFileToString(const std::string& Filename);
// The temporary folder with its final "/".
std::string strGetTempPath();
// Creates a new empty file "~<32 random hex digits>.tmp" in the temporary folder (exclusively,
// mode 0600) and returns that name with its extension replaced by Extension. The ".tmp" file
// stays; the returned name is not created. Raises ScriptError when no file can be created.
std::string strMakeTempFile(const std::string& Extension);

}  // namespace ostrel::hostlib
