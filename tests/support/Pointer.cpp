/*
 * Turns taps and drags into single injected pointer events with a frame stepped after each, so the
 * engine runs between press, move and release. The position helpers go from a rectangle's local
 * point to world space and on to screen pixels, which the gestures take as they are.
 */
#include "tests/support/Pointer.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "tests/support/HeadlessEngine.h"

namespace testsupport {

eng::Vec2 screenOfWorld(eng::Vec3 world) {
    // Without a main camera the world x and y come back unchanged.
    eng::Camera* cam = eng::Camera::main();
    return cam ? cam->worldToScreen(world) : world.xy();
}

eng::Vec2 screenOfRect(const eng::SceneObject* o, eng::Vec2 offset) {
    if (!o) return {};
    // The offset is added before the transform, so the object's own transform applies to it too.
    eng::Vec2 w = o->localToWorld().apply(o->rectLocal().center() + offset);
    return screenOfWorld({w.x, w.y, 0});
}

namespace {
void press(eng::TouchPhase phase, eng::Vec2 at, const PointerOptions& o) {
    if (o.mouse)
        eng::Input::injectMouse(phase == eng::TouchPhase::Began   ? "down"
                                : phase == eng::TouchPhase::Moved ? "move"
                                                                  : "up",
                                at);
    else
        eng::Input::injectTouch(0, phase, at);
}
}  // namespace

void tap(HeadlessEngine& h, eng::Vec2 at, PointerOptions o) {
    press(eng::TouchPhase::Began, at, o);
    h.step();
    press(eng::TouchPhase::Ended, at, o);
    h.step();
    h.step(o.settle);
}

void drag(HeadlessEngine& h, eng::Vec2 from, eng::Vec2 to, int moves, PointerOptions o) {
    press(eng::TouchPhase::Began, from, o);
    h.step();
    // Zero or negative counts become one move, so the release is always preceded by a move to
    // `to`. With 4 moves from x 0 to 100 the pointer visits 25, 50, 75 and 100.
    moves = std::max(1, moves);
    for (int i = 1; i <= moves; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(moves);
        press(eng::TouchPhase::Moved, from + (to - from) * t, o);
        h.step();
    }
    press(eng::TouchPhase::Ended, to, o);
    h.step();
    h.step(o.settle);
}

}  // namespace testsupport
