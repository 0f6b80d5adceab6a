#pragma once
// A main-menu button with an animated look. Inside the focus area ("ScaleZone") it fires the
// animator trigger "pop", shows deActivatePPO and deActivateOther, plays the grow sound and grows
// to scaleFector; leaving it, it fires "idle", hides them and shrinks back to the scale it had on
// creation. Both run at scaleSpeed scale units per second. What a click does is wired by the scene
// (MainScene's theme-menu buttons).
//
// The slow idle bob (the character's float, the badge's sway) changes on the engine's idle pose
// clock (Animator::setLoopPoseRate) and, in the "idle" state, only by whole draw pixels: the
// character's float is put on the pixel grid and the badge's sway on turns a pixel apart at its
// corners, so most idle poses show what is on screen already and a window draws nothing for them.
// The pop and focus states, and any trigger, show the clips' poses as they are.
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace eng {
class Animator;
class Image;
}  // namespace eng

class MainBtnUpdatedVersion : public eng::Component {
    ENG_COMPONENT(MainBtnUpdatedVersion)
public:
    static constexpr float scaleSpeed = 100;

    float oldScale = 1;
    float scaleFector = 45;
    eng::RoutineHandle routine_enter;
    eng::RoutineHandle routine_exit;
    eng::Animator* anim = nullptr;
    eng::SceneObject* deActivatePPO = nullptr;    // may be none; hidden on creation
    eng::SceneObject* deActivateOther = nullptr;  // may be none

    void reflect(eng::Fields& f) override;
    void awake() override;
    void update() override;
    void lateUpdate() override;
    void onTriggerEnter2D(eng::Collider2D* other) override;
    void onTriggerExit2D(eng::Collider2D* other) override;

private:
    bool isFocusArea(const eng::Collider2D* other) const;
    void showFocused(bool on);
    eng::Routine Grow();
    eng::Routine Shrink();
    eng::Routine FadeInTwinkles();
    void holdIdleOnPixels();
    eng::SceneObject* scaleZone_ = nullptr;
    eng::SceneObject* character_ = nullptr;
    eng::SceneObject* badge_ = nullptr;
    eng::Vec2 characterRest_;  // where the character floats from (its place on creation)
    std::vector<std::pair<eng::Weak<eng::Image>, float>> twinkleAlphas_;  // their own opacity
};
