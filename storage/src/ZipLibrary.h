// libzip, opened on the first archive (see ostrel/platform/LazyLibrary.h): every function this
// subsystem calls is declared here, so unqualified calls in ostrel::storage reach it.
#pragma once

#include <zip.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::storage {

inline constinit platform::LazyLibrary libzip{OSTREL_ZIP_SONAME};

OSTREL_LAZY_FUNCTION(libzip, zip_open);
OSTREL_LAZY_FUNCTION(libzip, zip_close);
OSTREL_LAZY_FUNCTION(libzip, zip_discard);
OSTREL_LAZY_FUNCTION(libzip, zip_strerror);
OSTREL_LAZY_FUNCTION(libzip, zip_error_init_with_code);
OSTREL_LAZY_FUNCTION(libzip, zip_error_strerror);
OSTREL_LAZY_FUNCTION(libzip, zip_error_fini);
OSTREL_LAZY_FUNCTION(libzip, zip_get_num_entries);
OSTREL_LAZY_FUNCTION(libzip, zip_get_name);
OSTREL_LAZY_FUNCTION(libzip, zip_stat_index);
OSTREL_LAZY_FUNCTION(libzip, zip_fopen_index);
OSTREL_LAZY_FUNCTION(libzip, zip_fread);
OSTREL_LAZY_FUNCTION(libzip, zip_fclose);
OSTREL_LAZY_FUNCTION(libzip, zip_file_strerror);
OSTREL_LAZY_FUNCTION(libzip, zip_source_file);
OSTREL_LAZY_FUNCTION(libzip, zip_source_free);
OSTREL_LAZY_FUNCTION(libzip, zip_file_add);
OSTREL_LAZY_FUNCTION(libzip, zip_set_file_compression);

}  // namespace ostrel::storage
