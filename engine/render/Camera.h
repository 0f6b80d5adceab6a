#pragma once
// Orthographic camera. The main camera is the first active camera tagged "MainCamera" (else the
// first active camera). orthographicSize is half the visible height in world units.
#include "engine/core/Component.h"

namespace eng {

class Camera : public Component {
    ENG_COMPONENT(Camera)
public:
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    int depth = 0;

    void reflect(Fields& f) override;

    static Camera* main();
    // Screen: pixels, origin bottom-left, y up. World: units, y up.
    Vec3 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec3 world) const;
    // World -> draw space (pixels, origin top-left, y down).
    Affine worldToDraw() const;
    float pixelsPerUnit() const;
    Vec2 viewSize() const;  // visible width and height in world units
};

// Size of the screen in pixels (the window's drawable size, or the headless target).
Vec2 screenSize();

}  // namespace eng
