/*
 * Registers the body component, lists its reflected fields after the base ones, and derives
 * whether a body moves shapes.
 */
#include "engine/physics/Rigidbody2D.h"

namespace eng {

ENG_REGISTER_COMPONENT(Rigidbody2D);

void Rigidbody2D::reflect(Fields& f) {
    Component::reflect(f);
    f.field("bodyType", bodyType).field("simulated", simulated).field("gravityScale", gravityScale);
}

bool Rigidbody2D::movesShapes() const { return enabled() && simulated && bodyType != BodyType2D::Static; }

}  // namespace eng
