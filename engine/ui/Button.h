#pragma once
// A pressable control: a click (press and release over it, no drag begun in between) while it is
// interactable calls the onClick handlers, in the order they were added.
//   int id = button->onClick.add([] { ... });   button->onClick.remove(id);
//   button->onClick.set([] { ... });            // replaces every handler
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace eng {

class Button : public Selectable, public IPointerClickHandler {
    ENG_COMPONENT(Button)
public:
    UiEvent<> onClick;

    void onPointerClick(PointerEventData& e) override;
    // Clicks as a finger would (only when interactable); for automation and keys.
    void press();
    int clickCount() const { return clicks_; }

private:
    int clicks_ = 0;
};

}  // namespace eng
