/*
 * Turns the name of an include, as a script wrote it, into a path and then into the text for the
 * preprocessor. mainFolder fixes the base folder from the main script's name, includePath joins a
 * name to that folder, and loadInclude reads the resulting path, sending ".dsc" files through
 * inflateDscInclude. Nothing is cached between calls; only relative main file names depend on the
 * process's current folder.
 */
#include "ostrel/host/IncludeFiles.h"

#include <filesystem>
#include <system_error>

#include "ostrel/platform/Files.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::host {
namespace {

std::string withSlashes(std::string_view path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

std::string currentFolder() {
  std::error_code ec;
  std::string cwd = std::filesystem::current_path(ec).string();
  if (ec || cwd.empty()) cwd = "/";
  if (cwd.back() != '/') cwd += '/';
  return cwd;
}

// A dot before the last "/" belongs to a folder, so "/a.dsc/main" has no extension. Only "/" is
// looked for, which suits the paths includePath makes.
bool hasDscExtension(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return false;
  std::string ext(path.substr(dot));
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext == ".dsc";
}

// `text` split at CR LF, LF or CR, each line followed by CR LF.
std::string withCrLfLines(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t end = i;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    out.append(text.substr(i, end - i));
    out += "\r\n";
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    // Steps over the break itself, so a final break adds no empty line: "a\n" gives "a\r\n" and
    // ends there.
    i = end + 1;
  }
  return out;
}

}  // namespace

std::string mainFolder(std::string_view mainFileName) {
  const std::string name = withSlashes(mainFileName);
  const std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return currentFolder();
  std::string folder = name.substr(0, slash + 1);
  if (folder.front() != '/') folder = currentFolder() + folder;
  std::string normal = std::filesystem::path(folder).lexically_normal().string();
  if (normal.empty() || normal.back() != '/') normal += '/';
  return normal;
}

std::string includePath(std::string_view fileName, std::string_view folder) {
  std::string name;
  for (char c : withSlashes(fileName))
    if (c != '\'' && c != '"') name += c;
  // The quotes are gone by now, so a quoted absolute name still counts as absolute.
  if (name.empty() || name.front() != '/') name = std::string(folder) + name;
  return std::filesystem::path(name).lexically_normal().string();
}

std::string inflateDscInclude(std::string_view compressed, std::string_view fileName) {
  std::string text;
  bool whole;
  try {
    whole = storage::inflateWholeStream(compressed, text);
  } catch (const storage::FileError&) {
    throw EIncludeError("Unable to unpack include file " + std::string(fileName));
  }
  if (!whole) throw EIncludeError("Include file " + std::string(fileName) + " is not a valid compressed file");
  return withCrLfLines(text);
}

bool loadInclude(const std::string& path, std::string& output) {
  if (!platform::isRegularFile(path)) return false;
  std::string bytes, error;
  if (!platform::readWholeFile(path, bytes, error)) return false;
  // A damaged ".dsc" file raises EIncludeError here instead of giving false.
  output = hasDscExtension(path) ? inflateDscInclude(bytes, path) : std::move(bytes);
  return true;
}

}  // namespace ostrel::host
