/*
 * Implements byte streams over file descriptors and over a block of memory behind one base class.
 * The public Read, Write and Seek check their arguments and hand over to DoRead, DoWrite and
 * DoSeek of the concrete stream. Read and Write may return fewer bytes than asked for, while
 * ReadBuffer and WriteBuffer turn a short count into an exception. The memory streams share data_
 * and position_, and position_ may lie beyond the end of data_.
 */
#include "ostrel/ui/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ostrel/platform/Files.h"

namespace ostrel::ui {

// ----- TStream --------------------------------------------------------------------------------------

std::int32_t TStream::Read(void* buffer, std::int32_t count) { return count <= 0 ? 0 : DoRead(buffer, count); }

// A count of zero or less is no error but writes nothing, so DoWrite receives positive counts from
// here and can cast them to size_t.
std::int32_t TStream::Write(const void* buffer, std::int32_t count) {
  return count <= 0 ? 0 : DoWrite(buffer, count);
}

std::int32_t TStream::Read(std::string& buffer, std::int32_t count) {
  // The string is not grown: it must already have the wanted length. With a string of 10 bytes and
  // a count of 50, at most 10 bytes are read.
  return Read(buffer.data(), std::min(count, ClampCount(buffer.size())));
}

std::int32_t TStream::Write(std::string_view buffer, std::int32_t count) {
  return Write(buffer.data(), std::min(count, ClampCount(buffer.size())));
}

std::int64_t TStream::Seek(std::int64_t offset, int origin) {
  // An unknown origin is answered with -1, like a seek that failed, and not with an exception.
  if (origin != soFromBeginning && origin != soFromCurrent && origin != soFromEnd) return -1;
  return DoSeek(offset, static_cast<TSeekOrigin>(origin));
}

void TStream::ReadBuffer(void* buffer, std::int32_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::int32_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

void TStream::ReadBuffer(std::string& buffer, std::int32_t count) {
  // The count is cut to the string first, so asking for more than it holds does not throw; a
  // stream that ends too early does.
  ReadBuffer(buffer.data(), std::min(count, ClampCount(buffer.size())));
}

void TStream::WriteBuffer(std::string_view buffer, std::int32_t count) {
  WriteBuffer(buffer.data(), std::min(count, ClampCount(buffer.size())));
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count) {
  if (count < 0) return 0;
  // Zero means the whole source from its beginning, whereas a positive count copies from the
  // source's present position.
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr std::int32_t kChunk = 64 * 1024;
  std::vector<char> chunk(static_cast<size_t>(std::min<std::int64_t>(count, kChunk)));
  std::int64_t left = count;
  while (left > 0) {
    const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(left, kChunk));
    // Throws if the source ends early. The chunks copied until then stay written in this stream.
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

std::int64_t TStream::Size() {
  // Finds the size by seeking to the end, then returns to the remembered position so that the
  // caller notices no move.
  const std::int64_t position = Seek(0, soFromCurrent);
  const std::int64_t size = Seek(0, soFromEnd);
  Seek(position, soFromBeginning);
  return size;
}

void TStream::SetSize(std::int64_t /*newSize*/) { throw EStreamError("Stream size cannot be changed"); }

// ----- THandleStream ------------------------------------------------------------------------------

std::int32_t THandleStream::DoRead(void* buffer, std::int32_t count) {
  // Loops so that pipes and interrupted calls still fill the buffer up to the end of the data.
  auto* out = static_cast<char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle_, out + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // End of data and a failed read both end the loop, and the bytes read so far are returned. The
    // caller sees only the short count.
    if (n <= 0) break;
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int32_t THandleStream::DoWrite(const void* buffer, std::int32_t count) {
  const auto* in = static_cast<const char*>(buffer);
  std::int32_t done = 0;
  while (done < count) {
    // write may take just a part of the data, for example on a pipe, so the loop goes on behind
    // the bytes already taken.
    const ssize_t n = ::write(handle_, in + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::int32_t>(n);
  }
  return done;
}

std::int64_t THandleStream::DoSeek(std::int64_t offset, TSeekOrigin origin) {
  const int whence = origin == soFromBeginning ? SEEK_SET : (origin == soFromCurrent ? SEEK_CUR : SEEK_END);
  const off_t result = ::lseek(handle_, static_cast<off_t>(offset), whence);
  return result < 0 ? -1 : static_cast<std::int64_t>(result);
}

void THandleStream::SetSize(std::int64_t newSize) {
  const bool ok = newSize >= 0 && ::ftruncate(handle_, static_cast<off_t>(newSize)) == 0;
  // Saved at once, since building the message could change errno. A negative size never reaches
  // ftruncate and gets EINVAL instead.
  const int err = newSize < 0 ? EINVAL : errno;
  if (!ok) throw EStreamError("Stream size cannot be set to " + std::to_string(newSize) + ": " + std::strerror(err));
  Seek(newSize, soFromBeginning);
}

// ----- TFileStream --------------------------------------------------------------------------------

TFileStream::TFileStream(const std::string& fileName, std::uint16_t mode) : THandleStream(-1), fileName_(fileName) {
  const std::string path = platform::toNativePath(fileName);
  // Compared as a whole value before the low two bits are used to select the access. When opening
  // an existing file, the other bits of mode have no effect.
  if (mode == fmCreate) {
    handle_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (handle_ < 0) throw EFCreateError("Cannot create file \"" + fileName + "\": " + std::strerror(errno));
  } else {
    int flags = 0;
    switch (mode & 0x3) {
      case fmOpenRead: flags = O_RDONLY; break;
      case fmOpenWrite: flags = O_WRONLY; break;
      case fmOpenReadWrite: flags = O_RDWR; break;
      default: throw EFOpenError("Cannot open file \"" + fileName + "\": invalid file mode " + std::to_string(mode));
    }
    handle_ = ::open(path.c_str(), flags | O_CLOEXEC);
    if (handle_ < 0) throw EFOpenError("Cannot open file \"" + fileName + "\": " + std::strerror(errno));
  }
  // The system opens folders for reading; the desktop library never did, and reading one fails.
  struct stat st {};
  if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(handle_);
    // The exception leaves the constructor, so ~TFileStream does not run and the descriptor has to
    // be closed here.
    handle_ = -1;
    throw EFOpenError("Cannot open file \"" + fileName + "\": " + std::strerror(EISDIR));
  }
}

TFileStream::~TFileStream() {
  if (handle_ >= 0) ::close(handle_);
}

// ----- memory-block streams -------------------------------------------------------------------------

std::int32_t TBytesStreamBase::DoRead(void* buffer, std::int32_t count) {
  const auto size = static_cast<std::int64_t>(data_.size());
  // A seek may have left the position past the end; that reads as end of data, and the subtraction
  // below stays positive.
  if (position_ >= size) return 0;
  const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(count, size - position_));
  std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

std::int32_t TBytesStreamBase::DoWrite(const void* buffer, std::int32_t count) {
  const std::int64_t end = position_ + count;
  if (end > kMaxMemoryStreamSize) throw EStreamError("Out of memory while expanding memory stream");
  // Fills a gap left by a seek with zero bytes: writing 3 bytes at position 10 into 4 bytes of
  // data gives 13, with bytes 4 to 9 zero.
  if (end > static_cast<std::int64_t>(data_.size())) data_.resize(static_cast<size_t>(end), '\0');
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

std::int64_t TBytesStreamBase::DoSeek(std::int64_t offset, TSeekOrigin origin) {
  const std::int64_t base = origin == soFromBeginning ? 0
                            : origin == soFromCurrent ? position_
                                                      : static_cast<std::int64_t>(data_.size());
  // Refuses a target before the start and a sum that would overflow. A target past the end is
  // accepted, and the data grows only when something is written there.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && offset > INT64_MAX - base)) return -1;
  position_ = base + offset;
  return position_;
}

void TBytesStreamBase::SetSize(std::int64_t newSize) {
  if (newSize < 0 || newSize > kMaxMemoryStreamSize)
    throw EStreamError("Out of memory while expanding memory stream");
  data_.resize(static_cast<size_t>(newSize), '\0');
  // Shrinking pulls the position back to the new end; growing leaves it where it was.
  if (position_ > newSize) position_ = newSize;
}

TStringStream::TStringStream(std::string dataString) {
  if (static_cast<std::int64_t>(dataString.size()) > kMaxMemoryStreamSize)
    throw EStreamError("Out of memory while expanding memory stream");
  data_ = std::move(dataString);
}

std::string TStringStream::ReadString(std::int32_t count) {
  std::string out(static_cast<size_t>(std::max(count, 0)), '\0');
  // Cuts the string to the bytes really read, so near the end the result is shorter than count.
  out.resize(static_cast<size_t>(Read(out, count)));
  return out;
}

void TStringStream::WriteString(std::string_view s) { WriteBuffer(s); }

void TCustomMemoryStream::SaveToStream(TStream& stream) const { stream.WriteBuffer(data_); }

void TCustomMemoryStream::SaveToFile(const std::string& fileName) const {
  std::string error;
  if (!platform::replaceFileContents(fileName, data_, error))
    throw EFCreateError("Cannot create file \"" + fileName + "\": " + error);
}

void TMemoryStream::Clear() {
  data_.clear();
  // clear alone keeps the capacity; this asks for the memory to be given back.
  data_.shrink_to_fit();
  position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream) {
  stream.SetPosition(0);
  const std::int64_t size = stream.Size();
  if (size < 0 || size > kMaxMemoryStreamSize) throw EStreamError("Out of memory while expanding memory stream");
  // Reads into a separate string, so a read that throws leaves the present contents and position
  // as they were.
  std::string bytes(static_cast<size_t>(size), '\0');
  stream.ReadBuffer(bytes, static_cast<std::int32_t>(size));
  data_ = std::move(bytes);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  std::string bytes, error;
  if (!platform::readWholeFile(fileName, bytes, error)) throw EFOpenError("Cannot open file \"" + fileName + "\": " + error);
  if (static_cast<std::int64_t>(bytes.size()) > kMaxMemoryStreamSize)
    throw EStreamError("Out of memory while expanding memory stream");
  data_ = std::move(bytes);
  position_ = 0;
}

}  // namespace ostrel::ui
