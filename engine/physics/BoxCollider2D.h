#pragma once
// A box pick shape: `size` local units centred at `offset` from the object's pivot.
//
// On a UI object (one with a rectangle) and with autoSizeFromRect set (the default), the box is the
// object's rectangle instead: its size is rectSize() and its centre the rectangle's centre, plus
// `offset`. These are the rectangle's local units, so through the object's world transform the
// shape lies in the canvas's world units (pixels under an overlay canvas, world units under a
// camera canvas) and follows the rectangle as it moves, resizes or stretches with its parent.
#include "engine/physics/Collider2D.h"

namespace eng {

class BoxCollider2D : public Collider2D {
    ENG_COMPONENT(BoxCollider2D)
public:
    Vec2 size{1, 1};
    bool autoSizeFromRect = true;  // only used on objects with a UI rectangle

    void reflect(Fields& f) override;
    physics::WorldShape worldShape() const override;
    // Local centre and size actually used (after the rectangle rule).
    Vec2 localCenter() const;
    Vec2 localSize() const;
};

}  // namespace eng
