#pragma once
// A repeated ending animation: each time the object becomes active (or DoAnim is called) the
// trigger "anim" fires animCnt times, 1.5 s apart, and the routine ends 0.5 s after the last
// wait. With the default 3: triggers at 0, 1.5 and 3 s, end at 5 s.
//
//   | time (s) | 0    | 1.5  | 3.0  | 4.5 | 5.0 |
//   | event    | anim | anim | anim | -   | end |
//
// A press on the object's own pick shape (the top-most shape under the finger or the mouse)
// stops the remaining triggers.
#include "engine/core/Component.h"

namespace eng {
class Animator;
}

class EndingMotion : public eng::Component {
    ENG_COMPONENT(EndingMotion)
public:
    int animCnt = 3;
    eng::Animator* anim = nullptr;

    void reflect(eng::Fields& f) override;
    void awake() override;
    void onEnable() override;
    void update() override;

    void DoAnim();
    void DestroySelf() {}

    // Triggers fired by the running (or last) routine; for tests.
    int firedCount() const { return fired_; }

private:
    eng::Routine EndingRoutine();
    bool pressedOnSelf() const;
    int fired_ = 0;
};
