#include "engine/render/Texture.h"

#include <SDL_image.h>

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

std::shared_ptr<Texture> Texture::loadFromFile(const std::filesystem::path& file) {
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

float Texture::alphaAt(int x, int y) const {
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
    const uint8_t* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
    return row[x * 4 + 3] / 255.0f;
}

SDL_Texture* Texture::gpuTexture(SDL_Renderer* renderer) {
    if (!surface_ || !renderer) return nullptr;
    if (gpu_ && gpuOwner_ == renderer && Renderer::isAlive(renderer, gpuGeneration_)) return gpu_;
    gpu_ = SDL_CreateTextureFromSurface(renderer, surface_);
    gpuOwner_ = renderer;
    gpuGeneration_ = Renderer::generationOf(renderer);
    if (gpu_) SDL_SetTextureBlendMode(gpu_, SDL_BLENDMODE_BLEND);
    return gpu_;
}

void Texture::markDirty() {
    if (gpu_ && gpuOwner_ && Renderer::isAlive(gpuOwner_, gpuGeneration_)) SDL_DestroyTexture(gpu_);
    gpu_ = nullptr;
}

}  // namespace eng
