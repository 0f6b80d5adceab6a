/*
 * Drives a timed series of animator triggers from a routine that starts on activation, while
 * update polls for a press that cuts the series short. The animator itself is not touched by the
 * stop, so a trigger already fired still plays.
 */
#include "game/scenes/EndingMotion.h"

#include "engine/anim/Animator.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Physics2D.h"

ENG_REGISTER_COMPONENT(EndingMotion);

void EndingMotion::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("animCnt", animCnt).field("anim", anim);
}

void EndingMotion::awake() {
    // An animator on this object replaces the one wired in the scene data; without one the wired
    // value stays.
    if (auto* own = getComponent<eng::Animator>()) anim = own;
}

void EndingMotion::onEnable() { DoAnim(); }

void EndingMotion::DoAnim() {
    fired_ = 0;
    startRoutine(EndingRoutine());
}

eng::Routine EndingMotion::EndingRoutine() {
    for (int i = 0; i < animCnt; ++i) {
        if (anim) anim->setTrigger("anim");
        ++fired_;
        co_await eng::wait::seconds(1.5);
    }
    co_await eng::wait::seconds(0.5);
}

bool EndingMotion::pressedOnSelf() const {
    eng::Vec2 at;
    if (eng::Input::touchCount() > 0) {
        eng::Touch t = eng::Input::getTouch(0);
        // While a finger is down the mouse is not consulted, and only the frame in which the first
        // touch begins counts, so holding or dragging onto the object does nothing.
        if (t.phase != eng::TouchPhase::Began) return false;
        at = t.position;
    } else if (eng::Input::getMouseButtonDown(0)) {
        at = eng::Input::mousePosition();
    } else {
        return false;
    }
    eng::Collider2D* hit = eng::Physics2D::overlapScreenPoint(at);
    return hit && hit->object() == object();
}

void EndingMotion::update() {
    if (pressedOnSelf()) stopAllRoutines();
}
