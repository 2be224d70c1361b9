// Runs one storage function on files given on the command line, so that bench/storage/run.sh can
// time it (and measure its peak memory) next to the command-line tool of the same library.
//
//   ostrel_codec_bench OPERATION INPUT [OUTPUT]
//
// OPERATION: zlib, unzlib, gzip, gunzip, bunzip2, lzma, unlzma, crc32, md5, sha1. The gzip
// operations work on INPUT as the script functions do (INPUT + ".gz", INPUT); the digests print
// their result.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "ostrel/storage/Compression.h"
#include "ostrel/storage/Hashing.h"
#include "ostrel/storage/LzmaContainer.h"

namespace st = ostrel::storage;

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OPERATION INPUT [OUTPUT]\n", argv[0]);
    return 2;
  }
  const std::string op = argv[1], in = argv[2], out = argc > 3 ? argv[3] : "";
  try {
    if (op == "zlib") st::fileCompress(in, out);
    else if (op == "unzlib") st::fileDecompress(in, out);
    else if (op == "gzip") st::fileGZipCompress(in);
    else if (op == "gunzip") st::fileGZipDecompress(in);
    else if (op == "bunzip2") return st::fileBZipDecompress(in, out) ? 0 : 1;
    else if (op == "lzma") return st::fileLZMACompress(in, out) ? 0 : 1;
    else if (op == "unlzma") return st::fileLZMADecompress(in, out) ? 0 : 1;
    else if (op == "crc32") std::puts(st::fileCRC32(in).c_str());
    else if (op == "md5") std::puts(st::fileMD5(in).c_str());
    else if (op == "sha1") std::puts(st::fileSHA1(in).c_str());
    else {
      std::fprintf(stderr, "unknown operation %s\n", op.c_str());
      return 2;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", op.c_str(), e.what());
    return 1;
  }
  return 0;
}
