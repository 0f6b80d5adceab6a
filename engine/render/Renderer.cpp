#include "engine/render/Renderer.h"

#include <SDL_image.h>

#include <cmath>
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
    return r;
}

Renderer Renderer::headless(int width, int height) {
    Renderer r;
    r.owned_ = true;
    r.resize(width, height);
    return r;
}

Renderer::Renderer(Renderer&& o) noexcept { *this = std::move(o); }

Renderer& Renderer::operator=(Renderer&& o) noexcept {
    if (this != &o) {
        release();
        renderer_ = o.renderer_;
        surface_ = o.surface_;
        owned_ = o.owned_;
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

void Renderer::drawItems(const DrawList& list) {
    if (!renderer_) return;
    bool clipOn = false;
    Rect lastClip{};
    for (const auto& it : list.items()) {
        if (it.color.a <= 0.001f) continue;
        if (it.hasClip != clipOn || (it.hasClip && !(it.clip == lastClip))) {
            if (it.hasClip) {
                SDL_Rect r{static_cast<int>(std::floor(it.clip.x)), static_cast<int>(std::floor(it.clip.y)),
                           static_cast<int>(std::ceil(it.clip.w)), static_cast<int>(std::ceil(it.clip.h))};
                SDL_RenderSetClipRect(renderer_, &r);
            } else {
                SDL_RenderSetClipRect(renderer_, nullptr);
            }
            clipOn = it.hasClip;
            lastClip = it.clip;
        }
        SDL_Color col{Color::toByte(it.color.r), Color::toByte(it.color.g), Color::toByte(it.color.b),
                      Color::toByte(it.color.a)};
        SDL_Texture* tex = it.texture ? it.texture->gpuTexture(renderer_) : nullptr;
        if (it.texture && !tex) continue;
        // Axis-aligned, unflipped quads take the fast copy path (the software renderer pays for geometry).
        bool axisAligned = it.quad[0].x == it.quad[1].x && it.quad[2].x == it.quad[3].x &&
                           it.quad[1].y == it.quad[2].y && it.quad[0].y == it.quad[3].y &&
                           it.quad[0].x < it.quad[3].x && it.quad[1].y < it.quad[0].y;
        if (axisAligned) {
            // Edges snapped to whole pixels the same way for every quad, so adjacent pieces (nine-slice
            // parts, tiles) neither overlap nor leave a one-pixel gap.
            float x0 = std::round(it.quad[1].x), y0 = std::round(it.quad[1].y);
            float x1 = std::round(it.quad[3].x), y1 = std::round(it.quad[0].y);
            SDL_FRect dst{x0, y0, x1 - x0, y1 - y0};
            if (dst.w <= 0 || dst.h <= 0) continue;
            if (tex) {
                int tw = it.texture->width(), th = it.texture->height();
                SDL_Rect src{static_cast<int>(it.uv[1].x * tw + 0.5f), static_cast<int>(it.uv[1].y * th + 0.5f),
                             static_cast<int>((it.uv[3].x - it.uv[1].x) * tw + 0.5f),
                             static_cast<int>((it.uv[3].y - it.uv[1].y) * th + 0.5f)};
                if (src.w > 0 && src.h > 0) {
                    SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
                    SDL_SetTextureAlphaMod(tex, col.a);
                    SDL_RenderCopyF(renderer_, tex, &src, &dst);
                    continue;
                }
            } else {
                SDL_SetRenderDrawColor(renderer_, col.r, col.g, col.b, col.a);
                SDL_RenderFillRectF(renderer_, &dst);
                continue;
            }
        }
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
