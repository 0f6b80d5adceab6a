#pragma once
// libcurl, loaded by the network thread when it has requests to run rather than with the game:
// the library and its own dependencies are some thirty shared objects, which would cost every
// start-up the time to map and link them before the first frame, and some 4 MiB of memory while
// nothing is sent. Callers use curl.h's types and constants as usual and call its functions
// through curl().
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK  // its checking macros would take curl().curl_easy_setopt for themselves
#endif
#include <curl/curl.h>

#include "engine/core/SharedLibraries.h"

namespace eng::internal {

#define PP_CURL_FUNCTIONS(X)          \
    X(curl, curl_easy_cleanup)        \
    X(curl, curl_easy_getinfo)        \
    X(curl, curl_easy_init)           \
    X(curl, curl_easy_setopt)         \
    X(curl, curl_easy_strerror)       \
    X(curl, curl_free)                \
    X(curl, curl_global_cleanup)      \
    X(curl, curl_global_init)         \
    X(curl, curl_multi_add_handle)    \
    X(curl, curl_multi_cleanup)       \
    X(curl, curl_multi_info_read)     \
    X(curl, curl_multi_init)          \
    X(curl, curl_multi_perform)       \
    X(curl, curl_multi_poll)          \
    X(curl, curl_multi_remove_handle) \
    X(curl, curl_slist_append)        \
    X(curl, curl_slist_free_all)      \
    X(curl, curl_url)                 \
    X(curl, curl_url_cleanup)         \
    X(curl, curl_url_get)             \
    X(curl, curl_url_set)

struct CurlLib {
    PP_CURL_FUNCTIONS(ENG_LIB_POINTER)
};

// A share in the loaded library (the network thread holds one while it has transfers, and a
// while after): the first loads it and runs its global set-up, the last runs its clean-up and
// unloads it with the thirty-odd libraries it brings. Empty when it cannot be loaded (logged
// once): every request then fails as a connection error.
LibraryLease curlAcquire();
// The loaded functions; only while a lease is held.
const CurlLib& curl();
// Whether libcurl is mapped into the process now.
bool curlMapped();

}  // namespace eng::internal
