/*
 * Places the circle by its object's current world transform on each call; without an object the
 * shape is a default-constructed one.
 */
#include "engine/physics/CircleCollider2D.h"

#include "engine/physics/internal/Shape2D.h"

namespace eng {

ENG_REGISTER_COMPONENT(CircleCollider2D);

void CircleCollider2D::reflect(Fields& f) {
    Collider2D::reflect(f);
    f.field("radius", radius);
}

physics::WorldShape CircleCollider2D::worldShape() const {
    if (!object()) return {};
    return physics::worldCircle(object()->localToWorld(), offset, radius);
}

}  // namespace eng
