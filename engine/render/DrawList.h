#pragma once
// What one frame draws, collected before it is rasterized. Draw space is window pixels with the
// origin at the top-left corner, y down. Items are sorted by (layer key, order, sub-order,
// collection order):
//   world sprites          key 0, order = sorting order of the sprite, sub-order 0
//   camera canvases        key 0, order = the canvas's sorting order, sub-order = the item's
//                          own sorting order (an image's sortingOrder) within the canvas
//   screen-overlay canvases key kOverlayKey, order and sub-order as for camera canvases
// So inside one canvas, items of equal sorting order keep hierarchy order, and an item given a
// higher sorting order (a held piece) is drawn above the rest of its canvas, and picked first.
// The last frame's list is kept for UI hit tests (what the child sees is what is touched).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/ObjectId.h"

namespace eng {

class Component;
class SceneObject;
class Texture;

struct DrawLayer {
    static constexpr int64_t kOverlayKey = int64_t(1) << 40;
    int64_t key = 0;
    std::optional<int> order;  // fixed order for everything inside (canvases)
    Affine worldToDraw;        // world units of the objects below -> draw space
    bool hasClip = false;
    Rect clip;        // draw space
    float alpha = 1;  // multiplied into every item (group transparency)
    bool blocksRaycasts = true;
    bool interactable = true;
    SceneObject* canvasObject = nullptr;  // the object that opened the layer (null: world)
};

struct DrawItem {
    int64_t key = 0;
    int order = 0;
    int sub = 0;  // the item's own order inside a layer of fixed order
    uint64_t seq = 0;
    std::shared_ptr<Texture> texture;  // null: flat colour
    Vec2 quad[4];                      // draw space: bottom-left, top-left, top-right, bottom-right of the source
    Vec2 uv[4];                        // texture coordinates per corner (0..1, v down)
    Color color;
    bool hasClip = false;
    Rect clip;
    Component* owner = nullptr;
    ObjectId ownerId;            // owner may be gone by the time the list is read: resolve this first
    bool raycastTarget = false;  // UI hit tests consider it
    bool interactable = true;
    bool blocksRaycasts = true;
    SceneObject* canvasObject = nullptr;
};

class DrawList {
public:
    const DrawLayer& layer() const { return layers_.back(); }
    void pushLayer(const DrawLayer& l) { layers_.push_back(l); }
    void popLayer() {
        if (layers_.size() > 1) layers_.pop_back();
    }

    // Adds a textured quad given by its world corners (bottom-left, top-left, top-right, bottom-right)
    // under the current layer. `order` is the item's sorting order: its order when the layer has no
    // fixed order, its sub-order inside a layer that has one. Null texture draws
    // a flat colour. uvRect selects part of the texture (x, y, w, h in 0..1, y down).
    void addQuad(const std::shared_ptr<Texture>& texture, const Vec2 worldCorners[4], Color color, Component* owner,
                 bool raycastTarget, int order = 0, Rect uvRect = {0, 0, 1, 1});

    const std::vector<DrawItem>& items() const { return items_; }
    void sort();
    void reset(const DrawLayer& base);
    // A list made elsewhere, already in drawing order (a frame held partly still).
    void setItems(std::vector<DrawItem> items) { items_ = std::move(items); }
    bool empty() const { return items_.empty(); }

private:
    std::vector<DrawLayer> layers_{DrawLayer{}};
    std::vector<DrawItem> items_;
    uint64_t seq_ = 0;
};

}  // namespace eng
