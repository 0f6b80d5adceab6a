#include "engine/render/sdl/SdlRenderer.h"

#include <SDL_image.h>

#include <cmath>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/CopyCells.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {
SDL_Vertex vertex(Vec2 p, Vec2 uv, SDL_Color c) {
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = c;
    v.tex_coord = {uv.x, uv.y};
    return v;
}
}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        Log::error(std::string("Cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRenderer> r(new SdlRenderer);
    r->renderer_ = renderer;
    r->pictures_.setRenderer(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    r->sizedCopies_ = r->keepsPixels();
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name) Log::info(std::string("Renderer: ") + info.name);
    return r;
}

std::unique_ptr<SdlRenderer> SdlRenderer::headless(int width, int height, bool sizedCopies) {
    std::unique_ptr<SdlRenderer> r(new SdlRenderer);
    r->headless_ = true;
    r->resize(width, height);
    r->sizedCopies_ = sizedCopies;
    return r;
}

SdlRenderer::~SdlRenderer() { release(); }

void SdlRenderer::release() {
    pictures_.setRenderer(nullptr);  // the textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
}

void SdlRenderer::resize(int width, int height) {
    if (!headless_) return;
    if (surface_ && surface_->w == width && surface_->h == height) return;
    release();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) Log::error(std::string("Cannot create the headless renderer: ") + SDL_GetError());
    pictures_.setRenderer(renderer_);
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

int SdlRenderer::width() const {
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void SdlRenderer::clear(Color c) {
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), 255);
    SDL_RenderClear(renderer_);
}

bool SdlRenderer::keepsPixels() const {
    if (!renderer_) return false;
    if (headless_) return true;
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
}

void SdlRenderer::redrawArea(const DrawList& list, const Rect& area, Color c) { clearAndDrawIn(list, area, c, false); }

void SdlRenderer::redrawAreas(const DrawList& list, const std::vector<Rect>& areas, Color c) {
    if (!renderer_ || areas.empty()) return;
    if (sizedCopies_) {
        SDL_Rect all{0, 0, 0, 0};
        for (const Rect& a : areas) {
            const SDL_Rect r{static_cast<int>(a.x), static_cast<int>(a.y), static_cast<int>(a.w),
                             static_cast<int>(a.h)};
            if (r.w <= 0 || r.h <= 0) continue;
            const SDL_Rect box = all;
            if (box.w <= 0)
                all = r;
            else
                SDL_UnionRect(&box, &r, &all);
        }
        if (all.w <= 0) return;
        planCopies(list, &all);
    }
    for (const Rect& a : areas) clearAndDrawIn(list, a, c, true);
}

void SdlRenderer::clearAndDrawIn(const DrawList& list, const Rect& area, Color c, bool planned) {
    if (!renderer_) return;
    SDL_Rect r{static_cast<int>(area.x), static_cast<int>(area.y), static_cast<int>(area.w), static_cast<int>(area.h)};
    if (r.w <= 0 || r.h <= 0) return;
    SDL_RenderSetClipRect(renderer_, &r);
    SDL_SetRenderDrawColor(renderer_, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), 255);
    // An opaque fill replaces what is there: a plain fill, where a blended one costs twenty times
    // as much in the software renderer for the same pixels.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &r);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    drawItemsIn(list, &r, planned);
}

