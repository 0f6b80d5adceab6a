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
#include "engine/render/RenderBackend.h"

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
    RenderBackend::pictureGone(id_);
    if (surface_) SDL_FreeSurface(surface_);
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

bool Texture::halfFits(const SDL_Rect& src, int w, int h) const {
    return !halfFile_.empty() && !halfFailed_ && src.x == 0 && src.y == 0 && src.w == width() && src.h == height() &&
           w > 0 && h > 0 && w <= halfW_ && h <= halfH_;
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

void Texture::uploaded() const {
    if (!gReleasePixels || !file_.empty() || !surface_) return;
    lazyWidth_ = surface_->w;  // the renderer's copy is the only one needed
    lazyHeight_ = surface_->h;
    SDL_FreeSurface(surface_);
    surface_ = nullptr;
}

void Texture::markDirty() { touch(); }

void Texture::touch() {
    stamp_ = nextStamp();
    RenderBackend::pictureChanged(*this);
}

uint64_t Texture::nextStamp() {
    static uint64_t next = 0;  // main thread only, as every texture
    return ++next;
}

uint64_t Texture::nextId() {
    static uint64_t next = 0;  // main thread only, as every texture
    return ++next;
}

}  // namespace eng
