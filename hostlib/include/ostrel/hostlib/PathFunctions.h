// Host functions on path texts, and the process's current folder.
//
// Path texts accept both "\" and "/" as folder separators, a drive part ("C:", or two separators,
// a server and a share) and a drive colon: a ":" directly after a leading ASCII letter ends the
// folder part as a separator does. Anywhere else ":" is an ordinary character, as it is in Linux
// file names. So:
//   folder part   everything up to and including the last separator or drive colon
//   name part     what follows it
//   extension     the name part from its last "." on; a name whose only "." is its first
//                 character (".bashrc") has none
// Functions that hand a path to the system turn "\" into "/" first. Where a folder text gets a
// final separator (Backslash), it gets "/", or "\" when the text already uses "\" and no "/".
#pragma once

#include <string>

namespace ostrel::hostlib {

// The folder part with its final separator; "" when there is none.
std::string strExtractFilePath(const std::string& FileName);
inline std::string ExtractFilePath(const std::string& FileName) { return strExtractFilePath(FileName); }
// The folder part without its final separator, except at a root ("/", "C:\"), which keeps it.
std::string strExtractFileDir(const std::string& filename);
inline std::string ExtractFileDir(const std::string& filename) { return strExtractFileDir(filename); }
std::string strExtractFileName(const std::string& filename);
inline std::string ExtractFileName(const std::string& filename) { return strExtractFileName(filename); }
// The extension with its "."; "" when there is none.
std::string strExtractFileExt(const std::string& filename);
inline std::string ExtractFileExt(const std::string& filename) { return strExtractFileExt(filename); }
// "C:" or "\\server\share"; "" when there is no drive part (every Linux path).
std::string strExtractFileDrive(const std::string& filename);
inline std::string ExtractFileDrive(const std::string& filename) { return strExtractFileDrive(filename); }
// filename with its extension replaced by ext (appended when it has none; "" removes it).
std::string strChangeFileExt(const std::string& filename, const std::string& ext);
inline std::string ChangeFileExt(const std::string& filename, const std::string& ext) {
  return strChangeFileExt(filename, ext);
}
// strReplaceAll(fname, OldRoot, NewRoot): every occurrence, without regard to ASCII case.
std::string strChangeFileRoot(const std::string& fname, const std::string& OldRoot, const std::string& NewRoot);
// Backslash(NewPath) + the name part of fname.
std::string strChangeFilePath(const std::string& fname, const std::string& NewPath);
// Backslash(folder part of fname) + NewFilePart without its extension + the extension of fname:
// ("C:\a\b.txt", "new.doc") -> "C:\a\new.txt".
std::string strChangeFilePart(const std::string& fname, const std::string& NewFilePart);
// strReplaceAll(fname, drive part of fname, NewDrive); fname itself when it has no drive part.
std::string strChangeFileDrive(const std::string& fname, const std::string& NewDrive);
// Path with a final separator, unless it is empty or already ends with "\" or "/".
std::string Backslash(const std::string& Path);
// Linux has no short (8.3) names: an existing path is its own short form; "" when nothing of
// that name exists.
std::string strExtractShortPathName(const std::string& filename);
inline std::string ExtractShortPathName(const std::string& filename) { return strExtractShortPathName(filename); }
// The absolute form of filename against the current folder, with "." and ".." resolved by text
// (links are not followed); a final separator is kept. "" for "".
std::string ExpandFilename(const std::string& filename);
// DestName relative to the folder part of BaseName ("../c/y.txt"); DestName unchanged when the
// two do not share a start (different drives, one absolute and one relative). Folder names
// compare exactly, as Linux names do.
std::string ExtractRelativePath(const std::string& BaseName, const std::string& DestName);
// The current folder ("" when the system cannot tell).
std::string GetCurrentDir();
// Changes the current folder; a failure is silent.
void SetCurrentDir(const std::string& Directory);

}  // namespace ostrel::hostlib
