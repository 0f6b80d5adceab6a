/*
 * Turns pointer events into hovered and pressed flags and shows them as a tint on a graphic and a
 * scale about the object's centre. The handlers only set flags; update() picks the target colour
 * from them and moves the shown tint towards it, while pushDrawLayer() scales the drawing and
 * leaves the object's own transform alone.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/render/DrawList.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace eng {

void Selectable::reflect(Fields& f) {
    Component::reflect(f);
    f.field("interactable", interactable).field("targetGraphic", targetGraphic);
    f.field("normalColor", normalColor).field("highlightedColor", highlightedColor);
    f.field("pressedColor", pressedColor).field("disabledColor", disabledColor);
    f.field("fadeDuration", fadeDuration).field("pressedScale", pressedScale);
}

void Selectable::awake() {
    if (!targetGraphic) targetGraphic = getComponent<Graphic>();
    // Starts at the target, so nothing fades in at first.
    tint_ = targetTint();
    applyTint();
}

bool Selectable::isInteractable() const {
    return interactable && isActiveAndEnabled() && CanvasGroup::groupsAllowInteraction(object());
}

Color Selectable::targetTint() const {
    if (!isInteractable()) return disabledColor;
    // A held press whose pointer has left shows the normal colour until the pointer returns.
    if (pressed_ && hovered_) return pressedColor;
    if (hovered_) return highlightedColor;
    return normalColor;
}

void Selectable::applyTint() {
    if (Graphic* g = targetGraphic.get()) g->tint = tint_;
}

void Selectable::update() {
    Color target = targetTint();
    if (fadeDuration <= 0 || !std::isfinite(fadeDuration)) {
        tint_ = target;
    } else {
        // The largest step per channel: 0.02 s of a 0.1 s fade gives 0.2, so smaller colour
        // differences finish sooner.
        float t = clamp01(Time::unscaledDeltaTime() / fadeDuration);
        tint_ = {moveTowards(tint_.r, target.r, t), moveTowards(tint_.g, target.g, t),
                 moveTowards(tint_.b, target.b, t), moveTowards(tint_.a, target.a, t)};
    }
    applyTint();
}

void Selectable::onDisable() {
    pressed_ = hovered_ = false;
    // Set without a fade, and with the flags already cleared.
    tint_ = targetTint();
    applyTint();
}

bool Selectable::pushDrawLayer(DrawLayer& layer) {
    if (!isPressed() || !isInteractable() || pressedScale == 1.0f || !std::isfinite(pressedScale) ||
        !object()->hasRect())
        return false;
    Rect r = object()->rectLocal();
    Vec2 c = object()->localToWorld().apply(r.center());
    float s = std::clamp(pressedScale, 0.1f, 10.0f);
    // World scale about the centre, then the layer's own transform.
    Affine about{s, 0, 0, s, c.x * (1 - s), c.y * (1 - s)};
    layer.worldToDraw = layer.worldToDraw * about;
    return true;
}

void Selectable::onPointerDown(PointerEventData&) {
    if (!isInteractable()) return;
    pressed_ = true;
    hovered_ = true;
}

void Selectable::onPointerUp(PointerEventData&) { pressed_ = false; }
void Selectable::onPointerEnter(PointerEventData&) { hovered_ = true; }
void Selectable::onPointerExit(PointerEventData&) { hovered_ = false; }

}  // namespace eng
