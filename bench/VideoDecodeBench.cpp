// Decoding the intro's picture size, 1560x720 H.264, on one core: the player's worker thread and
// the main thread taking frames are pinned to a single CPU, and the codec runs one thread.
// Real time needs 30 frames per second; the "fps" counter is the figure to read.
//
// The clip is made at start with the ffmpeg command (10 s of a moving test pattern) in a
// temporary folder; without the command the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <sched.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/video/VideoClip.h"
#include "engine/video/internal/VideoDecoder.h"

namespace {

namespace fs = std::filesystem;

struct BenchClip {
    fs::path dir, file;
    BenchClip() {
        std::error_code ec;
        dir = fs::temp_directory_path(ec) / ("pp-bench-video-" + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
        fs::path f = dir / "intro-1560x720.mp4";
        std::string cmd =
            "ffmpeg -v error -y -f lavfi -i testsrc2=size=1560x720:rate=30 -t 10 -c:v libx264 "
            "-preset medium -pix_fmt yuv420p '" +
            f.string() + "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) == 0 && fs::exists(f)) file = f;
    }
    ~BenchClip() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

const fs::path& benchClip() {
    static BenchClip clip;
    return clip.file;
}

// Pins the calling thread (and threads it starts afterwards) to the CPU it runs on.
class OneCore {
public:
    OneCore() {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        int cpu = sched_getcpu();
        CPU_SET(cpu >= 0 ? cpu : 0, &one);
        sched_setaffinity(0, sizeof one, &one);
    }
    ~OneCore() { sched_setaffinity(0, sizeof before_, &before_); }

private:
    cpu_set_t before_;
};

}  // namespace

static void BM_VideoDecode1560x720OneCore(benchmark::State& state) {
    const fs::path& file = benchClip();
    if (file.empty()) {
        state.SkipWithError("no ffmpeg command to make the 1560x720 clip");
        return;
    }
    auto clip = eng::VideoClip::loadFromFile(file);
    if (!clip) {
        state.SkipWithError("the generated clip does not load");
        return;
    }
    OneCore pin;
    int64_t frames = 0;
    for (auto _ : state) {
        eng::detail::VideoDecoder::Options o;
        o.file = file;
        o.length = clip->length();
        eng::detail::VideoDecoder decoder(o);
        double t = 0;
        int64_t last = -1;
        // Far in the future: takes every picture as it is decoded until the file ends.
        while (!decoder.drained()) {
            auto f = decoder.takeDue(1e9, true, t, last);
            benchmark::DoNotOptimize(f.get());
        }
        frames += last + 1;
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(clip->frameCount());
}
BENCHMARK(BM_VideoDecode1560x720OneCore)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
