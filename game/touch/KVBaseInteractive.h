#pragma once
// The base of every object a touch can pick and move. The touch framework calls the three touch
// operations; the base gives a tap reaction (sound hook, animation trigger, a short lock against
// repeated taps) and a drag that puts the object's pivot on the finger.
#include <memory>
#include <string>

#include "engine/core/Component.h"

namespace eng {
class AudioClip;
class Animator;
class Collider2D;
class Rigidbody2D;
}  // namespace eng

namespace Kestrova::Util {

class KVBaseInteractive : public eng::Component {
public:
    std::shared_ptr<eng::AudioClip> tapSound;
    float touchBenTime = 0;
    std::string animName = "tap";
    eng::Animator* anim = nullptr;
    eng::Collider2D* Col = nullptr;
    eng::Rigidbody2D* rigd = nullptr;
    bool canInteractive = true;

    void reflect(eng::Fields& f) override;

    virtual void TouchBegenEvent();
    virtual void TouchMovedEvent();
    virtual void TouchEndedEvent() {}
    virtual void DoParticle() {}
    // Whether a tap may pick this object up and a second tap put it down (the parents' tap to
    // place): true for pieces whose release is judged by where they are let go.
    virtual bool CanTapPlace() const { return false; }
    virtual void DoSound();
    virtual void DoAnim();
    void InteractiveBen();

    eng::Rigidbody2D* GetRigd() const { return rigd; }
    eng::Collider2D* GetCol() const { return Col; }
    eng::Animator* GetAnim() const { return anim; }

private:
    eng::Routine unlockAfter(float seconds);
};

class BasePuzzle : public KVBaseInteractive {
    ENG_COMPONENT(BasePuzzle)
public:
    bool isCorrect = false;
    float rotateAngle = 0;
    void reflect(eng::Fields& f) override;
    void TouchBegenEvent() override {}
    void TouchMovedEvent() override {}
    void TouchEndedEvent() override {}
};

}  // namespace Kestrova::Util
