#pragma once
// libcurl, loaded by the network thread when it starts (the first request) rather than with the
// game: the library and its own dependencies are some thirty shared objects, which would cost
// every start-up the time to map and link them before the first frame. Callers use curl.h's types
// and constants as usual and call its functions through curl().
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK  // its checking macros would take curl().curl_easy_setopt for themselves
#endif
#include <curl/curl.h>

namespace eng::internal {

#define PP_CURL_FUNCTIONS(X)    \
    X(curl_easy_cleanup)        \
    X(curl_easy_getinfo)        \
    X(curl_easy_init)           \
    X(curl_easy_setopt)         \
    X(curl_easy_strerror)       \
    X(curl_free)                \
    X(curl_global_init)         \
    X(curl_multi_add_handle)    \
    X(curl_multi_cleanup)       \
    X(curl_multi_info_read)     \
    X(curl_multi_init)          \
    X(curl_multi_perform)       \
    X(curl_multi_poll)          \
    X(curl_multi_remove_handle) \
    X(curl_slist_append)        \
    X(curl_slist_free_all)      \
    X(curl_url)                 \
    X(curl_url_cleanup)         \
    X(curl_url_get)             \
    X(curl_url_set)

struct CurlLib {
#define PP_CURL_POINTER(name) decltype(&::name) name = nullptr;
    PP_CURL_FUNCTIONS(PP_CURL_POINTER)
#undef PP_CURL_POINTER
};

// Loads the library once and runs its global set-up (any thread; later calls return at once).
// False when it cannot be loaded (logged once): every request then fails as a connection error.
bool curlLoad();
// The loaded functions; only after curlLoad() returned true.
const CurlLib& curl();

}  // namespace eng::internal
