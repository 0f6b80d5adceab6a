// Adding a parent's photo: a 24-megapixel camera JPEG (6000 x 4000, turned by its EXIF tag, with
// the detail and noise of a real photo so that decoding costs what it would) read, decoded at the
// smallest scale that covers the board, framed, resampled and kept as board, half-size twin and
// card. The CPU time per photo is the figure to read (at most 0.6 s). "peak_MB" is the most the
// import held at once in its own buffers (operator new), "peak_x_board" the same over the board
// picture's decoded size (1920 x 1200 x 4 bytes; at most 3).
//
// Opening a photo board next to a built-in one: the engine loads either the same way (its PNG
// header now, its pixels when first drawn), timed from the path to a drawable picture, and with
// the decoding of its pixels.
#include <benchmark/benchmark.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <vector>

#include "engine/render/Texture.h"
#include "game/photos/PhotoStore.h"

namespace {

namespace fs = std::filesystem;
using namespace game::photos;

// Bytes held through operator new, and the most held since the last reset.
std::atomic<long long> gHeld{0}, gPeak{0};

struct Folder {
    fs::path dir;
    Folder() {
        std::error_code ec;
        dir = fs::temp_directory_path(ec) / ("pp-bench-photo-" + std::to_string(::getpid()));
        fs::create_directories(dir, ec);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

Folder& folder() {
    static Folder f;
    return f;
}

// A camera-like JPEG: soft shapes with fine sensor noise, quality 90, with an EXIF orientation;
// about the 10 MB a 24-megapixel camera writes. The file's bytes are part of the peak (they are
// read whole before decoding), so a heavier file raises it by its own size.
fs::path makeCameraJpeg(int orientation) {
    const int w = 6000, h = 4000;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 3);
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = px.data() + (static_cast<size_t>(y) * w + x) * 3;
            int n = static_cast<int>(rng() % 10);
            p[0] = static_cast<unsigned char>((x * 255 / w + n) & 255);
            p[1] = static_cast<unsigned char>(((x ^ y) / 16 + n) & 255);
            p[2] = static_cast<unsigned char>((y * 255 / h + n) & 255);
        }
    tjhandle tj = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, px.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_420, 90, 0);
    // APP1 with a big-endian TIFF block: one entry, the orientation.
    const unsigned char o8 = static_cast<unsigned char>(orientation);
    const unsigned char app1[] = {0xFF, 0xE1, 0, 34,   'E', 'x', 'i', 'f', 0, 0, 'M', 'M', 0, 42, 0, 0, 0, 8,
                                  0,    1,    1, 0x12, 0,   3,   0,   0,   0, 1, 0,   o8,  0, 0,  0, 0, 0, 0};
    fs::path f = folder().dir / ("camera-24mp-" + std::to_string(orientation) + ".jpg");
    std::ofstream o(f, std::ios::binary);
    o.write(reinterpret_cast<const char*>(out), 2);
    o.write(reinterpret_cast<const char*>(app1), sizeof app1);
    o.write(reinterpret_cast<const char*>(out + 2), static_cast<std::streamsize>(size - 2));
    tjFree(out);
    tjDestroy(tj);
    return f;
}

const fs::path& cameraJpeg(int orientation) {
    static fs::path upright = makeCameraJpeg(1), turned = makeCameraJpeg(6);
    return orientation == 6 ? turned : upright;
}

void BM_AddCameraPhoto(benchmark::State& state) {
    const fs::path& file = cameraJpeg(static_cast<int>(state.range(0)));
    PhotoStore store(folder().dir / "photos");
    long long peak = 0;
    for (auto _ : state) {
        gPeak = gHeld.load();
        long long base = gHeld.load();
        AddResult r = store.addFile(file);
        peak = std::max(peak, gPeak.load() - base);
        if (r.error != PhotoError::None) {
            state.SkipWithError(errorName(r.error));
            break;
        }
        state.PauseTiming();
        store.remove(r.id);
        state.ResumeTiming();
    }
    const double board = double(kBoardWidth) * kBoardHeight * 4;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["peak_x_board"] = double(peak) / board;
    state.counters["file_MB"] = double(fs::file_size(file)) / 1e6;
}
// 1: a landscape photo as taken; 6: one held upright, whose board is a band across it.
BENCHMARK(BM_AddCameraPhoto)->Arg(1)->Arg(6)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

// range(0): 0 a built-in board, 1 a photo board; range(1): 1 also decodes its pixels, as the
// first draw of the board does.
void BM_OpenBoard(benchmark::State& state) {
    const bool own = state.range(0) == 1, decode = state.range(1) == 1;
    PhotoStore store(folder().dir / "open");
    static std::string id;
    if (own && id.empty()) id = store.addFile(cameraJpeg(1)).id;
    fs::path board =
        own ? store.folder() / id / "board.png" : fs::path(PP_GEN_ASSETS_DIR) / "Images/board/0/puzzle_bg.png";
    for (auto _ : state) {
        auto t = eng::Texture::loadFromFile(board);
        if (!t || (decode && !t->surface())) state.SkipWithError("no board picture");
        benchmark::DoNotOptimize(t);
    }
    state.SetLabel(own ? "own photo" : "built-in");
}
BENCHMARK(BM_OpenBoard)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);

}  // namespace

// Every allocation through operator new carries its size in front, so that any delete can
// count it off (the benchmark's peak is of what the import holds, not of the process).
namespace {
constexpr std::size_t kHeader = 16;
void count(long long n) {
    long long held = gHeld += n;
    for (long long peak = gPeak.load(); held > peak && !gPeak.compare_exchange_weak(peak, held);) {}
}
}  // namespace

void* operator new(std::size_t n) {
    auto* h = static_cast<std::size_t*>(std::malloc(n + kHeader));
    if (!h) throw std::bad_alloc();
    *h = n;
    count(static_cast<long long>(n));
    return reinterpret_cast<char*>(h) + kHeader;
}
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete(void* p) noexcept {
    if (!p) return;
    auto* h = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - kHeader);
    count(-static_cast<long long>(*h));
    std::free(h);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }
