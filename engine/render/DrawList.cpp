/*
 * Collects quads as draw items and orders them. Each item takes the transform, alpha, clip and
 * flags of the innermost layer when it is added, so later pushes and pops leave it alone. Items
 * stay in collection order until sort() runs.
 */
#include "engine/render/DrawList.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/render/Texture.h"

namespace eng {

void DrawList::addQuad(const std::shared_ptr<Texture>& texture, const Vec2 worldCorners[4], Color color,
                       Component* owner, bool raycastTarget, int order, Rect uvRect) {
    const DrawLayer& l = layers_.back();
    color.a *= l.alpha;
    // A transparent raycast target is kept, so hit tests can still find it.
    if (color.a <= 0.0f && !raycastTarget) return;
    DrawItem it;
    it.key = l.key;
    // With layer order 3, an item of order 7 gets (3, 7); without one, (7, 0).
    it.order = l.order ? *l.order : order;
    it.sub = l.order ? order : 0;
    it.seq = seq_++;
    it.texture = texture;
    for (int i = 0; i < 4; ++i) it.quad[i] = l.worldToDraw.apply(worldCorners[i]);
    float u0 = uvRect.x, v0 = uvRect.y, u1 = uvRect.x + uvRect.w, v1 = uvRect.y + uvRect.h;
    // v runs downward, so the bottom-left corner takes the larger value, v1.
    it.uv[0] = {u0, v1};
    it.uv[1] = {u0, v0};
    it.uv[2] = {u1, v0};
    it.uv[3] = {u1, v1};
    it.color = color;
    it.hasClip = l.hasClip;
    it.clip = l.clip;
    it.owner = owner;
    it.ownerId = owner ? owner->id() : ObjectId{};
    it.raycastTarget = raycastTarget;
    it.interactable = l.interactable;
    it.blocksRaycasts = l.blocksRaycasts;
    it.canvasObject = l.canvasObject;
    items_.push_back(std::move(it));
}

void DrawList::sort() {
    std::stable_sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.key != b.key) return a.key < b.key;
        if (a.order != b.order) return a.order < b.order;
        if (a.sub != b.sub) return a.sub < b.sub;
        return a.seq < b.seq;
    });
}

void DrawList::reset(const DrawLayer& base) {
    layers_.clear();
    // addQuad() reads layers_.back(), so the stack must not stay empty.
    layers_.push_back(base);
    items_.clear();
    seq_ = 0;
}

}  // namespace eng
