/*
 * Finds the underscore count by measuring: the target text is set to a single "_", and this
 * object's text width is divided by the width that gives.
 */
#include "game/scenes/CustomTextUnderline.h"

#include <cmath>

#include "engine/ui/Text.h"

ENG_REGISTER_COMPONENT(CustomTextUnderline);

void CustomTextUnderline::awake() {
    if (eng::SceneObject* u = object()->find("underline")) linkText = u->getComponent<eng::Text>();
}

void CustomTextUnderline::start() { CreateUnderLine(linkText); }

void CustomTextUnderline::CreateUnderLine(eng::Text* text) {
    if (!text) return;
    text->setText("_");
    auto* own = getComponent<eng::Text>();
    float one = text->preferredWidth();
    long n = 1;
    // Widths of 85 and 10 give 8.5, so 8 underscores; 95 and 10 give 10. Without an own text, or
    // with a zero width, n stays 1.
    if (own && one > 0) n = std::lround(std::nearbyint(own->preferredWidth() / one));  // ties to even
    std::string line = "_";
    while (static_cast<long>(line.size()) < n) line += "_";
    text->setText(line);
}
