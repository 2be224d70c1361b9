/*
 * Makes the plain working copy of an INI document and later writes it back. Both directions stream
 * from an open input into a replacement file that is committed only at the end; the compressed
 * form adds inflating on the way in and deflating on the way out. Errors are raised as FileError
 * prefixed with the calling function's name.
 */
#include "IniWorkingCopy.h"

#include <array>
#include <cerrno>

#include "ZlibFiles.h"
#include "ostrel/platform/ReplacementFile.h"
#include "ostrel/storage/FileError.h"

namespace ostrel::storage {
namespace {

// The name part without its extension: the copy is recognisable in the temporary folder.
std::string stemOf(const std::string& path) {
  // Without a slash, rfind() gives npos and the +1 wraps to 0, which keeps the whole path.
  std::string stem = path.substr(path.rfind('/') + 1);
  // "/docs/a.tar.ctd" gives "a.tar"; a name whose only dot comes first, such as ".ini", stays
  // whole.
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  return stem;
}

// Streams `input` into a new version of `target` (sibling and rename). `send` raises FileError.
template <class Send>
void replaceWith(const std::string& target, const std::string& function, Send send) {
  std::string error;
  platform::ReplacementFile output = platform::ReplacementFile::create(target, error);
  if (!output.valid()) throw FileError(function + ": " + error, errno);
  send([&](std::string_view bytes) {
    if (!output.write(bytes, error)) throw FileError(function + ": " + error, errno);
  });
  // Reached only when `send` returned normally; an exception from it leaves the output
  // uncommitted.
  if (!output.commit(error)) throw FileError(function + ": " + error, errno);
}

void copyBytes(InputFile& input, const ChunkSink& output) {
  std::array<char, 64 * 1024> buffer;
  while (const size_t n = input.read(buffer)) output(std::string_view(buffer.data(), n));
}

InputFile openInput(const std::string& path, const std::string& function) {
  std::string error;
  InputFile input = InputFile::open(path, error);
  if (!input.valid()) throw FileError(function + ": " + error, errno);
  return input;
}

}  // namespace

// `function` is kept as a bare pointer and used again by SaveBack(), so the text must outlive this
// object.
IniWorkingCopy::IniWorkingCopy(std::string document, DocumentForm form, std::string_view suffix, const char* function)
    : document_(std::move(document)), form_(form), function_(function) {
  // Opened first, so an unreadable document raises before a temporary file is made.
  InputFile input = openInput(document_, function_);
  std::string error;
  copy_ = platform::TempFile::create(stemOf(document_), suffix, error);
  if (!copy_.valid()) throw FileError(std::string(function_) + ": " + error, errno);
  replaceWith(copy_.path(), function_, [&](const ChunkSink& sink) {
    if (form_ == DocumentForm::Plain) return copyBytes(input, sink);
    try {
      inflateIniText(input, sink);
    } catch (const FileError& e) {
      // A non-zero code is a system error, such as a failed write from the sink, and passes
      // unchanged; only code 0 is reported as an incomplete compressed file.
      if (e.code() != 0) throw;
      throw FileError(std::string(function_) + ": " + document_ + " is not a complete compressed file (" + e.what() + ")");
    }
  });
}

void IniWorkingCopy::SaveBack() const {
  // Opened anew by path, so it reads what the copy holds at the time of this call.
  InputFile input = openInput(copy_.path(), function_);
  if (form_ == DocumentForm::Compressed) {
    try {
      deflateInto(input, document_);
    } catch (const FileError& e) {
      throw FileError(std::string(function_) + ": " + e.what(), e.code());
    }
    return;
  }
  replaceWith(document_, function_, [&](const ChunkSink& sink) { copyBytes(input, sink); });
}

}  // namespace ostrel::storage
