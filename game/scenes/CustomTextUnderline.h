#pragma once
// Draws an underline of underscores under the text on the same object: the child "underline"
// gets as many "_" as fit the text's width (the width ratio rounded to the nearest whole number,
// a half to the even neighbour; at least one).
#include "engine/core/Component.h"

namespace eng {
class Text;
}

class CustomTextUnderline : public eng::Component {
    ENG_COMPONENT(CustomTextUnderline)
public:
    eng::Text* linkText = nullptr;  // the child "underline"'s text

    void awake() override;
    void start() override;

    // Fills `text` with the underline of this object's own text; null does nothing.
    void CreateUnderLine(eng::Text* text);
};
