#pragma once
// World-space geometry of one pick shape, as the contact and pick code sees it.
//
// A box is a parallelogram (the full world transform may rotate, scale and, under a non-uniformly
// scaled rotated parent, shear it); a circle stays a circle whose radius is scaled by the larger
// axis of the transform. Overlap is strict (shapes that only touch along an edge or at a point do
// not overlap); point containment includes the boundary.
#include "engine/core/Math.h"

namespace eng::physics {

struct WorldShape {
    enum class Kind { Polygon, Circle };
    Kind kind = Kind::Polygon;
    Vec2 corners[4];  // polygon: bottom-left, top-left, top-right, bottom-right of the local box
    Vec2 center;      // circle
    float radius = 0;

    Rect bounds() const;
    bool contains(Vec2 p) const;
    // False for boxes of zero area and circles of zero radius.
    bool valid() const;
};

bool overlaps(const WorldShape& a, const WorldShape& b);

// Builds the shapes from a local description and the object's world transform.
WorldShape worldBox(const Affine& localToWorld, Vec2 localCenter, Vec2 localSize);
WorldShape worldCircle(const Affine& localToWorld, Vec2 localCenter, float localRadius);

}  // namespace eng::physics
