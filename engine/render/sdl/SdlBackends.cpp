// Which backend draws: SDL's renderer, on the window or headless on a surface, and which of SDL's
// drivers a window's renderer takes.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "engine/render/RenderBackend.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace eng {

namespace {
// True when OpenGL here would run on the CPU: no GPU render node, or software GL asked for. There
// SDL's own software renderer draws our frames for less than half the CPU of software GL, without
// its thirty-odd threads and some 90 MiB of memory.
bool glRunsOnCpu() {
    const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE");
    if (soft && *soft && std::strcmp(soft, "0") != 0) return true;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator("/dev/dri", ec))
        if (e.path().filename().string().rfind("renderD", 0) == 0) return false;
    return true;
}
}  // namespace

void prepareWindowBackend() {
    // Without a GPU: the software renderer, drawing into the window's own pixels (no GL for the
    // window either). SDL_RENDER_DRIVER in the environment still chooses.
    if (!std::getenv("SDL_RENDER_DRIVER") && glRunsOnCpu()) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
}

std::unique_ptr<RenderBackend> openWindowBackend(SDL_Window* window) { return SdlRenderer::forWindow(window); }

std::unique_ptr<RenderBackend> openHeadlessBackend(int width, int height, bool sizedCopies) {
    return SdlRenderer::headless(width, height, sizedCopies);
}

}  // namespace eng
