#include "engine/media/FfmpegLib.h"

#include <dlfcn.h>

#include <atomic>
#include <mutex>
#include <string>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"

namespace eng::detail {

namespace {
// Guards the handles, the table and the count; ff() reads the table without it, which is safe
// because a lease held by the caller keeps the table from changing.
std::mutex gMutex;
FfmpegLib gLib;
std::atomic<int> gLeases{0};
bool gFailed = false;  // loading failed once: logged, not retried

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

void* gHandles[std::size(kSonames)] = {};

void closeHandles() {
    // Dependants first: avformat needs avcodec, which needs avutil.
    for (size_t i = std::size(kSonames); i-- > 0;)
        if (gHandles[i]) {
            ::dlclose(gHandles[i]);
            gHandles[i] = nullptr;
        }
}

bool load() {
    for (size_t i = 0; i < std::size(kSonames); ++i) {
        gHandles[i] = ::dlopen(kSonames[i].file, RTLD_NOW | RTLD_LOCAL);
        if (!gHandles[i]) {
            const char* why = ::dlerror();
            Log::warning(std::string("Video is off: cannot load ") + kSonames[i].file + " (" + (why ? why : "?") + ")");
            closeHandles();
            return false;
        }
    }
    auto handleOf = [&](const char* lib) {
        for (size_t i = 0; i < std::size(kSonames); ++i)
            if (std::string(kSonames[i].lib) == lib) return gHandles[i];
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
    if (!ok) {
        closeHandles();
        return false;
    }
    gLib = lib;
    gLib.av_log_set_level(AV_LOG_QUIET);
    return true;
}

// Under gMutex.
void release() {
    if (gLeases.fetch_sub(1) != 1) return;
    // No lease, so no FFmpeg object and no pointer into the table is left: the table is cleared
    // before the code it points at goes.
    gLib = FfmpegLib{};
    closeHandles();
}
}  // namespace

FfmpegLease FfmpegLease::acquire() {
    std::lock_guard<std::mutex> lk(gMutex);
    FfmpegLease lease;
    if (gLeases.load() == 0) {
        if (gFailed) return lease;
        if (!load()) {
            gFailed = true;
            return lease;
        }
    }
    gLeases.fetch_add(1);
    lease.held_ = true;
    return lease;
}

FfmpegLease::FfmpegLease(const FfmpegLease& other) : held_(other.held_) {
    if (held_) gLeases.fetch_add(1);  // the other share keeps the count above zero meanwhile
}

FfmpegLease& FfmpegLease::operator=(const FfmpegLease& other) {
    if (this != &other) {
        FfmpegLease copy(other);
        *this = std::move(copy);
    }
    return *this;
}

FfmpegLease& FfmpegLease::operator=(FfmpegLease&& other) noexcept {
    if (this != &other) {
        reset();
        held_ = other.held_;
        other.held_ = false;
    }
    return *this;
}

void FfmpegLease::reset() {
    if (!held_) return;
    held_ = false;
    std::lock_guard<std::mutex> lk(gMutex);
    release();
}

const FfmpegLib& ff() {
    ENG_ASSERT(gLeases.load() > 0, "FFmpeg used without an FfmpegLease");
    return gLib;
}

bool ffmpegMapped() {
    for (const Soname& s : kSonames)
        if (void* h = ::dlopen(s.file, RTLD_NOW | RTLD_NOLOAD)) {
            ::dlclose(h);
            return true;
        }
    return false;
}

}  // namespace eng::detail
