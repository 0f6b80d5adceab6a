/*
 * Scans a surface's alpha once and sorts its cells into clear, partial and solid, which solid()
 * then sums up for the whole copy.
 */
#include "engine/render/CopyCells.h"

#include <algorithm>

namespace eng {

CopyCells CopyCells::of(const SDL_Surface* pixels) {
    CopyCells c;
    if (!pixels || pixels->w <= 0 || pixels->h <= 0) return c;
    c.w_ = pixels->w;
    c.h_ = pixels->h;
    // Rounds up so a cut-off last cell counts: width 20 gives (20 + 7) / 8 = 3 columns.
    c.cols_ = (c.w_ + kCell - 1) / kCell;
    c.rows_ = (c.h_ + kCell - 1) / kCell;
    const bool rgba = pixels->format && pixels->format->format == SDL_PIXELFORMAT_RGBA32 && pixels->pixels;
    c.kinds_.assign(static_cast<size_t>(c.cols_ * c.rows_), rgba ? kClear : kPartial);
    if (!rgba) return c;
    // Per cell: did it see a visible pixel, did it see one that is not opaque.
    std::vector<uint8_t> seen(c.kinds_.size(), 0), thin(c.kinds_.size(), 0);
    for (int y = 0; y < c.h_; ++y) {
        // Rows are stepped by pitch, since a surface may pad them beyond w * 4 bytes.
        const uint8_t* row = static_cast<const uint8_t*>(pixels->pixels) + y * pixels->pitch;
        const size_t base = static_cast<size_t>((y / kCell) * c.cols_);
        for (int x = 0; x < c.w_; ++x) {
            const uint8_t a = row[x * 4 + 3];
            const size_t i = base + static_cast<size_t>(x / kCell);
            seen[i] |= a != 0;
            thin[i] |= a != 255;
        }
    }
    // Clear is tested first because fully transparent pixels set thin too.
    for (size_t i = 0; i < c.kinds_.size(); ++i) c.kinds_[i] = !seen[i] ? kClear : thin[i] ? kPartial : kSolid;
    return c;
}

bool CopyCells::solid() const {
    // all_of is true for an empty grid, hence the separate check.
    return !kinds_.empty() && std::all_of(kinds_.begin(), kinds_.end(), [](uint8_t k) { return k == kSolid; });
}

}  // namespace eng
