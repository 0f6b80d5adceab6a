/*
 * Holds the registered toggles and switches the rest off when one goes on.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace eng {

ENG_REGISTER_COMPONENT(ToggleGroup);

void ToggleGroup::reflect(Fields& f) {
    Component::reflect(f);
    f.field("allowSwitchOff", allowSwitchOff);
}

void ToggleGroup::onDestroy() {
    // setGroup calls back into unregisterToggle, so the loop needs its own copy; otherwise the
    // list would change under it.
    auto toggles = toggles_;
    toggles_.clear();
    for (auto* t : toggles) t->setGroup(nullptr);
}

void ToggleGroup::registerToggle(Toggle* t) {
    if (t && std::find(toggles_.begin(), toggles_.end(), t) == toggles_.end()) toggles_.push_back(t);
}

void ToggleGroup::unregisterToggle(Toggle* t) { std::erase(toggles_, t); }

void ToggleGroup::notifyToggleOn(Toggle* on) {
    // Copied because listeners run inside the loop and may register or unregister toggles.
    auto toggles = toggles_;
    for (auto* t : toggles)
        if (t != on && t->isOn) t->setIsOn(false);
}

bool ToggleGroup::anyTogglesOn() const { return activeToggle() != nullptr; }

Toggle* ToggleGroup::activeToggle() const {
    for (auto* t : toggles_)
        if (t->isOn) return t;
    return nullptr;
}

}  // namespace eng
