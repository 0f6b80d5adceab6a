#pragma once
// Runs one frame-stepped routine on a throw-away object of the current scene. The runner object
// is destroyed when the first routine it wrapped ends (stopping every other routine on it), and
// with its scene.
#include "engine/core/Component.h"

namespace Kestrova::Util {

class StaticRoutineRunner : public eng::Component {
    ENG_COMPONENT(StaticRoutineRunner)
public:
    static StaticRoutineRunner* instance();
    static void DoRoutine(eng::Routine routine);
    void Die();

    void awake() override;
    void onDestroy() override;

    static inline StaticRoutineRunner* mInstance = nullptr;

private:
    eng::Routine Perform(eng::Routine routine);
};

}  // namespace Kestrova::Util
