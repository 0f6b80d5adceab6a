#pragma once
// Pixels on the CPU for code above the drawing layer that reads or makes pictures (the jigsaw's
// piece composer): 8-bit RGBA, straight alpha, rows top-down, `pitch` bytes apart. No SDL type
// shows here.
//
//     eng::PixelView board = eng::PixelView::of(texture.get());   // invalid: nothing to read
//     eng::PixelBuffer out(w, h);                                 // transparent
//     out.at(x, y)[3] = 255;
//     std::shared_ptr<eng::Texture> piece = std::move(out).toTexture(2.0f);
//
// Main thread only (a view lives while its texture keeps its pixels; do not hold it across frames).
#include <cstdint>
#include <memory>

struct SDL_Surface;

namespace eng {

class Texture;

// The pixels of a picture, read-only.
struct PixelView {
    const uint8_t* data = nullptr;
    int width = 0, height = 0, pitch = 0;

    // The CPU pixels of `texture` (decoded now if they are only on disk); an invalid view for
    // null or a picture without CPU pixels (a video frame).
    static PixelView of(const Texture* texture);

    bool valid() const { return data && width > 0 && height > 0; }
    // The four bytes of (x, y); x, y inside the picture.
    const uint8_t* at(int x, int y) const { return data + y * pitch + x * 4; }
};

// Writable pixels of the same layout.
struct PixelSpan {
    uint8_t* data = nullptr;
    int width = 0, height = 0, pitch = 0;
};

// Scales `src` down into `dst` (or copies it at the same size): each pixel averages a grid of up
// to 4 x 4 samples over its footprint, colours weighted by their alpha, so transparent pixels lend
// no colour to an edge. The filter the renderer uses for a picture drawn smaller. True when every
// pixel of `dst` came out opaque.
bool filterDown(const PixelView& src, const PixelSpan& dst);

// Pixels made on the CPU that become a picture. Moves, never copies.
class PixelBuffer {
public:
    // A transparent buffer; invalid when the size is not positive or memory runs out.
    PixelBuffer(int width, int height);
    ~PixelBuffer();
    PixelBuffer(PixelBuffer&& other) noexcept;
    PixelBuffer& operator=(PixelBuffer&& other) noexcept;
    PixelBuffer(const PixelBuffer&) = delete;
    PixelBuffer& operator=(const PixelBuffer&) = delete;

    bool valid() const { return surface_ != nullptr; }
    int width() const { return width_; }
    int height() const { return height_; }
    // The four bytes of (x, y); x, y inside a valid buffer.
    uint8_t* at(int x, int y) { return row(y) + x * 4; }
    uint8_t* row(int y);
    PixelView view() const;
    PixelSpan span();

    // A picture of these pixels (`density` pixels per layout unit); null for an invalid buffer.
    // The buffer is empty afterwards.
    std::shared_ptr<Texture> toTexture(float density) &&;

private:
    SDL_Surface* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
