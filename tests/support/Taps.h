#pragma once
// Taps by an object's path for headless tests, and the one conversion between the two spaces of
// screen points:
//   draw space   what screenRectOf, captures and the automation channel use: pixels from the
//                top-left corner, y down (as a screenshot shows them)
//   input space  what eng::Input::injectTouch and injectMouse take: pixels from the bottom-left
//                corner, y up
// The conversion mirrors y over the screen's height, so it is its own inverse.
#include <string>

#include "engine/core/Math.h"
#include "tests/support/HeadlessEngine.h"

namespace testsupport {

// The input-space point of a draw-space point (and the other way round).
eng::Vec2 inputOf(eng::Vec2 drawPoint);

// Finger 0 goes down on a draw-space point, a frame, up, a frame.
void tapAt(HeadlessEngine& h, eng::Vec2 drawPoint);

// tapAt() on the middle of what the object at `path` (from the root) shows on screen. A missing
// object or one that shows nothing fails the test and taps nothing; the answer says whether it
// tapped.
bool tapPath(HeadlessEngine& h, const std::string& path);

}  // namespace testsupport
