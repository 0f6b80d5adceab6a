#pragma once
// Clips everything drawn below the object (its own graphics included) to its UI rectangle, as an
// axis-aligned box in draw space; nested masks intersect. Hit tests honour the clip, so a button
// scrolled out of a view cannot be pressed.
#include "engine/core/Component.h"

namespace eng {

class RectMask2D : public Component {
    ENG_COMPONENT(RectMask2D)
public:
    bool pushDrawLayer(DrawLayer& layer) override;
    // The clip box of the object under `layer` (draw space).
    static Rect clipBox(const SceneObject* obj, const DrawLayer& layer);
};

}  // namespace eng
