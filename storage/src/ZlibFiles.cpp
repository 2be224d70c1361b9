// zlib files and the compressed-INI form.
#include <cerrno>
#include <unistd.h>

#include "ZlibFiles.h"

#include "ZlibCodec.h"
#include "ostrel/platform/Files.h"
#include "ostrel/platform/System.h"
#include "ostrel/platform/TempFiles.h"
#include "ostrel/storage/Compression.h"
#include "ostrel/storage/FileError.h"
#include "ostrel/ui/MessageBox.h"

namespace ostrel::storage {
namespace {

// Shared by fileCompress and iniCompress, which both write through deflateInto, so their output
// has one format: the zlib wrapper at the highest level.
constexpr int kLevel = 9;

// Turns every line end (CR LF, LF, lone CR) into CR LF and ends the text with one, as a text
// line list saves it; works chunk by chunk.
class LineEndNormaliser {
public:
  explicit LineEndNormaliser(ChunkSink out) : out_(std::move(out)) {}

  // State lives in the members because a chunk may end between CR and LF. For "a\r" then "\nb",
  // the first call emits "a\r\n" and sets afterCr_, the second drops the LF and emits "b", and
  // finish() closes that line.
  void operator()(std::string_view bytes) {
    std::string text;
    // The extra sixteenth leaves room for added CRs; text with shorter lines just makes the string
    // grow.
    text.reserve(bytes.size() + bytes.size() / 16);
    for (const char c : bytes) {
      // The CR has already produced the whole CR LF, so its LF is swallowed. The flag is cleared
      // so that a further LF counts as an empty line.
      if (c == '\n' && afterCr_) {
        afterCr_ = false;
        continue;
      }
      afterCr_ = c == '\r';
      if (c == '\r' || c == '\n')
        text += "\r\n";
      else
        text += c;
      lineOpen_ = c != '\r' && c != '\n';
    }
    out_(text);
  }
  // Call once, after the last chunk. Empty input, or text that already ends in a line end, gets
  // nothing added.
  void finish() {
    if (lineOpen_) out_("\r\n");
  }

private:
  ChunkSink out_;
  bool afterCr_ = false;
  bool lineOpen_ = false;  // text has begun a line that no line end closed yet
};

void showMessage(std::string_view text) { ui::messageBox(text, "", ui::kMbOk); }

}  // namespace

void deflateInto(InputFile& input, const std::string& target) {
  std::string error;
  platform::ReplacementFile output = platform::ReplacementFile::create(target, error);
  if (!output.valid()) throw FileError(error, errno);
  Deflater deflater(ZlibWrapper::Zlib, kLevel, Z_DEFAULT_STRATEGY);
  transcodeInto(input, deflater, output);
  // Nothing takes the place of the target until this commit, so an exception from transcodeInto
  // leaves the old file alone.
  if (!output.commit(error)) throw FileError(error, errno);
}

void inflateIniText(InputFile& input, const ChunkSink& output) {
  LineEndNormaliser text(output);
  Inflater inflater(ZlibWrapper::Zlib);
  // The lambda refers to the local normaliser, so finish() below sees the state left by the last
  // chunk.
  transcode(input, inflater, [&](std::string_view bytes) { text(bytes); });
  text.finish();
}

void fileCompress(const std::string& fname, const std::string& OutFile) {
  const std::string source = platform::toNativePath(fname), target = platform::toNativePath(OutFile);
  // A source that is absent or not a regular file is skipped silently and no target is written;
  // fileDecompress raises an error instead.
  if (!platform::isRegularFile(source)) return;
  std::string error;
  InputFile input = InputFile::open(source, error);
  if (!input.valid()) throw FileError("fileCompress: " + error, errno);
  refuseSameFile(input, target, "fileCompress");
  deflateInto(input, target);
}

void fileDecompress(const std::string& fname, const std::string& OutFile) {
  const std::string source = platform::toNativePath(fname), target = platform::toNativePath(OutFile);
  std::string error;
  InputFile input = InputFile::open(source, error);
  if (!input.valid()) throw FileError("fileDecompress: " + error, errno);
  refuseSameFile(input, target, "fileDecompress");
  platform::ReplacementFile output = platform::ReplacementFile::create(target, error);
  if (!output.valid()) throw FileError("fileDecompress: " + error, errno);
  Inflater inflater(ZlibWrapper::Zlib);
  try {
    transcodeInto(input, inflater, output);
  } catch (const FileError& e) {
    // Code 0 marks a fault in the stream itself, whose text is only zlib's reason, so the source
    // path is put in front. Errors with a number keep their own text.
    throw FileError("fileDecompress: " + (e.code() != 0 ? std::string(e.what()) : source + ": " + e.what()), e.code());
  }
  if (!output.commit(error)) throw FileError("fileDecompress: " + error, errno);
}

std::string iniDecompress(const std::string& Fname) {
  const std::string source = platform::toNativePath(Fname);
  if (!platform::isRegularFile(source)) {
    showMessage("Unable to find file! - Save");
    return {};
  }
  std::string error;
  InputFile input = InputFile::open(source, error);
  if (!input.valid()) throw FileError("iniDecompress: " + error, errno);

  // "<name without extension><tick count><random>.~ini", created exclusively: nobody can plant a
  // file or a link under the name beforehand.
  std::string stem = source.substr(source.rfind('/') + 1);
  // Only the last extension goes: "save.1.ini" gives "save.1". A leading dot is kept, so ".ini"
  // stays ".ini" rather than becoming empty.
  if (const size_t dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
  // The offsets below fit a GUID in braces: characters 1-8 are its first group and 25-36 its last.
  // A text shorter than 25 characters would make substr throw std::out_of_range.
  const std::string guid = platform::newGuidText();
  const std::string temp = platform::tempFolder() + stem + std::to_string(platform::tickCountMs()) +
                           guid.substr(1, 8) + guid.substr(25, 12) + ".~ini";
  if (!platform::createExclusiveFile(temp, error)) throw FileError("iniDecompress: " + error, errno);
  platform::TempFile reserved(temp);  // removed again unless everything below succeeds

  platform::ReplacementFile output = platform::ReplacementFile::create(temp, error);
  if (!output.valid()) throw FileError("iniDecompress: " + error, errno);
  try {
    inflateIniText(input, [&](std::string_view bytes) {
      if (!output.write(bytes, error)) throw FileError("iniDecompress: " + error, errno);
    });
  } catch (const FileError& e) {
    // Errors with a number, such as the write failure raised in the sink above, pass unchanged;
    // code 0 means a corrupt or incomplete stream and is reworded with the source path.
    if (e.code() != 0) throw;
    throw FileError("iniDecompress: " + source + " is not a complete compressed INI file (" + e.what() + ")");
  }
  if (!output.commit(error)) throw FileError("iniDecompress: " + error, errno);
  // release() ends the automatic removal, so the caller now owns the temporary file.
  return reserved.release();
}

// Fname is the source and Orig the target. The source is unlinked only after deflateInto has
// committed the target. A source that is not a regular file gives Fname back; the other returns
// give Orig, also after the "in use" message.
std::string iniCompress(const std::string& Orig, const std::string& Fname) {
  const std::string source = platform::toNativePath(Fname), target = platform::toNativePath(Orig);
  if (!platform::isRegularFile(source)) {
    showMessage("Unable to find file! - Compress");
    return Fname;
  }
  std::string error;
  InputFile input = InputFile::open(source, error);
  if (input.valid()) refuseSameFile(input, target, "iniCompress");
  try {
    // Raised inside the try so that a failed open ends in the same message as a failed write.
    if (!input.valid()) throw FileError(error, errno);
    deflateInto(input, target);
  } catch (const FileError&) {
    showMessage("File may be in use!");
    return Orig;
  }
  ::unlink(source.c_str());
  return Orig;
}

// True only if the stream is complete and uses up the whole input; bytes after its end give false.
// On false, output may hold the part inflated so far.
bool inflateWholeStream(std::string_view compressed, std::string& output) {
  Inflater inflater(ZlibWrapper::Zlib);
  std::span<const char> in(compressed.data(), compressed.size());
  char buffer[16384];
  output.clear();
  try {
    for (;;) {
      std::span<char> out(buffer, sizeof buffer);
      const std::size_t before = in.size();
      const bool ended = inflater.step(in, out, true);
      const std::size_t produced = sizeof buffer - out.size();
      output.append(buffer, produced);
      // Progress is either bytes produced or input consumed. A round may do just one of these, for
      // instance when output is still pending after the input is used up, so only a round with
      // neither means truncation.
      if (ended) return in.empty();
      if (produced == 0 && in.size() == before) return false;  // the input ends inside the stream
    }
  } catch (const FileError&) {
    return false;  // a bad header, block or checksum
  }
}

}  // namespace ostrel::storage
