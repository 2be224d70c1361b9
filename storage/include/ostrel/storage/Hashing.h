// Host functions that compute a file's checksum or digest.
//
// Names are used exactly as given (surrounding blanks are part of the name), with "\" as a
// folder separator. Each returns "" when no regular file of that name exists, and raises
// FileError when the file exists but cannot be read. Files of any size are read in fixed chunks.
#pragma once

#include <string>

namespace ostrel::storage {

// The CRC-32 of zlib and gzip (reflected polynomial 0xEDB88320, initial and final inversion) as 8
// upper-case hex digits: "CBF43926" for the bytes "123456789", "00000000" for an empty file.
std::string fileCRC32(const std::string& fname);
// MD5 in 32 lower-case hex digits, as md5sum prints it.
std::string fileMD5(const std::string& Fname);
// SHA-1 in 40 lower-case hex digits, as sha1sum prints it.
std::string fileSHA1(const std::string& Fname);

}  // namespace ostrel::storage