namespace {
// An upright, unflipped quad: drawn by the copy and fill paths, not as geometry.
bool isAxisAligned(const DrawItem& it) {
    return it.quad[0].x == it.quad[1].x && it.quad[2].x == it.quad[3].x && it.quad[1].y == it.quad[2].y &&
           it.quad[0].y == it.quad[3].y && it.quad[0].x < it.quad[3].x && it.quad[1].y < it.quad[0].y;
}
// The pixels an item's fast copy covers and its source pixels, as drawItemsIn computes them; false
// when the item takes another path (flat colour, rotated or flipped geometry).
bool fastCopyRects(const DrawItem& it, SDL_Rect& src, SDL_Rect& dst) {
    if (!it.texture || !isAxisAligned(it)) return false;
    int x0 = static_cast<int>(std::round(it.quad[1].x)), y0 = static_cast<int>(std::round(it.quad[1].y));
    int x1 = static_cast<int>(std::round(it.quad[3].x)), y1 = static_cast<int>(std::round(it.quad[0].y));
    int tw = it.texture->width(), th = it.texture->height();
    src = {static_cast<int>(it.uv[1].x * tw + 0.5f), static_cast<int>(it.uv[1].y * th + 0.5f),
           static_cast<int>((it.uv[3].x - it.uv[1].x) * tw + 0.5f),
           static_cast<int>((it.uv[3].y - it.uv[1].y) * th + 0.5f)};
    dst = {x0, y0, x1 - x0, y1 - y0};
    return src.w > 0 && src.h > 0 && dst.w > 0 && dst.h > 0;
}
}  // namespace

void SdlRenderer::widenForExactCopies(const DrawList& list, std::vector<Rect>& areas) const {
    // SDL scales a clipped copy from a source rectangle it rounds from the clip, so the copy's
    // pixels inside an area can sample the picture one texel off from the whole copy unless the
    // scale is a whole number. Such a copy is drawn whole: the areas it reaches grow to hold it.
    for (int pass = 0; pass < 8; ++pass) {
        bool grew = false;
        for (const auto& it : list.items()) {
            if (it.color.a <= 0.001f) continue;
            SDL_Rect src, dst;
            Rect shown;
            if (fastCopyRects(it, src, dst)) {
                if (sizedCopies_ && pictures_.hasSizedCopy(*it.texture, src, dst.w, dst.h)) continue;  // 1:1
                if (sizedCopies_ && it.texture->halfFits(src, dst.w, dst.h)) {
                    // Drawn from the half-size file until its copy is made.
                    if (it.texture->halfWidth() % dst.w == 0 && it.texture->halfHeight() % dst.h == 0) continue;
                } else if (src.w % dst.w == 0 && src.h % dst.h == 0) {
                    continue;  // exact under any clip
                }
                shown = {static_cast<float>(dst.x), static_cast<float>(dst.y), static_cast<float>(dst.w),
                         static_cast<float>(dst.h)};
            } else if (it.texture && sizedCopies_) {
                // A rotated picture may be drawn from its rasterized copy in one frame and as
                // geometry in another (half a pixel apart): drawn whole, never in part, until its
                // copy is made (the frame that makes it draws it whole; from then on every frame
                // copies it 1:1, so a part of it is exact).
                if (pictures_.hasTransformedCopy(*it.texture, it.quad, it.uv)) continue;
                Rect b = boundsOf(it.quad, 4);
                shown = {std::floor(b.x) - 1, std::floor(b.y) - 1, std::ceil(b.w) + 3, std::ceil(b.h) + 3};
            } else {
                continue;
            }
            if (it.hasClip) {
                float cx0 = std::floor(it.clip.x), cy0 = std::floor(it.clip.y);
                float cx1 = cx0 + std::ceil(it.clip.w), cy1 = cy0 + std::ceil(it.clip.h);
                float x0 = std::max(shown.x, cx0), y0 = std::max(shown.y, cy0);
                float x1 = std::min(shown.x + shown.w, cx1), y1 = std::min(shown.y + shown.h, cy1);
                if (x1 <= x0 || y1 <= y0) continue;
                shown = {x0, y0, x1 - x0, y1 - y0};
            }
            {  // only what lies inside the target counts
                float x0 = std::max(shown.x, 0.0f), y0 = std::max(shown.y, 0.0f);
                float x1 = std::min(shown.x + shown.w, static_cast<float>(width()));
                float y1 = std::min(shown.y + shown.h, static_cast<float>(height()));
                if (x1 <= x0 || y1 <= y0) continue;
                shown = {x0, y0, x1 - x0, y1 - y0};
            }
            for (Rect& a : areas) {
                if (shown.overlaps(a) && !a.holds(shown)) {
                    a = unionOf(a, shown);
                    grew = true;
                }
            }
        }
        // Inside the target, and overlapping areas as one (an overlap would be drawn twice); a
        // merged area may reach new copies, so the pass repeats.
        const float w = static_cast<float>(width()), h = static_cast<float>(height());
        for (Rect& a : areas) {
            float x0 = std::max(a.x, 0.0f), y0 = std::max(a.y, 0.0f);
            float x1 = std::min(a.x + a.w, w), y1 = std::min(a.y + a.h, h);
            a = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
        }
        for (bool merged = true; merged;) {
            merged = false;
            for (size_t i = 0; i < areas.size() && !merged; ++i)
                for (size_t j = i + 1; j < areas.size() && !merged; ++j) {
                    const Rect &a = areas[i], &b = areas[j];
                    if (a.overlaps(b)) {
                        areas[i] = unionOf(a, b);
                        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = grew = true;
                    }
                }
        }
        if (!grew) return;
    }
    // Still growing: the whole target.
    areas.assign(1, Rect{0, 0, static_cast<float>(width()), static_cast<float>(height())});
}

