#pragma once
// The drawing backend over SDL's renderer: a window's renderer, or a software renderer on a surface
// in headless mode. On a renderer that draws on the CPU it draws pictures from copies at their
// drawn size, cut into runs of their cells where that pays (see planCopies). Main thread only.
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/sdl/SdlPictures.h"

namespace eng {

class CopyCells;

class SdlRenderer : public RenderBackend {
public:
    // Window: creates the window's renderer (SDL's driver as chosen by prepareWindowBackend(), a
    // software one when no other can be had); null (logged) when there is none. Headless: creates a
    // software renderer on an RGBA surface of the given size. Either is destroyed with this.
    // A window renderer that draws on the CPU draws a picture shown whole at a steady smaller size
    // from a copy at that size (SdlPictures::sized).
    static std::unique_ptr<SdlRenderer> forWindow(SDL_Window* window);
    // sizedCopies: draw as a window renderer on the CPU does (benchmarks); headless frames and
    // captures scale every picture as drawn.
    static std::unique_ptr<SdlRenderer> headless(int width, int height, bool sizedCopies = false);
    ~SdlRenderer() override;

    int width() const override;
    int height() const override;
    // Headless only.
    void resize(int width, int height) override;

    void clear(Color background) override;
    void drawItems(const DrawList& list) override;
    void redrawArea(const DrawList& list, const Rect& area, Color background) override;
    // The list's plan of copies (which depends on the list alone, not on an area) is made once
    // for all the areas instead of once per area.
    void redrawAreas(const DrawList& list, const std::vector<Rect>& areas, Color background) override;
    // SDL's software renderer on a window, and headless.
    bool keepsPixels() const override;
    // Each area grows to hold whole every picture copy it reaches that SDL would sample
    // differently when clipped (a scale that is not a whole number).
    void widenForExactCopies(const DrawList& list, std::vector<Rect>& areas) const override;
    void present() override;
    // Headless: the surface; window: read back.
    bool capture(const std::filesystem::path& file) override;
    std::shared_ptr<Texture> snapshot() override;
    bool createPicture(const Texture& picture) override;
    void updatePicture(const Texture& picture) override;
    void dropPicture(uint64_t pictureId) override;
    // Headless only: the target pixels (RGBA32).
    SDL_Surface* surface() const { return surface_; }
    // What this renderer holds of each picture (its textures and copies).
    const SdlPictures& pictures() const { return pictures_; }

private:
    SdlRenderer() = default;
    void release();
    // A new RGBA32 surface of what was last drawn (headless: the surface; window: read back);
    // null (logged) when it cannot be had.
    SDL_Surface* shot() const;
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
    SdlPictures pictures_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool headless_ = false;     // on surface_, not a window
    bool sizedCopies_ = false;  // whole pictures drawn smaller than they are: from copies at that size
};

}  // namespace eng
