/*
 * Registers the answer area component and exposes its index field.
 */
#include "game/games/roadfinding/QuizBox.h"

ENG_REGISTER_COMPONENT(QuizBox);

void QuizBox::reflect(eng::Fields& f) {
    Component::reflect(f);
    f.field("idx", idx);
}