namespace {
// The clip an item is drawn with (whole pixels).
SDL_Rect clipPixels(const Rect& clip) {
    return {static_cast<int>(std::floor(clip.x)), static_cast<int>(std::floor(clip.y)),
            static_cast<int>(std::ceil(clip.w)), static_cast<int>(std::ceil(clip.h))};
}
}  // namespace

// The steps of planCopies(), from the top item down: each item sees what the items above it hide.
class SdlRenderer::CopyPlanner {
public:
    static constexpr int kCell = CopyCells::kCell;
    CopyPlanner(SdlRenderer& r, const SDL_Rect& limit, int cols) : r_(r), limit_(limit), cols_(cols) {}

    void planItem(const DrawItem& it, ItemPlan& plan) {
        const bool fullAlpha = Color::toByte(it.color.a) == 255;
        SDL_Rect src, dst;
        if (!it.texture) {
            if (boundsOf(it.quad, 4).w > 0 && planFill(it, plan, fullAlpha)) return;
        } else if (fastCopyRects(it, src, dst)) {
            planSizedCopy(it, plan, src, dst, fullAlpha);
            return;
        }
        planGeometry(it, plan, fullAlpha);
    }

private:
    // True when every cell `r` (non-empty, inside the target) reaches is hidden by the items above.
    bool hidden(const SDL_Rect& r) const {
        if (r.x < coveredBox_.x || r.y < coveredBox_.y || r.x + r.w > coveredBox_.x + coveredBox_.w ||
            r.y + r.h > coveredBox_.y + coveredBox_.h)
            return false;
        for (int y = r.y / kCell; y <= (r.y + r.h - 1) / kCell; ++y)
            for (int x = r.x / kCell; x <= (r.x + r.w - 1) / kCell; ++x)
                if (!r_.covered_[static_cast<size_t>(y * cols_ + x)]) return false;
        return true;
    }
    // The part of `r` the item can touch: inside the planned bound and its own clip; false when none.
    bool shown(const DrawItem& it, const SDL_Rect& r, SDL_Rect& out) const {
        if (!SDL_IntersectRect(&r, &limit_, &out)) return false;
        if (!it.hasClip) return true;
        const SDL_Rect c = clipPixels(it.clip), in = out;
        return SDL_IntersectRect(&in, &c, &out) == SDL_TRUE;
    }
    // Marks the target cells that lie wholly inside `r` and whose pixels solid(x, y) says are all
    // opaque (x, y: the cell's top-left pixel).
    template <class Solid>
    void cover(const SDL_Rect& r, Solid&& solid) {
        for (int y = (r.y + kCell - 1) / kCell; (y + 1) * kCell <= r.y + r.h; ++y)
            for (int x = (r.x + kCell - 1) / kCell; (x + 1) * kCell <= r.x + r.w; ++x)
                if (solid(x * kCell, y * kCell)) {
                    r_.covered_[static_cast<size_t>(y * cols_ + x)] = 1;
                    const SDL_Rect cell{x * kCell, y * kCell, kCell, kCell}, box = coveredBox_;
                    if (box.w == 0)
                        coveredBox_ = cell;
                    else
                        SDL_UnionRect(&box, &cell, &coveredBox_);
                }
    }

