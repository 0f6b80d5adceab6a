/*
 * Wraps an SDL surface of RGBA bytes so pixels can be read, written and scaled on the CPU, then
 * handed on as a texture. Views and spans borrow the surface's memory and own nothing, so they
 * must not outlive the buffer or be used after its surface is moved away. filterDown works on
 * those borrowed pointers alone, so its source can be a texture's pixels or another buffer's.
 */
#include "engine/render/PixelBuffer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/Texture.h"

namespace eng {

PixelView PixelView::of(const Texture* texture) {
    SDL_Surface* s = texture ? texture->surface() : nullptr;
    // Readers step four bytes a pixel in r, g, b, a order, so a surface in another format gives an
    // invalid view.
    if (!s || s->format->format != SDL_PIXELFORMAT_RGBA32) return {};
    return {static_cast<const uint8_t*>(s->pixels), s->w, s->h, s->pitch};
}

PixelBuffer::PixelBuffer(int width, int height) {
    if (width <= 0 || height <= 0) return;
    // SDL clears new surfaces: every pixel starts transparent black.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) return;
    // Set only once the surface exists: a failed buffer stays 0 x 0 with a null surface.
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

// Needs a valid buffer, as the surface is not checked; steps by the surface's pitch, since rows
// may be padded.
uint8_t* PixelBuffer::row(int y) { return static_cast<uint8_t*>(surface_->pixels) + y * surface_->pitch; }

PixelView PixelBuffer::view() const {
    if (!surface_) return {};
    return {static_cast<const uint8_t*>(surface_->pixels), width_, height_, surface_->pitch};
}

PixelSpan PixelBuffer::span() {
    if (!surface_) return {};
    return {static_cast<uint8_t*>(surface_->pixels), width_, height_, surface_->pitch};
}

bool filterDown(const PixelView& src, const PixelSpan& dst) {
    if (!src.valid() || !dst.data || dst.width <= 0 || dst.height <= 0) return false;
    bool opaque = true;
    const double fx = static_cast<double>(src.width) / dst.width, fy = static_cast<double>(src.height) / dst.height;
    // Samples per axis follow the scale: 10 pixels into 4 gives fx = 2.5 and nx = 3, and x = 1
    // reads columns 2, 3 and 4. At equal size one sample lands on the pixel itself.
    const int nx = std::clamp(static_cast<int>(std::ceil(fx)), 1, 4),
              ny = std::clamp(static_cast<int>(std::ceil(fy)), 1, 4);
    std::vector<int> sxs(static_cast<size_t>(dst.width * nx));
    for (int x = 0; x < dst.width; ++x)
        for (int i = 0; i < nx; ++i)
            sxs[static_cast<size_t>(x * nx + i)] = std::min(src.width - 1, static_cast<int>((x + (i + 0.5) / nx) * fx));
    for (int y = 0; y < dst.height; ++y) {
        uint8_t* out = dst.data + y * dst.pitch;
        const uint8_t* rows[4];
        for (int j = 0; j < ny; ++j)
            rows[j] = src.data + std::min(src.height - 1, static_cast<int>((y + (j + 0.5) / ny) * fy)) * src.pitch;
        for (int x = 0; x < dst.width; ++x) {
            uint32_t r = 0, g = 0, b = 0, a = 0;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const uint8_t* q = rows[j] + sxs[static_cast<size_t>(x * nx + i)] * 4;
                    // At most 16 samples of 255 * 255 add up, about a million, well within 32
                    // bits.
                    r += q[0] * q[3], g += q[1] * q[3], b += q[2] * q[3], a += q[3];
                }
            uint8_t* o = out + x * 4;
            // No colour to recover, and the divisions below would be by zero.
            if (a == 0) {
                o[0] = o[1] = o[2] = o[3] = 0;
                opaque = false;
                continue;
            }
            // Colour divides by the alpha sum, alpha by the sample count, both rounded: red 200
            // opaque beside one clear sample gives red 200, alpha 128.
            o[0] = static_cast<uint8_t>((r + a / 2) / a), o[1] = static_cast<uint8_t>((g + a / 2) / a);
            o[2] = static_cast<uint8_t>((b + a / 2) / a);
            o[3] = static_cast<uint8_t>((a + nx * ny / 2) / (nx * ny));
            opaque = opaque && o[3] == 255;
        }
    }
    return opaque;
}

std::shared_ptr<Texture> PixelBuffer::toTexture(float density) && {
    // Detached first, so the destructor no longer frees the surface passed on.
    SDL_Surface* s = std::exchange(surface_, nullptr);
    width_ = height_ = 0;
    return s ? Texture::fromSurface(s, density) : nullptr;
}

}  // namespace eng
