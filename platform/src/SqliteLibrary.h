// libsqlite3, opened on the first use of the registry store (LazyLibrary.h): a script that never
// touches the registry does not load it.
#pragma once

#include <sqlite3.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::platform {

inline constinit LazyLibrary libsqlite3{OSTREL_SQLITE_SONAME};

OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_open_v2);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_close);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_errmsg);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_busy_timeout);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_exec);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_prepare_v2);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_finalize);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_bind_int64);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_bind_text);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_bind_blob);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_step);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_column_int64);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_column_blob);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_column_bytes);
OSTREL_LAZY_FUNCTION(libsqlite3, sqlite3_changes);

}  // namespace ostrel::platform
