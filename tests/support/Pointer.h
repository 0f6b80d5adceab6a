#pragma once
// Pointer input for headless tests, as a child's finger (or the mouse) gives it: taps and drags
// at screen positions, one input event per frame, and the screen positions of world points and of
// points of UI rectangles drawn through the main camera.
#include "engine/core/Math.h"

namespace eng {
class SceneObject;
}

namespace testsupport {

class HeadlessEngine;

// A world point through the main camera, in the input's screen pixels.
eng::Vec2 screenOfWorld(eng::Vec3 world);
// A point of an object's UI rectangle, `offset` local units from its centre (camera canvases).
eng::Vec2 screenOfRect(const eng::SceneObject* o, eng::Vec2 offset = {0, 0});

struct PointerOptions {
    bool mouse = false;  // the mouse's left button instead of finger 0
    int settle = 1;      // frames stepped after the release
};

// Press at `at` (one frame), release there (one frame), then `settle` frames.
void tap(HeadlessEngine& h, eng::Vec2 at, PointerOptions o = {});
// Press at `from`, `moves` moves in even steps ending at `to` (one frame each), release at `to`.
void drag(HeadlessEngine& h, eng::Vec2 from, eng::Vec2 to, int moves = 4, PointerOptions o = {});

}  // namespace testsupport
