/*
 * Chooses the camera in use and converts between screen pixels, world units and draw space. The
 * conversions share one scale, pixelsPerUnit(), which comes from the screen height, so a wider
 * window shows more world at the same scale. They use only the position of the camera's object,
 * not its rotation or scale.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/render/Screen.h"

namespace eng {

ENG_REGISTER_COMPONENT(Camera);

void Camera::reflect(Fields& f) {
    Component::reflect(f);
    f.field("orthographicSize", orthographicSize).field("backgroundColor", backgroundColor).field("depth", depth);
}

Camera* Camera::main() {
    World* w = World::current();
    if (!w) return nullptr;
    Camera* first = nullptr;
    for (auto* o : w->allObjects(false)) {
        auto* c = o->getComponent<Camera>();
        if (!c || !c->enabled()) continue;
        if (o->tag() == "MainCamera") return c;
        // Remembered only as a fallback; the search goes on for a tagged camera.
        if (!first) first = c;
    }
    return first;
}

Vec2 screenSize() { return Screen::size(); }

float Camera::pixelsPerUnit() const {
    Vec2 s = screenSize();
    // A height of 600 with size 5 gives 600 / 10 = 60.
    return orthographicSize > 0 ? s.y / (2 * orthographicSize) : 1;
}

Vec2 Camera::viewSize() const {
    Vec2 s = screenSize();
    float h = 2 * orthographicSize;
    return {s.y > 0 ? h * s.x / s.y : 0, h};
}

Vec3 Camera::screenToWorld(Vec2 screen) const {
    Vec2 s = screenSize();
    float ppu = pixelsPerUnit();
    Vec3 cam = object()->position();
    // On 800 x 600 at 60 pixels per unit, x = 460 lies one unit right of the camera.
    return {cam.x + (screen.x - s.x / 2) / ppu, cam.y + (screen.y - s.y / 2) / ppu, 0};
}

Vec2 Camera::worldToScreen(Vec3 world) const {
    Vec2 s = screenSize();
    float ppu = pixelsPerUnit();
    Vec3 cam = object()->position();
    return {(world.x - cam.x) * ppu + s.x / 2, (world.y - cam.y) * ppu + s.y / 2};
}

Affine Camera::worldToDraw() const {
    Vec2 s = screenSize();
    float ppu = pixelsPerUnit();
    Vec3 cam = object()->position();
    // x' = (x - cx) * ppu + w/2 ; y' = h/2 - (y - cy) * ppu
    return Affine{ppu, 0, 0, -ppu, -cam.x * ppu + s.x / 2, cam.y * ppu + s.y / 2};
}

}  // namespace eng