    // A flat fill, snapped as drawn. False when it is drawn as geometry (not axis-aligned, or
    // empty once snapped) and planned so.
    bool planFill(const DrawItem& it, ItemPlan& plan, bool fullAlpha) {
        SDL_Rect dst{static_cast<int>(std::round(it.quad[1].x)), static_cast<int>(std::round(it.quad[1].y)), 0, 0};
        dst.w = static_cast<int>(std::round(it.quad[3].x)) - dst.x;
        dst.h = static_cast<int>(std::round(it.quad[0].y)) - dst.y;
        if (!isAxisAligned(it) || dst.w <= 0 || dst.h <= 0) return false;
        SDL_Rect vis;
        if (!shown(it, dst, vis)) return true;
        if (hidden(vis)) {
            plan.mode = ItemPlan::kHidden;
            return true;
        }
        if (fullAlpha) cover(vis, [](int, int) { return true; });
        return true;
    }

    // A picture copied straight: from its copy at the drawn size where there is one.
    void planSizedCopy(const DrawItem& it, ItemPlan& plan, const SDL_Rect& src, const SDL_Rect& dst, bool fullAlpha) {
        SDL_Rect vis;
        if (!shown(it, dst, vis)) return;
        auto cells = r_.pictures_.sizedCopyCells(*it.texture, src, dst.w, dst.h);
        if (!cells || cells->width() != dst.w || cells->height() != dst.h) {
            if (hidden(vis)) plan.mode = ItemPlan::kHidden;
            return;
        }
        planRuns(plan, std::move(cells), dst, vis, fullAlpha);
    }

    // Rotated pictures and geometry: from a copy rasterized once where there is one, else left out
    // only when what they may touch (their bounds with the pixels a copy rasterized once may land
    // off) is hidden.
    void planGeometry(const DrawItem& it, ItemPlan& plan, bool fullAlpha) {
        SDL_Rect vis;
        if (it.texture) {
            SDL_Rect at;
            if (auto cells = r_.pictures_.transformedCopyCells(*it.texture, it.quad, it.uv, at)) {
                if (cells->width() == at.w && cells->height() == at.h && shown(it, at, vis))
                    planRuns(plan, std::move(cells), at, vis, fullAlpha);
                return;
            }
        }
        const Rect b = boundsOf(it.quad, 4);
        const SDL_Rect r{static_cast<int>(std::floor(b.x)) - 3, static_cast<int>(std::floor(b.y)) - 3,
                         static_cast<int>(std::ceil(b.w)) + 7, static_cast<int>(std::ceil(b.h)) + 7};
        if (shown(it, r, vis) && hidden(vis)) plan.mode = ItemPlan::kHidden;
    }

    // Draws a copy (its cells placed at dst, shown inside vis) in runs where that pays, then marks
    // what it hides.
    void planRuns(ItemPlan& plan, std::shared_ptr<const CopyCells> cells, const SDL_Rect& dst, const SDL_Rect& vis,
                  bool fullAlpha) {
        const CopyCells& c = *cells;
        plan.mode = ItemPlan::kRuns;
        plan.first = static_cast<uint32_t>(r_.runs_.size());
        cutRuns(c, dst, vis, fullAlpha);
        plan.count = static_cast<uint32_t>(r_.runs_.size()) - plan.first;
        if (!runsPayOff(plan, vis)) {
            r_.runs_.resize(plan.first);
            plan.count = 0;
            plan.mode = ItemPlan::kWhole;
        }
        if (plan.mode == ItemPlan::kRuns) plan.cells = std::move(cells);
        if (fullAlpha) coverSolidCells(c, dst, vis);
    }

