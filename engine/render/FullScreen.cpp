/*
 * Switches a window in and out of full screen in one of two ways. Under a window manager, or in
 * builds without X11, SDL's desktop full screen does it. On X11 without a manager, set() removes
 * the border and stretches the window over its display, keeping the former rectangle in windowed_
 * and noting the state in covering_. on() recognises both ways.
 */
#include "engine/render/FullScreen.h"

#include <SDL_syswm.h>

#include "engine/core/Log.h"

#if PP_HAVE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace eng {

bool FullScreen::windowManaged(SDL_Window* window) {
#if PP_HAVE_X11
    SDL_SysWMinfo info;
    // SDL reads this version to learn the layout of info, so it must be filled in before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    // A window manager that follows the desktop conventions names its check window on the root.
    ::Display* display = info.info.x11.display;
    // True looks up the atom without creating it; none means no manager has announced itself on
    // this server.
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == 0) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int rc = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                &count, &after, &data);
    bool managed = rc == Success && type == XA_WINDOW && count == 1;
    if (data) XFree(data);
    return managed;
#else
    (void)window;
    return true;
#endif
}

SDL_Rect FullScreen::realBounds(SDL_Window* window) {
    SDL_Rect r{};
    if (!window) return r;
    SDL_GetWindowPosition(window, &r.x, &r.y);
    SDL_GetWindowSize(window, &r.w, &r.h);
#if PP_HAVE_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return r;
    ::Display* display = info.info.x11.display;
    // Waits until the server has processed the queued requests, before its geometry is read.
    XSync(display, False);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, info.info.x11.window, &a)) return r;
    ::Window child;
    // The attributes give a position relative to the parent window, so the origin is translated to
    // the root.
    XTranslateCoordinates(display, info.info.x11.window, DefaultRootWindow(display), 0, 0, &r.x, &r.y, &child);
    r.w = a.width;
    r.h = a.height;
#endif
    return r;
}

bool FullScreen::on() const {
    if (!window_) return false;
    // The desktop flag spans several bits, shared in part with exclusive full screen, so the whole
    // mask is compared.
    return covering_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void FullScreen::set(bool on) {
    if (!window_ || on == this->on()) return;
    // Handled before the SDL path: to SDL a covering window is an ordinary one, so it is restored
    // by hand.
    if (!on && covering_) {
        covering_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_.w, windowed_.h);
        SDL_SetWindowPosition(window_, windowed_.x, windowed_.y);
        return;
    }
    if (!on || windowManaged(window_)) {
        if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
            Log::warning(std::string("Full screen: ") + SDL_GetError());
        return;
    }
    SDL_Rect bounds;
    int display = SDL_GetWindowDisplayIndex(window_);
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        Log::warning(std::string("Full screen: no display bounds: ") + SDL_GetError());
        return;
    }
    // Saved before the window is touched, as leaving full screen restores this rectangle.
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.w, &windowed_.h);
    covering_ = true;
    SDL_SetWindowBordered(window_, SDL_FALSE);
    SDL_SetWindowPosition(window_, bounds.x, bounds.y);
    SDL_SetWindowSize(window_, bounds.w, bounds.h);
}

}  // namespace eng
