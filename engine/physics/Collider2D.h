#pragma once
// Base of the 2D pick shapes (BoxCollider2D, CircleCollider2D).
//
// A shape takes part in point picks and trigger contacts while it is active and enabled (its
// component enabled, its object active in the hierarchy) and, when it is attached to a
// Rigidbody2D, while that body is simulated. Shapes are placed by the full world transform of
// their object, read at the moment of each pick and at each frame's contact step, so an object
// moved by code is seen in the same frame.
//
// Contacts (computed in the engine's Physics phase, after routines and before lateUpdate; see
// Physics2D.h for the full rules and the frame table) are delivered to every component of both
// objects through Component::onTriggerEnter2D / onTriggerStay2D / onTriggerExit2D, with the
// other shape as argument (never null).
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Rigidbody2D;
namespace physics {
struct WorldShape;
}

class Collider2D : public Component {
public:
    bool isTrigger = false;
    Vec2 offset{0, 0};  // local units, from the object's pivot (or the rectangle's centre, see BoxCollider2D)

    void reflect(Fields& f) override;

    // The Rigidbody2D on this object or the nearest ancestor that has one; null when none.
    Rigidbody2D* attachedRigidbody() const;
    // True while the shape takes part in picks and contacts (see above).
    bool isLive() const;
    // World placement (the shape in the world units of its object; pixels under an overlay canvas).
    bool overlapPoint(Vec2 worldPoint) const;
    Rect worldBounds() const;
    // The shapes this one is in trigger contact with, as of the last contact step (oldest first).
    std::vector<Collider2D*> touching() const;
    bool isTouching(const Collider2D* other) const;

    // Engine: the world-space shape of this collider now.
    virtual physics::WorldShape worldShape() const = 0;

    void awake() override;
    void onDestroy() override;
};

}  // namespace eng
