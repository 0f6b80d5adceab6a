/*
 * Keeps the on/off state in step with the check graphic, the group and the listeners. Clicks and
 * both setters end in set(), which does nothing when the value is unchanged. Group membership
 * follows the enabled state: onEnable registers and onDisable takes the toggle out again.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace eng {

ENG_REGISTER_COMPONENT(Toggle);

void Toggle::reflect(Fields& f) {
    Selectable::reflect(f);
    f.field("isOn", isOn).field("graphic", graphic).field("group", group);
}

void Toggle::awake() {
    Selectable::awake();
    showGraphic();
}

void Toggle::update() {
    Selectable::update();
    showGraphic();
}

void Toggle::onEnable() {
    setGroup(group);
    showGraphic();
}

void Toggle::onDisable() {
    Selectable::onDisable();
    if (registeredIn_) registeredIn_->unregisterToggle(this);
    registeredIn_ = nullptr;
}

void Toggle::setGroup(ToggleGroup* g) {
    if (registeredIn_ && registeredIn_ != g) registeredIn_->unregisterToggle(this);
    registeredIn_ = nullptr;
    group = g;
    // An inactive toggle only remembers its group; onEnable calls this again to register.
    if (g && isActiveAndEnabled()) {
        g->registerToggle(this);
        registeredIn_ = g;
        if (isOn) g->notifyToggleOn(this);
    }
}

void Toggle::onPointerClick(PointerEventData&) {
    if (!isInteractable()) return;
    if (isOn && registeredIn_ && !registeredIn_->allowSwitchOff) return;
    setIsOn(!isOn);
}

void Toggle::setIsOn(bool on) { set(on, true); }
void Toggle::setIsOnWithoutNotify(bool on) { set(on, false); }

void Toggle::set(bool on, bool notify) {
    if (on == isOn) return;
    isOn = on;
    showGraphic();
    // The others go off before this toggle's own listeners run. Switching off never calls the
    // group, so this does not recurse.
    if (on && registeredIn_) registeredIn_->notifyToggleOn(this);
    if (notify) onValueChanged.invoke(isOn);
}

void Toggle::showGraphic() {
    if (Graphic* g = graphic.get()) g->setEnabled(isOn);
}

}  // namespace eng
