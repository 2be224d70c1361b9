// zlib, opened on the first compressed include file (see ostrel/platform/LazyLibrary.h): every
// function the host calls is declared here, so unqualified calls in ostrel::host reach it
// (zlib.h's inflateInit expands to inflateInit_).
#pragma once

#include <zlib.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::host {

inline constinit platform::LazyLibrary libz{OSTREL_ZLIB_SONAME};

OSTREL_LAZY_FUNCTION(libz, inflateInit_);
OSTREL_LAZY_FUNCTION(libz, inflate);
OSTREL_LAZY_FUNCTION(libz, inflateEnd);

}  // namespace ostrel::host
