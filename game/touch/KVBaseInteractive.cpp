/*
 * Gives a touched object its default reactions: a tap runs the sound and animation hooks and then
 * locks further taps for touchBenTime seconds, while a drag puts the object at the finger. Only
 * the tap checks the lock, so a locked object can still be dragged.
 */
#include "game/touch/KVBaseInteractive.h"

#include "engine/anim/Animator.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "game/touch/KVBaseFramework.h"

namespace Kestrova::Util {

ENG_REGISTER_COMPONENT(BasePuzzle);

void KVBaseInteractive::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("tapSound", tapSound).field("touchBenTime", touchBenTime).field("animName", animName);
    f.field("anim", anim).field("Col", Col).field("rigd", rigd).field("canInteractive", canInteractive);
}

void KVBaseInteractive::TouchBegenEvent() {
    if (!canInteractive) return;
    if (tapSound) DoSound();
    if (anim) DoAnim();
    InteractiveBen();
}

void KVBaseInteractive::TouchMovedEvent() {
    // z is set to 0 on each move, so a depth given to the object elsewhere is lost once it is
    // dragged.
    object()->setPosition({KVBaseFramework::curTouchPos.x, KVBaseFramework::curTouchPos.y, 0});
}

void KVBaseInteractive::DoSound() { eng::Log::info("KVBaseInteractive::DoSound"); }

void KVBaseInteractive::DoAnim() {
    if (!animName.empty() && anim) anim->setTrigger(animName);
}

void KVBaseInteractive::InteractiveBen() {
    // Cleared before the routine starts, so a second tap is refused at once.
    canInteractive = false;
    startRoutine(unlockAfter(touchBenTime));
}

eng::Routine KVBaseInteractive::unlockAfter(float seconds) {
    // Resumes no earlier than the next frame, even for 0 s.
    co_await eng::wait::seconds(seconds);
    canInteractive = true;
}

void BasePuzzle::reflect(eng::Fields& f) {
    KVBaseInteractive::reflect(f);
    f.field("isCorrect", isCorrect).field("rotateAngle", rotateAngle);
}

}  // namespace Kestrova::Util
