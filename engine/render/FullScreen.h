#pragma once
// Full screen for a desktop window (F11). Normally the window manager does it, asked through SDL.
// Without a window manager (a bare X server, a kiosk session) nobody honours that request: the
// window keeps its size while SDL reports the display's, so the game would lay itself out for a
// screen it does not have. There the window covers the display itself (borderless, at the
// display's bounds) and gets its place, size and frame back when full screen ends.
#include <SDL.h>

namespace eng {

class FullScreen {
public:
    // Whether a window manager looks after `window` (true where that cannot be told, off X11).
    static bool windowManaged(SDL_Window* window);
    // The window's place on the display and size, in pixels, as the window system has them (on X11
    // asked from the server, which may differ from what SDL believes; elsewhere SDL's).
    static SDL_Rect realBounds(SDL_Window* window);

    explicit FullScreen(SDL_Window* window) : window_(window) {}
    bool on() const;
    void set(bool on);

private:
    SDL_Window* window_ = nullptr;
    bool covering_ = false;  // the window covers the display by itself
    SDL_Rect windowed_{};    // its place and size before
};

}  // namespace eng
