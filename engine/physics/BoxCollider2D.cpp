/*
 * Turns the box's fields, or its object's UI rectangle, into a world shape, computed afresh on
 * each call so that it follows the object.
 */
#include "engine/physics/BoxCollider2D.h"

#include "engine/physics/internal/Shape2D.h"

namespace eng {

ENG_REGISTER_COMPONENT(BoxCollider2D);

void BoxCollider2D::reflect(Fields& f) {
    Collider2D::reflect(f);
    f.field("size", size).field("autoSizeFromRect", autoSizeFromRect);
}

Vec2 BoxCollider2D::localCenter() const {
    // A rectangle centred at (50, 20) with offset (5, 0) gives (55, 20).
    if (autoSizeFromRect && object() && object()->hasRect()) return object()->rectLocal().center() + offset;
    return offset;
}

Vec2 BoxCollider2D::localSize() const {
    if (autoSizeFromRect && object() && object()->hasRect()) return object()->rectSize();
    return size;
}

physics::WorldShape BoxCollider2D::worldShape() const {
    if (!object()) return {};
    return physics::worldBox(object()->localToWorld(), localCenter(), localSize());
}

}  // namespace eng
