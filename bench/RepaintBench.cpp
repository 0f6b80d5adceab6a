// A full repaint of the game's own scenes with SDL's software renderer at 1280 x 720, as a window
// without a GPU draws it: the main menu and the jigsaw's first screen, after their opening frames.
// "Scaled" draws every picture scaled from its full size each time, as the headless capture does;
// "Sized" draws pictures shown whole at a steady size from copies at that size, as the window does.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/app/Engine.h"
#include "engine/render/DrawList.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameStartup.h"

namespace {

namespace fs = std::filesystem;

struct GameScreen {
    explicit GameScreen(const std::string& scene)
        : folder(fs::temp_directory_path() / ("pp-bench-repaint-" + std::to_string(::getpid()))) {
        eng::EngineConfig cfg;
        cfg.headless = true;
        cfg.quietLog = true;
        cfg.seed = 1;
        cfg.dataDir = folder;
        engine = std::make_unique<eng::Engine>(cfg);
        engine->init();
        game::startUp();
        ok = eng::SceneManager::loadNow(scene);
        game::afterFirstScene();
        engine->stepFrames(180);  // opening animations over
    }
    ~GameScreen() {
        engine.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    std::unique_ptr<eng::Engine> engine;
    bool ok = false;
};

void repaint(benchmark::State& state, const char* scene, bool sized) {
    GameScreen g(scene);
    if (!g.ok) {
        state.SkipWithError("the scene did not load");
        return;
    }
    eng::Renderer r = eng::Renderer::headless(1280, 720, sized);
    const eng::DrawList& list = g.engine->lastDrawList();
    for (int i = 0; i < 3; ++i) {  // uploads and sized copies made before timing
        r.clear({0, 0, 0, 1});
        r.drawItems(list);
        g.engine->step();
    }
    for (auto _ : state) {
        r.clear({0, 0, 0, 1});
        r.drawItems(list);
    }
    state.counters["items"] = static_cast<double>(list.items().size());
    // PP_REPAINT_SHOTS=<folder>: the repaint saved there as PNG, to compare two builds pixel by pixel.
    if (const char* shots = std::getenv("PP_REPAINT_SHOTS"))
        r.capture(fs::path(shots) / (std::string(scene) + (sized ? "-sized.png" : "-scaled.png")));
}

void BM_FullRepaintMenuScaled(benchmark::State& s) { repaint(s, "MainScene", false); }
void BM_FullRepaintMenuSized(benchmark::State& s) { repaint(s, "MainScene", true); }
void BM_FullRepaintJigsawScaled(benchmark::State& s) { repaint(s, "GameScene", false); }
void BM_FullRepaintJigsawSized(benchmark::State& s) { repaint(s, "GameScene", true); }
BENCHMARK(BM_FullRepaintMenuScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintMenuSized)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintJigsawScaled)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintJigsawSized)->Unit(benchmark::kMillisecond);

}  // namespace
