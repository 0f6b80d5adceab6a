/*
 * Finds or creates a runner on demand, starts the given routine on it wrapped in Perform, and
 * destroys the runner's object once that routine has ended.
 */
#include "game/touch/StaticRoutineRunner.h"

#include "engine/core/World.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(StaticRoutineRunner);

StaticRoutineRunner* StaticRoutineRunner::instance() {
    if (!mInstance) {
        if (auto* w = eng::World::current()) mInstance = w->findObjectOfType<StaticRoutineRunner>();
        if (!mInstance) {
            eng::SceneObject* obj = eng::SceneObject::create("StaticRoutineRunner");
            if (obj) mInstance = obj->addComponent<StaticRoutineRunner>();
        }
    }
    return mInstance;
}

void StaticRoutineRunner::awake() {
    if (!mInstance) mInstance = this;
}

void StaticRoutineRunner::onDestroy() {
    // A runner that goes with its scene must not leave mInstance dangling; one that was not
    // registered leaves the pointer alone.
    if (mInstance == this) mInstance = nullptr;
}

void StaticRoutineRunner::DoRoutine(eng::Routine routine) {
    if (auto* r = instance()) r->startRoutine(r->Perform(routine));
}

eng::Routine StaticRoutineRunner::Perform(eng::Routine routine) {
    // Die() is reached only after the wrapped routine has run to its end.
    co_await routine;
    Die();
}

void StaticRoutineRunner::Die() {
    if (mInstance == this) mInstance = nullptr;
    eng::SceneObject::destroy(object());
}

}  // namespace Kestrova::Util
