// puzzle-parade: the game's entry point and command line.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/AssetRoots.h"
#include "engine/data/Files.h"
#include "engine/scene/SceneManager.h"
#include "game/app/GameStartup.h"

namespace {

const char* kUsage =
    "Usage: puzzle-parade [options]\n"
    "  --headless            run without a window (fixed 1/60 s frames)\n"
    "  --windowed            open a window (default)\n"
    "  --fullscreen          open full screen (F11 toggles)\n"
    "  --size WxH            window or headless size in pixels (default 1280x720)\n"
    "  --data-dir DIR        persistent data folder (default $XDG_DATA_HOME/puzzle-parade)\n"
    "  --assets DIRS         resource folders in lookup order, separated by ':'\n"
    "                        (default $PUZZLE_PARADE_ASSETS, else the installed share folder,\n"
    "                        else the build tree)\n"
    "  --first-scene NAME    scene to start on (default MainScene)\n"
    "  --frames N            quit after N frames\n"
    "  --screenshot FILE     save the last frame as PNG\n"
    "  --automation PORT     listen for automation requests on 127.0.0.1:PORT\n"
    "  --seed N              fix the random numbers\n"
    "  --help                show this text\n";

bool parseInt(const char* s, long long& out) {
    if (!s || !*s) return false;
    char* end = nullptr;
    out = std::strtoll(s, &end, 10);
    return end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    eng::EngineConfig cfg;
    cfg.headless = false;
    cfg.firstScene = "MainScene";
    std::string assetList;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "puzzle-parade: %s needs a value\n%s", name, kUsage);
                std::exit(2);
            }
            return argv[++i];
        };
        long long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--headless") {
            cfg.headless = true;
        } else if (a == "--windowed") {
            cfg.fullscreen = false;
        } else if (a == "--fullscreen") {
            cfg.fullscreen = true;
        } else if (a == "--size") {
            int w = 0, h = 0;
            if (std::sscanf(value("--size"), "%dx%d", &w, &h) != 2 || w < 64 || h < 64 || w > 16384 || h > 16384) {
                std::fprintf(stderr, "puzzle-parade: --size wants WxH, for example 1280x720\n");
                return 2;
            }
            cfg.width = w;
            cfg.height = h;
        } else if (a == "--data-dir") {
            cfg.dataDir = value("--data-dir");
        } else if (a == "--assets") {
            assetList = value("--assets");
            if (assetList.empty()) {
                std::fprintf(stderr, "puzzle-parade: --assets wants one or more folders\n");
                return 2;
            }
        } else if (a == "--first-scene") {
            cfg.firstScene = value("--first-scene");
        } else if (a == "--frames") {
            if (!parseInt(value("--frames"), n) || n < 0) {
                std::fprintf(stderr, "puzzle-parade: --frames wants a whole number\n");
                return 2;
            }
            cfg.frames = static_cast<int>(n);
        } else if (a == "--screenshot") {
            cfg.screenshot = value("--screenshot");
        } else if (a == "--automation") {
            if (!parseInt(value("--automation"), n) || n < 0 || n > 65535) {
                std::fprintf(stderr, "puzzle-parade: --automation wants a port number\n");
                return 2;
            }
            cfg.automationPort = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!parseInt(value("--seed"), n)) {
                std::fprintf(stderr, "puzzle-parade: --seed wants a number\n");
                return 2;
            }
            cfg.seed = static_cast<uint64_t>(n);
        } else {
            std::fprintf(stderr, "puzzle-parade: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        }
    }
    if (assetList.empty()) {
        const char* env = std::getenv("PUZZLE_PARADE_ASSETS");
        if (env) assetList = env;
    }
    auto assets = eng::AssetRoots::find(assetList, eng::AssetRoots::currentExecutable(),
                                        {PP_SOURCE_ASSETS_DIR, PP_GEN_ASSETS_DIR});
    if (assets.roots.empty()) {
        std::fprintf(stderr, "puzzle-parade: %s\n", assets.error.c_str());
        return 2;
    }
    cfg.resourceRoots = assets.roots;
    if (cfg.dataDir.empty())
        cfg.dataDir = eng::DataFolder::defaultPath(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!cfg.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        std::fprintf(stderr, "puzzle-parade: no display found (set DISPLAY, or run with --headless)\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "puzzle-parade: SDL failed to start: %s\n", SDL_GetError());
        return 2;
    }
    int code = 0;
    {
        eng::Engine engine(cfg);
        if (!engine.init()) {
            std::fprintf(
                stderr, "puzzle-parade: cannot start: %s\n",
                cfg.headless ? "see the log line above" : "no window could be opened (see the log line above)");
            SDL_Quit();
            return 2;
        }
        game::startUp();
        if (!eng::SceneManager::loadNow(cfg.firstScene)) {
            std::fprintf(stderr, "puzzle-parade: no scene named %s\n", cfg.firstScene.c_str());
            SDL_Quit();
            return 2;
        }
        code = engine.run();
    }
    SDL_Quit();
    return code;
}
