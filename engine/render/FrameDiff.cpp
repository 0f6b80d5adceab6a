/*
 * Finds the screen areas a new draw list changes compared with the list shown before. update()
 * reduces the visible items to Shown records, compares them by position with shown_, and collects
 * the bounds of both sides wherever they differ. Those areas are then merged, first by closeness
 * and then by least added area, until at most kMaxAreas remain. The new records replace shown_ at
 * the end, so the list must already be sorted as it will be drawn.
 */
#include "engine/render/FrameDiff.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Texture.h"

namespace eng {

namespace {

bool sameVec(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

// Bounds of what an item can touch: its corners, grown to whole pixels (with one pixel of margin
// for the rounding and edge smoothing of the renderers), cut by its clip.
Rect touchedArea(const Vec2 quad[4], bool hasClip, const Rect& clip) {
    // A quad from x = 10.2 to 19.5 gives 9 to 21: rounded outward to 10 and 20, then one pixel
    // more per side.
    Rect r = boundsOf(quad, 4);
    float x0 = std::floor(r.x) - 1, y0 = std::floor(r.y) - 1;
    float x1 = std::ceil(r.x + r.w) + 1, y1 = std::ceil(r.y + r.h) + 1;
    if (hasClip) {
        x0 = std::max(x0, std::floor(clip.x));
        y0 = std::max(y0, std::floor(clip.y));
        x1 = std::min(x1, std::ceil(clip.x + clip.w));
        y1 = std::min(y1, std::ceil(clip.y + clip.h));
    }
    // A clip that misses the item would give a negative size; it becomes zero, and update() drops
    // such areas.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

float area(const Rect& r) { return r.w * r.h; }

bool nearEachOther(const Rect& a, const Rect& b, float gap) {
    // Both axes must be within the gap: with gap 16, a box ending at 100 and one starting at 116
    // still count.
    return a.x <= b.x + b.w + gap && b.x <= a.x + a.w + gap && a.y <= b.y + b.h + gap && b.y <= a.y + a.h + gap;
}

}  // namespace

bool FrameDiff::Shown::operator==(const Shown& o) const {
    if (stamp != o.stamp || hasClip != o.hasClip) return false;
    if (color.r != o.color.r || color.g != o.color.g || color.b != o.color.b || color.a != o.color.a) return false;
    // A stored clip matters only while clipping is on, so a leftover rectangle causes no redraw.
    if (hasClip && !(clip.x == o.clip.x && clip.y == o.clip.y && clip.w == o.clip.w && clip.h == o.clip.h))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!sameVec(quad[i], o.quad[i]) || !sameVec(uv[i], o.uv[i])) return false;
    return true;
}

std::vector<Rect> FrameDiff::update(const DrawList& list, int screenWidth, int screenHeight) {
    std::vector<Shown> now;
    now.reserve(list.items().size());
    for (const auto& it : list.items()) {
        if (it.color.a <= 0.001f) continue;  // not drawn (hit-test only)
        Shown s;
        s.stamp = it.texture ? it.texture->stamp() : 0;
        for (int i = 0; i < 4; ++i) {
            s.quad[i] = it.quad[i];
            s.uv[i] = it.uv[i];
        }
        s.color = it.color;
        s.hasClip = it.hasClip;
        s.clip = it.clip;
        now.push_back(s);
    }
    const Rect screen{0, 0, static_cast<float>(screenWidth), static_cast<float>(screenHeight)};
    std::vector<Rect> areas;
    if (screenWidth != width_ || screenHeight != height_) valid_ = false;  // a new target size
    width_ = screenWidth;
    height_ = screenHeight;
    if (!valid_) {
        areas.push_back(screen);
    } else {
        auto add = [&](const Shown& s) {
            Rect r = touchedArea(s.quad, s.hasClip, s.clip);
            float x0 = std::max(r.x, 0.0f), y0 = std::max(r.y, 0.0f);
            float x1 = std::min(r.x + r.w, screen.w), y1 = std::min(r.y + r.h, screen.h);
            if (x1 > x0 && y1 > y0) areas.push_back({x0, y0, x1 - x0, y1 - y0});
        };
        // Matching is by index: an item inserted early shifts those after it, and each one that
        // differs from its predecessor at that index counts as changed.
        size_t common = std::min(now.size(), shown_.size());
        for (size_t i = 0; i < common; ++i)
            if (!(now[i] == shown_[i])) {
                // Both places are needed: the new one to show the item, the old one to uncover
                // what lay beneath it.
                add(now[i]);
                add(shown_[i]);
            }
        for (size_t i = common; i < now.size(); ++i) add(now[i]);
        for (size_t i = common; i < shown_.size(); ++i) add(shown_[i]);
        // Merge areas that touch or lie close (drawing one larger area costs less than many small
        // ones), then the cheapest pairs until few are left.
        constexpr float kGap = 16;
        if (areas.size() > 64) {  // many small changes (a burst of particles): one bounding area
            Rect all = areas[0];
            for (auto& a : areas) all = unionOf(all, a);
            areas.assign(1, all);
        }
        // The scan restarts after each merge, because the grown area may now reach areas already
        // passed. Each round removes one area, so the loop ends.
        for (bool merged = true; merged && areas.size() > 1;) {
            merged = false;
            for (size_t i = 0; i < areas.size() && !merged; ++i)
                for (size_t j = i + 1; j < areas.size() && !merged; ++j)
                    if (nearEachOther(areas[i], areas[j], kGap)) {
                        areas[i] = unionOf(areas[i], areas[j]);
                        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                        merged = true;
                    }
        }
        while (areas.size() > static_cast<size_t>(kMaxAreas)) {
            size_t bi = 0, bj = 1;
            float best = 1e30f;
            for (size_t i = 0; i < areas.size(); ++i)
                for (size_t j = i + 1; j < areas.size(); ++j) {
                    // Pixels gained by merging: 10 x 10 areas at x = 0 and x = 40 in one row unite
                    // to 500, so 500 - 100 - 100 = 300.
                    float grow = area(unionOf(areas[i], areas[j])) - area(areas[i]) - area(areas[j]);
                    if (grow < best) best = grow, bi = i, bj = j;
                }
            // bi is smaller than bj, so erasing bj leaves bi in place.
            areas[bi] = unionOf(areas[bi], areas[bj]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bj));
        }
        float total = 0;
        for (auto& a : areas) total += area(a);
        // Merged areas may overlap, and shared pixels then count twice in this total.
        if (total > 0.6f * area(screen)) areas.assign(1, screen);
    }
    // Taken over on every call, so the caller must draw the returned areas or call invalidate();
    // otherwise the next comparison starts from a frame that was not shown.
    shown_ = std::move(now);
    valid_ = true;
    return areas;
}

}  // namespace eng
