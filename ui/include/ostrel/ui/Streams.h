// The desktop class library's streams: a byte sequence with a position.
//
//   TStream              abstract: Read/Write/Seek, buffers, CopyFrom, Position, Size
//   THandleStream        over an open file descriptor it does not own
//   TFileStream          opens a file by name and mode, closes it at the end
//   TStringStream        over a string it owns (DataString)
//   TCustomMemoryStream  over a block of memory; SaveToStream, SaveToFile
//   TMemoryStream        a growable block of memory; Clear, LoadFromStream, LoadFromFile, SetSize
//
// Rules:
//  - A count below zero reads or writes nothing. The text-buffer forms of Read, Write, ReadBuffer
//    and WriteBuffer never touch more bytes than the string holds: the count is clamped to its
//    length, because scripts pass the count and the string separately.
//  - Seek returns the new position; a target before the start (or one the system refuses) returns
//    -1 and leaves the position as it was. A position after the end is allowed: reading there
//    gives nothing, and writing to a memory stream fills the gap with zero bytes.
//  - ReadBuffer and WriteBuffer raise EReadError / EWriteError when fewer bytes move than asked.
//  - Memory streams hold at most kMaxMemoryStreamSize bytes (the largest size scripts can name);
//    growing beyond that raises EStreamError and changes nothing.
//  - Share modes are accepted and ignored: Linux has no mandatory share locks.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ostrel::ui {

class EStreamError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
class EFCreateError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EFOpenError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EReadError : public EStreamError {
public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
public:
  using EStreamError::EStreamError;
};

// Seek origins, with the values scripts use.
enum TSeekOrigin : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

// File modes: one access mode, optionally or-ed with one share mode; or fmCreate alone.
// fmCreate is 65535 (not a bit flag): it creates the file, or empties an existing one, for
// reading and writing.
inline constexpr std::uint16_t fmCreate = 0xFFFF;
inline constexpr std::uint16_t fmOpenRead = 0x0000;
inline constexpr std::uint16_t fmOpenWrite = 0x0001;
inline constexpr std::uint16_t fmOpenReadWrite = 0x0002;
inline constexpr std::uint16_t fmShareCompat = 0x0000;
inline constexpr std::uint16_t fmShareExclusive = 0x0010;
inline constexpr std::uint16_t fmShareDenyWrite = 0x0020;
inline constexpr std::uint16_t fmShareDenyRead = 0x0030;
inline constexpr std::uint16_t fmShareDenyNone = 0x0040;

inline constexpr std::int64_t kMaxMemoryStreamSize = INT32_MAX;

class TStream {
public:
  TStream() = default;
  virtual ~TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Bytes read (0 at the end or on an error).
  std::int32_t Read(void* buffer, std::int32_t count);
  // Bytes written.
  std::int32_t Write(const void* buffer, std::int32_t count);
  // Text-buffer forms: read into the first bytes of `buffer` / write its first bytes.
  std::int32_t Read(std::string& buffer, std::int32_t count);
  std::int32_t Write(std::string_view buffer, std::int32_t count);
  std::int64_t Seek(std::int64_t offset, int origin);

  void ReadBuffer(void* buffer, std::int32_t count);
  void WriteBuffer(const void* buffer, std::int32_t count);
  void ReadBuffer(std::string& buffer, std::int32_t count);
  void WriteBuffer(std::string_view buffer, std::int32_t count);
  // The whole of `bytes`.
  void WriteBuffer(std::string_view bytes) { WriteBuffer(bytes, ClampCount(bytes.size())); }

  // Copies `count` bytes from the source's position; a count of 0 copies the whole source from
  // its start. Returns the number copied; raises EReadError when the source runs out first.
  std::int64_t CopyFrom(TStream& source, std::int64_t count);

  std::int64_t Position() { return Seek(0, soFromCurrent); }
  void SetPosition(std::int64_t position) { Seek(position, soFromBeginning); }
  virtual std::int64_t Size();
  // Raises EStreamError when the size cannot be set.
  virtual void SetSize(std::int64_t newSize);

protected:
  // Called with 0 <= count.
  virtual std::int32_t DoRead(void* buffer, std::int32_t count) = 0;
  virtual std::int32_t DoWrite(const void* buffer, std::int32_t count) = 0;
  // Called with a known origin; returns -1 (position unchanged) when the target is refused.
  virtual std::int64_t DoSeek(std::int64_t offset, TSeekOrigin origin) = 0;

  static std::int32_t ClampCount(std::size_t size) {
    return size > static_cast<std::size_t>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(size);
  }
};

class THandleStream : public TStream {
public:
  // Uses `handle` as it is; the caller keeps it open for the stream's life and closes it.
  explicit THandleStream(int handle) : handle_(handle) {}
  int Handle() const { return handle_; }
  // Truncates or extends the file; the position moves to the new size.
  void SetSize(std::int64_t newSize) override;

protected:
  std::int32_t DoRead(void* buffer, std::int32_t count) override;
  std::int32_t DoWrite(const void* buffer, std::int32_t count) override;
  std::int64_t DoSeek(std::int64_t offset, TSeekOrigin origin) override;

  int handle_;
};

class TFileStream : public THandleStream {
public:
  // Opens `fileName` ("\" counts as a folder separator) in `mode`. Raises EFCreateError when
  // fmCreate fails and EFOpenError when opening fails, for a folder, or for an unknown mode.
  // A created file gets mode 0666 less the umask.
  TFileStream(const std::string& fileName, std::uint16_t mode);
  ~TFileStream() override;
  const std::string& FileName() const { return fileName_; }

private:
  std::string fileName_;
};

// Shared memory-block mechanics of the string and memory streams.
class TBytesStreamBase : public TStream {
public:
  std::int64_t Size() override { return static_cast<std::int64_t>(data_.size()); }
  // Resizes (new bytes are zero); a position beyond the new end moves to the end.
  void SetSize(std::int64_t newSize) override;

protected:
  std::int32_t DoRead(void* buffer, std::int32_t count) override;
  std::int32_t DoWrite(const void* buffer, std::int32_t count) override;
  std::int64_t DoSeek(std::int64_t offset, TSeekOrigin origin) override;

  std::string data_;
  std::int64_t position_ = 0;
};

class TStringStream : public TBytesStreamBase {
public:
  explicit TStringStream(std::string dataString = {});
  const std::string& DataString() const { return data_; }
  // Up to `count` bytes from the position on.
  std::string ReadString(std::int32_t count);
  // Writes `s` at the position (overwriting, and extending the data where it runs past the end).
  void WriteString(std::string_view s);
};

class TCustomMemoryStream : public TBytesStreamBase {
public:
  const char* Memory() const { return data_.data(); }
  // Writes the whole block, whatever the position.
  void SaveToStream(TStream& stream) const;
  // Writes the whole block to a file, replacing it only once the new content is complete.
  // Raises EFCreateError on failure.
  void SaveToFile(const std::string& fileName) const;

protected:
  TCustomMemoryStream() = default;
};

class TMemoryStream : public TCustomMemoryStream {
public:
  TMemoryStream() = default;
  void Clear();
  // Replaces the content by the whole of `stream` (read from its start); position 0.
  void LoadFromStream(TStream& stream);
  // Replaces the content by the file's bytes; raises EFOpenError when it cannot be read.
  void LoadFromFile(const std::string& fileName);
};

}  // namespace ostrel::ui
