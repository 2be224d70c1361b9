// gzip files. The texts of the failures are those gzip's own routines print.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>

#include "ZlibCodec.h"
#include "ostrel/platform/Files.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/FileError.h"
#include "ostrel/ui/MessageBox.h"

namespace ostrel::storage {
namespace {

constexpr std::string_view kGzipSuffix = ".gz";

// An absolute form of a path, so that changing the current directory does not change what it
// names.
std::string absolute(const std::string& path) {
  if (!path.empty() && path.front() == '/') return path;
  char folder[PATH_MAX];
  if (::getcwd(folder, sizeof folder) == nullptr) return path;
  return std::string(folder) + "/" + path;
}

// Keeps the trailing slash: "/data/a.gz" gives "/data/". Without a slash, npos + 1 wraps to 0 and
// the result is empty.
std::string folderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

}  // namespace

// Writes the compressed data beside the source with ".gz" added and leaves the source in place. A
// missing source is no error: nothing happens.
void fileGZipCompress(const std::string& fname) {
  const std::string source = platform::toNativePath(fname);
  if (!platform::isRegularFile(source)) return;
  const std::string target = source + std::string(kGzipSuffix);
  std::string error;
  InputFile input = InputFile::open(source, error);
  if (!input.valid()) throw FileError("open error: " + std::to_string(errno), errno);
  refuseSameFile(input, target, "fileGZipCompress");
  platform::ReplacementFile output = platform::ReplacementFile::create(target, error);
  if (!output.valid()) throw FileError(": can't gzopen " + target, errno);
  Deflater deflater(ZlibWrapper::Gzip, 9, Z_FILTERED);
  // Tells the two kinds of failure apart in the handler: a write error already has its final text
  // and is rethrown as it is, and anything else is reported as a read error.
  bool writeFailed = false;
  try {
    transcode(input, deflater, [&](std::string_view bytes) {
      writeFailed = !output.write(bytes, error);
      if (writeFailed) throw FileError(": " + error, errno);
    });
  } catch (const FileError& e) {
    if (writeFailed) throw;
    throw FileError("read error: " + std::to_string(e.code()), e.code());
  }
  // Reached only after the whole input has been compressed, so a failed run does not commit a
  // partial file.
  if (!output.commit(error)) throw FileError(": gzclose error", errno);
}

void fileGZipDecompress(const std::string& fname) {
  // Made absolute before the chdir below, which would otherwise change what a relative name refers
  // to.
  const std::string named = absolute(platform::toNativePath(fname));
  const bool hasSuffix = named.ends_with(kGzipSuffix);
  // Either name may be given: "/d/a.txt" and "/d/a.txt.gz" both read "/d/a.txt.gz" and write
  // "/d/a.txt".
  const std::string source = hasSuffix ? named : named + std::string(kGzipSuffix);
  const std::string target = hasSuffix ? named.substr(0, named.size() - kGzipSuffix.size()) : named;
  // One of the two files is enough to go on. If only the uncompressed one exists, the folder still
  // changes and the failed open is then shown to the user.
  if (!platform::isRegularFile(named) && !platform::isRegularFile(source)) return;
  // Scripts rely on this: later relative names are taken from the file's folder.
  if (::chdir(folderOf(named).c_str()) != 0) { /* the names above are absolute: nothing depends on it */ }

  std::string error;
  InputFile input = InputFile::open(source, error);
  if (!input.valid()) {
    // Failing to open either file is shown in a message box and ends the call normally; failures
    // from here on throw.
    ui::messageBox(": can't gzopen " + source, "", ui::kMbOk);
    return;
  }
  refuseSameFile(input, target, "fileGZipDecompress");
  platform::ReplacementFile output = platform::ReplacementFile::create(target, error);
  if (!output.valid()) {
    // Saved at once, since building the message or showing the box may overwrite errno.
    const int code = errno;
    ui::messageBox(code == EACCES || code == EPERM ? std::string("I think the file is NTFS Compressed, Unable to continue")
                                                   : "open error: " + std::to_string(code),
                   "", ui::kMbOk);
    return;
  }
  Inflater inflater(ZlibWrapper::Gzip);
  bool writeFailed = false;
  try {
    transcode(input, inflater, [&](std::string_view bytes) {
      writeFailed = !output.write(bytes, error);
      if (writeFailed) throw FileError(": write error", errno);
    });
  } catch (const FileError& e) {
    if (writeFailed) throw;
    // Covers read errors and damaged data alike, keeping the original text and code behind the
    // prefix.
    throw FileError(std::string(": ") + e.what(), e.code());
  }
  if (!output.commit(error)) throw FileError("close error: " + std::to_string(errno), errno);
}

}  // namespace ostrel::storage
