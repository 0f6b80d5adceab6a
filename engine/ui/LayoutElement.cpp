/*
 * Registers the component and passes its five settings to Fields under their own names, with no
 * conversion or range check.
 */
#include "engine/ui/LayoutElement.h"

namespace eng {

ENG_REGISTER_COMPONENT(LayoutElement);

void LayoutElement::reflect(Fields& f) {
    Component::reflect(f);
    f.field("ignoreLayout", ignoreLayout)
        .field("preferredWidth", preferredWidth)
        .field("preferredHeight", preferredHeight);
    f.field("flexibleWidth", flexibleWidth).field("flexibleHeight", flexibleHeight);
}

}  // namespace eng
