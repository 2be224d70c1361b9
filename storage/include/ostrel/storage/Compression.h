// Host functions that compress and decompress files: zlib streams, compressed INI files, gzip
// and bzip2 files.
//
// Common rules:
//   - Names may use "\" as folder separator. Files of any size stream through a fixed buffer.
//   - An output file is written beside its final place and takes that place only once it is
//     complete: on any failure (corrupt input, a full disk) the old output stays as it was. A
//     replaced output keeps its permission bits; a link standing at the output name is kept and
//     the file it leads to is replaced.
//   - Compressing or decompressing a file onto itself (the same file, however the two names
//     reach it) is refused and leaves the file whole.
//   - Failures raise FileError, whose text the script sees, unless a function says otherwise.
#pragma once

#include <string>
#include <string_view>

namespace ostrel::storage {

// Writes OutFile as one zlib stream (level 9) of fname's bytes. Nothing when fname does not exist.
void fileCompress(const std::string& fname, const std::string& OutFile);
// Writes OutFile with the bytes of the zlib stream in fname (bytes after the stream are ignored).
// Raises when fname cannot be read or the stream is corrupt or incomplete.
void fileDecompress(const std::string& fname, const std::string& OutFile);
// Unpacks one zlib stream held in memory into output: false when the stream is corrupt, ends
// early or is followed by other bytes. Raises FileError when zlib cannot start (no memory).
bool inflateWholeStream(std::string_view compressed, std::string& output);

// The compressed-INI form: INI text stored as one zlib stream (level 9).
//
// Unpacks the compressed INI file Fname into a new temporary plain INI file (in the temporary
// folder, named after Fname, created exclusively with mode 0600, its lines ending in CR LF, a
// final line break added) and returns its path; the caller deletes it (usually through
// iniCompress). A missing Fname shows "Unable to find file! - Save" and gives "". A file that is
// not a complete zlib stream raises FileError and leaves no temporary file.
std::string iniDecompress(const std::string& Fname);
// Packs the plain INI file Fname into the compressed INI file Orig and then deletes Fname;
// returns Orig. A missing Fname shows "Unable to find file! - Compress" and gives Fname. When Orig
// cannot be written, "File may be in use!" is shown, Orig stays as it was and Fname is kept.
std::string iniCompress(const std::string& Orig, const std::string& Fname);

// Writes fname + ".gz" in gzip format (level 9, filtered strategy). Nothing when fname does not
// exist. Failures raise with gzip's texts: "open error: <errno>", ": can't gzopen <name>",
// "read error: <errno>", ": <name>: <reason>" for a write error, ": gzclose error".
void fileGZipCompress(const std::string& fname);
// Gunzips: "x.gz" (or "x", meaning "x.gz") into "x", in x's folder, which becomes the current
// directory. Several concatenated gzip members are read as one file. Nothing when neither name
// exists. Shown in the message box, after which nothing is written: ": can't gzopen <input>"
// when the input cannot be opened, "I think the file is NTFS Compressed, Unable to continue" when
// the output may not be created, "open error: <errno>" when it cannot be for another reason.
// Raised: ": <zlib's message>" for data that is not gzip or is corrupt or incomplete,
// ": write error", "close error: <errno>".
void fileGZipDecompress(const std::string& fname);

// Decodes the bzip2 file inFile into outFile; several concatenated bzip2 streams are read as one
// file. False, with outFile untouched, when inFile does not exist or is not a complete, intact
// bzip2 file, or both names are one file. Raises when outFile cannot be written.
bool fileBZipDecompress(const std::string& inFile, const std::string& outFile);

}  // namespace ostrel::storage
