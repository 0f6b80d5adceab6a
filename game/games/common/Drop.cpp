/*
 * Tells a tap from a drop and brings a piece let go in the wrong place back to its rest pose. The
 * tap test comes before the contact result, so a tap stays a tap even over the right place. Both
 * ways home set the parent and sibling order first, because the rest position is in that parent's
 * local units.
 */
#include "game/games/common/Drop.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/games/common/FlyBack.h"
#include "game/touch/KVBaseFramework.h"

namespace kit {

bool ReleaseIsTap() { return Kestrova::Util::KVBaseFramework::EndingIsTap(); }

Verdict ReleaseVerdict(bool over) {
    if (ReleaseIsTap()) return Verdict::Tap;
    return over ? Verdict::Right : Verdict::Wrong;
}

eng::Routine AfterContactStep() {
    const uint64_t now = eng::Time::frameCount();
    while (eng::Time::frameCount() == now) co_await eng::wait::nextFrame();
}

namespace {
void reparent(eng::SceneObject* piece, const RestPose& rest) {
    if (rest.parent && piece->parent() != rest.parent) piece->setParent(rest.parent, false);
    if (rest.siblingIndex >= 0) piece->setSiblingIndex(rest.siblingIndex);
}
}  // namespace

void JumpHome(eng::SceneObject* piece, const RestPose& rest) {
    if (!piece) return;
    reparent(piece, rest);
    piece->setLocalPosition(rest.position);
    if (!rest.keepScale) piece->setLocalScale({rest.scale, rest.scale, rest.scale});
    piece->setLocalRotation(rest.rotation);
}

eng::Routine GoHome(eng::SceneObject* piece, RestPose rest, HomeMotion motion, float seconds) {
    if (!piece) co_return;
    reparent(piece, rest);
    switch (motion) {
        case HomeMotion::Jump: JumpHome(piece, rest); co_return;
        case HomeMotion::Fly: co_await FlyBack::Run(piece, rest.position, rest.scale, seconds); break;
        case HomeMotion::Glide: {
            // The flat distance to the rest spot covered at one speed; where the last step ends is
            // where the piece stays.
            const eng::Vec3 p = piece->localPosition();
            const eng::Vec3 diff = rest.position - eng::Vec3{p.x, p.y, 0};
            const float len = diff.length();
            const float speed = seconds > 0 ? len / seconds : 0;
            // A piece already on its rest spot has no direction, and dividing by a length of 0
            // would spoil its position, so it gets a zero vector.
            const eng::Vec3 dir = len > 0.00001f ? diff / len : eng::Vec3{};
            float elapsed = 0;
            while (elapsed < seconds) {
                // 300 units in 0.25 s is 1200 units a second; at 0.02 s a frame the 13th step ends
                // the loop, 12 units past the rest spot.
                piece->setLocalPosition(piece->localPosition() + dir * (speed * eng::Time::deltaTime()));
                elapsed += eng::Time::deltaTime();
                co_await eng::wait::nextFrame();
            }
            break;
        }
    }
    if (!rest.keepRotation) piece->setLocalRotation(rest.rotation);
}

}  // namespace kit
