#pragma once
// A circle pick shape: `radius` local units around `offset` from the object's pivot. Under a
// rotated or scaled transform the centre follows the transform and the radius is multiplied by the
// larger of the two axis scales (the circle stays round).
#include "engine/physics/Collider2D.h"

namespace eng {

class CircleCollider2D : public Collider2D {
    ENG_COMPONENT(CircleCollider2D)
public:
    float radius = 0.5f;

    void reflect(Fields& f) override;
    physics::WorldShape worldShape() const override;
};

}  // namespace eng
