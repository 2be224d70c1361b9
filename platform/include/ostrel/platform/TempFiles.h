// The temporary folder and files created safely inside it.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace ostrel::platform {

// $TMPDIR when it names an existing folder, else "/tmp"; always with a trailing "/".
std::string tempFolder();

// Creates `path` as a new file with mode 0600 holding `contents`, failing (false, error set) when
// anything of that name already exists; a link planted under the name is never followed. A file
// that cannot be written whole is removed again.
bool createExclusiveFile(const std::string& path, std::string& error, std::string_view contents = {});

// A temporary file owned by its scope: removed by the destructor unless released.
class TempFile {
public:
  TempFile() = default;
  // Creates "<tempFolder><stem><random><suffix>" exclusively with mode 0600.
  static TempFile create(std::string_view stem, std::string_view suffix, std::string& error);
  // Takes ownership of a file that already exists (created by createExclusiveFile).
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  bool valid() const { return !path_.empty(); }
  void remove();  // removes the file now (idempotent)
  // Keeps the file: from now on it is the caller's, who gets its path.
  std::string release() { return std::exchange(path_, {}); }

private:
  std::string path_;
};

// While it lives, SIGTERM, SIGHUP and SIGINT first remove the file at `path` and then end the
// process as the signal asks (its default action), so a stopped run leaves no temporary file
// behind. A signal the process ignores stays ignored. One at a time: a second one replaces the
// first's file.
class RemovedOnTerminationSignals {
public:
  explicit RemovedOnTerminationSignals(const std::string& path);
  ~RemovedOnTerminationSignals();
  RemovedOnTerminationSignals(const RemovedOnTerminationSignals&) = delete;
  RemovedOnTerminationSignals& operator=(const RemovedOnTerminationSignals&) = delete;
};

}  // namespace ostrel::platform
