// zlib, opened on the first compressed stream or checksum (see ostrel/platform/LazyLibrary.h):
// every function this subsystem calls is declared here, so unqualified calls in ostrel::storage
// reach it (zlib.h's init macros expand to the underscored names).
#pragma once

#include <zlib.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::storage {

inline constinit platform::LazyLibrary libz{OSTREL_ZLIB_SONAME};

OSTREL_LAZY_FUNCTION(libz, deflateInit2_);
OSTREL_LAZY_FUNCTION(libz, deflate);
OSTREL_LAZY_FUNCTION(libz, deflateEnd);
OSTREL_LAZY_FUNCTION(libz, inflateInit2_);
OSTREL_LAZY_FUNCTION(libz, inflate);
OSTREL_LAZY_FUNCTION(libz, inflateEnd);
OSTREL_LAZY_FUNCTION(libz, inflateReset);
OSTREL_LAZY_FUNCTION(libz, crc32);
OSTREL_LAZY_FUNCTION(libz, crc32_z);
OSTREL_LAZY_FUNCTION(libz, zError);

}  // namespace ostrel::storage
