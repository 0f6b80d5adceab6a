#pragma once
// Makes a jigsaw board of a decoded photo: the 16:10 part the parent framed, resampled to the
// board picture (kBoardWidth x kBoardHeight, the size of the built-in boards), its half-size twin
// and the theme-menu card, each encoded as PNG. Pure computation: safe on any thread.
#include <cstdint>
#include <string>
#include <vector>

#include "game/photos/PhotoDecode.h"

namespace game::photos {

constexpr int kBoardWidth = 1920, kBoardHeight = 1200;
constexpr int kThumbWidth = 600, kThumbHeight = 440;  // the built-in theme cards' pixel size

// The framing: the centre of the box in the upright picture (0..1 of its width and height) and
// a zoom (1 = the largest 16:10 box that fits, up to kMaxZoom = a box a quarter as wide).
struct Crop {
    double cx = 0.5, cy = 0.5, zoom = 1.0;
};
constexpr double kMaxZoom = 4.0;

// The box in upright pixels, with the zoom clamped to 1 .. kMaxZoom and the box moved inside.
struct CropBox {
    double x = 0, y = 0, w = 0, h = 0;
};
CropBox cropBox(int uprightW, int uprightH, const Crop& c);
// The same crop with its centre and zoom clamped as cropBox() places it.
Crop clampCrop(int uprightW, int uprightH, const Crop& c);

struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

// The crop resampled to w x h (an area average where it shrinks, bilinear where it grows).
RgbaPicture renderCrop(const RgbImage& img, const Crop& c, int w, int h);
// The whole upright picture resampled to w x h (the framing preview).
RgbaPicture renderUpright(const RgbImage& img, int w, int h);
// The part `box` (upright pixels) of the picture resampled to w x h.
RgbaPicture resample(const RgbImage& img, const CropBox& box, int w, int h);
// The picture halved (each pixel the mean of four).
RgbaPicture halve(const RgbaPicture& p);
// The card: the board's middle cut to the card's shape inside a rounded navy frame.
RgbaPicture makeThumb(const RgbaPicture& board);

// PNG bytes of the picture (fast compression: a board is written while the parent waits);
// empty on failure.
std::vector<std::uint8_t> encodePng(const RgbaPicture& p);

}  // namespace game::photos
