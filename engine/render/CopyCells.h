#pragma once
// What a picture copy holds, in square cells of kCell pixels: nothing visible, some
// see-through pixels, or only opaque ones. A renderer drawing on the CPU uses it to leave out the
// cells that blending would not change (wholly transparent), to copy opaque cells without
// blending, and to leave out what an opaque copy drawn later hides: the same pixels, fewer of
// them blended.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace eng {

class CopyCells {
public:
    static constexpr int kCell = 8;
    enum Kind : uint8_t { kClear = 0, kPartial = 1, kSolid = 2 };

    CopyCells() = default;
    // Classifies RGBA32 pixels; another format gives every cell kPartial (always correct to blend).
    static CopyCells of(const SDL_Surface* pixels);

    int width() const { return w_; }
    int height() const { return h_; }
    int cols() const { return cols_; }
    int rows() const { return rows_; }
    // Every cell holds only opaque pixels (the whole copy covers what lies below it).
    bool solid() const;
    // Outside the copy: kClear.
    Kind at(int col, int row) const {
        if (col < 0 || row < 0 || col >= cols_ || row >= rows_) return kClear;
        return static_cast<Kind>(kinds_[static_cast<size_t>(row * cols_ + col)]);
    }

private:
    int w_ = 0, h_ = 0, cols_ = 0, rows_ = 0;
    std::vector<uint8_t> kinds_;
};

}  // namespace eng
