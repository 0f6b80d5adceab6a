#pragma once
// Conversions between screen points and UI objects, through the draw transform an object is drawn
// with now: its root canvas's (overlay or camera), else the main camera's.
#include "engine/core/Math.h"

namespace eng {

class SceneObject;

namespace UiGeometry {
// World units of obj -> draw space (pixels, top-left origin, y down).
Affine worldToDraw(const SceneObject* obj);
// Screen (pixels, bottom-left origin, y up) -> obj's local space. False when the transforms are
// degenerate (zero scale).
bool screenToLocal(const SceneObject* obj, Vec2 screen, Vec2& local);
Vec2 screenToWorld(const SceneObject* obj, Vec2 screen);
Vec2 worldToScreen(const SceneObject* obj, Vec2 world);
// Whether a screen point is inside obj's UI rectangle.
bool containsScreenPoint(const SceneObject* obj, Vec2 screen);
// obj's rectangle in `space`'s local coordinates (bounding box of its corners).
Rect rectIn(const SceneObject* obj, const SceneObject* space);
}  // namespace UiGeometry

}  // namespace eng
