#include "engine/render/PixelBuffer.h"

#include <SDL.h>

#include <utility>

#include "engine/render/Texture.h"

namespace eng {

PixelView PixelView::of(const Texture* texture) {
    SDL_Surface* s = texture ? texture->surface() : nullptr;
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32) return {};
    return {static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch};
}

PixelBuffer::PixelBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // SDL clears new surfaces: every pixel starts transparent black.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return;
    width_ = width;
    height_ = height;
}

PixelBuffer::~PixelBuffer() {
    if (surface_) SDL_FreeSurface(surface_);
}

PixelBuffer::PixelBuffer(PixelBuffer&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)),
      width_(std::exchange(other.width_, 0)),
      height_(std::exchange(other.height_, 0)) {}

PixelBuffer& PixelBuffer::operator=(PixelBuffer&& other) noexcept {
    if (this != &other) {
        if (surface_) SDL_FreeSurface(surface_);
        surface_ = std::exchange(other.surface_, nullptr);
        width_ = std::exchange(other.width_, 0);
        height_ = std::exchange(other.height_, 0);
    }
    return *this;
}

uint8_t* PixelBuffer::row(int y) { return static_cast<uint8_t*>(surface_->pixels) + y * surface_->pitch; }

std::shared_ptr<Texture> PixelBuffer::toTexture(float density) && {
    SDL_Surface* s = std::exchange(surface_, nullptr);
    width_ = height_ = 0;
    return s ? Texture::fromSurface(s, density) : nullptr;
}

}  // namespace eng
