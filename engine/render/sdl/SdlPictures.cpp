#include "engine/render/sdl/SdlPictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/CopyCells.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Texture.h"

namespace eng {

void SdlPictures::setRenderer(SDL_Renderer* renderer) {
    if (renderer == renderer_) return;
    clear();
    renderer_ = renderer;
}

void SdlPictures::clear() {
    for (auto& [id, c] : pictures_) release(c, false);
    pictures_.clear();
}

void SdlPictures::release(Copies& c, bool keepTexture) {
    if (c.gpu && !keepTexture) SDL_DestroyTexture(c.gpu);
    for (auto& p : c.parts)
        if (p.texture) SDL_DestroyTexture(p.texture);
    for (auto& t : c.transformed)
        if (t.texture) SDL_DestroyTexture(t.texture);
    if (c.half) SDL_DestroyTexture(c.half);
    if (!keepTexture) c.gpu = nullptr;
    c.half = nullptr;
    c.halfCells.reset();
    c.parts.clear();
    c.transformed.clear();
}

namespace {
// How long the copies (and asks) of sizes no longer drawn are kept, and how many pixels of a picture
// region's copies at most: the sizes a pulse or a sway comes back to each cycle.
constexpr uint64_t kCycleKeptFrames = 180;
constexpr int64_t kCycleKeptPixels = int64_t(1) << 20;
}  // namespace

void SdlPictures::letGoOfUndrawn(Copies& c, uint64_t frame, bool half) {
    // The full texture goes once only copies have drawn the picture for two frames, unless a part
    // that only it can draw was drawn within a cycle: a redraw that reaches that part again (a
    // nine-slice's stretched edge beside a touched sticker) would otherwise decode the file again.
    if (c.gpu && c.gpuDrawnFrame + 1 < frame && c.fullOnlyAsk + kCycleKeptFrames < frame) {
        SDL_DestroyTexture(c.gpu);
        c.gpu = nullptr;
    }
    if (half && c.half && c.halfDrawnFrame + 1 < frame) {
        SDL_DestroyTexture(c.half);
        c.half = nullptr;
        c.halfCells.reset();
    }
}

SdlPictures::Copies& SdlPictures::of(const Texture& t) {
    Copies& c = pictures_[t.id()];
    if (c.stamp != t.stamp()) {
        release(c, t.streams());
        c.stamp = t.stamp();
    }
    return c;
}

const SdlPictures::Copies* SdlPictures::find(const Texture& t) const {
    auto it = pictures_.find(t.id());
    return it == pictures_.end() || it->second.stamp != t.stamp() ? nullptr : &it->second;
}

void SdlPictures::changed(const Texture& t) {
    auto it = pictures_.find(t.id());
    if (it == pictures_.end()) return;
    release(it->second, t.streams());
    it->second.stamp = t.stamp();
}

void SdlPictures::drop(uint64_t pictureId) {
    auto it = pictures_.find(pictureId);
    if (it == pictures_.end()) return;
    release(it->second, false);
    pictures_.erase(it);
}

bool SdlPictures::Copies::hasTurnedCopies() const {
    return std::any_of(transformed.begin(), transformed.end(), [](const TransformedCopy& t) { return t.texture; });
}

bool SdlPictures::needsDecodeToDraw(const Texture& t) const {
    if (!t.needsDecodeToRead()) return false;
    const Copies* c = find(t);
    if (!c) return true;
    if (c->gpu || c->half || c->hasTurnedCopies()) return false;
    for (const auto& p : c->parts)
        if (p.texture) return false;
    return true;
}

SDL_Texture* SdlPictures::half(const Texture& t, bool* opaque) {
    if (!renderer_ || !t.hasHalf()) return nullptr;
    Copies& c = of(t);
    c.halfDrawnFrame = Time::frameCount();
    if (!c.half) {
        SDL_Surface* pixels = t.decodeHalf();
        if (!pixels) return nullptr;
        c.half = SDL_CreateTextureFromSurface(renderer_, pixels);
        c.halfCells = c.half ? std::make_shared<const CopyCells>(CopyCells::of(pixels)) : nullptr;
        SDL_FreeSurface(pixels);
        if (!c.half) return nullptr;
        c.halfOpaque = c.halfCells->solid();
        SDL_SetTextureBlendMode(c.half, SDL_BLENDMODE_BLEND);
    }
    if (opaque) *opaque = c.halfOpaque;
    return c.half;
}

SDL_Texture* SdlPictures::texture(const Texture& t) {
    if (!renderer_) return nullptr;
    Copies& c = of(t);
    if (t.streams()) return streamed(t, c);
    c.gpuDrawnFrame = Time::frameCount();
    if (c.gpu) return c.gpu;
    // Pixels only on disk go to the renderer without a copy kept here.
    SDL_Surface* held = t.heldPixels();
    SDL_Surface* pixels = held ? held : t.decodeFile();
    if (!pixels) return nullptr;
    c.gpu = SDL_CreateTextureFromSurface(renderer_, pixels);
    if (pixels != held)
        SDL_FreeSurface(pixels);
    else if (c.gpu)
        t.uploaded();
    if (c.gpu) SDL_SetTextureBlendMode(c.gpu, SDL_BLENDMODE_BLEND);
    return c.gpu;
}

SDL_Texture* SdlPictures::streamed(const Texture& t, Copies& c) {
    PlanarPixels p;
    if (!t.planes(p)) return nullptr;
    const int w = t.width(), h = t.height();
    if (!c.gpu || c.streamW != w || c.streamH != h) {
        if (c.gpu) SDL_DestroyTexture(c.gpu);
        c.gpu = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_IYUV, SDL_TEXTUREACCESS_STREAMING, w, h);
        c.streamW = w;
        c.streamH = h;
        c.uploadedStamp = 0;
        if (!c.gpu) {
            if (!c.failureLogged) Log::warning(std::string("Cannot create the video texture: ") + SDL_GetError());
            c.failureLogged = true;  // once per picture, not once per frame
            return nullptr;
        }
    }
    if (c.uploadedStamp != t.stamp()) {  // only when the frame changed since the last upload
        if (p.pitch[0] > 0 && p.pitch[1] > 0 && p.pitch[2] > 0)
            SDL_UpdateYUVTexture(c.gpu, nullptr, p.data[0], p.pitch[0], p.data[1], p.pitch[1], p.data[2], p.pitch[2]);
        c.uploadedStamp = t.stamp();
    }
    return c.gpu;
}

