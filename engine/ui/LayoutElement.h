#pragma once
// Overrides what a layout group reads from a child: its preferred size and flexible share, or
// leaves the child out of the layout. Negative values mean "not set".
#include "engine/core/Component.h"

namespace eng {

class LayoutElement : public Component {
    ENG_COMPONENT(LayoutElement)
public:
    bool ignoreLayout = false;
    float preferredWidth = -1, preferredHeight = -1;
    float flexibleWidth = -1, flexibleHeight = -1;

    void reflect(Fields& f) override;
};

}  // namespace eng
