/*
 * Narrows a draw layer's clip to the bounds of the object's four corners in draw space, so a
 * rotated rectangle clips by its enclosing box.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/render/DrawList.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectMask2D);

Rect RectMask2D::clipBox(const SceneObject* obj, const DrawLayer& layer) {
    Vec2 wc[4];
    obj->worldCorners(wc);
    return boundsOf(wc, 4, layer.worldToDraw);
}

bool RectMask2D::pushDrawLayer(DrawLayer& layer) {
    if (!object()->hasRect()) return false;
    Rect box = clipBox(object(), layer);
    if (layer.hasClip) {
        float x0 = std::max(box.x, layer.clip.x), y0 = std::max(box.y, layer.clip.y);
        float x1 = std::min(box.x + box.w, layer.clip.x + layer.clip.w),
              y1 = std::min(box.y + box.h, layer.clip.y + layer.clip.h);
        // Boxes that do not overlap give size zero: 0..10 and 20..30 give x0 20, x1 10, width 0.
        box = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    layer.hasClip = true;
    layer.clip = box;
    return true;
}

}  // namespace eng