    // What one cell of a copy is to the plan: clear where it is clear or hidden, see-through where
    // the item is drawn translucent.
    uint8_t cellKind(const CopyCells& c, int cx, int cy, const SDL_Rect& dst, const SDL_Rect& vis,
                     bool fullAlpha) const {
        uint8_t k = c.at(cx, cy);
        const SDL_Rect cell{dst.x + cx * kCell, dst.y + cy * kCell, std::min(kCell, c.width() - cx * kCell),
                            std::min(kCell, c.height() - cy * kCell)};
        if (k != CopyCells::kClear) {
            const int px0 = std::max(cell.x, vis.x), py0 = std::max(cell.y, vis.y);
            const int px1 = std::min(cell.x + cell.w, vis.x + vis.w);
            const int py1 = std::min(cell.y + cell.h, vis.y + vis.h);
            if (px1 <= px0 || py1 <= py0 || hidden(SDL_Rect{px0, py0, px1 - px0, py1 - py0})) k = CopyCells::kClear;
        }
        if (k == CopyCells::kSolid && !fullAlpha) k = CopyCells::kPartial;
        return k;
    }

    // Cuts the copy into runs appended to runs_: its cells left out where clear or hidden, merged
    // along rows and then down columns of the same span.
    // Only the cells that meet vis are looked at: the others are clear to the plan.
    void cutRuns(const CopyCells& c, const SDL_Rect& dst, const SDL_Rect& vis, bool fullAlpha) {
        open_.clear();
        rowKinds_.resize(static_cast<size_t>(c.cols()));
        const auto meeting = [](int from, int to, int origin, int count) {
            const int first = std::clamp((from - origin) / kCell, 0, count);
            return std::pair{first, std::clamp((to - origin + kCell - 1) / kCell, first, count)};
        };
        const auto [cx0, cx1] = meeting(std::max(vis.x, dst.x), vis.x + vis.w, dst.x, c.cols());
        const auto [cy0, cy1] = meeting(std::max(vis.y, dst.y), vis.y + vis.h, dst.y, c.rows());
        for (int cy = cy0; cy < cy1; ++cy) {
            for (int cx = cx0; cx < cx1; ++cx)
                rowKinds_[static_cast<size_t>(cx)] = cellKind(c, cx, cy, dst, vis, fullAlpha);
            nextOpen_.clear();
            for (int cx = cx0; cx < cx1;) {
                const uint8_t k = rowKinds_[static_cast<size_t>(cx)];
                const int from = cx;
                while (cx < cx1 && rowKinds_[static_cast<size_t>(cx)] == k) ++cx;
                if (k == CopyCells::kClear) continue;
                const SDL_Rect r{from * kCell, cy * kCell, std::min(cx * kCell, c.width()) - from * kCell,
                                 std::min(kCell, c.height() - cy * kCell)};
                addRun(r, k == CopyCells::kSolid);
            }
            open_.swap(nextOpen_);
        }
    }

    // Grows the run of the row above of the same span and kind down by `r`, or starts a new one.
    void addRun(const SDL_Rect& r, bool solid) {
        for (uint32_t j : open_) {
            CopyRun& above = r_.runs_[j];
            if (above.src.x == r.x && above.src.w == r.w && above.solid == solid && above.src.y + above.src.h == r.y) {
                above.src.h += r.h;
                nextOpen_.push_back(j);
                return;
            }
        }
        nextOpen_.push_back(static_cast<uint32_t>(r_.runs_.size()));
        r_.runs_.push_back({r, solid});
    }

    // Runs are worth it only when the pixels left out or copied plainly pay for the extra copies,
    // by a quarter at least: a copy's set-up is counted as blending 300 pixels, a plain copy of a
    // pixel as a third of blending it (tuned on the repaint benchmarks).
    bool runsPayOff(const ItemPlan& plan, const SDL_Rect& vis) const {
        constexpr int64_t kRunCost = 300;
        int64_t blended = 0, plain = 0;
        for (uint32_t k = plan.first; k < plan.first + plan.count; ++k)
            (r_.runs_[k].solid ? plain : blended) += int64_t(r_.runs_[k].src.w) * r_.runs_[k].src.h;
        const int64_t whole = int64_t(vis.w) * vis.h;
        const int64_t cost = blended + plain / 3 + kRunCost * plan.count;
        return !(plan.count > 1 && 4 * cost >= 3 * whole);
    }

