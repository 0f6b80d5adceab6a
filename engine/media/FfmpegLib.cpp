#include "engine/media/FfmpegLib.h"

namespace eng::detail {

namespace {
#define PP_STR2(x) #x
#define PP_STR(x) PP_STR2(x)

void resolve(FfmpegLib& t, LibrarySymbols& s){PP_FFMPEG_FUNCTIONS(ENG_LIB_RESOLVE)}

LibraryGroup<FfmpegLib>& group() {
    // Never destroyed: a lease may still be let go while the process exits.
    static auto* g = new LibraryGroup<FfmpegLib>(
        "Video",
        // The sonames of the versions our headers describe: another major version is another ABI.
        {
            {"avutil", "libavutil.so." PP_STR(LIBAVUTIL_VERSION_MAJOR)},
            {"swresample", "libswresample.so." PP_STR(LIBSWRESAMPLE_VERSION_MAJOR)},
            {"swscale", "libswscale.so." PP_STR(LIBSWSCALE_VERSION_MAJOR)},
            {"avcodec", "libavcodec.so." PP_STR(LIBAVCODEC_VERSION_MAJOR)},
            {"avformat", "libavformat.so." PP_STR(LIBAVFORMAT_VERSION_MAJOR)},
        },
        resolve, [](const FfmpegLib& t) { t.av_log_set_level(AV_LOG_QUIET); });
    return *g;
}
}  // namespace

FfmpegLease FfmpegLease::acquire() { return FfmpegLease(group().acquire()); }

const FfmpegLib& ff() { return group()(); }

bool ffmpegMapped() { return group().mapped(); }

}  // namespace eng::detail
