#include "game/games/common/PuzzleEnding.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Statics.h"
#include "engine/core/Time.h"

eng::Routine PuzzleEnding::WaitForEnd(eng::Animator* anim, float most) {
    if (!anim) co_return;
    double until = eng::Time::time() + most;
    // The trigger that starts the ending is taken in the animator's next update;
    // waiting a frame first keeps the state that was playing before from ending
    // the wait.
    co_await eng::wait::nextFrame();
    while (anim->getCurrentStateInfo(0).normalizedTime < 1) {
        if (eng::Time::time() >= until) {
            eng::Log::warning("ending: the animation of " + anim->object()->name() + " did not end within " +
                              std::to_string(most) + " s; going on");
            co_return;
        }
        co_await eng::wait::nextFrame();
    }
}

eng::Routine PuzzleEnding::Praise(PuzzleEndingSteps steps) {
    if (steps.blocker) steps.blocker->setActive(true);
    co_await eng::wait::seconds(steps.before);
    if (steps.blocker) steps.blocker->setActive(false);
    if (steps.praise) steps.praise->setActive(true);
    co_await eng::wait::seconds(steps.praiseSeconds);
    if (steps.praise && steps.hidePraise) steps.praise->setActive(false);
    onFinished.invoke();
}

namespace {
// A new engine starts without the last one's listeners.
[[maybe_unused]] const bool kFinishedJoined =
    eng::Statics::join("PuzzleEnding::onFinished", [] { PuzzleEnding::onFinished.clear(); });
}  // namespace
