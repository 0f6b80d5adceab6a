#include "engine/ui/RectMask2D.h"

#include "engine/render/DrawList.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectMask2D);

Rect RectMask2D::clipBox(const SceneObject* obj, const DrawLayer& layer) {
    Vec2 wc[4];
    obj->worldCorners(wc);
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (auto& p : wc) {
        Vec2 d = layer.worldToDraw.apply(p);
        x0 = std::min(x0, d.x);
        y0 = std::min(y0, d.y);
        x1 = std::max(x1, d.x);
        y1 = std::max(y1, d.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectMask2D::pushDrawLayer(DrawLayer& layer) {
    if (!object()->hasRect()) return false;
    Rect box = clipBox(object(), layer);
    if (layer.hasClip) {
        float x0 = std::max(box.x, layer.clip.x), y0 = std::max(box.y, layer.clip.y);
        float x1 = std::min(box.x + box.w, layer.clip.x + layer.clip.w), y1 = std::min(box.y + box.h, layer.clip.y + layer.clip.h);
        box = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
    }
    layer.hasClip = true;
    layer.clip = box;
    return true;
}

}  // namespace eng
