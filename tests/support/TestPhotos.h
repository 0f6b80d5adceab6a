#pragma once
// Pictures made at test time for the own-photo tests: a four-colour quadrant pattern (so a test
// can tell which way up a board came out), stored turned as a camera stores it and encoded as
// JPEG with an EXIF orientation tag, PNG, WebP (still and animated) or HEIC, plus broken files.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace testphotos {

using Bytes = std::vector<std::uint8_t>;

// The quadrant colours of the upright pattern: top-left red, top-right green, bottom-left blue,
// bottom-right yellow.
struct Rgb {
    int r, g, b;
};
constexpr Rgb kTopLeft{220, 40, 40}, kTopRight{40, 200, 60}, kBottomLeft{40, 60, 220}, kBottomRight{240, 220, 40};

// The upright pattern w x h stored as a camera with EXIF orientation `o` stores it (1, 3, 6 or 8),
// as RGB rows; the stored size comes back in sw, sh.
Bytes storedPattern(int w, int h, int o, int& sw, int& sh);

Bytes jpeg(int w, int h, int orientation = 1, int quality = 90);
Bytes png(int w, int h, bool sixteenBit = false, bool alpha = false);
Bytes webp(int w, int h);
Bytes animatedWebp(int w, int h);  // two frames: the pattern, then all black
// Empty when this machine's libheif has no HEVC encoder.
Bytes heic(int w, int h);
// A JPEG header that promises w x h with hardly any data after it.
Bytes jpegHeaderOnly(int w, int h);
// A PNG whose header promises w x h, with no image data.
Bytes pngHeaderOnly(int w, int h);

// An RGB colour profile whose red and blue primaries are sRGB's blue and red: a picture carrying
// it shows red where its pixels say blue.
Bytes swappedPrimariesProfile();
// The same pictures carrying a colour profile (JPEG: APP2 chunks; PNG: iCCP).
Bytes jpegWithProfile(int w, int h, const Bytes& icc);
Bytes pngWithProfile(int w, int h, const Bytes& icc);

void write(const std::filesystem::path& p, const Bytes& b);

// The colour of the decoded PNG file at pixel (x, y).
Rgb pixelOf(const std::filesystem::path& png, int x, int y, int* w = nullptr, int* h = nullptr);
bool near(Rgb a, Rgb b, int tolerance = 40);

}  // namespace testphotos