    // Marks the target cells the copy's opaque cells hide wholly.
    void coverSolidCells(const CopyCells& c, const SDL_Rect& dst, const SDL_Rect& vis) {
        cover(vis, [&](int x, int y) {
            const int c0 = (x - dst.x) / kCell, c1 = (x + kCell - 1 - dst.x) / kCell;
            const int r0 = (y - dst.y) / kCell, r1 = (y + kCell - 1 - dst.y) / kCell;
            for (int row = r0; row <= r1; ++row)
                for (int col = c0; col <= c1; ++col)
                    if (c.at(col, row) != CopyCells::kSolid) return false;
            return true;
        });
    }

    SdlRenderer& r_;
    const SDL_Rect limit_;
    const int cols_;
    SDL_Rect coveredBox_{0, 0, 0, 0};  // holds every covered cell (pixels)
    std::vector<uint8_t> rowKinds_;
    std::vector<uint32_t> open_, nextOpen_;  // runs ending on the row above: to be grown downwards
};

void SdlRenderer::planCopies(const DrawList& list, const SDL_Rect* bound) {
    constexpr int kCell = CopyCells::kCell;
    const auto& items = list.items();
    plans_.assign(items.size(), ItemPlan{});
    runs_.clear();
    const SDL_Rect target{0, 0, width(), height()};
    const int cols = (target.w + kCell - 1) / kCell, rows = (target.h + kCell - 1) / kCell;
    covered_.assign(static_cast<size_t>(std::max(0, cols * rows)), 0);
    if (cols <= 0 || rows <= 0) return;
    // Only what lies inside `bound` is drawn with this plan: nothing is planned outside it.
    SDL_Rect limit = target;
    if (bound && !SDL_IntersectRect(bound, &target, &limit)) return;
    CopyPlanner planner(*this, limit, cols);
    for (size_t i = items.size(); i-- > 0;)
        if (items[i].color.a > 0.001f) planner.planItem(items[i], plans_[i]);
}

