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
void Screen::setKeepAwake(bool on) {
    if (on)
        SDL_DisableScreenSaver();
    else
        SDL_EnableScreenSaver();
}

}  // namespace eng
