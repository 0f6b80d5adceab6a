#pragma once
// Added to the list object that the language drop-down creates when it opens (Dropdown
// listComponents) and destroys when it closes: it turns the information popup's arrow up while
// the list lives and back down when it goes. It also sets the rows in from the list's rounded
// border by kRowInset units on every side (the list grows by as much), so the first row does not
// touch the top edge and the chosen row's highlight stops short of the sides.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Kestrova::TBID {
class KVTBIDInfoPopup;
}

namespace Kestrova::Util {

class DropdownTriggerActive : public eng::Component {
    ENG_COMPONENT(DropdownTriggerActive)
public:
    static constexpr float kRowInset = 12;
    eng::Weak<Kestrova::TBID::KVTBIDInfoPopup> infoPopup;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

}  // namespace Kestrova::Util
