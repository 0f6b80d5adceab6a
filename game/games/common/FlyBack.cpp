/*
 * Moves a piece home frame by frame, reading its start pose once and writing the exact target
 * last.
 */
#include "game/games/common/FlyBack.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

eng::Routine FlyBack::Run(eng::SceneObject* piece, eng::Vec3 to, float scale, float seconds) {
    eng::Vec3 from = piece->localPosition();
    float fromScale = piece->localScale().x;
    float t = 0;
    while (seconds > 0 && t < seconds) {
        float k = t / seconds;
        // Halfway through the time, k = 0.5 gives e = 0.75: fast at first, slow near the target.
        float e = 1 - (1 - k) * (1 - k);  // ease-out
        piece->setLocalPosition(from + (to - from) * e);
        float s = fromScale + (scale - fromScale) * e;
        piece->setLocalScale({s, s, s});
        co_await eng::wait::nextFrame();
        t += eng::Time::deltaTime();
    }
    piece->setLocalPosition(to);
    piece->setLocalScale({scale, scale, scale});
}
