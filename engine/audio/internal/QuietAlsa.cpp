#include "engine/audio/internal/QuietAlsa.h"

#include <dlfcn.h>

namespace eng::internal {

namespace {
// Same shape as ALSA's error handler type; it ignores everything.
extern "C" void quietAlsaHandler(const char*, int, const char*, int, const char*, ...) {}
using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetHandler = int (*)(ErrorHandler);
}  // namespace

void silenceAlsaErrors() {
    static bool done = false;
    if (done) return;
    done = true;
    // The handle is kept for the life of the process, so the sound library's own later load of
    // the same library finds it with the handler in place.
    void* lib = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
    if (!lib) return;
    if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler"))) set(&quietAlsaHandler);
}

}  // namespace eng::internal
