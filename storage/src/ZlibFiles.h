// The zlib file helpers that the compressed-INI form shares with the documents and script files
// kept in that form.
#pragma once

#include <string>

#include "StreamFiles.h"

namespace ostrel::storage {

// Writes the zlib stream (level 9) of `input` over `target` through a sibling and a rename.
// Raises FileError ("<name>: <reason>", with the error number); `target` then stays as it was.
void deflateInto(InputFile& input, const std::string& target);

// Inflates the zlib stream of `input` as INI text into `output`: every line end (CR LF, LF, lone
// CR) becomes CR LF and the text ends with one. Raises FileError: with the error number when
// reading fails, with code 0 and zlib's reason when the stream is corrupt or incomplete.
void inflateIniText(InputFile& input, const ChunkSink& output);

}  // namespace ostrel::storage
