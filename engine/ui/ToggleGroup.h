#pragma once
// At most one toggle of the group is on: switching one on switches the others off. Without
// allowSwitchOff, clicking the toggle that is on leaves it on.
#include <vector>

#include "engine/core/Component.h"

namespace eng {

class Toggle;

class ToggleGroup : public Component {
    ENG_COMPONENT(ToggleGroup)
public:
    bool allowSwitchOff = false;

    void reflect(Fields& f) override;
    void onDestroy() override;

    void registerToggle(Toggle* t);
    void unregisterToggle(Toggle* t);
    // Switches every other registered toggle off (with notification).
    void notifyToggleOn(Toggle* on);
    bool anyTogglesOn() const;
    Toggle* activeToggle() const;

private:
    std::vector<Toggle*> toggles_;
};

}  // namespace eng
