/*
 * Converts points between screen, world and an object's local space. Everything goes through
 * worldToDraw, which picks the object's root canvas, else the main camera, else a plain pixel
 * mapping.
 */
#include "engine/ui/UiGeometry.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"

namespace eng {

namespace {
bool invertible(const Affine& m) { return std::fabs(m.a * m.d - m.b * m.c) > 1e-12f; }
}  // namespace

Affine UiGeometry::worldToDraw(const SceneObject* obj) {
    if (Canvas* c = Canvas::rootOf(obj)) return c->worldToDraw();
    if (Camera* cam = Camera::main()) return cam->worldToDraw();
    // One unit is one pixel with y flipped: on a screen 600 high, world y 100 is drawn at 500.
    return Affine{1, 0, 0, -1, 0, Screen::size().y};
}

Vec2 UiGeometry::screenToWorld(const SceneObject* obj, Vec2 screen) {
    // Screen y counts up from the bottom, draw y down from the top.
    Vec2 d{screen.x, Screen::size().y - screen.y};
    return worldToDraw(obj).inverse().apply(d);
}

Vec2 UiGeometry::worldToScreen(const SceneObject* obj, Vec2 world) {
    Vec2 d = worldToDraw(obj).apply(world);
    return {d.x, Screen::size().y - d.y};
}

bool UiGeometry::screenToLocal(const SceneObject* obj, Vec2 screen, Vec2& local) {
    if (!obj) return false;
    Affine toDraw = worldToDraw(obj);
    Affine l2w = obj->localToWorld();
    // Both transforms are inverted below; a collapsed one, such as scale 0, fails here and leaves
    // local untouched.
    if (!invertible(toDraw) || !invertible(l2w)) return false;
    local = l2w.inverse().apply(screenToWorld(obj, screen));
    return true;
}

bool UiGeometry::containsScreenPoint(const SceneObject* obj, Vec2 screen) {
    Vec2 local;
    if (!obj || !obj->hasRect() || !screenToLocal(obj, screen, local)) return false;
    return obj->rectLocal().contains(local);
}

// The box around the four corners, so a rotated rectangle gives a larger one. A null space means
// world; obj must not be null.
Rect UiGeometry::rectIn(const SceneObject* obj, const SceneObject* space) {
    Vec2 wc[4];
    obj->worldCorners(wc);
    return boundsOf(wc, 4, space ? space->worldToLocal() : Affine{});
}

}  // namespace eng
