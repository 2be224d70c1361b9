// libbz2, opened on the first bzip2 file (see ostrel/platform/LazyLibrary.h): every function
// this subsystem calls is declared here, so unqualified calls in ostrel::storage reach it.
#pragma once

#include <bzlib.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::storage {

inline constinit platform::LazyLibrary libbz2{OSTREL_BZ2_SONAME};

OSTREL_LAZY_FUNCTION(libbz2, BZ2_bzDecompressInit);
OSTREL_LAZY_FUNCTION(libbz2, BZ2_bzDecompress);
OSTREL_LAZY_FUNCTION(libbz2, BZ2_bzDecompressEnd);

}  // namespace ostrel::storage
