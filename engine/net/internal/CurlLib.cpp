/*
 * Binds libcurl at run time: the first curlLoad() runs load(), which opens the library, fills a
 * table of function pointers and publishes it in gLib for curl() to hand out. A failed load is
 * remembered, not retried.
 */
#include "engine/net/internal/CurlLib.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace eng::internal {

namespace {
CurlLib gLib;
bool gLoaded = false;

// The soname of the ABI our header describes (version 4 since 2006).
constexpr const char* kSoname = "libcurl.so.4";

bool load() {
    // RTLD_NOW resolves the library's own symbols here, so an unresolved function fails the load
    // instead of a later transfer.
    void* handle = ::dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        Log::warning(std::string("The network is off: cannot load ") + kSoname + " (" + (why ? why : "?") + ")");
        return false;
    }
    CurlLib lib;
    bool ok = true;
// A missing function only clears `ok`, so one run logs every absent name.
#define PP_CURL_RESOLVE(name)                                                           \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));             \
    if (!lib.name) {                                                                    \
        Log::warning(std::string("The network is off: ") + kSoname + " has no " #name); \
        ok = false;                                                                     \
    }
    PP_CURL_FUNCTIONS(PP_CURL_RESOLVE)
#undef PP_CURL_RESOLVE
    // Stays loaded for the rest of the process (its global state lives until exit).
    if (!ok || lib.curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return false;
    gLib = lib;
    return true;
}
}  // namespace

bool curlLoad() {
    static std::once_flag once;
    // Threads arriving during the first load wait here, so they read the final gLoaded.
    std::call_once(once, [] { gLoaded = load(); });
    return gLoaded;
}

const CurlLib& curl() {
    ENG_ASSERT(gLoaded, "libcurl used before curlLoad()");
    return gLib;
}

}  // namespace eng::internal
