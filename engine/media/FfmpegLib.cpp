#include "engine/media/FfmpegLib.h"

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace eng::detail {

namespace {
FfmpegLib gLib;
bool gLoaded = false;

#define PP_STR2(x) #x
#define PP_STR(x) PP_STR2(x)
// The sonames of the versions our headers describe: another major version is another ABI.
struct Soname {
    const char* lib;
    const char* file;
};
constexpr Soname kSonames[] = {
    {"avutil", "libavutil.so." PP_STR(LIBAVUTIL_VERSION_MAJOR)},
    {"swresample", "libswresample.so." PP_STR(LIBSWRESAMPLE_VERSION_MAJOR)},
    {"swscale", "libswscale.so." PP_STR(LIBSWSCALE_VERSION_MAJOR)},
    {"avcodec", "libavcodec.so." PP_STR(LIBAVCODEC_VERSION_MAJOR)},
    {"avformat", "libavformat.so." PP_STR(LIBAVFORMAT_VERSION_MAJOR)},
};

bool load() {
    void* handles[std::size(kSonames)] = {};
    for (size_t i = 0; i < std::size(kSonames); ++i) {
        handles[i] = ::dlopen(kSonames[i].file, RTLD_NOW | RTLD_LOCAL);
        if (!handles[i]) {
            const char* why = ::dlerror();
            Log::warning(std::string("Video is off: cannot load ") + kSonames[i].file + " (" + (why ? why : "?") + ")");
            return false;
        }
    }
    auto handleOf = [&](const char* lib) {
        for (size_t i = 0; i < std::size(kSonames); ++i)
            if (std::string(kSonames[i].lib) == lib) return handles[i];
        return static_cast<void*>(nullptr);
    };
    FfmpegLib lib;
    bool ok = true;
#define PP_FFMPEG_RESOLVE(libname, name)                                                \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handleOf(#libname), #name)); \
    if (!lib.name) {                                                                    \
        Log::warning("Video is off: lib" #libname " has no " #name);                    \
        ok = false;                                                                     \
    }
    PP_FFMPEG_FUNCTIONS(PP_FFMPEG_RESOLVE)
#undef PP_FFMPEG_RESOLVE
    // The libraries stay loaded for the rest of the process (their codecs register globally).
    if (!ok) return false;
    gLib = lib;
    gLib.av_log_set_level(AV_LOG_QUIET);
    return true;
}
}  // namespace

bool ffmpegLoad() {
    static std::once_flag once;
    std::call_once(once, [] { gLoaded = load(); });
    return gLoaded;
}

const FfmpegLib& ff() {
    ENG_ASSERT(gLoaded, "FFmpeg used before ffmpegLoad()");
    return gLib;
}

}  // namespace eng::detail
