/*
 * Carries the parents' switch-play and calm-motion settings into eng::Focus and presents switch
 * play as one choice number. Install applies them once, then a per-frame system compares the
 * settings' revision and applies them again after a change. SetChoice writes only to
 * ParentSettings, so its effect reaches the focus through that system.
 */
#include "game/parents/FocusSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/core/Frame.h"
#include "engine/ui/Focus.h"
#include "game/base/ParentSettings.h"
#include "game/host/KVSceneController.h"

namespace game::parents {

namespace {
constexpr int kTwoSwitchesChoice = FocusSettings::kChoices - 1;
}  // namespace

void FocusSettings::Apply() {
    eng::SwitchPlay sw;
    sw.on = ParentSettings::switchPlay();
    sw.interval = ParentSettings::switchSeconds();
    sw.switches = ParentSettings::twoSwitches() ? 2 : 1;
    eng::Focus::setSwitchPlay(sw);
    eng::Focus::setCalmMotion(ParentSettings::calmMotion());
}

void FocusSettings::Install() {
    eng::Frame* f = eng::Frame::current();
    // Without a current frame nothing is installed, not even the hold.
    if (!f) return;
    eng::Focus::setHold([] { return Kestrova::Util::KVSceneController::isLoading(); });
    Apply();
    // Before the focus reads its keys (-90), so a change takes effect in the frame after it.
    f->addSystem(
        eng::Phase::PreUpdate,
        [seen = ParentSettings::revision()]() mutable {
            if (std::uint64_t r = ParentSettings::revision(); r != seen) {
                seen = r;
                Apply();
            }
        },
        -95);
}

int FocusSettings::Choice() {
    if (!ParentSettings::switchPlay()) return 0;
    if (ParentSettings::twoSwitches()) return kTwoSwitchesChoice;
    // Half-second steps starting at 1: one second above the minimum gives 1 + 2 = 3. Rounding
    // absorbs float error.
    return 1 + static_cast<int>(std::lround((ParentSettings::switchSeconds() - ParentSettings::kMinSwitchSeconds) * 2));
}

void FocusSettings::SetChoice(int choice) {
    choice = std::clamp(choice, 0, kChoices - 1);
    // The inverse of Choice(): 3 stores the minimum plus 1.0 second. Off and two switches leave
    // the stored seconds alone.
    if (choice > 0 && choice < kTwoSwitchesChoice)
        ParentSettings::setSwitchSeconds(ParentSettings::kMinSwitchSeconds + (choice - 1) * 0.5f);
    ParentSettings::setTwoSwitches(choice == kTwoSwitchesChoice);
    ParentSettings::setSwitchPlay(choice > 0);
}

}  // namespace game::parents
