/*
 * Ties a shape's lifetime to the Physics2D registry through awake() and onDestroy(), and answers
 * queries from the subclass's worldShape() and the contacts stored there.
 */
#include "engine/physics/Collider2D.h"

#include "engine/physics/Physics2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/physics/internal/Shape2D.h"

namespace eng {

void Collider2D::reflect(Fields& f) {
    Component::reflect(f);
    f.field("isTrigger", isTrigger).field("offset", offset);
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    return object() ? object()->getComponentInParent<Rigidbody2D>() : nullptr;
}

bool Collider2D::isLive() const {
    if (!isActiveAndEnabled()) return false;
    Rigidbody2D* b = attachedRigidbody();
    // A shape without a body is live by itself.
    return !b || b->simulated;
}

bool Collider2D::overlapPoint(Vec2 worldPoint) const { return isLive() && worldShape().contains(worldPoint); }

// Skips the isLive() test that overlapPoint() makes, so a disabled shape still reports bounds.
Rect Collider2D::worldBounds() const { return worldShape().bounds(); }

std::vector<Collider2D*> Collider2D::touching() const { return Physics2D::contactsOf(this); }

bool Collider2D::isTouching(const Collider2D* other) const {
    // The list holds no nulls, so a null `other` gives false.
    for (auto* c : touching())
        if (c == other) return true;
    return false;
}

void Collider2D::awake() { Physics2D::registerCollider(this); }

void Collider2D::onDestroy() { Physics2D::unregisterCollider(this); }

}  // namespace eng
