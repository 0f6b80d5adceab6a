#pragma once
// Rasterizes a DrawList with an SDL renderer: a window's renderer, or a software renderer on a
// surface in headless mode. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class CopyCells;

class Renderer {
public:
    // Window: takes an existing renderer (not owned). Headless: creates a software renderer on an
    // RGBA surface of the given size.
    // A window renderer that draws on the CPU draws a picture shown whole at a steady smaller size
    // from a copy at that size (Texture::gpuTextureSized).
    static Renderer forWindow(SDL_Renderer* renderer);
    // sizedCopies: draw as a window renderer on the CPU does (benchmarks); headless frames and
    // captures scale every picture as drawn.
    static Renderer headless(int width, int height, bool sizedCopies = false);
    Renderer() = default;
    Renderer(Renderer&& o) noexcept;
    Renderer& operator=(Renderer&& o) noexcept;
    ~Renderer();

    SDL_Renderer* sdl() const { return renderer_; }
    int width() const;
    int height() const;
    // Headless only: changes the target size.
    void resize(int width, int height);

    void clear(Color background);
    void drawItems(const DrawList& list);
    // Draws only inside `area` (draw pixels, whole pixels): clears it to the background, then draws
    // the items that reach into it, clipped to it. What lies outside is left as it is, so this
    // needs a target that keeps its pixels between frames (see keepsPixels()).
    void redrawArea(const DrawList& list, const Rect& area, Color background);
    // The same for several areas of one frame: the list's plan of copies (which depends on the
    // list alone, not on an area) is made once for all of them instead of once per area.
    void redrawAreas(const DrawList& list, const std::vector<Rect>& areas, Color background);
    // True when what was drawn stays in the target after present() (SDL's software renderer on a
    // window, and headless), so a frame may draw only what changed.
    bool keepsPixels() const;
    // Grows areas to be given to redrawArea() so each holds whole every picture copy it reaches
    // that SDL would sample differently when clipped (a scale that is not a whole number).
    void widenForExactCopies(const DrawList& list, std::vector<Rect>& areas) const;
    void present();
    // Saves what was last drawn (headless: the surface; window: read back) as PNG.
    bool capture(const std::filesystem::path& file);
    // Headless only: the target pixels (RGBA32).
    SDL_Surface* surface() const { return surface_; }

    static bool isAlive(SDL_Renderer* r, uint64_t generation);
    static uint64_t generationOf(SDL_Renderer* r);

private:
    void release();
    // planned: planCopies(list) was called for this list since it last changed.
    void drawItemsIn(const DrawList& list, const SDL_Rect* area, bool planned = false);
    void clearAndDrawIn(const DrawList& list, const Rect& area, Color background, bool planned);
    // Drawing from copies at the drawn size: which items an opaque item drawn later hides, and
    // which cells of each copy to draw, blended or plainly (see CopyCells). Fills plans_.
    // Planned for what lies inside `bound` (null: the whole target); items are drawn with the plan
    // only inside it.
    void planCopies(const DrawList& list, const SDL_Rect* bound = nullptr);
    class CopyPlanner;  // the steps of planCopies()
    struct CopyRun {
        SDL_Rect src;  // pixels of the copy, drawn 1:1
        bool solid;    // opaque at full opacity: copied without blending
    };
    struct ItemPlan {
        enum Mode : uint8_t { kWhole, kHidden, kRuns } mode = kWhole;
        uint32_t first = 0, count = 0;           // kRuns: runs_[first, first + count)
        std::shared_ptr<const CopyCells> cells;  // kRuns: the copy the runs were cut from
    };
    void drawRuns(SDL_Texture* copy, const ItemPlan& plan, int x, int y, SDL_Color col);
    std::vector<ItemPlan> plans_;
    std::vector<CopyRun> runs_;
    std::vector<uint8_t> covered_;  // cells of the target wholly hidden by the items above
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool owned_ = false;
    bool sizedCopies_ = false;  // whole pictures drawn smaller than they are: from copies at that size
};

}  // namespace eng
