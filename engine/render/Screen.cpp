/*
 * Keeps the screen size and full-screen flag in process-wide variables; a full-screen change is
 * stored first, then passed to the handler if one is set, even when the value is unchanged.
 */
#include "engine/render/Screen.h"

#include <SDL.h>

namespace eng {

namespace {
Vec2 gSize{1280, 720};
bool gFull = false;
void (*gHandler)(bool) = nullptr;
}  // namespace

Vec2 Screen::size() { return gSize; }
void Screen::setSize(Vec2 s) { gSize = s; }
bool Screen::fullScreen() { return gFull; }
void Screen::setFullScreen(bool on) {
    gFull = on;
    if (gHandler) gHandler(on);
}
void Screen::setFullScreenHandler(void (*handler)(bool)) { gHandler = handler; }
float Screen::dpi() {
    constexpr float kFallback = 96;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return kFallback;
    float diagonal = 0;
    // Negating the range test sends NaN to the fallback too, since both comparisons are false for
    // it.
    if (SDL_GetDisplayDPI(0, &diagonal, nullptr, nullptr) != 0 || !(diagonal > 1 && diagonal < 2000)) return kFallback;
    return diagonal;
}

void Screen::setKeepAwake(bool on) {
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace eng
