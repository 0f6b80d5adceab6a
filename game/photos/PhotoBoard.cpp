/*
 * Cuts, scales and encodes the pictures made from a decoded photo. cropBox() turns a crop into a
 * rectangle in upright pixels, and resample() draws such a rectangle at any size, for renderCrop()
 * and renderUpright() alike. The RGBA result is the form that halve(), makeThumb() and encodePng()
 * take. Pixels are four bytes each, rows without padding, alpha not multiplied into the colour.
 */
#include "game/photos/PhotoBoard.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>

namespace game::photos {

CropBox cropBox(int uprightW, int uprightH, const Crop& c) {
    int cw = 0, ch = 0;
    boardCrop(uprightW, uprightH, cw, ch);
    // The finite test comes first because std::clamp passes NaN through. An infinite zoom
    // therefore becomes 1, not kMaxZoom.
    double zoom = std::clamp(std::isfinite(c.zoom) ? c.zoom : 1.0, 1.0, kMaxZoom);
    CropBox b;
    b.w = cw / zoom;
    b.h = ch / zoom;
    double cx = std::isfinite(c.cx) ? c.cx : 0.5, cy = std::isfinite(c.cy) ? c.cy : 0.5;
    // From the centre to the top left corner, then pushed back inside the picture. In a picture
    // 1000 wide, a box of 400 centred at 0.9 would start at 700 and is moved to 600.
    b.x = std::clamp(cx * uprightW - b.w / 2, 0.0, uprightW - b.w);
    b.y = std::clamp(cy * uprightH - b.h / 2, 0.0, uprightH - b.h);
    return b;
}

// Goes through cropBox() and back, so the result describes exactly the box that will be drawn. The
// box moved to 600 above gives a centre of (600 + 200) / 1000 = 0.8 instead of 0.9.
Crop clampCrop(int uprightW, int uprightH, const Crop& c) {
    CropBox b = cropBox(uprightW, uprightH, c);
    int cw = 0, ch = 0;
    boardCrop(uprightW, uprightH, cw, ch);
    return {(b.x + b.w / 2) / uprightW, (b.y + b.h / 2) / uprightH, cw / b.w};
}

RgbaPicture renderCrop(const RgbImage& img, const Crop& c, int w, int h) {
    return resample(img, cropBox(img.uprightWidth(), img.uprightHeight(), c), w, h);
}

RgbaPicture renderUpright(const RgbImage& img, int w, int h) {
    // The whole picture is fitted to w by h; a different aspect ratio stretches it.
    return resample(img, {0, 0, double(img.uprightWidth()), double(img.uprightHeight())}, w, h);
}

RgbaPicture resample(const RgbImage& img, const CropBox& b, int w, int h) {
    RgbaPicture out{w, h, std::vector<std::uint8_t>(size_t(w) * h * 4)};
    const int UW = img.uprightWidth(), UH = img.uprightHeight();
    // Unusable input returns the buffer as allocated, all zero and so fully transparent.
    if (UW <= 0 || UH <= 0 || w <= 0 || h <= 0 || img.rgb.size() < size_t(img.width) * img.height * 3) return out;
    // Source pixels per output pixel. A box 3000 wide drawn 1200 wide gives 2.5 and so 3 samples
    // across; enlarging gives 1.
    const double sx = b.w / w, sy = b.h / h;
    // Samples per output pixel along each axis: enough that every source pixel counts once.
    const int nx = std::max(1, static_cast<int>(std::ceil(sx))), ny = std::max(1, static_cast<int>(std::ceil(sy)));
    const std::uint8_t* src = img.rgb.data();
    // Takes upright coordinates and lets storedAt() find the stored pixel. Coordinates past the
    // edge repeat the border pixel, which the sampling below relies on, as it reads one pixel
    // beyond on either side.
    auto at = [&](int x, int y) {
        int u = 0, v = 0;
        img.storedAt(std::clamp(x, 0, UW - 1), std::clamp(y, 0, UH - 1), u, v);
        return src + (size_t(v) * img.width + u) * 3;
    };
    for (int oy = 0; oy < h; ++oy) {
        std::uint8_t* row = out.rgba.data() + size_t(oy) * w * 4;
        for (int ox = 0; ox < w; ++ox) {
            double acc[3] = {0, 0, 0};
            for (int j = 0; j < ny; ++j) {
                // Pixel centres lie at half coordinates, hence the final - 0.5. At scale 1 with
                // the box at 0, row 0 gives 0.5 - 0.5 = 0, so the source row is copied unblended.
                double fy = b.y + (oy + (j + 0.5) / ny) * sy - 0.5;
                // Floor, not a cast, because fy can be negative: -0.25 must give row -1 and a
                // weight of 0.75, where a cast would give row 0 and a negative weight.
                int y0 = static_cast<int>(std::floor(fy));
                double ty = fy - y0;
                for (int i = 0; i < nx; ++i) {
                    double fx = b.x + (ox + (i + 0.5) / nx) * sx - 0.5;
                    int x0 = static_cast<int>(std::floor(fx));
                    double tx = fx - x0;
                    const std::uint8_t *p00 = at(x0, y0), *p10 = at(x0 + 1, y0), *p01 = at(x0, y0 + 1),
                                       *p11 = at(x0 + 1, y0 + 1);
                    // Bilinear: the upper and the lower pair are blended across by tx, then the
                    // two results down by ty.
                    for (int k = 0; k < 3; ++k)
                        acc[k] += (p00[k] * (1 - tx) + p10[k] * tx) * (1 - ty) + (p01[k] * (1 - tx) + p11[k] * tx) * ty;
                }
            }
            // The mean of all samples, rounded by adding 0.5 before the cast cuts the fraction:
            // 127.6 becomes 128.
            double n = nx * ny;
            for (int k = 0; k < 3; ++k)
                row[ox * 4 + k] = static_cast<std::uint8_t>(std::clamp(acc[k] / n + 0.5, 0.0, 255.0));
            row[ox * 4 + 3] = 255;
        }
    }
    return out;
}

RgbaPicture halve(const RgbaPicture& p) {
    // An odd last column or row is dropped: a width of 5 gives 2.
    RgbaPicture out{p.width / 2, p.height / 2, {}};
    out.rgba.resize(size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const std::uint8_t* a = p.rgba.data() + (size_t(2 * y) * p.width + 2 * x) * 4;
            const std::uint8_t* b = a + size_t(p.width) * 4;
            std::uint8_t* d = out.rgba.data() + (size_t(y) * out.width + x) * 4;
            // Adding 2 rounds the mean of four to the nearest: 1, 2, 3 and 4 give 12 / 4 = 3,
            // where 10 / 4 would be cut to 2.
            for (int k = 0; k < 4; ++k) d[k] = static_cast<std::uint8_t>((a[k] + a[k + 4] + b[k] + b[k + 4] + 2) / 4);
        }
    return out;
}

namespace {

// Coverage (0..1) of a pixel centred at (x, y) by a rounded rectangle inset by `inset` with
// corner radius r, antialiased over one pixel.
double roundedCover(double x, double y, double W, double H, double inset, double r) {
    // How far the point lies beyond the corner circle's centre on each axis. Only when both are
    // positive is it in a corner, where the distance to the arc counts; elsewhere the nearer
    // straight edge decides.
    double qx = std::max(std::abs(x - W / 2) - (W / 2 - inset - r), 0.0);
    double qy = std::max(std::abs(y - H / 2) - (H / 2 - inset - r), 0.0);
    double ox = std::abs(x - W / 2) - (W / 2 - inset), oy = std::abs(y - H / 2) - (H / 2 - inset);
    double d = (qx > 0 && qy > 0) ? std::hypot(qx, qy) - r : std::max(ox, oy);
    // d is negative inside. A pixel centred on the edge is half covered, one half a pixel inside
    // fully, one half a pixel outside not at all.
    return std::clamp(0.5 - d, 0.0, 1.0);
}

}  // namespace

RgbaPicture makeThumb(const RgbaPicture& board) {
    constexpr int W = kThumbWidth, H = kThumbHeight;
    constexpr double kFrame = 12, kRadius = 44, kShadow = 10;
    const std::uint8_t navy[3] = {0x24, 0x30, 0x5e}, shadow[3] = {0xc8, 0xcc, 0xd8};
    RgbaPicture out{W, H, std::vector<std::uint8_t>(size_t(W) * H * 4)};
    if (board.width <= 0 || board.height <= 0) return out;
    // The photo fills the inside of the frame, cut from the board's middle to the card's shape.
    const double innerW = W - 2 * kFrame, innerH = H - kShadow - 2 * kFrame;
    // The larger scale makes the photo cover the opening, and the excess on the other axis is cut
    // evenly. An opening of 200 by 100 and a board of 200 by 200 give scale 1 and 50 pixels off
    // the top and the bottom.
    double scale = std::max(innerW / board.width, innerH / board.height);
    double offX = (board.width - innerW / scale) / 2, offY = (board.height - innerH / scale) / 2;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            double px = x + 0.5, py = y + 0.5;
            // Three coverages: the card, the same shape moved down as its shadow, and the opening
            // for the photo. The card is kShadow shorter than the picture so that the shadow fits
            // below it. The opening's radius of 44 - 12 = 32 keeps its corners concentric with the
            // card's.
            double outer = roundedCover(px, py, W, H - kShadow, 0, kRadius);
            double drop = roundedCover(px, py - kShadow, W, H - kShadow, 0, kRadius);
            double inner = roundedCover(px, py, W, H - kShadow, kFrame, kRadius - kFrame);
            // Computed for every pixel, also on the frame and outside the card, where the position
            // falls off the board; the clamp keeps the read inside the buffer.
            int bx = std::clamp(static_cast<int>(offX + (px - kFrame) / scale), 0, board.width - 1);
            int by = std::clamp(static_cast<int>(offY + (py - kFrame) / scale), 0, board.height - 1);
            const std::uint8_t* photo = board.rgba.data() + (size_t(by) * board.width + bx) * 4;
            std::uint8_t* d = out.rgba.data() + (size_t(y) * W + x) * 4;
            // The card laid over the shadow: the shadow shows only through what the card leaves
            // open. An outer of 0.5 over a full shadow gives 1.
            double a = outer + (1 - outer) * drop;
            for (int k = 0; k < 3; ++k) {
                double card = navy[k] * (1 - inner) + photo[k] * inner;
                // Dividing by the joint alpha gives the plain colour that an RGBA PNG expects;
                // with alpha 0 there is no colour to recover.
                double c = a > 0 ? (card * outer + shadow[k] * (1 - outer) * drop) / a : 0;
                d[k] = static_cast<std::uint8_t>(std::clamp(c + 0.5, 0.0, 255.0));
            }
            d[3] = static_cast<std::uint8_t>(std::clamp(a * 255 + 0.5, 0.0, 255.0));
        }
    return out;
}

