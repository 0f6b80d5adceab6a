/*
 * Exposes the button's value to the engine's field reflection.
 */
#include "game/scenes/SubSceneButton.h"

ENG_REGISTER_COMPONENT(SubSceneButton);

void SubSceneButton::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("value", value);
}
