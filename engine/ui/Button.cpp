/*
 * Sends pointer clicks through press(), which counts one before invoking the handlers.
 */
#include "engine/ui/Button.h"

namespace eng {

ENG_REGISTER_COMPONENT(Button);

void Button::onPointerClick(PointerEventData&) { press(); }

void Button::press() {
    if (!isInteractable()) return;
    ++clicks_;
    onClick.invoke();
}

}  // namespace eng
