#pragma once
// Base of the pressable controls (Button, Toggle, Dropdown): the interactable switch and the
// press feedback.
//
// Feedback, while the control is pressed with the pointer over it: the target graphic's tint fades
// to pressedColor (highlightedColor while only hovered, disabledColor when not interactable) over
// fadeDuration, and the object and everything below it is drawn scaled by pressedScale about the
// rectangle's centre. The scale is a drawing effect only: the transform that game code and
// animations move is left alone.
// A control is interactable when its flag is set, it is active and enabled, and no CanvasGroup
// above it (or the layer it was hit in) says otherwise.
#include "engine/core/Component.h"
#include "engine/core/Weak.h"
#include "engine/ui/PointerEvents.h"

namespace eng {

class Graphic;

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    bool interactable = true;
    Weak<Graphic> targetGraphic;  // null: the Graphic on the same object
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;
    float pressedScale = 0.94f;

    void reflect(Fields& f) override;
    void awake() override;
    void update() override;
    void onDisable() override;
    bool pushDrawLayer(DrawLayer& layer) override;

    void onPointerDown(PointerEventData& e) override;
    void onPointerUp(PointerEventData& e) override;
    void onPointerEnter(PointerEventData& e) override;
    void onPointerExit(PointerEventData& e) override;

    bool isInteractable() const;
    void setInteractable(bool on) { interactable = on; }
    bool isPressed() const { return pressed_ && hovered_; }
    // The tint the target graphic shows now (tests; the fade runs in update()).
    Color currentTint() const { return tint_; }

protected:
    Color targetTint() const;
    void applyTint();

private:
    bool pressed_ = false;
    bool hovered_ = false;
    Color tint_{1, 1, 1, 1};
};

}  // namespace eng
