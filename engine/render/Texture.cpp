#include "engine/render/Texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/PngRgba.h"
#include "engine/render/CopyCells.h"
#include "engine/render/PixelBuffer.h"
#include "engine/render/Renderer.h"

namespace eng {

namespace {
bool gReleasePixels = false;
// Textures holding CPU pixels decoded from their file for readers (main thread).
std::set<const Texture*>& heldFilePixels() {
    static std::set<const Texture*> s;
    return s;
}
}  // namespace

void Texture::setReleasePixels(bool on) { gReleasePixels = on; }

void Texture::releaseIdlePixels(double now) {
    auto& held = heldFilePixels();
    for (auto it = held.begin(); it != held.end();) {
        Texture* t = const_cast<Texture*>(*it);
        if (now - t->pixelsReadAt_ >= kIdlePixelSeconds && t->surface_) {
            SDL_FreeSurface(t->surface_);
            t->surface_ = nullptr;
            it = held.erase(it);
        } else {
            ++it;
        }
    }
}

Texture::~Texture() {
    heldFilePixels().erase(this);
    if (ahead_) SDL_FreeSurface(ahead_);
    dropGpu();
    if (surface_) SDL_FreeSurface(surface_);
}

void Texture::dropGpu() {
    bool alive = gpuOwner_ && Renderer::isAlive(gpuOwner_, gpuGeneration_);
    if (gpu_ && alive) SDL_DestroyTexture(gpu_);
    for (auto& p : parts_)
        if (p.texture && alive) SDL_DestroyTexture(p.texture);
    for (auto& t : transformed_)
        if (t.texture && alive) SDL_DestroyTexture(t.texture);
    if (half_ && alive) SDL_DestroyTexture(half_);
    gpu_ = nullptr;
    half_ = nullptr;
    halfCells_.reset();
    parts_.clear();
    transformed_.clear();
}

const std::vector<std::string>& Texture::extensions() {
    static const std::vector<std::string> e{".png", ".jpg", ".jpeg", ".svg"};
    return e;
}

namespace {
// Width and height from a PNG's header (its first chunk, IHDR); false when it is not a PNG.
bool pngSize(const std::filesystem::path& file, int& w, int& h) {
    std::FILE* f = std::fopen(file.string().c_str(), "rb");
    if (!f) return false;
    unsigned char b[24];
    size_t n = std::fread(b, 1, sizeof b, f);
    std::fclose(f);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (n != sizeof b || std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int at) {
        return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
    };
    uint32_t pw = be32(16), ph = be32(20);
    if (pw == 0 || ph == 0 || pw > 32768 || ph > 32768) return false;
    w = static_cast<int>(pw);
    h = static_cast<int>(ph);
    return true;
}
}  // namespace

std::shared_ptr<Texture> Texture::loadFromFile(const std::filesystem::path& file) {
    int w = 0, h = 0;
    if (file.extension() == ".png" && pngSize(file, w, h)) {
        auto t = std::make_shared<Texture>();
        t->file_ = file;
        t->lazyWidth_ = w;
        t->lazyHeight_ = h;
        t->setDensity(2.0f);
        // "b.png" -> "b.half.png", taken when its header gives half the size (rounded either way).
        std::filesystem::path half = file;
        half.replace_extension(".half.png");
        int hw = 0, hh = 0;
        std::error_code ec;
        if (std::filesystem::is_regular_file(half, ec) && pngSize(half, hw, hh)) {
            if (std::abs(hw * 2 - w) <= 1 && std::abs(hh * 2 - h) <= 1) {
                t->halfFile_ = half;
                t->halfW_ = hw;
                t->halfH_ = hh;
            } else {
                Log::warning("Ignoring " + half.string() + ": " + std::to_string(hw) + "x" + std::to_string(hh) +
                             " is not half of " + std::to_string(w) + "x" + std::to_string(h));
            }
        }
        return t;
    }
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s) {
        Log::warning("Cannot load picture " + file.string() + ": " + IMG_GetError());
        return nullptr;
    }
    // Our built-in raster pictures are authored at density 2; SVGs render at their own size.
    return fromSurface(s, file.extension() == ".svg" ? 1.0f : 2.0f);
}

std::shared_ptr<Texture> Texture::fromSurface(SDL_Surface* surface, float density) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(surface);
    if (!rgba) {
        Log::warning(std::string("Cannot convert picture: ") + SDL_GetError());
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->surface_ = rgba;
    t->setDensity(density);
    return t;
}