void SdlRenderer::drawRuns(SDL_Texture* copy, const ItemPlan& plan, int x, int y, SDL_Color col) {
    // The opaque cells plainly, the rest blended.
    SDL_SetTextureColorMod(copy, col.r, col.g, col.b);
    SDL_SetTextureAlphaMod(copy, col.a);
    for (bool solid : {true, false}) {
        SDL_SetTextureBlendMode(copy, solid ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        for (uint32_t k = plan.first; k < plan.first + plan.count; ++k) {
            const CopyRun& run = runs_[k];
            if (run.solid != solid) continue;
            const SDL_Rect to{x + run.src.x, y + run.src.y, run.src.w, run.src.h};
            SDL_RenderCopy(renderer_, copy, &run.src, &to);
        }
    }
    SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::drawItems(const DrawList& list) { drawItemsIn(list, nullptr); }

void SdlRenderer::drawItemsIn(const DrawList& list, const SDL_Rect* area, bool planned) {
    if (!renderer_) return;
    bool clipOn = false;
    Rect lastClip{};
    bool first = true, clipEmpty = false;
    // Items wholly outside the area (the target when drawing whole) or outside their own clip (a
    // scroll list's hidden rows) are skipped before their pictures are touched: a picture never
    // seen is never decoded.
    const SDL_Rect target{0, 0, width(), height()};
    const SDL_Rect* bounds = area ? area : &target;
    auto shown = [&](const DrawItem& it) {
        if (it.color.a <= 0.001f) return false;
        Rect b = boundsOf(it.quad, 4);
        if (b.x > bounds->x + bounds->w + 1 || b.y > bounds->y + bounds->h + 1 || b.x + b.w < bounds->x - 1 ||
            b.y + b.h < bounds->y - 1)
            return false;
        return !(it.hasClip && (b.x > it.clip.x + it.clip.w + 1 || b.y > it.clip.y + it.clip.h + 1 ||
                                b.x + b.w < it.clip.x - 1 || b.y + b.h < it.clip.y - 1));
    };
    if (sizedCopies_ && !planned) planCopies(list, area);
    {
        // Pictures shown for the first time (a new scene) are decoded side by side first, each
        // from the file its drawing below takes.
        std::vector<std::pair<Texture*, bool>> fresh;
        for (size_t index = 0; index < list.items().size(); ++index) {
            const DrawItem& it = list.items()[index];
            if (!it.texture || !pictures_.needsDecodeToDraw(*it.texture) || !shown(it)) continue;
            if (sizedCopies_ && plans_[index].mode == ItemPlan::kHidden) continue;
            SDL_Rect src, dst;
            bool half = sizedCopies_ && fastCopyRects(it, src, dst) && it.texture->halfFits(src, dst.w, dst.h);
            fresh.emplace_back(it.texture.get(), half);
        }
        Texture::decodeAhead(fresh);
    }
    for (size_t index = 0; index < list.items().size(); ++index) {
        const DrawItem& it = list.items()[index];
        const ItemPlan* plan = sizedCopies_ ? &plans_[index] : nullptr;
        if ((plan && plan->mode == ItemPlan::kHidden) || !shown(it)) continue;
        if (first || it.hasClip != clipOn || (it.hasClip && !(it.clip == lastClip))) {
            first = false;
            clipOn = it.hasClip;
            lastClip = it.clip;
            clipEmpty = false;
            if (it.hasClip) {
                SDL_Rect r = clipPixels(it.clip);
                SDL_Rect cut = r;
                // SDL takes an empty clip for none: an item clipped to nothing inside the area is skipped.
                if (area && !SDL_IntersectRect(&r, area, &cut))
                    clipEmpty = true;
                else
                    SDL_RenderSetClipRect(renderer_, &cut);
            } else {
                SDL_RenderSetClipRect(renderer_, area);
            }
        }
        if (clipEmpty) continue;
        SDL_Color col{Color::toByte(it.color.r), Color::toByte(it.color.g), Color::toByte(it.color.b),
                      Color::toByte(it.color.a)};
        SDL_Texture* tex = nullptr;
        // Axis-aligned, unflipped quads take the fast copy path (the software renderer pays for geometry).
        if (isAxisAligned(it)) {
            // Edges snapped to whole pixels the same way for every quad, so adjacent pieces (nine-slice
            // parts, tiles) neither overlap nor leave a one-pixel gap (fastCopyRects does the same).
            float x0 = std::round(it.quad[1].x), y0 = std::round(it.quad[1].y);
            float x1 = std::round(it.quad[3].x), y1 = std::round(it.quad[0].y);
            SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            if (dst.w <= 0 || dst.h <= 0) continue;
            if (it.texture) {
                int tw = it.texture->width(), th = it.texture->height();
                SDL_Rect src{static_cast<int>(it.uv[1].x * tw + 0.5f), static_cast<int>(it.uv[1].y * th + 0.5f),
                             static_cast<int>((it.uv[3].x - it.uv[1].x) * tw + 0.5f),
                             static_cast<int>((it.uv[3].y - it.uv[1].y) * th + 0.5f)};
                if (sizedCopies_) {
                    int dw = static_cast<int>(dst.w), dh = static_cast<int>(dst.h);
                    bool opaque = false;
                    if (SDL_Texture* sized = pictures_.sized(*it.texture, src, dw, dh, &opaque)) {
                        if (plan && plan->mode == ItemPlan::kRuns &&
                            plan->cells == pictures_.sizedCopyCells(*it.texture, src, dw, dh)) {
                            drawRuns(sized, *plan, static_cast<int>(x0), static_cast<int>(y0), col);
                            continue;
                        }
                        tex = sized;
                        src = {0, 0, dw, dh};
                        // An opaque picture at full opacity covers what is below: a plain copy,
                        // the same pixels as blending at a fraction of the cost.
                        SDL_SetTextureBlendMode(sized,
                                                opaque && col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
                    }
                }
                if (!tex && sizedCopies_ &&
                    it.texture->halfFits(src, static_cast<int>(dst.w), static_cast<int>(dst.h))) {
                    // Not yet copied at this size: scaled from the half-size file, never the full one.
                    if (SDL_Texture* half = pictures_.half(*it.texture)) {
                        tex = half;
                        src = {0, 0, it.texture->halfWidth(), it.texture->halfHeight()};
                        SDL_SetTextureBlendMode(half, SDL_BLENDMODE_BLEND);
                    }
                }
                if (!tex) tex = pictures_.texture(*it.texture);
                if (!tex) continue;
                if (src.w > 0 && src.h > 0) {
                    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
                    SDL_SetTextureAlphaMod(tex, col.a);
                    SDL_RenderCopyF(renderer_, tex, &src, &dst);
                    continue;
                }
            } else {
                SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
                if (col.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_RenderFillRectF(renderer_, &dst);
                if (col.a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
                continue;
            }
        }
        if (it.texture && sizedCopies_) {
            // Rotated pictures: copied 1:1 from a copy rasterized once, while their shape holds.
            SDL_Rect at;
            if (SDL_Texture* copy = pictures_.transformed(*it.texture, it.quad, it.uv, at)) {
                SDL_Rect planned;
                if (plan && plan->mode == ItemPlan::kRuns &&
                    plan->cells == pictures_.transformedCopyCells(*it.texture, it.quad, it.uv, planned) &&
                    SDL_RectEquals(&planned, &at)) {
                    drawRuns(copy, *plan, at.x, at.y, col);
                    continue;
                }
                SDL_SetTextureColorMod(copy, col.r, col.g, col.b);
                SDL_SetTextureAlphaMod(copy, col.a);
                SDL_RenderCopy(renderer_, copy, nullptr, &at);
                continue;
            }
        }
        if (it.texture && !tex) tex = pictures_.texture(*it.texture);
        if (it.texture && !tex) continue;
        if (tex) {
            SDL_SetTextureColorMod(tex, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex, 255);
        }
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) v[i] = vertex(it.quad[i], it.uv[i], col);
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, tex, v, 4, idx, 6);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlRenderer::present() {
    if (renderer_ && !headless_) SDL_RenderPresent(renderer_);
}

bool SdlRenderer::createPicture(const Texture& picture) { return pictures_.texture(picture) != nullptr; }

void SdlRenderer::updatePicture(const Texture& picture) { pictures_.changed(picture); }

void SdlRenderer::dropPicture(uint64_t pictureId) { pictures_.drop(pictureId); }

SDL_Surface* SdlRenderer::shot() const {
    if (!renderer_) return nullptr;
    SDL_Surface* shot = nullptr;
    if (surface_) {
        shot = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_RGBA32, 0);
    } else {
        int w = width(), h = height();
        shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (shot && SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0) {
            SDL_FreeSurface(shot);
            shot = nullptr;
        }
    }
    if (!shot) Log::warning(std::string("Capture failed: ") + SDL_GetError());
    return shot;
}

std::shared_ptr<Texture> SdlRenderer::snapshot() { return Texture::fromSurface(shot()); }

bool SdlRenderer::capture(const std::filesystem::path& file) {
    SDL_Surface* shot = this->shot();
    if (!shot) return false;
    // Opaque output: the clear colour fills every pixel, so alpha carries nothing.
    SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    bool ok = IMG_SavePNG(shot, file.string().c_str()) == 0;
    SDL_FreeSurface(shot);
    if (!ok) Log::warning("Cannot write " + file.string());
    return ok;
}

}  // namespace eng