namespace {

void pngWrite(png_structp p, png_bytep data, png_size_t n) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(p));
    out->insert(out->end(), data, data + n);
}
void pngFlush(png_structp) {}
// libpng requires that an error handler does not return; this jumps back to the setjmp in
// writePng().
void pngFail(png_structp p, png_const_charp) { std::longjmp(png_jmpbuf(p), 1); }

// Holds what must outlive a jump out of libpng. It belongs to encodePng(), so the longjmp skips no
// destructor of the buffer, and the pointers are still valid for the clean-up.
struct PngWriteJob {
    const RgbaPicture* pic;
    png_structp p = nullptr;
    png_infop info = nullptr;
    std::vector<std::uint8_t> out;
    bool opaque = false;
};

bool writePng(PngWriteJob& j) {
    // Set before the libpng calls below, since an error in any of them lands here. Freeing is left
    // to encodePng().
    if (setjmp(png_jmpbuf(j.p))) return false;
    png_set_write_fn(j.p, &j.out, pngWrite, pngFlush);
    // A low level: quick to write at the price of a somewhat larger file.
    png_set_compression_level(j.p, 2);
    png_set_filter(j.p, 0, PNG_FILTER_SUB | PNG_FILTER_UP);
    png_set_IHDR(j.p, j.info, static_cast<png_uint_32>(j.pic->width), static_cast<png_uint_32>(j.pic->height), 8,
                 j.opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(j.p, j.info);
    if (j.opaque) png_set_filler(j.p, 0, PNG_FILLER_AFTER);  // the rows' alpha bytes are left out
    for (int y = 0; y < j.pic->height; ++y)
        png_write_row(j.p, const_cast<png_bytep>(j.pic->rgba.data() + size_t(y) * j.pic->width * 4));
    png_write_end(j.p, j.info);
    return true;
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbaPicture& pic) {
    // The size has to match exactly, because the rows are handed to libpng as bare pointers into
    // this buffer.
    if (pic.width <= 0 || pic.height <= 0 || pic.rgba.size() != size_t(pic.width) * pic.height * 4) return {};
    PngWriteJob j{&pic};
    j.opaque = true;
    // Stops at the first alpha below 255. Pictures from resample() are opaque and become RGB; a
    // thumbnail with its clear corners keeps its alpha.
    for (size_t i = 3; i < pic.rgba.size() && j.opaque; i += 4) j.opaque = pic.rgba[i] == 255;
    j.out.reserve(pic.rgba.size() / 2);  // a photo's PNG: about half its pixels' size
    j.p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, nullptr);
    if (j.p) j.info = png_create_info_struct(j.p);
    bool ok = j.p && j.info && writePng(j);
    // Runs after success and failure alike, also when only the first of the two structures could
    // be created.
    png_destroy_write_struct(j.p ? &j.p : nullptr, j.info ? &j.info : nullptr);
    // Bytes written before an error are dropped, so a caller gets a complete PNG or an empty
    // vector.
    if (!ok) return {};
    return std::move(j.out);
}

}  // namespace game::photos