std::shared_ptr<Texture> Texture::solid(int w, int h, Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    SDL_FillRect(
        s, nullptr,
        SDL_MapRGBA(s->format, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a)));
    return fromSurface(s, 1.0f);
}

namespace {
// The picture file's pixels as RGBA32 (those of an RGBA file as decoded, without a copy), or null.
SDL_Surface* loadAsRgba(const std::filesystem::path& file) {
    SDL_Surface* direct = nullptr;  // an RGB PNG, read straight into RGBA
    if (readRgbPngAsRgba(file, [&](int w, int h, int& pitch) -> uint8_t* {
            direct = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
            return direct ? (pitch = direct->pitch, static_cast<uint8_t*>(direct->pixels)) : nullptr;
        }))
        return direct;
    if (direct) SDL_FreeSurface(direct);
    SDL_Surface* s = IMG_Load(file.string().c_str());
    if (!s || s->format->format == SDL_PIXELFORMAT_RGBA32) return s;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    return rgba;
}

// An RGBA32 surface of a picture file of the expected size, or null; logs nothing (worker threads).
SDL_Surface* loadRgba(const std::filesystem::path& file, int w, int h) {
    SDL_Surface* rgba = loadAsRgba(file);
    if (rgba && (rgba->w != w || rgba->h != h)) {
        SDL_FreeSurface(rgba);
        rgba = nullptr;
    }
    return rgba;
}
}  // namespace

bool Texture::needsDecodeToDraw() const {
    if (file_.empty() || decodeFailed_ || surface_ || ahead_ || gpu_ || half_ || !transformed_.empty()) return false;
    for (const auto& p : parts_)
        if (p.texture) return false;
    return true;
}

bool Texture::needsDecodeToRead() const { return !file_.empty() && !decodeFailed_ && !surface_ && !ahead_; }

SDL_Surface* Texture::takeAhead(bool half) const {
    if (!ahead_) return nullptr;
    SDL_Surface* s = ahead_;
    ahead_ = nullptr;
    if (aheadHalf_ == half) return s;
    SDL_FreeSurface(s);  // decoded for a size no longer drawn
    return nullptr;
}

void Texture::decodeAhead(const std::vector<std::pair<Texture*, bool>>& wanted) {
    if (wanted.size() < 2) return;  // one picture: decoded where it is drawn
    // The image library sets itself up on first use; not from several threads at once.
    IMG_Init(IMG_INIT_PNG);
    struct Job {
        Texture* texture;
        std::filesystem::path file;
        int w, h;
        bool half;
        SDL_Surface* out = nullptr;
    };
    // Each picture once (the parts of a nine-slice are drawn from one picture); one that is wanted
    // both ways is decoded at full size, which serves both.
    std::vector<std::pair<Texture*, bool>> once(wanted);
    std::sort(once.begin(), once.end());
    std::vector<Job> jobs;
    jobs.reserve(once.size());
    // Decoded pixels wait here for their draw: at most kAheadBytes of them, so a scene of many
    // large pictures does not hold them all at once; the rest are decoded one by one as drawn.
    constexpr size_t kAheadBytes = size_t(16) << 20;
    size_t aheadBytes = 0;
    for (size_t i = 0; i < once.size(); ++i) {
        // (t, false) sorts before (t, true): the first of a picture's entries says it all.
        if (i > 0 && once[i - 1].first == once[i].first) continue;
        auto [t, half] = once[i];
        if (!t || !t->needsDecodeToRead() || (half && (t->halfFile_.empty() || t->halfFailed_))) continue;
        const int w = half ? t->halfW_ : t->lazyWidth_, h = half ? t->halfH_ : t->lazyHeight_;
        if (aheadBytes + size_t(w) * h * 4 > kAheadBytes) continue;
        aheadBytes += size_t(w) * h * 4;
        jobs.push_back({t, half ? t->halfFile_ : t->file_, w, h, half});
    }
    if (jobs.size() < 2) return;
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < jobs.size(); i = next++) jobs[i].out = loadRgba(jobs[i].file, jobs[i].w, jobs[i].h);
    };
    const size_t threads = std::min<size_t>({jobs.size(), std::max(1u, std::thread::hardware_concurrency()), 8});
    std::vector<std::thread> pool;
    for (size_t i = 1; i < threads; ++i)
        pool.emplace_back([&] {
            work();
            SDL_TLSCleanup();  // SDL's per-thread error text, set by a file that failed
        });
    work();
    for (auto& th : pool) th.join();
    for (auto& j : jobs) {
        j.texture->ahead_ = j.out;
        j.texture->aheadHalf_ = j.half;
    }
}

