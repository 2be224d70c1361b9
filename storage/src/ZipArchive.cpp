#include "ostrel/storage/ZipArchive.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "StreamFiles.h"
#include "ZipLibrary.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/ReplacementFile.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// zip_source_file's length for "to the end of the file".
constexpr zip_int64_t kWholeFile = -1;

// What an archive without entries consists of: the end-of-central-directory record alone.
constexpr std::string_view kEmptyArchive{"PK\x05\x06\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 22};

// The components of an entry name with "\" read as "/"; "." and empty components dropped.
// nullopt when the name is absolute, starts with a drive letter or climbs with "..": such a
// name could reach outside the folder it is extracted to.
std::optional<std::vector<std::string>> safeComponents(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  if (!name.empty() && name.front() == '/') return std::nullopt;
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return std::nullopt;
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    std::string part = name.substr(start, end - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") parts.push_back(std::move(part));
    start = end + 1;
  }
  return parts;
}

// The name a file is stored under: its path relative to `base`, cleaned of everything that
// could not be extracted safely (leading "/", drive letters, "." and "..").
std::string storedName(const std::filesystem::path& file, const std::filesystem::path& base) {
  std::filesystem::path relative = file.lexically_relative(base);
  if (relative.empty()) relative = file;
  std::string joined;
  for (const auto& part : relative) {
    const std::string text = part.string();
    if (text.empty() || text == "/" || text == "." || text == "..") continue;
    if (!joined.empty()) joined += '/';
    joined += text;
  }
  // A drive prefix or "\" separators can only come from a name that was never a Linux path;
  // the extraction rules above would refuse or re-read them, so they are cleaned here too.
  std::optional<std::vector<std::string>> parts = safeComponents(joined);
  if (!parts) {
    for (char& c : joined)
      if (c == '\\' || c == ':') c = '_';
    return joined;
  }
  joined.clear();
  for (const std::string& part : *parts) joined += (joined.empty() ? "" : "/") + part;
  return joined;
}

// A file the archive may take: it exists, is a regular file, and is not read-only. (On the
// desktop the same test also left out files that another program held open.)
bool mayStore(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0) return false;
  const int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

struct ArchiveCloser {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

[[noreturn]] void archiveError(const char* function, const std::string& zipFile, const std::string& message) {
  throw FileError(std::string(function) + ": " + zipFile + ": " + message);
}

Archive openArchive(const char* function, const std::string& zipFile, int flags) {
  int code = 0;
  zip_t* archive = zip_open(zipFile.c_str(), flags, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const std::string message = zip_error_strerror(&error);
    zip_error_fini(&error);
    archiveError(function, zipFile, message);
  }
  return Archive(archive);
}

// A folder descriptor that closes itself.
class Folder {
public:
  explicit Folder(int fd) : fd_(fd) {}
  ~Folder() {
    if (fd_ >= 0) ::close(fd_);
  }
  Folder(Folder&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Folder& operator=(Folder&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  int fd() const { return fd_; }

private:
  int fd_;
};

// Opens the folder `name` inside `parent`, creating it when missing, never through a link.
Folder subfolder(const Folder& parent, const std::string& name) {
  if (::mkdirat(parent.fd(), name.c_str(), 0777) != 0 && errno != EEXIST) return Folder(-1);
  return Folder(::openat(parent.fd(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

void extractEntry(const char* function, const std::string& zipFile, zip_t* archive, zip_uint64_t index,
                  const Folder& root, const std::vector<std::string>& parts, bool isFolder) {
  std::string where;  // the entry's folders, for messages
  Folder folder(::dup(root.fd()));
  const size_t folderCount = isFolder ? parts.size() : parts.size() - 1;
  for (size_t i = 0; i < folderCount; ++i) {
    where += parts[i] + "/";
    folder = subfolder(folder, parts[i]);
    if (folder.fd() < 0) archiveError(function, zipFile, "cannot create the folder " + where + " (" + std::strerror(errno) + ")");
  }
  if (isFolder) return;

  std::string error;
  platform::ReplacementFile out = platform::ReplacementFile::createIn(folder.fd(), parts.back(), error);
  if (!out.valid()) archiveError(function, zipFile, where + error);
  zip_file_t* entry = zip_fopen_index(archive, index, 0);
  if (entry == nullptr) archiveError(function, zipFile, where + parts.back() + ": " + zip_strerror(archive));
  const auto buffer = std::make_unique<char[]>(kChunkSize);
  for (;;) {
    const zip_int64_t n = zip_fread(entry, buffer.get(), kChunkSize);
    if (n < 0) {
      const std::string message = zip_file_strerror(entry);
      zip_fclose(entry);
      archiveError(function, zipFile, where + parts.back() + ": " + message);
    }
    if (n == 0) break;
    if (!out.write(std::string_view(buffer.get(), static_cast<size_t>(n)), error)) {
      zip_fclose(entry);
      archiveError(function, zipFile, where + error);
    }
  }
  zip_fclose(entry);
  zip_stat_t stat;
  if (zip_stat_index(archive, index, 0, &stat) == 0 && (stat.valid & ZIP_STAT_MTIME) != 0) {
    const timespec times[2] = {{0, UTIME_OMIT}, {stat.mtime, 0}};
    ::futimens(out.fd(), times);
  }
  if (!out.commit(error)) archiveError(function, zipFile, where + error);
}

void extractAll(const char* function, const std::string& zipFile, const std::string& outDir) {
  Archive archive = openArchive(function, zipFile, ZIP_RDONLY);
  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  struct Planned {
    zip_uint64_t index;
    std::vector<std::string> parts;
    bool isFolder;
  };
  std::vector<Planned> plan;
  // Every name is checked before anything is written: a hostile archive writes nothing.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (raw == nullptr) archiveError(function, zipFile, zip_strerror(archive.get()));
    const std::string name = raw;
    std::optional<std::vector<std::string>> parts = safeComponents(name);
    if (!parts) archiveError(function, zipFile, "refused: the entry \"" + name + "\" would be written outside " + outDir);
    if (parts->empty()) continue;
    const bool isFolder = name.back() == '/' || name.back() == '\\';
    plan.push_back({static_cast<zip_uint64_t>(i), std::move(*parts), isFolder});
  }
  Folder root(::open(outDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.fd() < 0) archiveError(function, zipFile, outDir + ": " + std::strerror(errno));
  for (const Planned& entry : plan) extractEntry(function, zipFile, archive.get(), entry.index, root, entry.parts, entry.isFolder);
}

}  // namespace

void fileZipList(const std::string& Zipfile, const std::string& ZipPath, ui::TStringList*& lst) {
  if (lst == nullptr) throw FileError("fileZipList: the list lst does not exist (nil)");
  const std::string zipFile = platform::toNativePath(Zipfile);
  std::string base = platform::toNativePath(ZipPath);
  if (base.empty() || base.back() != '/') base += '/';
  // Scripts rely on this: the listed names, and later relative names, are taken from ZipPath.
  if (::chdir(base.c_str()) != 0) { /* as before: the current directory simply stays */ }

  std::error_code ignored;
  const std::filesystem::path baseFolder = std::filesystem::current_path(ignored).lexically_normal();
  Archive archive = openArchive("fileZipList", zipFile, ZIP_CREATE | ZIP_TRUNCATE);
  zip_int64_t added = 0;
  for (int i = 0; i < lst->Count(); ++i) {
    const std::string item = platform::toNativePath(lst->At(i));
    if (item.empty() || !mayStore(item)) continue;
    const std::filesystem::path file = std::filesystem::absolute(item, ignored).lexically_normal();
    const std::string name = storedName(file, baseFolder);
    zip_source_t* source = zip_source_file(archive.get(), item.c_str(), 0, kWholeFile);
    if (source == nullptr) archiveError("fileZipList", zipFile, item + ": " + zip_strerror(archive.get()));
    const zip_int64_t index = zip_file_add(archive.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    if (index < 0) {
      zip_source_free(source);
      archiveError("fileZipList", zipFile, item + ": " + zip_strerror(archive.get()));
    }
    zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
    ++added;
  }
  if (added == 0) {
    // The library writes no file for an archive without entries; an empty archive is wanted.
    std::string error;
    if (!platform::replaceFileContents(zipFile, kEmptyArchive, error)) archiveError("fileZipList", zipFile, error);
    return;
  }
  zip_t* writing = archive.release();
  if (zip_close(writing) != 0) {
    const std::string message = zip_strerror(writing);
    zip_discard(writing);
    archiveError("fileZipList", zipFile, message);
  }
}

void fileUnzipAll(const std::string& zipFile) {
  const std::string path = platform::toNativePath(zipFile);
  if (!platform::isRegularFile(path)) return;
  std::error_code ignored;
  const std::filesystem::path archive = std::filesystem::absolute(path, ignored).lexically_normal();
  const std::string folder = archive.parent_path().string();
  // Scripts rely on this: later relative names are taken from the archive's folder.
  if (::chdir(folder.c_str()) != 0) { /* the folder is opened by its full name below */ }
  extractAll("fileUnzipAll", archive.string(), folder);
}

void fileUnzipAllToPath(const std::string& zipFile, const std::string& OutDir) {
  const std::string path = platform::toNativePath(zipFile), outDir = platform::toNativePath(OutDir);
  if (!platform::isRegularFile(path)) return;
  if (!platform::createFolders(outDir)) throw FileError("fileUnzipAllToPath: cannot create the folder " + outDir);
  extractAll("fileUnzipAllToPath", path, outDir);
}

}  // namespace ostrel::storage
