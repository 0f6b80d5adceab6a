#include "engine/render/Texture.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace eng {

Texture::~Texture() {
    if (gpu_ && gpuOwner_ && Renderer::isAlive(gpuOwner_, gpuGeneration_)) SDL_DestroyTexture(gpu_);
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
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, Color::toByte(c.r), Color::toByte(c.g), Color::toByte(c.b), Color::toByte(c.a)));
    return fromSurface(s, 1.0f);
}

SDL_Surface* Texture::decodeFile() const {
    if (file_.empty() || decodeFailed_) return nullptr;
    SDL_Surface* s = IMG_Load(file_.string().c_str());
    SDL_Surface* rgba = s ? SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (s) SDL_FreeSurface(s);
    if (!rgba || rgba->w != lazyWidth_ || rgba->h != lazyHeight_) {
        Log::warning("Cannot load picture " + file_.string() + ": " + (rgba ? "its size changed" : IMG_GetError()));
        if (rgba) SDL_FreeSurface(rgba);
        decodeFailed_ = true;
        return nullptr;
    }
    return rgba;
}

SDL_Surface* Texture::surface() const {
    if (!surface_) surface_ = decodeFile();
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
    if (gpu_ && gpuOwner_ == renderer && Renderer::isAlive(renderer, gpuGeneration_)) return gpu_;
    // Pixels only on disk go to the renderer without a copy kept here.
    SDL_Surface* pixels = surface_ ? surface_ : decodeFile();
    if (!pixels) return nullptr;
    gpu_ = SDL_CreateTextureFromSurface(renderer, pixels);
    if (pixels != surface_) SDL_FreeSurface(pixels);
    gpuOwner_ = renderer;
    gpuGeneration_ = Renderer::generationOf(renderer);
    if (gpu_) SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    return gpu_;
}

void Texture::markDirty() {
    if (gpu_ && gpuOwner_ && Renderer::isAlive(gpuOwner_, gpuGeneration_)) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
    touch();
}

void Texture::touch() { stamp_ = nextStamp(); }

uint64_t Texture::nextStamp() {
    static uint64_t next = 0;  // main thread only, as every texture
    return ++next;
}

}  // namespace eng
