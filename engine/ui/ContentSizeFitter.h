#pragma once
// Sizes the object's rectangle to its preferred size in the Layout phase, per axis: the preferred
// size of an enabled layout group on the object, else of its text, else of its picture. A fitter
// whose layout group is switched off keeps the current size (the children stay where they are).
// File values: "unconstrained" / "preferred".
#include "engine/core/Component.h"

namespace eng {

enum class FitMode { Unconstrained, PreferredSize };

class ContentSizeFitter : public Component {
    ENG_COMPONENT(ContentSizeFitter)
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void reflect(Fields& f) override;
};

}  // namespace eng
