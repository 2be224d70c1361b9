// liblzma, opened on the first LZMA stream (see ostrel/platform/LazyLibrary.h): every function
// this subsystem calls is declared here, so unqualified calls in ostrel::storage reach it.
#pragma once

#include <lzma.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::storage {

inline constinit platform::LazyLibrary liblzma{OSTREL_LZMA_SONAME};

OSTREL_LAZY_FUNCTION(liblzma, lzma_lzma_preset);
OSTREL_LAZY_FUNCTION(liblzma, lzma_raw_encoder);
OSTREL_LAZY_FUNCTION(liblzma, lzma_raw_decoder);
OSTREL_LAZY_FUNCTION(liblzma, lzma_code);
OSTREL_LAZY_FUNCTION(liblzma, lzma_end);

}  // namespace ostrel::storage
