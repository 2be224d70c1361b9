// The LZMA container: files stored as LZMA streams (LzmaStream.h) behind a table of contents.
//
// Layout, integers little-endian:
//   0   4   tag "ZMA" and a zero byte (only the three letters are checked when reading)
//   4   4   1
//   8   8   two 32-bit zeros
//   16  8   length n of the table of contents as stored (an LZMA stream)
//   24  16  MD5 digest of the table of contents before compression
//   40  n   the table of contents as an LZMA stream
//   40+n    the data area: each stored file's LZMA stream, one after another
// Table of contents, one entry per file: the name part (trimmed, at most 255 bytes) and a zero
// byte; the archive folder ("/") and a zero byte; 8 bytes offset of the file's stream in the data
// area; 8 bytes its length; the 16-byte MD5 digest of the file's content.
//
// Reading never trusts the file: every offset, length and size is checked against the file's
// own size before it is used, and corrupt data is reported, never written.
#pragma once

#include <string>

namespace ostrel::storage {

// Stores the file `source` in a new container `output` (replaced whole on success). False, and
// nothing written, when `source` does not exist or both names are one file. Raises FileError
// when `output` cannot be written.
bool fileLZMACompress(const std::string& source, const std::string& output);

// Extracts the stored file whose folder and name, joined, equal "/" + `output` (compared
// exactly), into the file `output`, and returns true. `output` is written only when the whole
// content was decoded and its digest matches; on any failure it stays as it was. Raises
// FileError: "UnCompressError(2) corrupt file or not a correct file type" for a file without the
// tag, "UnCompressError(1) corrupted table of contents" for a table that is damaged or points
// outside the file, "UnCompressError(4) Could not find /<output> in " when no entry matches,
// "UnCompressError(3) Saved=<digest> Found=<digest>" when the content does not match its
// digest, the LZMA errors of LzmaStream.h, and when `source` cannot be read.
bool fileLZMADecompress(const std::string& source, const std::string& output);

}  // namespace ostrel::storage
