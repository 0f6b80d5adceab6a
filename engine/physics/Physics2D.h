#pragma once
// 2D point picks and trigger contacts. Main thread only.
//
// Point picks
//   overlapPoint(p) tests every live shape (Collider2D.h) in its own world coordinates and returns
//   the top-most one that contains p (boundary included), or null. overlapScreenPoint(s) does the
//   same for a screen position (pixels, origin bottom-left, y up), converting it into each shape's
//   space through the draw layer its object was drawn under in the last frame: the canvas's layer
//   for shapes under a canvas (an overlay canvas maps pixels, a camera canvas goes through the
//   camera), the main camera for world objects. An object the last frame's draw did not visit
//   (created since) uses the layer of its nearest visited ancestor, else the main camera
//   (Camera::screenToWorld).
//
//   Top-most, in this order:
//     1. draw order: the latest position, in the last frame's sorted DrawList, of an item drawn by
//        a component of the shape's object; when the object itself drew nothing, of an item drawn by
//        any of its active descendants. Shapes of objects that drew nothing come below drawn ones.
//     2. smaller world z (nearer the camera) first.
//     3. later in hierarchy order (depth-first, children after their parent, later siblings after
//        earlier ones) first.
//   Objects in `layerMask`'s bits only (SceneObject::layer); the default leaves out layer 2
//   ("ignore picks"). Triggers are hit like solid shapes.
//
// Trigger contacts
//   Every frame, in the engine's Physics phase (after update() and routines, before lateUpdate()),
//   each pair of live shapes is tested when at least one of them is a trigger, at least one is
//   attached to a moving Rigidbody2D (Rigidbody2D.h), they sit on different objects and not on the
//   same body. Overlap is strict: shapes that only touch along an edge do not overlap.
//
//   For a shape moved by code into and out of a trigger area:
//     | frame | in update() / routines | delivered in that frame's Physics phase   |
//     |-------|------------------------|-------------------------------------------|
//     | 1     | outside                | -                                         |
//     | 2     | moved inside           | onTriggerEnter2D                          |
//     | 3, 4  | stays inside           | onTriggerStay2D (every frame from 3 on)   |
//     | 5     | moved outside          | onTriggerExit2D                           |
//   A move in lateUpdate() is seen by the next frame's step.
//
//   Each event goes to every non-destroyed component of both objects (disabled components
//   included), first the side of the older shape. Within one step: all exits, then all enters,
//   then all stays, each group ordered by the creation of the shapes.
//
//   A contact also ends, with onTriggerExit2D, when a shape stops being live while inside: its
//   component disabled, its object deactivated, isTrigger cleared, its body stopped simulating.
//   That exit comes in the next Physics phase (the same frame when the change happened in update()
//   or a routine). When a shape is destroyed while inside, the exit is delivered at once, at the
//   destruction (end of frame for SceneObject::destroy), while the destroyed shape still exists.
//   In all cases an exit reaches a side only while that side's object is active and not being
//   destroyed: the other side always (if active), the switched-off side too when only its shape
//   was switched off. While the engine itself shuts down, no contact events are sent.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng {

class Collider2D;
class SceneObject;

class Physics2D {
public:
    static constexpr int kIgnorePicksLayer = 2;
    static constexpr uint32_t kDefaultPickLayers = ~(uint32_t(1) << kIgnorePicksLayer);

    static Collider2D* overlapPoint(Vec2 worldPoint, uint32_t layerMask = kDefaultPickLayers);
    // Every live shape containing the point, top-most first.
    static std::vector<Collider2D*> overlapPointAll(Vec2 worldPoint, uint32_t layerMask = kDefaultPickLayers);

    static Collider2D* overlapScreenPoint(Vec2 screenPos, uint32_t layerMask = kDefaultPickLayers);
    static std::vector<Collider2D*> overlapScreenPointAll(Vec2 screenPos, uint32_t layerMask = kDefaultPickLayers);

    // A screen position (pixels, origin bottom-left) in the world units of `obj`, through the draw
    // layer it was drawn under in the last frame (the rule overlapScreenPoint uses).
    static Vec2 screenToWorldOf(const SceneObject* obj, Vec2 screenPos);

    // The live shapes of the running engine, in creation order.
    static std::vector<Collider2D*> liveColliders();

    // Engine and Collider2D only.
    static void registerCollider(Collider2D* c);
    static void unregisterCollider(Collider2D* c);  // delivers the exits of a destroyed shape
    static std::vector<Collider2D*> contactsOf(const Collider2D* c);
    static void step();  // the Physics-phase contact step
};

}  // namespace eng