namespace {
// Scales the RGBA32 pixels of `part` of src down (see filterDown). True when every output pixel is
// opaque.
bool scaleDown(const SDL_Surface* src, const SDL_Rect& part, SDL_Surface* dst) {
    const uint8_t* from = static_cast<const uint8_t*>(src->pixels) + part.y * src->pitch + part.x * 4;
    return filterDown({from, part.w, part.h, src->pitch},
                      {static_cast<uint8_t*>(dst->pixels), dst->w, dst->h, dst->pitch});
}
}  // namespace

std::shared_ptr<const CopyCells> SdlPictures::sizedCopyCells(const Texture& t, const SDL_Rect& src, int w,
                                                             int h) const {
    const Copies* found = find(t);
    if (!found) return nullptr;
    const Copies& c = *found;
    if (c.half && w == t.halfWidth() && h == t.halfHeight() && t.halfFits(src, w, h))
        return c.halfCells;  // the half-size file
    for (const auto& p : c.parts)
        if (p.texture && p.w == w && p.h == h && SDL_RectEquals(&p.src, &src)) return p.cells;
    return nullptr;
}

bool SdlPictures::hasSizedCopy(const Texture& t, const SDL_Rect& src, int w, int h) const {
    const Copies* found = find(t);
    if (!found) return false;
    const Copies& c = *found;
    if (c.half && w == t.halfWidth() && h == t.halfHeight() && t.halfFits(src, w, h)) return true;  // copied 1:1
    for (const auto& p : c.parts)
        if (p.texture && p.w == w && p.h == h && SDL_RectEquals(&p.src, &src)) return true;
    return false;
}

SDL_Texture* SdlPictures::sized(const Texture& t, const SDL_Rect& src, int w, int h, bool* opaque) {
    if (!renderer_ || w <= 0 || h <= 0 || t.streams()) return nullptr;
    if (src.x < 0 || src.y < 0 || src.x + src.w > t.width() || src.y + src.h > t.height()) return nullptr;
    const uint64_t frame = Time::frameCount();
    if (w >= src.w || h >= src.h) {  // not drawn smaller: the full texture draws it
        of(t).fullOnlyAsk = frame;
        return nullptr;
    }
    Copies& c = of(t);
    const bool fromHalf = t.halfFits(src, w, h);
    if (fromHalf && w == t.halfWidth() && h == t.halfHeight()) {
        // The half-size file is this copy.
        if (SDL_Texture* halfCopy = half(t, opaque)) {
            letGoOfUndrawn(c, frame, /*half=*/false);
            return halfCopy;
        }
    }
    SizedPart* part = nullptr;
    for (auto& p : c.parts)
        if (p.w == w && p.h == h && SDL_RectEquals(&p.src, &src)) part = &p;
    if (part && part->texture) {
        part->lastAsk = frame;
        letGoOfUndrawn(c, frame, /*half=*/true);  // drawn only from copies for a while now
        if (opaque) *opaque = part->opaque;
        return part->texture;
    }
    // A size asked for in two frames, in a row or a few seconds apart, is drawn again and again (a
    // steady picture, a pulsing glow whose sizes come back each cycle, drawn only when it changes):
    // it gets its copy. One asked for once is a size passed by on the way (a tween).
    bool seenBefore = false;
    if (!part) {
        std::erase_if(c.parts, [&](const SizedPart& p) { return !p.texture && p.lastAsk + kCycleKeptFrames < frame; });
        c.parts.push_back({src, w, h, nullptr, false, frame, frame});
        part = &c.parts.back();
    } else {
        seenBefore = part->lastAsk < frame;
        part->lastAsk = frame;
    }
    // A size one pixel off a copy is the same picture moving by fractions of a pixel (its edges
    // round the other way for a frame now and then): copied at once, not scaled from the whole
    // picture decoded again for that frame.
    const bool besideCopy = std::any_of(c.parts.begin(), c.parts.end(), [&](const SizedPart& p) {
        return p.texture && SDL_RectEquals(&p.src, &src) && std::abs(p.w - w) <= 1 && std::abs(p.h - h) <= 1;
    });
    // A picture seen for the first time (nothing of it on the renderer but copies made in this
    // frame, a new scene's) is copied at once: it must be decoded to be drawn anyway, and its copy
    // costs fewer bytes than its full size uploaded for one frame and let go the next.
    const bool firstSight = !c.gpu && !c.half && !c.hasTurnedCopies() &&
                            std::all_of(c.parts.begin(), c.parts.end(),
                                        [&](const SizedPart& p) { return !p.texture || p.askSince == frame; });
    if (!seenBefore && !besideCopy && !firstSight) return nullptr;  // not yet seen in two frames
    // A whole picture is decoded for the copy only; a part keeps the pixels a while, for the other
    // parts of its nine-slice that follow.
    const bool whole = src.x == 0 && src.y == 0 && src.w == t.width() && src.h == t.height();
    // A second copy soon after the first (several sizes, or a size that changes now and then)
    // keeps the pixels too, until they go unread for kIdlePixelSeconds.
    const double now = Time::realtimeSinceStartup();
    const bool again = c.copiedAt > 0 && now - c.copiedAt < Texture::kIdlePixelSeconds;
    c.copiedAt = now;
    SDL_Rect from = src;
    SDL_Surface* pixels = nullptr;
    if (fromHalf && (pixels = t.decodeHalf()) != nullptr) {
        from = {0, 0, t.halfWidth(), t.halfHeight()};  // a quarter of the pixels to decode and scale
    } else {
        pixels = whole && !t.heldPixels() && !again ? t.decodeFile() : t.surface();
    }
    if (!pixels) return nullptr;
    // RGBA pixels are scaled where they lie; another format (or a part past the edge) is cut out first.
    const bool asTheyAre = pixels->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(pixels) && from.x >= 0 &&
                           from.y >= 0 && from.x + from.w <= pixels->w && from.y + from.h <= pixels->h;
    SDL_Surface* cut =
        asTheyAre ? pixels : SDL_CreateRGBSurfaceWithFormat(0, from.w, from.h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    bool allOpaque = false;
    if (cut && out) {
        SDL_SetSurfaceBlendMode(pixels, SDL_BLENDMODE_NONE);
        if (!asTheyAre) SDL_BlitSurface(pixels, &from, cut, nullptr);
        allOpaque = scaleDown(cut, asTheyAre ? from : SDL_Rect{0, 0, cut->w, cut->h}, out);
    }
    if (cut && !asTheyAre) SDL_FreeSurface(cut);
    if (pixels != t.heldPixels()) SDL_FreeSurface(pixels);
    SDL_Texture* made = out ? SDL_CreateTextureFromSurface(renderer_, out) : nullptr;
    auto cells = made ? std::make_shared<const CopyCells>(CopyCells::of(out)) : nullptr;
    if (out) SDL_FreeSurface(out);
    if (!made) return nullptr;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    part->texture = made;
    part->opaque = allOpaque;
    part->cells = std::move(cells);
    // The full-size texture goes unless it was drawn in this frame or the last (another instance of
    // the picture at a size still changing): made again if it is drawn again.
    letGoOfUndrawn(c, frame, /*half=*/true);
    // A part of the same picture region at another size that was not drawn in this frame or the
    // last is one no longer drawn. Sizes drawn together stay (instances of one picture at several
    // sizes), and so do sizes one pixel off: a picture moving by fractions of a pixel is one pixel
    // wider or narrower now and then as its edges round, and would otherwise be decoded again
    // each time it flips back. A size drawn in the last few seconds stays too while the region's
    // copies hold no more than kCycleKeptPixels (the newest first): a pulsing glow comes back to
    // the same sizes every cycle, copied 1:1 from then on instead of decoded and scaled again.
    constexpr size_t kMaxParts = 48;
    auto staleNow = [&](const SizedPart& p) {
        const bool besideThis = std::abs(p.w - w) <= 1 && std::abs(p.h - h) <= 1;
        return &p != part && p.texture && SDL_RectEquals(&p.src, &src) && p.lastAsk + 1 < frame && !besideThis;
    };
    int64_t keptPixels = 0;
    std::vector<const SizedPart*> recent;
    for (const auto& p : c.parts) {
        if (!p.texture || !SDL_RectEquals(&p.src, &src)) continue;
        if (!staleNow(p))
            keptPixels += int64_t(p.w) * p.h;
        else if (p.lastAsk + kCycleKeptFrames >= frame)
            recent.push_back(&p);
    }
    std::sort(recent.begin(), recent.end(),
              [](const SizedPart* a, const SizedPart* b) { return a->lastAsk > b->lastAsk; });
    std::vector<const SizedPart*> keep;
    for (const SizedPart* p : recent)
        if (keptPixels + int64_t(p->w) * p->h <= kCycleKeptPixels) {
            keptPixels += int64_t(p->w) * p->h;
            keep.push_back(p);
        }
    std::erase_if(c.parts, [&](SizedPart& p) {
        bool stale = staleNow(p) && std::find(keep.begin(), keep.end(), &p) == keep.end();
        if (stale) SDL_DestroyTexture(p.texture);
        return stale;
    });
    while (c.parts.size() > kMaxParts) {
        auto oldest = std::min_element(c.parts.begin(), c.parts.end(),
                                       [](const SizedPart& a, const SizedPart& b) { return a.lastAsk < b.lastAsk; });
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        c.parts.erase(oldest);
    }
    for (auto& p : c.parts)
        if (p.texture == made) {
            if (opaque) *opaque = p.opaque;
            return made;
        }
    return nullptr;
}

std::shared_ptr<const CopyCells> SdlPictures::transformedCopyCells(const Texture& picture, const Vec2 quad[4],
                                                                   const Vec2 uv[4], SDL_Rect& at) const {
    const Copies* found = find(picture);
    if (!found) return nullptr;
    const Copies& c = *found;
    int32_t shape[6];
    float uvs[8];
    for (int i = 1; i < 4; ++i) {
        Vec2 d = quad[i] - quad[0];
        shape[(i - 1) * 2] = static_cast<int32_t>(std::lround(d.x * 16));
        shape[(i - 1) * 2 + 1] = static_cast<int32_t>(std::lround(d.y * 16));
    }
    for (int i = 0; i < 4; ++i) uvs[i * 2] = uv[i].x, uvs[i * 2 + 1] = uv[i].y;
    for (const auto& t : c.transformed)
        if (t.texture && std::memcmp(t.shape, shape, sizeof shape) == 0 && std::memcmp(t.uv, uvs, sizeof uvs) == 0) {
            at = {static_cast<int>(std::lround(quad[0].x - t.origin.x)),
                  static_cast<int>(std::lround(quad[0].y - t.origin.y)), t.w, t.h};
            return t.cells;
        }
    return nullptr;
}

SdlPictures::TransformedCopy SdlPictures::transformedKey(const Vec2 quad[4], const Vec2 uv[4]) {
    TransformedCopy key;
    for (int i = 1; i < 4; ++i) {
        Vec2 d = quad[i] - quad[0];
        key.shape[(i - 1) * 2] = static_cast<int32_t>(std::lround(d.x * 16));
        key.shape[(i - 1) * 2 + 1] = static_cast<int32_t>(std::lround(d.y * 16));
    }
    for (int i = 0; i < 4; ++i) key.uv[i * 2] = uv[i].x, key.uv[i * 2 + 1] = uv[i].y;
    return key;
}

bool SdlPictures::hasTransformedCopy(const Texture& picture, const Vec2 quad[4], const Vec2 uv[4]) const {
    const Copies* found = find(picture);
    if (!renderer_ || !found) return false;
    const Copies& c = *found;
    const TransformedCopy key = transformedKey(quad, uv);
    for (const auto& t : c.transformed)
        if (t.texture && std::memcmp(t.shape, key.shape, sizeof key.shape) == 0 &&
            std::memcmp(t.uv, key.uv, sizeof key.uv) == 0) {
            t.promised = Time::frameCount();  // not let go while this frame is drawn
            return true;
        }
    return false;
}

SDL_Texture* SdlPictures::transformed(const Texture& picture, const Vec2 quad[4], const Vec2 uv[4], SDL_Rect& at) {
    if (!renderer_) return nullptr;
    Copies& c = of(picture);
    TransformedCopy key = transformedKey(quad, uv);
    const uint64_t frame = Time::frameCount();
    TransformedCopy* copy = nullptr;
    for (auto& t : c.transformed)
        if (std::memcmp(t.shape, key.shape, sizeof key.shape) == 0 && std::memcmp(t.uv, key.uv, sizeof key.uv) == 0)
            copy = &t;
    auto place = [&](const TransformedCopy& t) {
        at = {static_cast<int>(std::lround(quad[0].x - t.origin.x)),
              static_cast<int>(std::lround(quad[0].y - t.origin.y)), t.w, t.h};
    };
    if (copy && copy->texture) {
        copy->lastAsk = frame;
        place(*copy);
        // Drawn again at this shape: which of its cells are clear or opaque, read back once (see
        // CopyCells). A shape drawn once (a picture turning) never pays for it.
        if (!copy->cells) {
            SDL_Texture* before = SDL_GetRenderTarget(renderer_);
            SDL_Rect clip;
            SDL_RenderGetClipRect(renderer_, &clip);
            SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, copy->w, copy->h, 32, SDL_PIXELFORMAT_RGBA32);
            if (px && SDL_SetRenderTarget(renderer_, copy->texture) == 0 &&
                SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, px->pixels, px->pitch) == 0)
                copy->cells = std::make_shared<const CopyCells>(CopyCells::of(px));
            if (px) SDL_FreeSurface(px);
            SDL_SetRenderTarget(renderer_, before);
            SDL_RenderSetClipRect(renderer_, SDL_RectEmpty(&clip) ? nullptr : &clip);
            if (!copy->cells) copy->cells = std::make_shared<const CopyCells>();  // unread: never runs
        }
        return copy->texture;
    }
    if (!copy) {
        // Shapes asked for are remembered for a cycle: one that comes back is a loop's.
        std::erase_if(c.transformed,
                      [&](const TransformedCopy& t) { return !t.texture && t.lastAsk + kCycleKeptFrames < frame; });
        key.askSince = key.lastAsk = frame;
        c.transformed.push_back(key);
        copy = &c.transformed.back();
    }
    copy->lastAsk = frame;

    // The quad's bounds with a pixel to spare, corner 0 at its own fraction of a pixel.
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 1; i < 4; ++i) {
        Vec2 d = quad[i] - quad[0];
        minX = std::min(minX, d.x), minY = std::min(minY, d.y), maxX = std::max(maxX, d.x), maxY = std::max(maxY, d.y);
    }
    const Vec2 frac{quad[0].x - std::floor(quad[0].x), quad[0].y - std::floor(quad[0].y)};
    copy->origin = {frac.x - std::floor(minX + frac.x) + 1, frac.y - std::floor(minY + frac.y) + 1};
    copy->w = static_cast<int>(std::ceil(copy->origin.x + maxX)) + 1;
    copy->h = static_cast<int>(std::ceil(copy->origin.y + maxY)) + 1;
    if (copy->w <= 0 || copy->h <= 0 || copy->w > 4096 || copy->h > 4096) return nullptr;
    SDL_Texture* source = texture(picture);
    if (!source) return nullptr;
    SDL_Texture* made =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, copy->w, copy->h);
    if (!made) return nullptr;
    // Into the copy as it is (alpha kept, nothing blended), in white: the copy is tinted and faded
    // as it is drawn, like the picture itself.
    SDL_Texture* before = SDL_GetRenderTarget(renderer_);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer_, &clip);
    bool ok = SDL_SetRenderTarget(renderer_, made) == 0;
    if (ok) {
        Uint8 r, g, b, a;
        SDL_GetRenderDrawColor(renderer_, &r, &g, &b, &a);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_SetRenderDrawColor(renderer_, r, g, b, a);
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 p = quad[i] - quad[0] + copy->origin;
            v[i].position = {p.x, p.y};
            v[i].color = {255, 255, 255, 255};
            v[i].tex_coord = {uv[i].x, uv[i].y};
        }
        const int idx[6] = {0, 1, 2, 0, 2, 3};
        ok = SDL_RenderGeometry(renderer_, source, v, 4, idx, 6) == 0;
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderTarget(renderer_, before);
    SDL_RenderSetClipRect(renderer_, SDL_RectEmpty(&clip) ? nullptr : &clip);
    if (!ok) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    copy->texture = made;
    // A shape drawn in one frame only (a tween passing by) goes after kTransformedKeptFrames, its
    // ask remembered. One drawn in two frames, in a row or a cycle apart (a steady tilted card that
    // only a nearby change reaches, a sway drawn at the idle pose rate that comes back to the same
    // shapes each cycle), stays until it was not drawn for kCycleKeptFrames, while the picture's
    // copies hold no more than kCycleKeptPixels, the least recently drawn let go first. A copy
    // drawn in the last few frames, or promised for this frame by hasTransformedCopy, stays.
    constexpr size_t kMaxTransformed = 48;
    auto inUse = [&](const TransformedCopy& t) {
        return t.texture == made || t.lastAsk + kTransformedKeptFrames >= frame || t.promised == frame;
    };
    auto letGo = [](TransformedCopy& t) {
        SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
        t.cells.reset();
    };
    int64_t held = 0;
    for (auto& t : c.transformed) {
        if (t.texture && !inUse(t) && (t.askSince == t.lastAsk || t.lastAsk + kCycleKeptFrames < frame)) letGo(t);
        if (t.texture) held += int64_t(t.w) * t.h;
    }
    while (held > kCycleKeptPixels || c.transformed.size() > kMaxTransformed) {
        auto oldest = c.transformed.end();
        for (auto it = c.transformed.begin(); it != c.transformed.end(); ++it)
            if (!inUse(*it) && (oldest == c.transformed.end() || it->lastAsk < oldest->lastAsk)) oldest = it;
        if (oldest == c.transformed.end()) break;
        if (oldest->texture) {
            held -= int64_t(oldest->w) * oldest->h;
            letGo(*oldest);
        }
        c.transformed.erase(oldest);
    }
    for (auto& t : c.transformed)
        if (t.texture == made) {
            place(t);
            return made;
        }
    return nullptr;
}

}  // namespace eng