namespace {
// An RGBA32 surface of `file`, which must be w x h; null when it cannot be had, logged once
// (`failed` remembers it).
SDL_Surface* decodeChecked(const std::filesystem::path& file, int w, int h, bool& failed) {
    SDL_Surface* rgba = loadAsRgba(file);
    if (!rgba || rgba->w != w || rgba->h != h) {
        Log::warning("Cannot load picture " + file.string() + ": " + (rgba ? "its size changed" : IMG_GetError()));
        if (rgba) SDL_FreeSurface(rgba);
        failed = true;
        return nullptr;
    }
    return rgba;
}
}  // namespace

SDL_Surface* Texture::decodeFile() const {
    if (file_.empty() || decodeFailed_) return nullptr;
    if (SDL_Surface* ready = takeAhead(false)) return ready;
    return decodeChecked(file_, lazyWidth_, lazyHeight_, decodeFailed_);
}

SDL_Surface* Texture::decodeHalf() const {
    if (halfFile_.empty() || halfFailed_) return nullptr;
    if (SDL_Surface* ready = takeAhead(true)) return ready;
    return decodeChecked(halfFile_, halfW_, halfH_, halfFailed_);  // failed: the full-size file still serves
}

void Texture::ownedBy(SDL_Renderer* renderer) {
    if (gpuOwner_ == renderer && Renderer::isAlive(renderer, gpuGeneration_)) return;
    dropGpu();  // another renderer's, or one that is gone
    gpuOwner_ = renderer;
    gpuGeneration_ = Renderer::generationOf(renderer);
}

bool Texture::halfFits(const SDL_Rect& src, int w, int h) const {
    return !halfFile_.empty() && !halfFailed_ && src.x == 0 && src.y == 0 && src.w == width() && src.h == height() &&
           w > 0 && h > 0 && w <= halfW_ && h <= halfH_;
}

SDL_Texture* Texture::gpuTextureHalf(SDL_Renderer* renderer, bool* opaque) {
    if (!renderer || halfFile_.empty()) return nullptr;
    ownedBy(renderer);
    halfDrawnFrame_ = Time::frameCount();
    if (!half_) {
        SDL_Surface* pixels = decodeHalf();
        if (!pixels) return nullptr;
        half_ = SDL_CreateTextureFromSurface(renderer, pixels);
        halfCells_ = half_ ? std::make_shared<const CopyCells>(CopyCells::of(pixels)) : nullptr;
        SDL_FreeSurface(pixels);
        if (!half_) return nullptr;
        halfOpaque_ = halfCells_->solid();
        SDL_SetTextureBlendMode(half_, SDL_BLENDMODE_BLEND);
    }
    if (opaque) *opaque = halfOpaque_;
    return half_;
}

SDL_Surface* Texture::surface() const {
    if (!surface_) {
        surface_ = decodeFile();
        if (surface_ && gReleasePixels) heldFilePixels().insert(this);
    }
    pixelsReadAt_ = Time::realtimeSinceStartup();
    return surface_;
}

