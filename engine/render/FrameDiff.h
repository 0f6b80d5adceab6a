#pragma once
// Which parts of the window a new frame changes. Keeps what the last shown frame drew, item by item,
// reduced to what decides its pixels (picture stamp, corners, texture coordinates, colour, clip),
// and compares the next frame's list with it.
//
// A pixel can only differ when an item that covers it in either frame differs at the same place in
// the draw order, so the union of the bounds of the differing items (on both sides) holds every
// changed pixel. Lists of different lengths compare item by item up to the shorter one; the rest
// counts as changed on both sides.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/DrawList.h"

namespace eng {

class FrameDiff {
public:
    // Compares `list` with the frame shown last and takes it as the frame shown from now on.
    // Returns the areas to draw again (draw pixels, whole pixels, inside the screen of the given
    // size, at most kMaxAreas of them); empty when the frame shows exactly what is on screen.
    // After invalidate(), at first and when the screen size changed, it returns the whole screen.
    std::vector<Rect> update(const DrawList& list, int screenWidth, int screenHeight);
    // Everything must be drawn again (expose, resize, a new drawing target).
    void invalidate() { valid_ = false; }

    // Far-apart changes (the menu's bobbing cards, each with its own badge and character) stay
    // apart up to this many: an area costs a fill and a pass over the list, far less than blending
    // the pixels between two changes that one merged area would hold.
    static constexpr int kMaxAreas = 16;

private:
    struct Shown {
        uint64_t stamp = 0;  // 0: flat colour
        Vec2 quad[4];
        Vec2 uv[4];
        Color color;
        bool hasClip = false;
        Rect clip;
        bool operator==(const Shown& o) const;
    };
    std::vector<Shown> shown_;
    bool valid_ = false;
    int width_ = 0, height_ = 0;
};

}  // namespace eng
