// Frame cost and start-up time.
//
// BM_Frame*: one headless frame of a scene with 1,000 sprites (32 x 32 px, round, alpha-blended),
// each with a component that moves its object every frame. "Update" is Engine::step() alone
// (input, updates, routines, layout, draw-list collection); "Full" adds rasterizing the collected
// list with the software renderer, as a window frame or a capture does.
//
// BM_StartUp: the built game started headless for one frame; the time is from fork() to the
// moment its "Start-up: first frame after N ms" line reaches us, and the counter first_frame_ms
// is the game's own figure (measured from its process start time).
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <regex>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture.h"

namespace {

namespace fs = std::filesystem;

constexpr int kObjects = 1000;

// Bobs its object up and down: a transform change every frame, as moving pieces make.
struct Bobber : eng::Component {
    ENG_COMPONENT(Bobber)
public:
    float baseY = 0, phase = 0;
    void update() override {
        eng::Vec3 p = object()->localPosition();
        p.y = baseY + 0.1f * std::sin(static_cast<float>(eng::Time::time()) * 3.0f + phase);
        object()->setLocalPosition(p);
    }
};

std::shared_ptr<eng::Texture> roundSprite(int size) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    float r = size / 2.0f;
    for (int y = 0; y < size; ++y) {
        auto* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            uint8_t a = d <= r - 1 ? 255 : d >= r ? 0 : static_cast<uint8_t>((r - d) * 255);
            uint8_t* p = row + x * 4;
            p[0] = 240, p[1] = 160, p[2] = 60, p[3] = a;
        }
    }
    return eng::Texture::fromSurface(s, 1.0f);
}

fs::path tempFolder(const char* what) {
    fs::path p = fs::temp_directory_path() / ("pp-bench-" + std::string(what) + "-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
}

// A headless engine with a camera and kObjects bobbing sprites spread over the screen.
struct SpriteScene {
    SpriteScene() : folder(tempFolder("frame")) {
        eng::EngineConfig cfg;
        cfg.headless = true;
        cfg.quietLog = true;
        cfg.seed = 1;
        cfg.dataDir = folder / "data";
        cfg.resourceRoots = {folder / "resources"};
        engine = std::make_unique<eng::Engine>(cfg);
        engine->init();
        auto* cam = eng::SceneObject::create("Main Camera");
        cam->setTag("MainCamera");
        cam->addComponent<eng::Camera>()->orthographicSize = 5;
        auto sprite = roundSprite(32);
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> x(-8.5f, 8.5f), y(-4.8f, 4.8f), ph(0, 6.28f);
        for (int i = 0; i < kObjects; ++i) {
            auto* o = eng::SceneObject::create("Sprite " + std::to_string(i));
            o->setPosition({x(rng), y(rng), 0});
            auto* sr = o->addComponent<eng::SpriteRenderer>();
            sr->sprite = sprite;
            sr->pixelsPerUnit = 72;  // 32 px on screen at 720 px high
            sr->sortingOrder = i % 8;
            auto* b = o->addComponent<Bobber>();
            b->baseY = o->position().y;
            b->phase = ph(rng);
        }
        engine->stepFrames(2);  // start() and first-frame work out of the way
    }
    ~SpriteScene() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    void rasterize() {
        eng::Renderer& r = engine->renderer();
        r.clear({0.56f, 0.83f, 0.96f, 1});
        r.drawItems(engine->lastDrawList());
    }
    fs::path folder;
    std::unique_ptr<eng::Engine> engine;
};

void BM_FrameUpdate1000Sprites(benchmark::State& state) {
    SpriteScene scene;
    for (auto _ : state) scene.engine->step();
    state.counters["objects"] = kObjects;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameUpdate1000Sprites)->Unit(benchmark::kMillisecond);

void BM_FrameFull1000Sprites(benchmark::State& state) {
    SpriteScene scene;
    for (auto _ : state) {
        scene.engine->step();
        scene.rasterize();
    }
    state.counters["objects"] = kObjects;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrameFull1000Sprites)->Unit(benchmark::kMillisecond);

// The game beside this benchmark in the build folder.
fs::path gameBinary() {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : self.parent_path() / "puzzle-parade";
}

void BM_StartUp(benchmark::State& state) {
    fs::path game = gameBinary();
    if (game.empty() || !fs::exists(game)) {
        state.SkipWithError("puzzle-parade is not built beside pp_bench");
        return;
    }
    fs::path data = tempFolder("startup");
    static const std::regex kLine(R"(Start-up: first frame after (\d+) ms)");
    double loggedTotal = 0;
    int runs = 0;
    for (auto _ : state) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            state.SkipWithError("pipe failed");
            break;
        }
        std::string gamePath = game.string(), dataPath = data.string();
        const char* argv[] = {gamePath.c_str(), "--headless", "--frames", "1", "--data-dir", dataPath.c_str(), nullptr};
        auto t0 = std::chrono::steady_clock::now();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], 2);
            ::execv(argv[0], const_cast<char* const*>(argv));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string err;
        std::smatch m;
        bool found = false;
        char buf[4096];
        // Bounded: a game that never draws must not hang the benchmark.
        while (!found) {
            pollfd p{fds[0], POLLIN, 0};
            if (::poll(&p, 1, 20000) <= 0) break;
            ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            err.append(buf, static_cast<size_t>(n));
            found = std::regex_search(err, m, kLine);
        }
        auto t1 = std::chrono::steady_clock::now();
        ::close(fds[0]);
        if (pid > 0) {
            if (!found) ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (!found) {
            state.SkipWithError(("no start-up line; stderr: " + err).c_str());
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        loggedTotal += std::stod(m[1].str());
        ++runs;
    }
    if (runs) state.counters["first_frame_ms"] = loggedTotal / runs;
    std::error_code ec;
    fs::remove_all(data, ec);
}
BENCHMARK(BM_StartUp)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace
