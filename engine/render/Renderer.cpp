#include "engine/render/Renderer.h"

#include <SDL_image.h>

#include <cmath>
#include <cstring>
#include <map>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace eng {

namespace {
std::map<SDL_Renderer*, uint64_t>& alive() {
    static std::map<SDL_Renderer*, uint64_t> a;
    return a;
}
uint64_t nextGeneration = 1;
void registerRenderer(SDL_Renderer* r) {
    if (r) alive()[r] = nextGeneration++;
}
SDL_Vertex vertex(Vec2 p, Vec2 uv, SDL_Color c) {
    SDL_Vertex v;
    v.position = {p.x, p.y};
    v.color = c;
    v.tex_coord = {uv.x, uv.y};
    return v;
}
}  // namespace

bool Renderer::isAlive(SDL_Renderer* r, uint64_t generation) {
    auto it = alive().find(r);
    return it != alive().end() && it->second == generation;
}

uint64_t Renderer::generationOf(SDL_Renderer* r) {
    auto it = alive().find(r);
    return it == alive().end() ? 0 : it->second;
}

Renderer Renderer::forWindow(SDL_Renderer* renderer) {
    Renderer r;
    r.renderer_ = renderer;
    registerRenderer(renderer);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    r.sizedCopies_ = r.keepsPixels();
    return r;
}

Renderer Renderer::headless(int width, int height, bool sizedCopies) {
    Renderer r;
    r.owned_ = true;
    r.resize(width, height);
    r.sizedCopies_ = sizedCopies;
    return r;
}

Renderer::Renderer(Renderer&& o) noexcept { *this = std::move(o); }

Renderer& Renderer::operator=(Renderer&& o) noexcept {
    if (this != &o) {
        release();
        renderer_ = o.renderer_;
        surface_ = o.surface_;
        owned_ = o.owned_;
        sizedCopies_ = o.sizedCopies_;
        o.renderer_ = nullptr;
        o.surface_ = nullptr;
        o.owned_ = false;
    }
    return *this;
}

Renderer::~Renderer() { release(); }

void Renderer::release() {
    if (renderer_) alive().erase(renderer_);
    if (owned_) {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    renderer_ = nullptr;
    surface_ = nullptr;
}

void Renderer::resize(int width, int height) {
    if (!owned_) return;
    if (surface_ && surface_->w == width && surface_->h == height) return;
    release();
    owned_ = true;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    renderer_ = surface_ ? SDL_CreateSoftwareRenderer(surface_) : nullptr;
    if (!renderer_) Log::error(std::string("Cannot create the headless renderer: ") + SDL_GetError());
    registerRenderer(renderer_);
    if (renderer_) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

int Renderer::width() const {
    if (surface_) return surface_->w;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return w;
}

int Renderer::height() const {
    if (surface_) return surface_->h;
    int w = 0, h = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    return h;
}

void Renderer::clear(Color c) {
    if (!renderer_) return;
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), 255);
    SDL_RenderClear(renderer_);
}

bool Renderer::keepsPixels() const {
    if (!renderer_) return false;
    if (owned_) return true;
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer_, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0;
}

void Renderer::redrawArea(const DrawList& list, const Rect& area, Color c) {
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
    drawItemsIn(list, &r);
}

namespace {
// The pixels an item's fast copy covers and its source pixels, as drawItemsIn computes them; false
// when the item takes another path (flat colour, rotated or flipped geometry).
bool fastCopyRects(const DrawItem& it, SDL_Rect& src, SDL_Rect& dst) {
    if (!it.texture) return false;
    bool axisAligned = it.quad[0].x == it.quad[1].x && it.quad[2].x == it.quad[3].x && it.quad[1].y == it.quad[2].y &&
                       it.quad[0].y == it.quad[3].y && it.quad[0].x < it.quad[3].x && it.quad[1].y < it.quad[0].y;
    if (!axisAligned) return false;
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

void Renderer::widenForExactCopies(const DrawList& list, std::vector<Rect>& areas) const {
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
                if (sizedCopies_ && it.texture->hasSizedCopy(src, dst.w, dst.h)) continue;  // copied 1:1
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
                // geometry in another (half a pixel apart): drawn whole, never in part.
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
                bool meets =
                    shown.x < a.x + a.w && a.x < shown.x + shown.w && shown.y < a.y + a.h && a.y < shown.y + shown.h;
                bool holds = a.x <= shown.x && a.y <= shown.y && a.x + a.w >= shown.x + shown.w &&
                             a.y + a.h >= shown.y + shown.h;
                if (meets && !holds) {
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
                    if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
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

void Renderer::drawItems(const DrawList& list) { drawItemsIn(list, nullptr); }

void Renderer::drawItemsIn(const DrawList& list, const SDL_Rect* area) {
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
    {
        // Pictures shown for the first time (a new scene) are decoded side by side first, each
        // from the file its drawing below takes.
        std::vector<std::pair<Texture*, bool>> fresh;
        for (const auto& it : list.items()) {
            if (!it.texture || !it.texture->needsDecodeToDraw() || !shown(it)) continue;
            SDL_Rect src, dst;
            bool half = sizedCopies_ && fastCopyRects(it, src, dst) && it.texture->halfFits(src, dst.w, dst.h);
            fresh.emplace_back(it.texture.get(), half);
        }
        Texture::decodeAhead(fresh);
    }
    for (const auto& it : list.items()) {
        if (!shown(it)) continue;
        if (first || it.hasClip != clipOn || (it.hasClip && !(it.clip == lastClip))) {
            first = false;
            clipOn = it.hasClip;
            lastClip = it.clip;
            clipEmpty = false;
            if (it.hasClip) {
                SDL_Rect r{static_cast<int>(std::floor(it.clip.x)), static_cast<int>(std::floor(it.clip.y)),
                           static_cast<int>(std::ceil(it.clip.w)), static_cast<int>(std::ceil(it.clip.h))};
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
        bool axisAligned = it.quad[0].x == it.quad[1].x && it.quad[2].x == it.quad[3].x &&
                           it.quad[1].y == it.quad[2].y && it.quad[0].y == it.quad[3].y &&
                           it.quad[0].x < it.quad[3].x && it.quad[1].y < it.quad[0].y;
        if (axisAligned) {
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
                    if (SDL_Texture* sized = it.texture->gpuTextureSized(renderer_, src, dw, dh, &opaque)) {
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
                    if (SDL_Texture* half = it.texture->gpuTextureHalf(renderer_)) {
                        tex = half;
                        src = {0, 0, it.texture->halfWidth(), it.texture->halfHeight()};
                        SDL_SetTextureBlendMode(half, SDL_BLENDMODE_BLEND);
                    }
                }
                if (!tex) tex = it.texture->gpuTexture(renderer_);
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
            if (SDL_Texture* copy = it.texture->gpuTextureTransformed(renderer_, it.quad, it.uv, at)) {
                SDL_SetTextureColorMod(copy, col.r, col.g, col.b);
                SDL_SetTextureAlphaMod(copy, col.a);
                SDL_RenderCopy(renderer_, copy, nullptr, &at);
                continue;
            }
        }
        if (it.texture && !tex) tex = it.texture->gpuTexture(renderer_);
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

void Renderer::present() {
    if (renderer_ && !owned_) SDL_RenderPresent(renderer_);
}

bool Renderer::capture(const std::filesystem::path& file) {
    if (!renderer_) return false;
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
    if (!shot) {
        Log::warning(std::string("Capture failed: ") + SDL_GetError());
        return false;
    }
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
