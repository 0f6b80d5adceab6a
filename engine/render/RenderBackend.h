#pragma once
// What draws a frame: the one seam between the engine's drawing (draw lists, pictures) and a
// particular way of putting pixels on a screen. A backend rasterizes a DrawList whole or inside
// areas of the target, presents it and saves it. Each backend lives in a folder of its own under
// engine/render/ (engine/render/sdl/: SDL's renderer, on a window or on a surface in headless
// mode) and is reached through Renderer. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Math.h"

struct SDL_Window;

namespace eng {

class DrawList;
class Texture;

class RenderBackend {
public:
    // Every backend alive hears of every picture's changes (pictureChanged, pictureGone).
    RenderBackend();
    RenderBackend(const RenderBackend&) = delete;
    RenderBackend& operator=(const RenderBackend&) = delete;
    virtual ~RenderBackend();

    // The target's size in draw pixels.
    virtual int width() const = 0;
    virtual int height() const = 0;
    // Off-screen targets only: changes the target's size (a window's follows the window).
    virtual void resize(int width, int height) = 0;

    virtual void clear(Color background) = 0;
    virtual void drawItems(const DrawList& list) = 0;
    // Clears `area` (draw pixels, whole pixels) to the background and draws what reaches into it,
    // clipped to it; what lies outside is left as it is (see keepsPixels()).
    virtual void redrawArea(const DrawList& list, const Rect& area, Color background) = 0;
    // The same for several areas of one frame, the list planned once for all of them.
    virtual void redrawAreas(const DrawList& list, const std::vector<Rect>& areas, Color background) = 0;
    // True when what was drawn stays in the target after present(), so a frame may draw only what
    // changed.
    virtual bool keepsPixels() const = 0;
    // Grows areas to be given to redrawArea() so that drawing inside them gives exactly the pixels
    // drawing the whole target would.
    virtual void widenForExactCopies(const DrawList& list, std::vector<Rect>& areas) const = 0;
    virtual void present() = 0;
    // Saves what was last drawn as PNG.
    virtual bool capture(const std::filesystem::path& file) = 0;
    // What was last drawn, as a picture of its own (RGBA); null when it cannot be read.
    virtual std::shared_ptr<Texture> snapshot() = 0;

    // Pictures (Texture) on the backend, by Texture::id(). A backend makes its texture of a
    // picture when it is first drawn; createPicture() makes it now (false: it cannot be had).
    virtual bool createPicture(const Texture& picture) = 0;
    // The picture's pixels changed (its stamp was renewed): what the backend made of the old ones
    // goes, or is brought up to date (a streaming picture's texture).
    virtual void updatePicture(const Texture& picture) = 0;
    // The picture is gone: everything the backend holds for it goes.
    virtual void dropPicture(uint64_t pictureId) = 0;

    // Told by Texture: passed on to every backend alive. Main thread.
    static void pictureChanged(const Texture& picture);
    static void pictureGone(uint64_t pictureId);
};

// Opening a backend: the engine asks for one for its window or for headless drawing; which backend
// that is and how it is set up is decided beside the backends (engine/render/sdl/SdlBackends.cpp).
// Before the window system opens: what the window's backend needs set first (the SDL driver).
void prepareWindowBackend();
// The window's backend; null (logged) when none can be had.
std::unique_ptr<RenderBackend> openWindowBackend(SDL_Window* window);
// Pixels in memory of the given size. sizedCopies: draw as a window backend on the CPU does
// (benchmarks); headless frames and captures otherwise scale every picture as drawn.
std::unique_ptr<RenderBackend> openHeadlessBackend(int width, int height, bool sizedCopies = false);

}  // namespace eng
