/*
 * Takes file paths apart, rebuilds them and resolves them. The extract functions cut at
 * folderPartLength, so folder part and file name together give back the whole path, and the change
 * functions are put together from those pieces. Both "/" and "\" count as separators in that text
 * work, which never looks at the disk. ExpandFilename, strExtractShortPathName and SetCurrentDir
 * go through the native form of the path instead. The current directory belongs to the whole
 * process, so SetCurrentDir changes what ExpandFilename later makes of a relative name.
 */
#include "ostrel/hostlib/PathFunctions.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PathText.h"
#include "ostrel/hostlib/StringFunctions.h"
#include "ostrel/platform/Files.h"

namespace ostrel::hostlib {
namespace {

// Where the extension starts in `name` (npos when there is none).
size_t extensionStart(std::string_view name) {
  // Expects a bare file name without its folder. A dot in first place starts no extension, so
  // ".profile" has none, while "a.tar.gz" gives 5, the start of ".gz".
  const size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view::npos : dot;
}

// Splits at either separator and drops empty parts, so "/a//b/" gives "a" and "b". Whether the
// path was absolute or ended in a separator is lost here, and callers must keep track of it
// themselves.
std::vector<std::string> components(std::string_view path) {
  std::vector<std::string> parts;
  size_t start = 0;
  // The loop runs one step past the last character so that a part ending with the text is stored
  // too.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || isSeparator(path[i])) {
      if (i > start) parts.emplace_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string strExtractFilePath(const std::string& FileName) { return FileName.substr(0, folderPartLength(FileName)); }

std::string strExtractFileDir(const std::string& filename) {
  // For "C:\dir\a.txt" this is 7 and the separator is dropped, giving "C:\dir". For "C:\a.txt" it
  // is 3, and the separator stays because a drive colon stands before it.
  size_t keep = folderPartLength(filename);
  // Drop the final separator unless it is a root: the first character, or one after a drive
  // colon or after another separator.
  if (keep > 1 && isSeparator(filename[keep - 1]) && !isDelimiterAt(filename, keep - 2)) --keep;
  return filename.substr(0, keep);
}

std::string strExtractFileName(const std::string& filename) { return filename.substr(folderPartLength(filename)); }

std::string strExtractFileExt(const std::string& filename) {
  // The folder is cut off first so that a dot in a folder name, as in "v1.2/readme", is not taken
  // for an extension.
  const std::string_view name = std::string_view(filename).substr(folderPartLength(filename));
  const size_t dot = extensionStart(name);
  return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

std::string strExtractFileDrive(const std::string& filename) { return std::string(drivePart(filename)); }

// Appends `ext` as it stands, so it must bring its own dot; an empty one removes the extension. A
// name without an extension simply gets `ext` added.
std::string strChangeFileExt(const std::string& filename, const std::string& ext) {
  const size_t folder = folderPartLength(filename);
  // The position counts from the start of the file name, which is why `folder` is added back
  // before cutting.
  const size_t dot = extensionStart(std::string_view(filename).substr(folder));
  return (dot == std::string_view::npos ? filename : filename.substr(0, folder + dot)) + ext;
}

std::string strChangeFileRoot(const std::string& fname, const std::string& OldRoot, const std::string& NewRoot) {
  return strReplaceAll(fname, OldRoot, NewRoot);
}

std::string strChangeFilePath(const std::string& fname, const std::string& NewPath) {
  // An empty NewPath stays empty, which leaves the bare file name.
  return Backslash(NewPath) + strExtractFileName(fname);
}

// Keeps the folder and extension of `fname` and takes only the stem of NewFilePart: "/a/b.txt"
// with "c.doc" gives "/a/c.txt".
std::string strChangeFilePart(const std::string& fname, const std::string& NewFilePart) {
  return Backslash(strExtractFilePath(fname)) + strChangeFileExt(NewFilePart, "") + strExtractFileExt(fname);
}

std::string strChangeFileDrive(const std::string& fname, const std::string& NewDrive) {
  const std::string drive = strExtractFileDrive(fname);
  return drive.empty() ? fname : strReplaceAll(fname, drive, NewDrive);
}

std::string Backslash(const std::string& Path) { return withFinalSeparator(Path); }

// Gives the name back unchanged when the file or folder exists, and an empty string when it does
// not or cannot be examined.
std::string strExtractShortPathName(const std::string& filename) {
  struct stat st {};
  if (filename.empty() || ::stat(platform::toNativePath(filename).c_str(), &st) != 0) return "";
  return filename;
}

// Makes the path absolute and resolves "." and ".." purely on the text: links are not followed and
// the file need not exist. "/a/b/../c/" becomes "/a/c/". The result is empty when the name is
// empty or a relative one meets an unreadable current directory.
std::string ExpandFilename(const std::string& filename) {
  if (filename.empty()) return "";
  std::string path = platform::toNativePath(filename);
  if (path[0] != '/') {
    const std::string cwd = GetCurrentDir();
    if (cwd.empty()) return "";
    path = cwd + "/" + path;
  }
  std::vector<std::string> kept;
  for (std::string& part : components(path)) {
    if (part == ".") continue;
    if (part == "..") {
      if (!kept.empty()) kept.pop_back();  // ".." of the root is the root
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string out;
  for (const std::string& part : kept) out += "/" + part;
  // The parts carry no final separator, so one is put back when the input had it; an empty list
  // stands for the root "/".
  if (out.empty() || path.back() == '/') out += '/';
  return out;
}

// Builds the way from the folder of BaseName to DestName. "/a/b/x" and "/a/c/d/y" share only "a",
// so one ".." leaves "b" and the result is "../c/d/y". Text after the last separator of BaseName
// counts as a file name, so a base folder must end with a separator.
std::string ExtractRelativePath(const std::string& BaseName, const std::string& DestName) {
  const std::string baseFolder = strExtractFilePath(BaseName);
  const std::string destFolder = strExtractFilePath(DestName);
  const bool baseAbsolute = !baseFolder.empty() && isSeparator(baseFolder[0]);
  const bool destAbsolute = !destFolder.empty() && isSeparator(destFolder[0]);
  if (!equalDrives(drivePart(BaseName), drivePart(DestName)) || baseAbsolute != destAbsolute) return DestName;

  // The drive part is removed because it was already compared without regard to case, whereas the
  // folder names below must match exactly.
  const std::vector<std::string> base = components(baseFolder.substr(drivePart(baseFolder).size()));
  const std::vector<std::string> dest = components(destFolder.substr(drivePart(destFolder).size()));
  size_t common = 0;
  while (common < base.size() && common < dest.size() && base[common] == dest[common]) ++common;
  const char sep = preferredSeparator(DestName);
  std::string out;
  for (size_t i = common; i < base.size(); ++i) out += std::string("..") + sep;
  for (size_t i = common; i < dest.size(); ++i) out += dest[i] + sep;
  return out + strExtractFileName(DestName);
}

std::string GetCurrentDir() {
  std::vector<char> buffer(PATH_MAX);
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size())) return buffer.data();
    // ERANGE means the buffer was too small, so it is doubled and tried again; another error, such
    // as a deleted directory, ends with an empty string.
    if (errno != ERANGE) return "";
    buffer.resize(buffer.size() * 2);
  }
}

void SetCurrentDir(const std::string& Directory) {
  if (::chdir(platform::toNativePath(Directory).c_str()) != 0) { /* failure is silent by contract */ }
}

}  // namespace ostrel::hostlib
