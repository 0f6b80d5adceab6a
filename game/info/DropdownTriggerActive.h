#pragma once
// Added to the list object that the language drop-down creates when it opens (Dropdown
// listComponents) and destroys when it closes: it turns the information popup's arrow up while
// the list lives and back down when it goes.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"

namespace Kestrova::TBID {
class KVTBIDInfoPopup;
}

namespace Kestrova::Util {

class DropdownTriggerActive : public eng::Component {
    ENG_COMPONENT(DropdownTriggerActive)
public:
    eng::Weak<Kestrova::TBID::KVTBIDInfoPopup> infoPopup;

    void awake() override;
    void onEnable() override;
    void onDestroy() override;
};

}  // namespace Kestrova::Util
