/*
 * Turns a tap on a drawn point or object into touch events for the headless engine, stepping a
 * frame after each event.
 */
#include "tests/support/Taps.h"

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"

namespace testsupport {

// On a screen 600 high, y 100 becomes 500, and 500 becomes 100 again.
eng::Vec2 inputOf(eng::Vec2 drawPoint) { return {drawPoint.x, eng::Screen::size().y - drawPoint.y}; }

void tapAt(HeadlessEngine& h, eng::Vec2 drawPoint) {
    eng::Vec2 p = inputOf(drawPoint);
    eng::Input::injectTouch(0, eng::TouchPhase::Began, p);
    // This step gives the press a frame of its own before the release.
    h.step();
    eng::Input::injectTouch(0, eng::TouchPhase::Ended, p);
    h.step();
}

bool tapPath(HeadlessEngine& h, const std::string& path) {
    eng::SceneObject* o = h.engine().world().find(path);
    if (!o) {
        ADD_FAILURE() << "nothing to tap at " << path;
        return false;
    }
    auto r = h.engine().screenRectOf(o);
    if (!r) {
        ADD_FAILURE() << path << " shows nothing to tap";
        return false;
    }
    tapAt(h, r->center());
    return true;
}

}  // namespace testsupport
