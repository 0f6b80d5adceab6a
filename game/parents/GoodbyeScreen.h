#pragma once
// The calm screen that ends play when the parents' time limit is reached: Kit waves goodbye under
// a sleepy moon (with calm motion he holds his paw up still), the music fades out over
// kMusicFadeSeconds, and every touch and the back key are ignored, except a press held for
// kLongPressSeconds anywhere, which opens the parental gate. Passing it asks the PlayTimeKeeper
// for more time; failing it leaves the screen as it is.
//
// It lives on its own kept object above the game (scene changes underneath do not end it) and
// below the parents' page. Object names: "Goodbye/Backdrop", "Goodbye/Kit", "Goodbye/Title",
// "Goodbye/Hold" (shown only while a press is held, its "Bar" filled by the part of the hold done).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace game::parents {

class GoodbyeScreen : public eng::Component {
    ENG_COMPONENT(GoodbyeScreen)
public:
    static constexpr const char* kObjectName = "Goodbye";
    static constexpr int kSortingOrder = 25500;
    static constexpr float kMusicFadeSeconds = 3;
    static constexpr float kLongPressSeconds = 2;
    static constexpr float kLongPressSlop = 40;  // pixels a held finger may wander
    static constexpr float kWaveSeconds = 0.6f;  // Kit's paw swaps at this pace
    static constexpr float kHoldBarWidth = 360;  // "Goodbye/Hold", filled by "Hold/Bar" while held

    static GoodbyeScreen* Show();
    static GoodbyeScreen* Current() { return current_; }
    void Hide();

    void awake() override;
    void update() override;
    void onDestroy() override;

private:
    eng::Routine FadeIn();
    void trackHold();  // follows the held finger and opens the gate after kLongPressSeconds
    void showHold();   // the hold's progress bar
    bool hiding_ = false;
    bool held_ = false;
    bool gateAsked_ = false;
    float heldFor_ = 0;
    eng::Vec2 pressedAt_{};
    float wave_ = 0;
    int frame_ = 0;
    float age_ = 0;
    static inline GoodbyeScreen* current_ = nullptr;
};

}  // namespace game::parents
