#pragma once
// A piece let go in the wrong place flies back to its rest place: its local
// position and scale move to the target with an ease-out over `seconds` and end
// exactly on it.
//
// Run it on a component of the piece itself (it stops with the piece) and keep
// its handle: a piece picked up while it is still flying must stop the flight,
// or the routine would pull it back under the finger.
#include "engine/core/Component.h"

class FlyBack {
public:
    static constexpr float kSeconds = 0.25f;
    static eng::Routine Run(eng::SceneObject* piece, eng::Vec3 to, float scale, float seconds = kSeconds);
};
