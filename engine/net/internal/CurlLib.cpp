#include "engine/net/internal/CurlLib.h"

#include "engine/core/Log.h"

namespace eng::internal {

namespace {
void resolve(CurlLib& t, LibrarySymbols& s){PP_CURL_FUNCTIONS(ENG_LIB_RESOLVE)}

LibraryGroup<CurlLib>& group() {
    // Never destroyed: a network thread left behind at exit may still hold a lease.
    static auto* g = new LibraryGroup<CurlLib>(
        "The network",
        // The soname of the ABI our header describes (version 4 since 2006).
        {{"curl", "libcurl.so.4"}}, resolve,
        [](const CurlLib& t) {
            // Requests made without it fail one by one (each easy handle tries it again).
            if (t.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) Log::warning("libcurl's global set-up failed");
        },
        [](const CurlLib& t) { t.curl_global_cleanup(); });
    return *g;
}
}  // namespace

LibraryLease curlAcquire() { return group().acquire(); }

const CurlLib& curl() { return group()(); }

bool curlMapped() { return group().mapped(); }

}  // namespace eng::internal
