/*
 * Compares the topmost veil of each list with the one from the call before and picks the live list
 * or a composed one. The first call with a given veil only records it, the second copies the items
 * below it, and later calls put that copy under the live veil and what follows it.
 */
#include "engine/render/StillUnderVeil.h"

#include <algorithm>

namespace eng {

namespace {

// Overhang is fine: on 800x600 a quad from -10,-10 to 810,610 covers, one starting at x = 1 does
// not. The clip must cover the screen too.
bool coversScreen(const DrawItem& it, float w, float h) {
    float x0 = it.quad[0].x, x1 = it.quad[0].x, y0 = it.quad[0].y, y1 = it.quad[0].y;
    for (const auto& p : it.quad) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    // Axis-aligned: a turned quad whose bounds cover the screen may still leave its corners open.
    for (const auto& p : it.quad)
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
    if (x0 > 0 || y0 > 0 || x1 < w || y1 < h) return false;
    if (it.hasClip && (it.clip.x > 0 || it.clip.y > 0 || it.clip.x + it.clip.w < w || it.clip.y + it.clip.h < h))
        return false;
    return true;
}

bool sameVec(Vec2 a, Vec2 b) { return a.x == b.x && a.y == b.y; }

}  // namespace

StillUnderVeil::StillUnderVeil() = default;
StillUnderVeil::~StillUnderVeil() = default;

// Exact float comparison on purpose: the smallest step of a fade or slide makes a different key.
bool StillUnderVeil::VeilKey::operator==(const VeilKey& o) const {
    if (!(owner == o.owner)) return false;
    if (color.r != o.color.r || color.g != o.color.g || color.b != o.color.b || color.a != o.color.a) return false;
    for (int i = 0; i < 4; ++i)
        if (!sameVec(quad[i], o.quad[i])) return false;
    return true;
}

std::optional<size_t> topmostVeil(const DrawList& list, int screenWidth, int screenHeight) {
    const auto& items = list.items();
    const auto w = static_cast<float>(screenWidth), h = static_cast<float>(screenHeight);
    // Tests before decrementing, so the unsigned index never wraps in use and an empty list skips
    // the loop.
    for (size_t i = items.size(); i-- > 0;) {
        const DrawItem& it = items[i];
        if (!it.texture && it.color.a >= StillUnderVeil::kMinAlpha && coversScreen(it, w, h)) return i;
    }
    return std::nullopt;
}

const DrawList& StillUnderVeil::shown(const DrawList& live, int screenWidth, int screenHeight) {
    std::optional<size_t> veil = topmostVeil(live, screenWidth, screenHeight);
    if (!veil) {
        reset();
        return live;
    }
    const DrawItem& v = live.items()[*veil];
    // The veil's index is left out of the key, so items added or removed below it do not end the
    // hold.
    VeilKey key{v.ownerId, {v.quad[0], v.quad[1], v.quad[2], v.quad[3]}, v.color};
    bool steady = last_ && *last_ == key;
    last_ = key;
    if (!steady) {
        holding_ = false;
        under_.clear();
        return live;
    }
    const auto& items = live.items();
    if (!holding_) {
        holding_ = true;
        under_.assign(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(*veil));
        for (auto& it : under_) it.owner = nullptr, it.canvasObject = nullptr;  // they may go meanwhile
    }
    // A copy, since setItems() consumes its argument and under_ is needed again next call.
    std::vector<DrawItem> all = under_;
    all.insert(all.end(), items.begin() + static_cast<std::ptrdiff_t>(*veil), items.end());
    composed_.setItems(std::move(all));
    return composed_;
}

void StillUnderVeil::reset() {
    // Forgetting the key means even an identical veil must be seen twice again before anything is
    // held.
    last_.reset();
    holding_ = false;
    under_.clear();
    composed_.reset(DrawLayer{});
}

}  // namespace eng
