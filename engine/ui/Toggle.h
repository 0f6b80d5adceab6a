#pragma once
// An on/off control. A click while interactable flips isOn and calls onValueChanged(isOn).
// `graphic` (the check mark) is enabled while on and disabled while off, checked every update.
// With a group, switching on switches the group's other toggles off.
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Graphic;
class ToggleGroup;

class Toggle : public Selectable, public IPointerClickHandler {
    ENG_COMPONENT(Toggle)
public:
    bool isOn = false;  // read freely; change it with setIsOn
    Weak<Graphic> graphic;
    ToggleGroup* group = nullptr;
    UiEvent<bool> onValueChanged;

    void reflect(Fields& f) override;
    void awake() override;
    void update() override;
    void onEnable() override;
    void onDisable() override;
    void onPointerClick(PointerEventData& e) override;

    void setIsOn(bool on);
    void setIsOnWithoutNotify(bool on);
    void setGroup(ToggleGroup* g);

private:
    void set(bool on, bool notify);
    void showGraphic();
    ToggleGroup* registeredIn_ = nullptr;
};

}  // namespace eng
