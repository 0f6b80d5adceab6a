#pragma once
// Draws a DrawList through a drawing backend (RenderBackend): today SDL's renderer
// (engine/render/sdl/), on a window or, in headless mode, a software renderer on a surface. An
// empty Renderer (default-made or moved from) draws nothing. Main thread only.
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"

namespace eng {

class Renderer {
public:
    // Before the window system opens: what the window's backend needs set first.
    static void prepareWindow() { prepareWindowBackend(); }
    // The window's backend; an empty Renderer (logged) when none can be had.
    // A window backend that draws on the CPU draws a picture shown whole at a steady smaller size
    // from a copy at that size (see engine/render/sdl/SdlPictures.h).
    static Renderer forWindow(SDL_Window* window) { return Renderer(openWindowBackend(window)); }
    // Pixels in memory of the given size. sizedCopies: draw as a window backend on the CPU does
    // (benchmarks); headless frames and captures scale every picture as drawn.
    static Renderer headless(int width, int height, bool sizedCopies = false) {
        return Renderer(openHeadlessBackend(width, height, sizedCopies));
    }
    Renderer() = default;
    explicit Renderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}

    // The backend drawing; null for an empty Renderer.
    RenderBackend* backend() const { return backend_.get(); }
    int width() const { return backend_ ? backend_->width() : 0; }
    int height() const { return backend_ ? backend_->height() : 0; }
    // Headless only: changes the target size.
    void resize(int width, int height) {
        if (backend_) backend_->resize(width, height);
    }

    void clear(Color background) {
        if (backend_) backend_->clear(background);
    }
    void drawItems(const DrawList& list) {
        if (backend_) backend_->drawItems(list);
    }
    // Draws only inside `area` (draw pixels, whole pixels): clears it to the background, then draws
    // the items that reach into it, clipped to it. What lies outside is left as it is, so this
    // needs a target that keeps its pixels between frames (see keepsPixels()).
    void redrawArea(const DrawList& list, const Rect& area, Color background) {
        if (backend_) backend_->redrawArea(list, area, background);
    }
    // The same for several areas of one frame: the list's plan of copies (which depends on the
    // list alone, not on an area) is made once for all of them instead of once per area.
    void redrawAreas(const DrawList& list, const std::vector<Rect>& areas, Color background) {
        if (backend_) backend_->redrawAreas(list, areas, background);
    }
    // True when what was drawn stays in the target after present() (SDL's software renderer on a
    // window, and headless), so a frame may draw only what changed.
    bool keepsPixels() const { return backend_ && backend_->keepsPixels(); }
    // Grows areas to be given to redrawArea() so each holds whole every picture copy it reaches
    // that SDL would sample differently when clipped (a scale that is not a whole number).
    void widenForExactCopies(const DrawList& list, std::vector<Rect>& areas) const {
        if (backend_) backend_->widenForExactCopies(list, areas);
    }
    void present() {
        if (backend_) backend_->present();
    }
    // Saves what was last drawn (headless: the surface; window: read back) as PNG.
    bool capture(const std::filesystem::path& file) { return backend_ && backend_->capture(file); }
    // What was last drawn, as a picture; null when it cannot be read.
    std::shared_ptr<Texture> snapshot() { return backend_ ? backend_->snapshot() : nullptr; }

private:
    std::unique_ptr<RenderBackend> backend_;
};

}  // namespace eng