float Texture::alphaAt(int x, int y) const {
    SDL_Surface* s = surface();
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + y * s->pitch;
    return row[x * 4 + 3] / 255.0f;
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    gpuDrawnFrame_ = Time::frameCount();
    if (gpu_ && gpuOwner_ == renderer && Renderer::isAlive(renderer, gpuGeneration_)) return gpu_;
    if (gpuOwner_ != renderer || !Renderer::isAlive(renderer, gpuGeneration_)) dropGpu();
    // Pixels only on disk go to the renderer without a copy kept here.
    SDL_Surface* pixels = surface_ ? surface_ : decodeFile();
    if (!pixels) return nullptr;
    gpu_ = SDL_CreateTextureFromSurface(renderer, pixels);
    if (pixels != surface_)
        SDL_FreeSurface(pixels);
    else if (gpu_ && gReleasePixels && file_.empty()) {
        lazyWidth_ = surface_->w;  // the renderer's copy is the only one needed
        lazyHeight_ = surface_->h;
        SDL_FreeSurface(surface_);
        surface_ = nullptr;
    }
    gpuOwner_ = renderer;
    gpuGeneration_ = Renderer::generationOf(renderer);
    if (gpu_) SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    return gpu_;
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

std::shared_ptr<const CopyCells> Texture::sizedCopyCells(const SDL_Rect& src, int w, int h) const {
    if (half_ && w == halfW_ && h == halfH_ && halfFits(src, w, h)) return halfCells_;  // the half-size file
    for (const auto& p : parts_)
        if (p.texture && p.w == w && p.h == h && SDL_RectEquals(&p.src, &src)) return p.cells;
    return nullptr;
}

bool Texture::hasSizedCopy(const SDL_Rect& src, int w, int h) const {
    if (half_ && w == halfW_ && h == halfH_ && halfFits(src, w, h)) return true;  // copied 1:1
    for (const auto& p : parts_)
        if (p.texture && p.w == w && p.h == h && SDL_RectEquals(&p.src, &src)) return true;
    return false;
}

namespace {
// How long the copies (and asks) of sizes no longer drawn are kept, and how many pixels of a picture
// region's copies at most: the sizes a pulse or a sway comes back to each cycle.
constexpr uint64_t kCycleKeptFrames = 180;
constexpr int64_t kCycleKeptPixels = int64_t(1) << 20;
}  // namespace

SDL_Texture* Texture::gpuTextureSized(SDL_Renderer* renderer, const SDL_Rect& src, int w, int h, bool* opaque) {
    if (!renderer || w <= 0 || h <= 0 || w >= src.w || h >= src.h) return nullptr;
    if (src.x < 0 || src.y < 0 || src.x + src.w > width() || src.y + src.h > height()) return nullptr;
    ownedBy(renderer);
    const uint64_t frame = Time::frameCount();
    const bool fromHalf = halfFits(src, w, h);
    if (fromHalf && w == halfW_ && h == halfH_) {
        // The half-size file is this copy.
        if (SDL_Texture* t = gpuTextureHalf(renderer, opaque)) {
            if (gpu_ && gpuDrawnFrame_ + 1 < frame) {
                SDL_DestroyTexture(gpu_);
                gpu_ = nullptr;
            }
            return t;
        }
    }
    SizedPart* part = nullptr;
    for (auto& p : parts_)
        if (p.w == w && p.h == h && SDL_RectEquals(&p.src, &src)) part = &p;
    if (part && part->texture) {
        part->lastAsk = frame;
        if (gpu_ && gpuDrawnFrame_ + 1 < frame) {  // drawn only from copies for a while now
            SDL_DestroyTexture(gpu_);
            gpu_ = nullptr;
        }
        if (half_ && halfDrawnFrame_ + 1 < frame) {
            SDL_DestroyTexture(half_);
            half_ = nullptr;
            halfCells_.reset();
        }
        if (opaque) *opaque = part->opaque;
        return part->texture;
    }
    // A size asked for in two frames, in a row or a few seconds apart, is drawn again and again (a
    // steady picture, a pulsing glow whose sizes come back each cycle, drawn only when it changes):
    // it gets its copy. One asked for once is a size passed by on the way (a tween).
    bool seenBefore = false;
    if (!part) {
        std::erase_if(parts_, [&](const SizedPart& p) { return !p.texture && p.lastAsk + kCycleKeptFrames < frame; });
        parts_.push_back({src, w, h, nullptr, false, frame, frame});
        part = &parts_.back();
    } else {
        seenBefore = part->lastAsk < frame;
        part->lastAsk = frame;
    }
    // A size one pixel off a copy is the same picture moving by fractions of a pixel (its edges
    // round the other way for a frame now and then): copied at once, not scaled from the whole
    // picture decoded again for that frame.
    const bool besideCopy = std::any_of(parts_.begin(), parts_.end(), [&](const SizedPart& p) {
        return p.texture && SDL_RectEquals(&p.src, &src) && std::abs(p.w - w) <= 1 && std::abs(p.h - h) <= 1;
    });
    // A picture seen for the first time (nothing of it on the renderer but copies made in this
    // frame, a new scene's) is copied at once: it must be decoded to be drawn anyway, and its copy
    // costs fewer bytes than its full size uploaded for one frame and let go the next.
    const bool firstSight = !gpu_ && !half_ && transformed_.empty() &&
                            std::all_of(parts_.begin(), parts_.end(),
                                        [&](const SizedPart& p) { return !p.texture || p.askSince == frame; });
    if (!seenBefore && !besideCopy && !firstSight) return nullptr;  // not yet seen in two frames
    // A whole picture is decoded for the copy only; a part keeps the pixels a while, for the other
    // parts of its nine-slice that follow.
    const bool whole = src.x == 0 && src.y == 0 && src.w == width() && src.h == height();
    // A second copy soon after the first (several sizes, or a size that changes now and then)
    // keeps the pixels too, until they go unread for kIdlePixelSeconds.
    const double now = Time::realtimeSinceStartup();
    const bool again = copiedAt_ > 0 && now - copiedAt_ < kIdlePixelSeconds;
    copiedAt_ = now;
    SDL_Rect from = src;
    SDL_Surface* pixels = nullptr;
    if (fromHalf && (pixels = decodeHalf()) != nullptr) {
        from = {0, 0, halfW_, halfH_};  // a quarter of the pixels to decode and scale
    } else {
        pixels = whole && !surface_ && !again ? decodeFile() : surface();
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
    if (pixels != surface_) SDL_FreeSurface(pixels);
    SDL_Texture* made = out ? SDL_CreateTextureFromSurface(renderer, out) : nullptr;
    auto cells = made ? std::make_shared<const CopyCells>(CopyCells::of(out)) : nullptr;
    if (out) SDL_FreeSurface(out);
    if (!made) return nullptr;
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    part->texture = made;
    part->opaque = allOpaque;
    part->cells = std::move(cells);
    // The full-size texture goes unless it was drawn in this frame or the last (another instance of
    // the picture at a size still changing): made again if it is drawn again.
    if (gpu_ && gpuDrawnFrame_ + 1 < frame) {
        SDL_DestroyTexture(gpu_);
        gpu_ = nullptr;
    }
    if (half_ && halfDrawnFrame_ + 1 < frame) {
        SDL_DestroyTexture(half_);
        half_ = nullptr;
        halfCells_.reset();
    }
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
    for (const auto& p : parts_) {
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
    std::erase_if(parts_, [&](SizedPart& p) {
        bool stale = staleNow(p) && std::find(keep.begin(), keep.end(), &p) == keep.end();
        if (stale) SDL_DestroyTexture(p.texture);
        return stale;
    });
    while (parts_.size() > kMaxParts) {
        auto oldest = std::min_element(parts_.begin(), parts_.end(),
                                       [](const SizedPart& a, const SizedPart& b) { return a.lastAsk < b.lastAsk; });
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        parts_.erase(oldest);
    }
    for (auto& p : parts_)
        if (p.texture == made) {
            if (opaque) *opaque = p.opaque;
            return made;
        }
    return nullptr;
}

std::shared_ptr<const CopyCells> Texture::transformedCopyCells(const Vec2 quad[4], const Vec2 uv[4],
                                                               SDL_Rect& at) const {
    int32_t shape[6];
    float uvs[8];
    for (int i = 1; i < 4; ++i) {
        Vec2 d = quad[i] - quad[0];
        shape[(i - 1) * 2] = static_cast<int32_t>(std::lround(d.x * 16));
        shape[(i - 1) * 2 + 1] = static_cast<int32_t>(std::lround(d.y * 16));
    }
    for (int i = 0; i < 4; ++i) uvs[i * 2] = uv[i].x, uvs[i * 2 + 1] = uv[i].y;
    for (const auto& t : transformed_)
        if (t.texture && std::memcmp(t.shape, shape, sizeof shape) == 0 && std::memcmp(t.uv, uvs, sizeof uvs) == 0) {
            at = {static_cast<int>(std::lround(quad[0].x - t.origin.x)),
                  static_cast<int>(std::lround(quad[0].y - t.origin.y)), t.w, t.h};
            return t.cells;
        }
    return nullptr;
}

Texture::TransformedCopy Texture::transformedKey(const Vec2 quad[4], const Vec2 uv[4]) {
    TransformedCopy key;
    for (int i = 1; i < 4; ++i) {
        Vec2 d = quad[i] - quad[0];
        key.shape[(i - 1) * 2] = static_cast<int32_t>(std::lround(d.x * 16));
        key.shape[(i - 1) * 2 + 1] = static_cast<int32_t>(std::lround(d.y * 16));
    }
    for (int i = 0; i < 4; ++i) key.uv[i * 2] = uv[i].x, key.uv[i * 2 + 1] = uv[i].y;
    return key;
}

bool Texture::hasTransformedCopy(SDL_Renderer* renderer, const Vec2 quad[4], const Vec2 uv[4]) const {
    if (!renderer || gpuOwner_ != renderer || !Renderer::isAlive(renderer, gpuGeneration_)) return false;
    const TransformedCopy key = transformedKey(quad, uv);
    for (const auto& t : transformed_)
        if (t.texture && t.lastAsk + kTransformedKeptFrames > Time::frameCount() &&
            std::memcmp(t.shape, key.shape, sizeof key.shape) == 0 && std::memcmp(t.uv, key.uv, sizeof key.uv) == 0)
            return true;
    return false;
}

SDL_Texture* Texture::gpuTextureTransformed(SDL_Renderer* renderer, const Vec2 quad[4], const Vec2 uv[4],
                                            SDL_Rect& at) {
    if (!renderer) return nullptr;
    ownedBy(renderer);
    TransformedCopy key = transformedKey(quad, uv);
    const uint64_t frame = Time::frameCount();
    TransformedCopy* copy = nullptr;
    for (auto& t : transformed_)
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
            SDL_Texture* before = SDL_GetRenderTarget(renderer);
            SDL_Rect clip;
            SDL_RenderGetClipRect(renderer, &clip);
            SDL_Surface* px = SDL_CreateRGBSurfaceWithFormat(0, copy->w, copy->h, 32, SDL_PIXELFORMAT_RGBA32);
            if (px && SDL_SetRenderTarget(renderer, copy->texture) == 0 &&
                SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, px->pixels, px->pitch) == 0)
                copy->cells = std::make_shared<const CopyCells>(CopyCells::of(px));
            if (px) SDL_FreeSurface(px);
            SDL_SetRenderTarget(renderer, before);
            SDL_RenderSetClipRect(renderer, SDL_RectEmpty(&clip) ? nullptr : &clip);
            if (!copy->cells) copy->cells = std::make_shared<const CopyCells>();  // unread: never runs
        }
        return copy->texture;
    }
    if (!copy) {
        std::erase_if(transformed_, [&](const TransformedCopy& t) { return !t.texture && t.lastAsk + 1 < frame; });
        key.askSince = key.lastAsk = frame;
        transformed_.push_back(key);
        copy = &transformed_.back();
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
    SDL_Texture* source = gpuTexture(renderer);
    if (!source) return nullptr;
    SDL_Texture* made = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, copy->w, copy->h);
    if (!made) return nullptr;
    // Into the copy as it is (alpha kept, nothing blended), in white: the copy is tinted and faded
    // as it is drawn, like the picture itself.
    SDL_Texture* before = SDL_GetRenderTarget(renderer);
    SDL_Rect clip;
    SDL_RenderGetClipRect(renderer, &clip);
    bool ok = SDL_SetRenderTarget(renderer, made) == 0;
    if (ok) {
        Uint8 r, g, b, a;
        SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        SDL_SetRenderDrawColor(renderer, r, g, b, a);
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
        ok = SDL_RenderGeometry(renderer, source, v, 4, idx, 6) == 0;
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_BLEND);
    }
    SDL_SetRenderTarget(renderer, before);
    SDL_RenderSetClipRect(renderer, SDL_RectEmpty(&clip) ? nullptr : &clip);
    if (!ok) {
        SDL_DestroyTexture(made);
        return nullptr;
    }
    SDL_SetTextureBlendMode(made, SDL_BLENDMODE_BLEND);
    copy->texture = made;
    // Shapes not drawn in the last three frames are gone; a few stay, the least recently used let
    // go first. A copy drawn in the last two frames stays (hasTransformedCopy promises it for the
    // frame being drawn).
    constexpr size_t kMaxTransformed = 8;
    std::erase_if(transformed_, [&](TransformedCopy& t) {
        bool stale = &t != copy && t.texture && t.lastAsk + kTransformedKeptFrames < frame;
        if (stale) SDL_DestroyTexture(t.texture);
        return stale;
    });
    while (transformed_.size() > kMaxTransformed) {
        auto oldest =
            std::min_element(transformed_.begin(), transformed_.end(),
                             [](const TransformedCopy& a, const TransformedCopy& b) { return a.lastAsk < b.lastAsk; });
        if (oldest->texture == made || oldest->lastAsk + kTransformedKeptFrames >= frame) break;
        if (oldest->texture) SDL_DestroyTexture(oldest->texture);
        transformed_.erase(oldest);
    }
    for (auto& t : transformed_)
        if (t.texture == made) {
            place(t);
            return made;
        }
    return nullptr;
}

void Texture::markDirty() {
    dropGpu();
    touch();
}

void Texture::touch() { stamp_ = nextStamp(); }

uint64_t Texture::nextStamp() {
    static uint64_t next = 0;  // main thread only, as every texture
    return ++next;
}

}  // namespace eng
