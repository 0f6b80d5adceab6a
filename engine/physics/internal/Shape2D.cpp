/*
 * Builds boxes and circles in world space from a local description and a transform, and answers
 * bounds, containment and overlap for them. contains() and overlaps() first drop shapes that
 * valid() refuses, so the helpers work on finite shapes of real size. The tolerance kEps is used
 * in opposite directions: containment grows by it, overlap shrinks by it, which makes a shared
 * edge contained but not overlapping.
 */
#include "engine/physics/internal/Shape2D.h"

#include <limits>

namespace eng::physics {

namespace {

constexpr float kEps = 1e-6f;

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Signed area sign of the polygon: mirrored transforms flip the winding.
float winding(const Vec2 c[4]) {
    // Shoelace sum, twice the signed area: a unit box in worldBox's corner order runs clockwise
    // and gives -2.
    float area = 0;
    for (int i = 0; i < 4; ++i) area += cross(c[i], c[(i + 1) % 4]);
    return area;
}

void project(const Vec2 c[4], Vec2 axis, float& lo, float& hi) {
    lo = std::numeric_limits<float>::max();
    hi = std::numeric_limits<float>::lowest();
    for (int i = 0; i < 4; ++i) {
        float p = dot(c[i], axis);
        lo = std::min(lo, p);
        hi = std::max(hi, p);
    }
}

bool polygonsOverlap(const Vec2 a[4], const Vec2 b[4]) {
    // Separating axes: the edge normals of both parallelograms (two independent ones each).
    const Vec2* polys[2] = {a, b};
    for (const Vec2* p : polys) {
        for (int i = 0; i < 2; ++i) {
            Vec2 e = p[i + 1] - p[i];
            Vec2 axis{-e.y, e.x};
            float len = axis.length();
            if (len < kEps) continue;
            // At unit length the projections are distances, so kEps means the same for long and
            // short edges.
            axis = axis / len;
            float alo, ahi, blo, bhi;
            project(a, axis, alo, ahi);
            project(b, axis, blo, bhi);
            // Intervals that only meet count as apart: [0, 1] and [1, 2] give 1 <= 1 + kEps.
            if (ahi <= blo + kEps || bhi <= alo + kEps) return false;
        }
    }
    return true;
}

float distanceToSegment(Vec2 p, Vec2 s0, Vec2 s1) {
    Vec2 d = s1 - s0;
    float len2 = dot(d, d);
    // Clamping keeps the nearest point on the segment; a zero-length segment uses s0 instead of
    // dividing by zero.
    float t = len2 > 0 ? std::clamp(dot(p - s0, d) / len2, 0.0f, 1.0f) : 0.0f;
    return (p - (s0 + d * t)).length();
}

bool polygonContains(const Vec2 c[4], Vec2 p, float tolerance) {
    float w = winding(c) >= 0 ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        Vec2 e = c[(i + 1) % 4] - c[i];
        float len = e.length();
        if (len < kEps) return false;
        // Signed distance of p from the edge, positive inside.
        if (w * cross(e, p - c[i]) / len < -tolerance) return false;
    }
    return true;
}

}  // namespace

Rect WorldShape::bounds() const {
    if (kind == Kind::Circle) return {center.x - radius, center.y - radius, 2 * radius, 2 * radius};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (int i = 1; i < 4; ++i) {
        x0 = std::min(x0, corners[i].x);
        x1 = std::max(x1, corners[i].x);
        y0 = std::min(y0, corners[i].y);
        y1 = std::max(y1, corners[i].y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool WorldShape::valid() const {
    if (kind == Kind::Circle)
        return radius > kEps && std::isfinite(radius) && std::isfinite(center.x) && std::isfinite(center.y);
    for (auto& c : corners)
        if (!std::isfinite(c.x) || !std::isfinite(c.y)) return false;
    // winding() is twice the area, so a box needs more than half of kEps in area.
    return std::fabs(winding(corners)) > kEps;
}

bool WorldShape::contains(Vec2 p) const {
    if (!valid()) return false;
    if (kind == Kind::Circle) return (p - center).length() <= radius + kEps;
    return polygonContains(corners, p, kEps);
}

bool overlaps(const WorldShape& a, const WorldShape& b) {
    if (!a.valid() || !b.valid()) return false;
    using K = WorldShape::Kind;
    if (a.kind == K::Circle && b.kind == K::Circle) return (a.center - b.center).length() < a.radius + b.radius - kEps;
    if (a.kind == K::Polygon && b.kind == K::Polygon) return polygonsOverlap(a.corners, b.corners);
    const WorldShape& poly = a.kind == K::Polygon ? a : b;
    const WorldShape& circle = a.kind == K::Circle ? a : b;
    // Catches a circle lying wholly inside the box, where each edge may be farther away than the
    // radius.
    if (polygonContains(poly.corners, circle.center, 0)) return true;
    for (int i = 0; i < 4; ++i)
        if (distanceToSegment(circle.center, poly.corners[i], poly.corners[(i + 1) % 4]) < circle.radius - kEps)
            return true;
    return false;
}

WorldShape worldBox(const Affine& m, Vec2 c, Vec2 size) {
    WorldShape s;
    s.kind = WorldShape::Kind::Polygon;
    // A negative size is folded to positive, so only the transform can flip the winding.
    Vec2 h{std::fabs(size.x) / 2, std::fabs(size.y) / 2};
    s.corners[0] = m.apply({c.x - h.x, c.y - h.y});
    s.corners[1] = m.apply({c.x - h.x, c.y + h.y});
    s.corners[2] = m.apply({c.x + h.x, c.y + h.y});
    s.corners[3] = m.apply({c.x + h.x, c.y - h.y});
    return s;
}

WorldShape worldCircle(const Affine& m, Vec2 c, float r) {
    WorldShape s;
    s.kind = WorldShape::Kind::Circle;
    s.center = m.apply(c);
    // The longer axis wins: scale (2, 3) with r = 1 gives radius 3.
    float sx = Vec2{m.a, m.b}.length(), sy = Vec2{m.c, m.d}.length();
    s.radius = std::fabs(r) * std::max(sx, sy);
    return s;
}

}  // namespace eng::physics
