/*
 * Moves data from a file or from memory through a streaming codec to a sink, one chunk at a time.
 * Both transcode forms wrap their input as a chunk source and leave the loop to pump, which
 * decides when to fetch more, when the stream is complete and when it was cut short. InputFile
 * owns the descriptor and limits reads to a region when confined.
 */
#include "StreamFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// Supplies the next input chunk; an empty span means the input has ended.
using ChunkSource = std::function<std::span<const char>()>;

void pump(const ChunkSource& next, StreamCodec& codec, const ChunkSink& output) {
  const auto produced = std::make_unique<char[]>(kChunkSize);
  std::span<const char> pending;
  bool ended = false;
  for (;;) {
    // A new chunk is fetched only once the codec has used up the old one, because the file source
    // reuses a single buffer and would overwrite bytes still pending. After the end the source is
    // not asked again, but steps go on so the codec can hand out what it still holds.
    if (pending.empty() && !ended) {
      pending = next();
      ended = pending.empty();
    }
    const size_t before = pending.size();
    std::span<char> room(produced.get(), kChunkSize);
    const bool done = codec.step(pending, room, ended);
    const size_t made = kChunkSize - room.size();
    if (made > 0) output(std::string_view(produced.get(), made));
    if (done) return;
    // With all input given and none taken, a step that makes nothing can never finish.
    if (ended && made == 0 && pending.size() == before) throw FileError(std::string(codec.truncatedMessage()));
  }
}

}  // namespace

InputFile InputFile::open(const std::string& path, std::string& error) {
  InputFile file;
  file.path_ = path;
  file.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file.fd_ < 0) {
    // Building the message may change errno, so it is kept and put back for the caller.
    const int err = errno;
    error = path + ": " + std::strerror(err);
    errno = err;
    return {};
  }
  if (::fstat(file.fd_, &file.status_) != 0 || !S_ISREG(file.status_.st_mode)) {
    error = path + ": not a regular file";
    errno = EISDIR;
    return {};
  }
  // Non-blocking mode served only to keep the open from waiting on a pipe; ordinary reads follow.
  const int flags = ::fcntl(file.fd_, F_GETFL);
  if (flags >= 0) ::fcntl(file.fd_, F_SETFL, flags & ~O_NONBLOCK);
  return file;
}

// The members start at their defaults, so the assignment finds no descriptor of its own to close.
InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    path_ = std::move(other.path_);
    status_ = other.status_;
    remaining_ = other.remaining_;
    // Ownership has moved; otherwise both destructors would close the same descriptor.
    other.fd_ = -1;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

// stat follows links, so a link to the input counts as the same file. A path that cannot be
// examined, such as an output not yet created, does not.
bool InputFile::isSameFileAs(const std::string& path) const {
  struct stat other {};
  return ::stat(path.c_str(), &other) == 0 && other.st_dev == status_.st_dev && other.st_ino == status_.st_ino;
}

void InputFile::confine(std::uint64_t offset, std::uint64_t length) {
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) throw FileError(path_ + ": " + std::strerror(errno), errno);
  remaining_ = length;
}

std::size_t InputFile::read(std::span<char> buffer) {
  // A confined region of 300000 bytes read with full chunks gives 262144, then 37856; after that
  // `wanted` is 0 and the read reports the end.
  const size_t wanted = static_cast<size_t>(std::min<std::uint64_t>(buffer.size(), remaining_));
  for (;;) {
    const ssize_t n = ::read(fd_, buffer.data(), wanted);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw FileError(path_ + ": " + std::strerror(errno), errno);
    // UINT64_MAX means no region was set, so it is not counted down.
    if (remaining_ != UINT64_MAX) remaining_ -= static_cast<std::uint64_t>(n);
    return static_cast<size_t>(n);
  }
}

bool InputFile::readExactly(std::span<char> buffer) {
  while (!buffer.empty()) {
    // One read may return fewer bytes than asked for, so the rest is requested until the buffer is
    // full.
    const size_t n = read(buffer);
    if (n == 0) return false;
    buffer = buffer.subspan(n);
  }
  return true;
}

void transcode(InputFile& input, StreamCodec& codec, const ChunkSink& output, const ChunkSink& observeInput) {
  const auto buffer = std::make_unique<char[]>(kChunkSize);
  pump(
      [&]() -> std::span<const char> {
        const size_t n = input.read(std::span<char>(buffer.get(), kChunkSize));
        // The observer sees a whole chunk before the codec does, including bytes in it that lie
        // past the end of the stream.
        if (n > 0 && observeInput) observeInput(std::string_view(buffer.get(), n));
        return {buffer.get(), n};
      },
      codec, output);
}

void transcodeInto(InputFile& input, StreamCodec& codec, platform::ReplacementFile& output, const ChunkSink& observeInput) {
  std::string error;
  transcode(
      input, codec,
      [&](std::string_view bytes) {
        if (!output.write(bytes, error)) throw FileError(error, errno);
      },
      observeInput);
}

void refuseSameFile(const InputFile& input, const std::string& output, const char* function) {
  if (input.isSameFileAs(output)) throw FileError(std::string(function) + ": " + output + " is the file being read");
}

void transcode(std::string_view input, StreamCodec& codec, const ChunkSink& output) {
  bool given = false;
  pump(
      [&]() -> std::span<const char> {
        // The second call returns an empty span, which pump takes as the end of the input.
        if (given) return {};
        given = true;
        return {input.data(), input.size()};
      },
      codec, output);
}

}  // namespace ostrel::storage
