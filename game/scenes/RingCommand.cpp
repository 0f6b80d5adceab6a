/*
 * Recomputes the anchored positions of an object's children around a circle, on enabling and in
 * every late update.
 */
#include "game/scenes/RingCommand.h"

#include <cmath>

ENG_REGISTER_COMPONENT(RingCommand);

void RingCommand::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("radius", radius).field("offsetAngle", offsetAngle);
}

void RingCommand::onEnable() {
    SetLayoutHorizontal();
    SetLayoutVertical();
}

void RingCommand::lateUpdate() {
    SetLayoutHorizontal();
    SetLayoutVertical();
}

void RingCommand::Arrange() {
    int n = object()->childCount();
    if (n == 0) return;
    // Whole degrees: 7 children get a step of 51, so the last sits at 306 and leaves a gap of 54
    // to the first.
    int step = 360 / n;
    for (int i = 0; i < n; ++i) {
        eng::SceneObject* c = object()->child(i);
        // A skipped child still uses up its angle.
        if (!c || !c->hasRect()) continue;
        float a = (offsetAngle + static_cast<float>(step * i)) * eng::kDegToRad;
        eng::Vec2 p{radius * std::cos(a), radius * std::sin(a)};
        if (!(c->anchoredPosition() == p)) c->setAnchoredPosition(p);
    }
}
