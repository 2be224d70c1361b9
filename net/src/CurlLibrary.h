// libcurl, opened on the first transfer (see ostrel/platform/LazyLibrary.h): every libcurl
// function this subsystem calls is declared here, so unqualified calls in ostrel::net reach it.
#pragma once

#include <curl/curl.h>

#include "ostrel/platform/LazyLibrary.h"

namespace ostrel::net {

inline constinit platform::LazyLibrary libcurl{OSTREL_CURL_SONAME};

OSTREL_LAZY_FUNCTION(libcurl, curl_global_init);
OSTREL_LAZY_FUNCTION(libcurl, curl_easy_init);
OSTREL_LAZY_FUNCTION(libcurl, curl_easy_setopt);
OSTREL_LAZY_FUNCTION(libcurl, curl_easy_perform);
OSTREL_LAZY_FUNCTION(libcurl, curl_easy_getinfo);
OSTREL_LAZY_FUNCTION(libcurl, curl_easy_strerror);
OSTREL_LAZY_FUNCTION(libcurl, curl_easy_cleanup);
OSTREL_LAZY_FUNCTION(libcurl, curl_slist_append);
OSTREL_LAZY_FUNCTION(libcurl, curl_slist_free_all);

}  // namespace ostrel::net
